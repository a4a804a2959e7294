// The report selector of the depot manager and the HTML depot reports it produces: which
// products (or repository files) a reference server has that other servers lack and the
// other way round, or one server's installed products beside its repository files.
#pragma once

#include "ui_reportselector.h"
#include "utilities.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>

#include <functional>

namespace kyt {

class DepotManagerComponent;
class ReportViewer;
class Splash;

namespace report {
// One product or repository file: its cells (id, version[, checksum or error text]).
using Item = QStringList;

// Pairs the items of left missing on the right with the items of right missing on the left,
// row by row; a side that has run out is filled with fill texts (leftCells / rightCells of
// them). No differences: the one row "(no differences found)" and an empty cell.
QList<HtmlTools::Row> compare(const QList<Item>& left, const QList<Item>& right, const QString& fill,
                              int leftCells, int rightCells);
// "yyyy-MM-dd hh:mm:ss" with ".uuuuuu" when the microseconds are not zero.
QString time_stamp(const QDateTime& time, int microseconds);
// Items of the products-on-depots entries ("id;type;productversion;packageversion;depot") of server.
QList<Item> depot_items(const QStringList& productsOnDepots, const QString& server);
// Items of repository entries ("id;checksum;productversion;packageversion").
QList<Item> repo_items(const QStringList& repoContent);
} // namespace report

class ReportSelectorDialog : public QDialog, public Ui::ReportSelectorDialog, public EventMixin {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.report.ReportSelectorDialog")

    ReportSelectorDialog(DepotManagerComponent* component, QWidget* parent = nullptr);
    ~ReportSelectorDialog() override;

    void show_();
    // Selects every server on the right (all) or none.
    void select(bool all);
    // Checks the selections, builds the report and shows it in the viewer.
    void generate_report();

    // "depot", "repo" or "content_left" from the radio buttons.
    QString mode() const;
    // The reference server (first selected row on the left; empty for none).
    QString reference_server() const;
    // The servers selected on the right, in the order they were selected.
    QStringList compared_servers() const;

    // The whole page for a mode, a reference server and the compared servers (ignored in
    // mode content_left); step is called after each server's data has been taken.
    QString build_report(const QString& mode, const QString& reference, const QStringList& compared,
                         const std::function<void()>& step = {});

    ReportViewer* viewer();
    QString last_html() const { return m_lastHtml; }
    Splash* splash() const { return m_splash; }

    void retranslateMsg() override;

signals:
    void dialogOpened();
    void dialogClosed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void retranslateUi() override;

private:
    QList<report::Item> depotItems(const QString& server) const;
    QList<report::Item> repoItems(const QString& server);

    DepotManagerComponent* m_component;
    Splash* m_splash = nullptr;
    QPointer<ReportViewer> m_viewer;
    QStringList m_selectionOrder;
    QString m_lastHtml;
};

} // namespace kyt
