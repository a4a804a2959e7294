/*
 * Builds HTML reports that compare depots: helper functions turn product-on-depot entries and
 * repository listings into items and pair up the items found on one side only. The dialog takes a
 * reference server from the left table, compared servers from the right and a mode, then appends
 * one table per comparison and shows the result in a report viewer. Both server tables share the
 * component's model_report, which show_ refills on each opening. The right table's selection order
 * is tracked in m_selectionOrder and dropped whenever the model resets or loses rows; repository
 * listings are fetched per server through the component while the splash advances one step per
 * table.
 */
#include "reportselectordialog.h"

#include "clock.h"
#include "depotmanagercomponent.h"
#include "splash.h"
#include "webparts.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSet>

namespace kyt {

namespace report {

namespace {
QString key(const Item& item) {
    // Fields are joined with the ASCII unit separator, so {"a","bc"} and {"ab","c"} give different
    // keys.
    return item.join(QChar(0x1f));
}
// Keeps the order and any duplicates of list; the other list is looked up through a set of keys,
// not searched per item.
QList<Item> missingIn(const QList<Item>& list, const QList<Item>& other) {
    QSet<QString> others;
    others.reserve(other.size());
    for (const Item& i : other)
        others.insert(key(i));
    QList<Item> out;
    for (const Item& i : list) {
        if (!others.contains(key(i)))
            out << i;
    }
    return out;
}
} // namespace

// Rows pair the n-th left-only item with the n-th right-only item, not items of the same id:
// left-only A, B and right-only C give [A | C] and [B | fill, fill]. leftCells and rightCells are
// used only for padding. Without differences one row holds the message and an empty cell, so the
// result is never empty.
QList<HtmlTools::Row> compare(const QList<Item>& left, const QList<Item>& right, const QString& fill,
                              int leftCells, int rightCells) {
    const QList<Item> onlyLeft = missingIn(left, right);
    const QList<Item> onlyRight = missingIn(right, left);
    const int rows = qMax(onlyLeft.size(), onlyRight.size());
    QList<HtmlTools::Row> out;
    out.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        HtmlTools::Row row;
        row.reserve(leftCells + rightCells);
        if (r < onlyLeft.size()) {
            for (const QString& cell : onlyLeft.at(r))
                row << cell;
        } else {
            for (int c = 0; c < leftCells; ++c)
                row << fill;
        }
        if (r < onlyRight.size()) {
            for (const QString& cell : onlyRight.at(r))
                row << cell;
        } else {
            for (int c = 0; c < rightCells; ++c)
                row << fill;
        }
        out << row;
    }
    if (out.isEmpty())
        out << HtmlTools::Row{QCoreApplication::translate("ReportSelectorDialog", "(no differences found)"),
                              QString()};
    return out;
}

QString time_stamp(const QDateTime& time, int microseconds) {
    QString text = time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The fraction is zero-padded to six digits: 42000 gives ".042000"; zero leaves it out.
    if (microseconds != 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(microseconds, 6, 10, QLatin1Char('0'));
    return text;
}

QList<Item> depot_items(const QStringList& productsOnDepots, const QString& server) {
    QList<Item> out;
    const QString suffix = QLatin1Char(';') + server;
    for (const QString& entry : productsOnDepots) {
        // The leading ';' keeps "xdep1" from matching server "dep1".
        if (!entry.endsWith(suffix)) // most entries belong to other servers: no split for them
            continue;
        const QStringList f = entry.split(QLatin1Char(';'));
        // Entries without exactly five fields are skipped; "p1;x;1.0;3;dep1" for server dep1 gives
        // {"p1", "1.0-3"}.
        if (f.size() == 5)
            out << Item{f.at(0), f.at(2) + QLatin1Char('-') + f.at(3)};
    }
    return out;
}

QList<Item> repo_items(const QStringList& repoContent) {
    QList<Item> out;
    out.reserve(repoContent.size());
    for (const QString& entry : repoContent) {
        const QStringList f = entry.split(QLatin1Char(';'));
        // value() yields empty text for missing fields, so a short entry "a" still gives {"a",
        // "-", ""}.
        out << Item{f.value(0), f.value(2) + QLatin1Char('-') + f.value(3), f.value(1)};
    }
    return out;
}

} // namespace report

ReportSelectorDialog::ReportSelectorDialog(DepotManagerComponent* component, QWidget* parent)
    : QDialog(parent)
    , m_component(component) {
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    m_splash = new Splash(this, QCoreApplication::translate("ReportSelectorDialog", "Please wait..."));
    // Both tables show the same server list; only their selections differ.
    tblSrvLeft->setModel(component->model_report);
    tblSrvRight->setModel(component->model_report);

    connect(this, &QDialog::finished, this, &ReportSelectorDialog::dialogClosed);
    connect(btnSelAll, &QPushButton::clicked, this, [this] { select(true); });
    connect(btnSelNone, &QPushButton::clicked, this, [this] { select(false); });
    connect(btnGenerate, &QPushButton::clicked, this, &ReportSelectorDialog::generate_report);
    // Depot content is compared with the reference's own repository, so the right table is cleared
    // and disabled; the depot and repository modes enable it again.
    connect(rdContentLeft, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        tblSrvRight->clearSelection();
        tblSrvRight->setEnabled(false);
    });
    for (QRadioButton* rd : {rdDepot, rdRepo}) {
        connect(rd, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                tblSrvRight->setEnabled(true);
        });
    }
    connect(component, &DepotManagerComponent::modelDataUpdated, this, [this] { m_splash->close(); });
    // The compared servers are taken in the order the user selected them.
    connect(tblSrvRight->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // Deselected servers are removed by the text of their first column; selected ones
                // are appended once, even when several cells of a row arrive together.
                for (const QModelIndex& i : deselected.indexes()) {
                    if (i.column() == 0)
                        m_selectionOrder.removeAll(i.data().toString());
                }
                for (const QModelIndex& i : selected.indexes()) {
                    const QString server = m_component->model_report->index(i.row(), 0).data().toString();
                    if (!m_selectionOrder.contains(server))
                        m_selectionOrder << server;
                }
            });
    // After a reset or removal the recorded names may no longer match the rows, so the order
    // starts over.
    connect(component->model_report, &QAbstractItemModel::modelReset, this,
            [this] { m_selectionOrder.clear(); });
    connect(component->model_report, &QAbstractItemModel::rowsRemoved, this,
            [this] { m_selectionOrder.clear(); });
}

ReportSelectorDialog::~ReportSelectorDialog() = default;

void ReportSelectorDialog::show_() {
    logger().debug(QStringLiteral("Open report selector"));
    emit dialogOpened();
    // The select toggle starts on "select all".
    btnSelNone->hide();
    btnSelAll->show();
    show();
    // Refilling emits modelDataUpdated, which closes this dialog's splash.
    m_component->update_reportmodel_data();
    for (QTableView* table : {tblSrvLeft, tblSrvRight}) {
        table->resizeColumnsToContents();
        table->resizeRowsToContents();
        // Turning stretch off and on again makes the last column fill the width anew after the
        // resize.
        table->horizontalHeader()->setStretchLastSection(false);
        table->horizontalHeader()->setStretchLastSection(true);
    }
    tblSrvRight->clearSelection();
    m_selectionOrder.clear();
    raise();
    activateWindow();
}

void ReportSelectorDialog::select(bool all) {
    // The hidden button is the one whose action was just done.
    btnSelAll->setVisible(!all);
    btnSelNone->setVisible(all);
    if (all)
        tblSrvRight->selectAll();
    else
        tblSrvRight->clearSelection();
}

QString ReportSelectorDialog::mode() const {
    if (rdDepot->isChecked())
        return QStringLiteral("depot");
    if (rdContentLeft->isChecked())
        return QStringLiteral("content_left");
    // Any other state, including no radio button checked, counts as the repository mode.
    return QStringLiteral("repo");
}

QString ReportSelectorDialog::reference_server() const {
    // Only the first selected row counts; with none the reference is empty and generate_report
    // stops.
    const QModelIndexList rows = tblSrvLeft->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return QString();
    return m_component->model_report->index(rows.first().row(), 0).data().toString();
}

QStringList ReportSelectorDialog::compared_servers() const {
    // Keeps the order in which servers were selected, limited to those still selected.
    QSet<QString> selected;
    for (const QModelIndex& i : tblSrvRight->selectionModel()->selectedRows())
        selected.insert(m_component->model_report->index(i.row(), 0).data().toString());
    QStringList out;
    for (const QString& s : m_selectionOrder) {
        if (selected.contains(s))
            out << s;
    }
    return out;
}

QList<report::Item> ReportSelectorDialog::depotItems(const QString& server) const {
    // Before the product list has been loaded the list is empty and the server has no items.
    return report::depot_items(DepotManagerComponent::productsondepotslist.value_or(QStringList()), server);
}

QList<report::Item> ReportSelectorDialog::repoItems(const QString& server) {
    // Each call fetches a new listing from that depot through the component.
    return report::repo_items(m_component->repo_content(server));
}

QString ReportSelectorDialog::build_report(const QString& mode, const QString& reference,
                                           const QStringList& compared, const std::function<void()>& step) {
    const bool contentLeft = mode == QLatin1String("content_left");
    const bool depot = mode == QLatin1String("depot");
    QString title = depot ? QCoreApplication::translate("ReportSelectorDialog", "Compare depots:")
                    : contentLeft
                        ? QCoreApplication::translate("ReportSelectorDialog", "Depot content:")
                        : QCoreApplication::translate("ReportSelectorDialog", "Compare repositories:");
    const QDateTime now = Clock::now().toLocalTime();
    // The timestamp takes the milliseconds as microseconds: 42 ms shows as ".042000".
    title += QLatin1Char(' ') + reference + QStringLiteral(" / ") +
             report::time_stamp(now, now.time().msec() * 1000);
    QString html = HtmlTools::HTMLHeader(title, QStringLiteral("#ffffff"), QStringLiteral("#F0F9FF"),
                                         QStringLiteral("#007EE5"), QStringLiteral("#000000"),
                                         QStringLiteral("#aaaaaa"));
    const auto table = [](const HtmlTools::Row& header, const QList<HtmlTools::Row>& rows) {
        QList<HtmlTools::Row> all;
        all.reserve(rows.size() + 1);
        all << header << rows;
        // compare always returns at least one row, so first() is safe; half its cells gives 1 in
        // depot mode (2 + 2), 3 in repository mode (3 + 3), 2 for depot content (2 + 3) and 1 for
        // the no-differences row.
        const int span = rows.first().size() / 2;
        return HtmlTools::Array2HTMLTable(all, span, QString(), QStringLiteral("#ffffff"),
                                          QStringLiteral("#F0F9FF"), QStringLiteral("#007EE5"),
                                          QStringLiteral("#000000"), QStringLiteral("#ffffff"), true, true);
    };
    const QList<report::Item> referenceItems =
        depot || contentLeft ? depotItems(reference) : repoItems(reference);
    if (contentLeft) {
        logger().debug(QStringLiteral("Getting repo content..."));
        const QList<report::Item> repo = repoItems(reference);
        // Two-cell depot items stand against three-cell repository items, so the padding widths
        // differ.
        const auto rows = report::compare(referenceItems, repo, QString(), 2, 3);
        const HtmlTools::Row header{
            QString(QCoreApplication::translate("ReportSelectorDialog", "Depot:") + QLatin1Char(' ') +
                    reference),
            QString(QCoreApplication::translate("ReportSelectorDialog", "Repository: ") + reference)};
        html += table(header, rows);
        if (step)
            step();
    } else {
        const int cells = depot ? 2 : 3;
        for (const QString& server : compared) {
            logger().debug(QStringLiteral("Processing server: ") + server);
            const QList<report::Item> items = depot ? depotItems(server) : repoItems(server);
            const auto rows = report::compare(referenceItems, items, QString(), cells, cells);
            const HtmlTools::Row header{
                QString(QCoreApplication::translate("ReportSelectorDialog", "Reference:") + QLatin1Char(' ') +
                        reference),
                QString(QCoreApplication::translate("ReportSelectorDialog", "Depot: ") + server)};
            html += table(header, rows);
            if (step)
                step();
        }
    }
    html += HtmlTools::HTMLFooter();
    return html;
}

void ReportSelectorDialog::generate_report() {
    logger().debug(QStringLiteral("Generate HTML report"));
    const QString reportMode = mode();
    const QString reference = reference_server();
    if (reference.isEmpty()) {
        logger().debug(QStringLiteral("No reference server selected."));
        m_component->msgbox(
            QCoreApplication::translate("ReportSelectorDialog", "No reference server selected!"),
            MsgEnum::MS_ERR, this);
        return;
    }
    QStringList compared;
    if (reportMode != QLatin1String("content_left")) {
        compared = compared_servers();
        if (compared.isEmpty()) {
            m_component->msgbox(
                QCoreApplication::translate(
                    "ReportSelectorDialog",
                    "Please select one or more server names on the right side for comparison!"),
                MsgEnum::MS_ERR, this);
            logger().debug(QStringLiteral("Nothing to compare to selected."));
            return;
        }
    }
    // One step is taken before building and one after each table: three compared servers give four
    // steps of 25, reaching 100.
    const int steps = reportMode == QLatin1String("content_left") ? 2 : 1 + compared.size();
    const double inc = 100.0 / steps;
    m_splash->set_progress(0);
    m_splash->incProgress(inc);
    m_lastHtml = build_report(reportMode, reference, compared, [this, inc] { m_splash->incProgress(inc); });
    m_splash->close();
    viewer()->showHtml(m_lastHtml);
}

ReportViewer* ReportSelectorDialog::viewer() {
    // The viewer is made on first use and reused for later reports.
    if (!m_viewer) {
        m_viewer = web_parts().createReportViewer(this);
        m_viewer->resize(1000, 700);
    }
    return m_viewer;
}

void ReportSelectorDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ReportSelectorDialog::changeEvent(QEvent* event) {
    handleChangeEvent(event);
    QDialog::changeEvent(event);
}

void ReportSelectorDialog::retranslateUi() {
    Ui::ReportSelectorDialog::retranslateUi(this);
}

void ReportSelectorDialog::retranslateMsg() {
    // The splash text is set in code, not in the ui file, so retranslateUi does not cover it.
    m_splash->set_message(QCoreApplication::translate("ReportSelectorDialog", "Please wait..."));
}

} // namespace kyt
