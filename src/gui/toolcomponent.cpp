#include "toolcomponent.h"

#include "startup/startupdialog.h"

#include <QJsonObject>
#include <algorithm>

namespace kyt {

ToolComponent::ToolComponent(ComponentHost* host)
    : BaseController(host->controller()->args(), host->controller())
    , m_host(host) {}

MsgAnswer ToolComponent::msgbox(const QString& msgtext, MsgEnum typ, QObject* parent,
                                const QString& preload) {
    return parentController()->msgbox(msgtext, typ, parent, preload);
}

void ToolComponent::hideStartup() {
    if (StartupDialog* start = m_host->startup())
        start->step_aside();
}

void ToolComponent::showStartup() {
    if (StartupDialog* start = m_host->startup())
        start->come_back();
}

QList<QVariantList> ToolComponent::sortedRows(QList<QStringList> rows) {
    std::sort(rows.begin(), rows.end());
    QList<QVariantList> out;
    out.reserve(rows.size());
    for (const QStringList& row : rows) {
        QVariantList values;
        for (const QString& cell : row)
            values << cell;
        out << values;
    }
    return out;
}

QString ToolComponent::text(const QJsonObject& record, const QString& key) {
    // Versions may arrive as JSON numbers.
    return record.value(key).toVariant().toString();
}

QList<QVariantList> ToolComponent::productRows() {
    QList<QStringList> rows;
    if (productlist_dict) {
        for (const QJsonObject& p : *productlist_dict)
            rows << QStringList{text(p, QStringLiteral("id")),
                                text(p, QStringLiteral("productVersion")) + QLatin1Char('-') +
                                    text(p, QStringLiteral("packageVersion")),
                                text(p, QStringLiteral("name"))};
    }
    return sortedRows(rows);
}

} // namespace kyt
