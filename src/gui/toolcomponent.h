// What the controllers of the server tools share: the host (the main window's controller)
// runs their jobs and shows their messages, the start dialog steps aside while a tool
// window is open, and product lists become sorted table rows.
#pragma once

#include "componenthost.h"
#include "utilities.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QVariantList>

namespace kyt {

class ToolComponent : public BaseController, public Retranslatable {
    Q_OBJECT
public:
    explicit ToolComponent(ComponentHost* host);

    ComponentHost* host() const { return m_host; }
    // The project controller that runs the jobs of this tool.
    BaseController* parentController() const { return m_host->controller(); }

    // Messages and questions go through the main controller (its windows, its answers).
    MsgAnswer msgbox(const QString& msgtext = QString(), MsgEnum typ = MsgEnum::MS_STAT,
                     QObject* parent = nullptr, const QString& preload = QString()) override;

    void hideStartup();
    void showStartup();

    // Rows ordered as lists of texts (first column, then the next, ...).
    static QList<QVariantList> sortedRows(QList<QStringList> rows);
    static QList<QVariantList> sortedRows(const TextRows& rows) { return sortedRows(rows.toList()); }
    // One row per product of the shared product list: id, productVersion-packageVersion, name.
    static QList<QVariantList> productRows();
    // A field of a query record as text (numbers included).
    static QString text(const QJsonObject& record, const QString& key);

private:
    ComponentHost* m_host;
};

} // namespace kyt
