/*
 * Backs the depot manager window, whose two panes, left and right, each show either one depot's
 * installed products or its repository packages, while a report model lists the cached depots.
 * update_data loads the depot cache and the products-on-depots list through job calls, and
 * switch_content and side_content fill a pane from per-side caches of selection, view type and
 * data. compare_leftright can reduce both panes to the entries that only one of them has. The
 * actions work only on the depot of the active side, confirm through msgbox, wrap their job in
 * dataAboutToBeAquired/dataAquired, and then refetch whatever the job changed.
 */
#include "depotmanagercomponent.h"

#include "confighandler.h"
#include "constants.h"
#include "tools.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace kyt {

namespace {
// Shorthand for the configuration singleton, dereferenced on each call.
ConfigHandler& cfg() {
    return *ConfigHandler::cfg();
}
// These are the side and view keys; every per-side accessor compares with LEFT, so any other text
// counts as the right side.
const QString LEFT = QStringLiteral("left");
const QString RIGHT = QStringLiteral("right");
const QString DEPOT = QStringLiteral("depot");
const QString REPO = QStringLiteral("repo");
} // namespace

// The model has four columns: product id, product version, package version, and a fourth column
// holding either the type or the checksum.
DepotTableModel::DepotTableModel(QObject* parent)
    : VeskProductTableModel(0, 4, parent) {}

void DepotTableModel::refill(const QList<QVariantList>& rows) {
    // One reset (a TableModel), not a notification per row.
    fill_table_model(this, rows);
}

DepotManagerComponent::DepotManagerComponent(ToolHost* host, QObject* parent)
    : ToolComponent(host, parent) {
    logger().debug(QStringLiteral("Initialize depot manager"));
    // Both panes' models are built the same way, with column 3 as the error column, the marker
    // "Error" and red as the error color.
    const auto productModel = [this](const QString& name) {
        auto* model = new DepotTableModel(this);
        model->setObjectName(name);
        model->set_error_column(3);
        model->append_error_marker(QStringLiteral("Error"));
        model->set_error_color(QStringLiteral("red"));
        return model;
    };
    model_left = productModel(QStringLiteral("model_left"));
    model_right = productModel(QStringLiteral("model_right"));
    // The report model has two columns, server name and description, filled by
    // update_reportmodel_data.
    model_report = new QStandardItemModel(0, 2, this);
    model_report->setObjectName(QStringLiteral("model_report"));
    // Labels are set at once, so the models have headers before any language change.
    retranslateMsg();
}

void DepotManagerComponent::retranslateMsg() {
    const QStringList product{QCoreApplication::translate("DepotManagerComponent", "product id"),
                              QCoreApplication::translate("DepotManagerComponent", "product version"),
                              QCoreApplication::translate("DepotManagerComponent", "package version"),
                              QCoreApplication::translate("DepotManagerComponent", "type")};
    model_left->setHorizontalHeaderLabels(product);
    model_right->setHorizontalHeaderLabels(product);
    // These calls replace the plain "type" label of column 3 with the label the side's current
    // view needs.
    set_fourth_header(LEFT);
    set_fourth_header(RIGHT);
    model_report->setHorizontalHeaderLabels(
        {QCoreApplication::translate("DepotManagerComponent", "server name"),
         QCoreApplication::translate("DepotManagerComponent", "description")});
}

MsgAnswer DepotManagerComponent::msgbox(const QString& msgtext, MsgEnum typ, QObject* parent,
                                        const QString& preload) {
    // Without a parent, the message box appears over the tool window if that window is visible,
    // otherwise over the main window.
    return ToolComponent::msgbox(msgtext, typ, parent ? parent : dialogParent(), preload);
}

QWidget* DepotManagerComponent::dialogParent() const {
    if (QWidget* shown = window(); shown && shown->isVisible())
        return shown;
    return host()->mainWindow();
}

// ---- Data ----------------------------------------------------------------------------------

void DepotManagerComponent::update_data(bool resetgui, bool refresh) {
    // A refresh forgets both panes (their selections, cached depot and repository data, and
    // compare mode) and returns both sides to depot view.
    if (refresh) {
        _select_left.clear();
        _select_right.clear();
        _depot_data_left.clear();
        _depot_data_right.clear();
        _repo_data_left.clear();
        _repo_data_right.clear();
        _type_left = DEPOT;
        _type_right = DEPOT;
        _compare = false;
        _active_side.clear();
    }
    // These are progress values for the waiting display: 33 before the depot list and 66 before
    // the product list.
    emit dataAboutToBeAquired(33);
    // Without a refresh, the depots are fetched only while the configuration's depot cache is
    // empty, and the products only while no list is held; the actions reset productsondepotslist
    // to force that second fetch.
    if (refresh || cfg().depotcache().isEmpty())
        do_getdepots();
    emit dataAboutToBeAquired(66);
    if (refresh || !productsondepotslist)
        do_getproductsondepots();
    // With resetgui false the window is not told; the calling actions refill their pane
    // themselves.
    if (resetgui)
        emit modelDataUpdated();
}

void DepotManagerComponent::update_reportmodel_data() {
    reportlist.clear();
    const QMap<QString, QString> depots = cfg().depotcache();
    for (auto it = depots.cbegin(); it != depots.cend(); ++it) // a QMap is sorted by id
        reportlist << qMakePair(it.key(), it.value());
    // reportlist and the model are rebuilt together, in the same id order, with every cell
    // read-only.
    model_report->removeRows(0, model_report->rowCount());
    for (const auto& [id, description] : reportlist) {
        auto* idItem = new QStandardItem(id);
        auto* descItem = new QStandardItem(description);
        idItem->setEditable(false);
        descItem->setEditable(false);
        model_report->appendRow({idItem, descItem});
    }
    emit modelDataUpdated();
}

QStringList DepotManagerComponent::depot_entries() const {
    QStringList entries;
    const QMap<QString, QString> depots = cfg().depotcache();
    for (auto it = depots.cbegin(); it != depots.cend(); ++it)
        entries << it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
    entries.sort();
    return entries;
}

// These accessors return references, so callers assign through them and change the side's member
// directly.
QStringList& DepotManagerComponent::depotData(const QString& side) {
    return side == LEFT ? _depot_data_left : _depot_data_right;
}
QStringList& DepotManagerComponent::repoData(const QString& side) {
    return side == LEFT ? _repo_data_left : _repo_data_right;
}
QString& DepotManagerComponent::selected(const QString& side) {
    return side == LEFT ? _select_left : _select_right;
}
QString& DepotManagerComponent::typeOf(const QString& side) {
    return side == LEFT ? _type_left : _type_right;
}
QString DepotManagerComponent::side_type(const QString& side) const {
    return side == LEFT ? _type_left : _type_right;
}
VeskProductTableModel* DepotManagerComponent::modelOf(const QString& side) const {
    return side == LEFT ? model_left : model_right;
}

// When repoFetcher is set it replaces the job call; a job result that is not a string list gives
// an empty repository.
QStringList DepotManagerComponent::repo_content(const QString& depot) {
    if (repoFetcher)
        return repoFetcher(depot);
    const JobData data = do_getrepocontent(depot);
    if (const auto* list = std::get_if<QStringList>(&data))
        return *list;
    return {};
}

// This turns semicolon entries into sorted rows: "demo;localboot;1.0;2" becomes demo, 1.0, 2,
// localboot, so the second field moves to the fourth column.
QList<QVariantList> DepotManagerComponent::table_rows(const QStringList& entries) {
    QVector<QStringList> cells;
    cells.reserve(entries.size());
    for (const QString& entry : entries) {
        QStringList f = entry.split(QLatin1Char(';'));
        // Entries with fewer than four fields are padded with empty cells, so at(3) always exists;
        // fields beyond the fourth are dropped.
        while (f.size() < 4)
            f << QString();
        cells.append({f.at(0), f.at(2), f.at(3), f.at(1)});
    }
    // Rows sort by id, then product version, package version and the fourth column, comparing
    // text, so "10" comes before "9".
    std::sort(cells.begin(), cells.end(), [](const QStringList& a, const QStringList& b) {
        for (int i = 0; i < 4; ++i) {
            const int c = a.at(i).compare(b.at(i));
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    QList<QVariantList> rows;
    rows.reserve(cells.size());
    for (const QStringList& row : cells)
        rows.append({row.at(0), row.at(1), row.at(2), row.at(3)});
    return rows;
}

// The function keeps the order and the duplicates of list; only membership in other is tested,
// through a set.
QStringList DepotManagerComponent::only_in(const QStringList& list, const QStringList& other) {
    const QSet<QString> others(other.cbegin(), other.cend());
    QStringList out;
    for (const QString& entry : list) {
        if (!others.contains(entry))
            out << entry;
    }
    return out;
}

// The second field becomes a fixed marker, so a depot entry and a repository entry with the same
// id and versions compare equal even though one carries a type and the other a checksum:
// "demo;localboot;1.0;2" becomes "demo;(repo<->depo);1.0;2".
QString DepotManagerComponent::neutral_entry(const QString& entry) {
    const QStringList f = entry.split(QLatin1Char(';'));
    return QStringList{f.value(0), QStringLiteral("(repo<->depo)"), f.value(2), f.value(3)}.join(
        QLatin1Char(';'));
}

void DepotManagerComponent::fill(const QString& side, const QStringList& entries) {
    // The cast holds because the constructor builds both side models as DepotTableModel.
    static_cast<DepotTableModel*>(modelOf(side))->refill(table_rows(entries));
    set_fourth_header(side);
}

void DepotManagerComponent::set_fourth_header(const QString& side) {
    // A depot lists product types there, a repository the packages' checksums.
    modelOf(side)->setHeaderData(3, Qt::Horizontal,
                                 side_type(side) == REPO
                                     ? QCoreApplication::translate("DepotManagerComponent", "MD5 checksum")
                                     : QCoreApplication::translate("DepotManagerComponent", "type"));
}

// The fetch button flips the side between depot view and repository view; choosing a different
// depot drops the side's cached repository data, so it is fetched anew for that depot.
void DepotManagerComponent::switch_content(const QString& depot, const QString& side, Origin origin) {
    if (origin == Origin::FetchButton) {
        typeOf(side) = typeOf(side) == REPO ? DEPOT : REPO;
    } else if (depot != selected(side)) {
        repoData(side).clear();
    }
    side_content(depot, side, origin);
    // With compare mode on, both panes are refilled with their differences after side_content has
    // filled this one in full.
    if (_compare)
        compare_leftright();
    emit dataAquired();
}

void DepotManagerComponent::side_content(const QString& depot, const QString& side, Origin origin) {
    const QString pane = side == LEFT ? QStringLiteral("Left pane: ") : QStringLiteral("Right pane: ");
    // An empty choice in the combo box empties the pane and resets the side to depot view with no
    // selection.
    if (depot.isEmpty() && origin == Origin::Combo) {
        modelOf(side)->removeRows(0, modelOf(side)->rowCount());
        typeOf(side) = DEPOT;
        depotData(side).clear();
        selected(side).clear();
        logger().debug(pane + QStringLiteral("clean selection"));
        return;
    }
    // Depot data is rebuilt only when the depot changes; reshowActiveSide clears the selection to
    // force a rebuild.
    if (depot != selected(side)) {
        QStringList data;
        if (productsondepotslist) {
            // The depot is the fifth and last field; the list holds every depot's products.
            const QString suffix = QLatin1Char(';') + depot;
            for (const QString& entry : *productsondepotslist) {
                // Only entries with five fields whose last field is exactly this depot are kept,
                // and the depot field is cut off: for depot1, "demo;localboot;1.0;2;depot1" gives
                // "demo;localboot;1.0;2". Without a loaded product list the data stays empty.
                if (entry.endsWith(suffix) && entry.count(QLatin1Char(';')) == 4)
                    data << entry.left(entry.size() - suffix.size());
            }
        }
        depotData(side) = data;
        selected(side) = depot;
    }
    // The repository is fetched only while the side's cache is empty; after that the cached list
    // is shown until something clears it.
    if (typeOf(side) == REPO && repoData(side).isEmpty()) {
        emit dataAboutToBeAquired(QVariant());
        repoData(side) = repo_content(depot);
        emit dataAquired();
    }
    if (typeOf(side) == REPO) {
        logger().debug(pane + QStringLiteral("repo content"));
        fill(side, repoData(side));
    } else {
        logger().debug(pane + QStringLiteral("depot content"));
        fill(side, depotData(side));
    }
}

void DepotManagerComponent::compare_leftright() {
    // These are copies, so the per-side caches keep their full entries while the panes show the
    // comparison.
    QStringList left = _type_left == REPO ? _repo_data_left : _depot_data_left;
    QStringList right = _type_right == REPO ? _repo_data_right : _depot_data_right;
    if (_compare) {
        // Entries are neutralized only when the panes show different views; two depots or two
        // repositories compare whole entries, type or checksum included.
        if (_type_left != _type_right) {
            for (QString& e : left)
                e = neutral_entry(e);
            for (QString& e : right)
                e = neutral_entry(e);
        }
        // Both differences are taken before either list is replaced, each one against the other
        // side's full list.
        const QStringList onlyLeft = only_in(left, right);
        const QStringList onlyRight = only_in(right, left);
        left = onlyLeft;
        right = onlyRight;
    }
    // Without compare mode, both panes show their full data again.
    fill(LEFT, left);
    fill(RIGHT, right);
    emit dataAquired();
}

// ---- Actions -------------------------------------------------------------------------------

QString DepotManagerComponent::active_depot() const {
    // A side without a depot is no target: an empty destination would mean the config server.
    if (_active_side == LEFT)
        return _select_left;
    if (_active_side == RIGHT)
        return _select_right;
    return QString();
}

// Rows are read from the active side's model, where column 0 holds the product id.
QStringList DepotManagerComponent::ids_of(const QModelIndexList& rows) const {
    QStringList out;
    const VeskProductTableModel* model = modelOf(_active_side);
    for (const QModelIndex& i : rows)
        out << model->index(i.row(), 0).data().toString();
    return out;
}

// A package file stem is built from the id, product version and package version: a row demo, 1.0,
// 2 gives "demo_1.0-2".
QStringList DepotManagerComponent::stems_of(const QModelIndexList& rows) const {
    QStringList out;
    const VeskProductTableModel* model = modelOf(_active_side);
    for (const QModelIndex& i : rows)
        out << model->index(i.row(), 0).data().toString() + QLatin1Char('_') +
                   model->index(i.row(), 1).data().toString() + QLatin1Char('-') +
                   model->index(i.row(), 2).data().toString();
    return out;
}

// With gap set, a blank line separates the label from the depot; the package section is added only
// for a non-empty list.
QString DepotManagerComponent::depotLines(const QString& depot, const QStringList& packages, bool gap) const {
    QString text = QCoreApplication::translate("DepotManagerComponent", "Selected depot:") +
                   (gap ? QStringLiteral("\n\n") : QStringLiteral("\n")) + depot;
    if (!packages.isEmpty())
        text += QStringLiteral("\n\n") +
                QCoreApplication::translate("DepotManagerComponent", "Selected packages:") +
                QLatin1Char('\n') + packages.join(QLatin1Char('\n'));
    return text;
}

bool DepotManagerComponent::target_chosen() const {
    if (!active_depot().isEmpty())
        return true;
    logger().debug(QStringLiteral("No depot on the active side."));
    return false;
}

bool DepotManagerComponent::depot_functions_on() {
    // Only the exact text "True" in the setting turns the depot functions on.
    if (cfg().use_depot_funcs() == QLatin1String("True"))
        return true;
    // The package tools would then act on the config server whatever depot is shown.
    logger().info(QStringLiteral("Depot functions switched off: no install or uninstall on a chosen depot"));
    msgbox(QCoreApplication::translate("DepotManagerComponent",
                                       "Depot functions are switched off in the settings. Switch them on to "
                                       "install or uninstall on the selected depot."),
           MsgEnum::MS_ALWAYS);
    return false;
}

bool DepotManagerComponent::askYes(const QString& text) {
    const MsgAnswer answer = msgbox(text, MsgEnum::MS_QUEST_YESNO);
    // A box closed without an answer counts as no.
    if (answer.answered && answer.yes)
        return true;
    logger().debug(QStringLiteral("Dialog canceled."));
    return false;
}

void DepotManagerComponent::refetchActiveRepo() {
    if (_active_side.isEmpty())
        return;
    // Once the cache is cleared, side_content fetches the repository again if the side is in
    // repository view.
    repoData(_active_side).clear();
    reshowActiveSide();
}

void DepotManagerComponent::reshowActiveSide() {
    if (_active_side.isEmpty())
        return;
    const QString depot = selected(_active_side);
    selected(_active_side).clear(); // forces the side's depot data to be rebuilt
    // The saved depot is passed back in, so the side keeps its depot while its data is rebuilt.
    side_content(depot, _active_side);
    if (_compare)
        compare_leftright();
}

// The active side's view decides the action: repository rows are deleted as files by stem, and
// depot rows are uninstalled by product id.
void DepotManagerComponent::remove_delegate(const QModelIndexList& rows) {
    if (side_type(_active_side) == REPO)
        delete_from_repo(stems_of(rows));
    else
        remove_from_depot(ids_of(rows));
}

void DepotManagerComponent::remove_from_depot(const QStringList& products) {
    // The checks run in order (a depot on the active side, the depot setting, then a selection),
    // and each failure stops the action with a log line or a message.
    if (!target_chosen() || !depot_functions_on())
        return;
    if (products.isEmpty()) {
        msgbox(QCoreApplication::translate("DepotManagerComponent", "Nothing selected."), MsgEnum::MS_ALWAYS);
        return;
    }
    const QString depot = active_depot();
    if (!askYes(QCoreApplication::translate("DepotManagerComponent",
                                            "Uninstall selected packages from depot now?") +
                QStringLiteral("\n\n") + depotLines(depot, products)))
        return;
    // Dropping the product list makes the update_data below fetch it again, so the pane reflects
    // the uninstall.
    productsondepotslist.reset();
    emit dataAboutToBeAquired(QVariant());
    do_quickuninstall(products, depot);
    update_data(false);
    emit dataAquired();
    // This rebuilds the pane from the new product list; dataAquired is sent after each of the two
    // steps.
    reshowActiveSide();
    emit dataAquired();
}

void DepotManagerComponent::delete_from_repo(const QStringList& stems) {
    if (!target_chosen())
        return;
    if (stems.isEmpty()) {
        msgbox(QCoreApplication::translate("DepotManagerComponent", "Nothing selected."), MsgEnum::MS_ALWAYS);
        return;
    }
    const QString depot = active_depot();
    if (!askYes(QCoreApplication::translate("DepotManagerComponent",
                                            "Remove selected packages from repository now?") +
                QStringLiteral("\n\n") + depotLines(depot, stems)))
        return;
    emit dataAboutToBeAquired(QVariant());
    do_deletefilefromrepo(stems, depot);
    emit dataAquired();
    // The repository listing is fetched again so the removed files disappear from the pane.
    refetchActiveRepo();
    emit dataAquired();
}

void DepotManagerComponent::generate_md5(const QStringList& stems) {
    if (!target_chosen())
        return;
    // Unlike the removals, an empty selection here returns without a message.
    if (stems.isEmpty())
        return;
    const QString depot = active_depot();
    if (!askYes(QCoreApplication::translate("DepotManagerComponent", "Generate MD5 checksums now?") +
                QStringLiteral("\n\n") + depotLines(depot, stems)))
        return;
    emit dataAboutToBeAquired(QVariant());
    do_generate_md5(stems, depot);
    emit dataAquired();
    refetchActiveRepo();
    emit dataAquired();
}

void DepotManagerComponent::set_rights() {
    if (!target_chosen())
        return;
    const QString depot = active_depot();
    if (!askYes(QCoreApplication::translate("DepotManagerComponent", "Set rights on repository folder now?") +
                QStringLiteral("\n\n") + depotLines(depot, {}, true)))
        return;
    emit dataAboutToBeAquired(QVariant());
    do_setrights_on_repo(depot);
    emit dataAquired();
    refetchActiveRepo();
    emit dataAquired();
}

void DepotManagerComponent::run_product_updater() {
    if (!target_chosen())
        return;
    const QString depot = active_depot();
    if (!askYes(
            QCoreApplication::translate("DepotManagerComponent", "Start vesk package updating process now?") +
            QStringLiteral("\n\n") + depotLines(depot, {}, true)))
        return;
    emit dataAboutToBeAquired(QVariant());
    // No pane is refreshed after the updater job.
    do_runproductupdater(depot);
    emit dataAquired();
}

void DepotManagerComponent::install() {
    if (!target_chosen() || !depot_functions_on())
        return;
    // When packageFileChooser is set it replaces the file dialog; an empty result from either one
    // cancels the install.
    const QString file =
        packageFileChooser
            ? packageFileChooser()
            : QFileDialog::getOpenFileName(
                  dialogParent(), QCoreApplication::translate("DepotManagerComponent", "Choose package file"),
                  cfg().dev_dir(),
                  QCoreApplication::translate("DepotManagerComponent", "vesk Package (*.vesk)"));
    if (file.isEmpty()) {
        logger().debug(QStringLiteral("Dialog canceled."));
        return;
    }
    const QString depot = active_depot();
    // As with uninstall, the product list is dropped so update_data fetches it again and the pane
    // shows the new package.
    productsondepotslist.reset();
    emit dataAboutToBeAquired(QVariant());
    do_quickinstall(file, depot);
    update_data(false);
    emit dataAquired();
    reshowActiveSide();
    emit dataAquired();
}

void DepotManagerComponent::onlinecheck() {
    if (!target_chosen())
        return;
    const QString depot = active_depot();
    // The SSH port of the depot host is tested with a 0.5 timeout; when the test fails, its error
    // text is added to the message.
    const PortTestResult result = Helper::test_port(depot, cfg().sshport(), 0.5);
    if (result)
        msgbox(QCoreApplication::translate("DepotManagerComponent", "The selected depot is ONLINE.") +
                   QStringLiteral("\n\n") + depotLines(depot),
               MsgEnum::MS_ALWAYS);
    else
        msgbox(QCoreApplication::translate("DepotManagerComponent", "The selected depot is OFFLINE.") +
                   QStringLiteral("\n\n") + depotLines(depot) + QStringLiteral("\n\n") + result.error,
               MsgEnum::MS_ALWAYS);
}

void DepotManagerComponent::shutdownDepot(bool reboot) {
    if (!target_chosen())
        return;
    const QString depot = active_depot();
    const QString question =
        reboot ? QCoreApplication::translate("DepotManagerComponent",
                                             "Do you really want to reboot the selected depot?")
               : QCoreApplication::translate("DepotManagerComponent",
                                             "Do you really want to power off the selected depot?");
    if (!askYes(question + QStringLiteral("\n\n") + depotLines(depot, {}, true)))
        return;
    // Asked until something is entered; cancelling either prompt cancels the action.
    const auto ask = [this](const QString& prompt, MsgEnum typ,
                            const QString& preload) -> std::optional<QString> {
        for (;;) {
            // No parent is passed, so each prompt appears over the dialog parent chosen by the
            // msgbox override.
            const MsgAnswer a = msgbox(prompt, typ, nullptr, preload);
            if (!a.answered || !a.accepted) {
                logger().debug(QStringLiteral("Dialog canceled."));
                return std::nullopt;
            }
            if (!a.text.isEmpty())
                return a.text;
        }
    };
    // Power off offers root as the preset user name, while reboot starts with an empty field.
    const auto user = ask(QCoreApplication::translate("DepotManagerComponent",
                                                      "Please enter username with sufficient priviledges:"),
                          MsgEnum::MS_QUEST_PHRASE, reboot ? QString() : QStringLiteral("root"));
    if (!user)
        return;
    const auto pass = ask(QCoreApplication::translate("DepotManagerComponent", "Please enter password:"),
                          MsgEnum::MS_QUEST_PASS, QString());
    if (!pass)
        return;
    emit dataAboutToBeAquired(QVariant());
    if (reboot)
        do_reboot(*user, *pass, depot);
    else
        do_poweroff(*user, *pass, depot);
    emit dataAquired();
}

bool DepotManagerComponent::upload() {
    // Package upload is the host's own operation, and its result is returned unchanged.
    return host()->upload_package();
}

void DepotManagerComponent::reboot_depot() {
    shutdownDepot(true);
}

void DepotManagerComponent::poweroff_depot() {
    shutdownDepot(false);
}

void DepotManagerComponent::unregister_depot() {
    if (!target_chosen())
        return;
    const QString depot = active_depot();
    // The depot name and the config server name are HTML-escaped because both are placed inside
    // the rich-text message.
    const QString details =
        QStringLiteral("<h4>") + QCoreApplication::translate("DepotManagerComponent", "Selected depot:") +
        QStringLiteral("</h4><p>") + depot.toHtmlEscaped() + QStringLiteral("</p><h4>") +
        QCoreApplication::translate("DepotManagerComponent", "Config server:") + QStringLiteral("</h4><p>") +
        cfg().vesk_server().toHtmlEscaped() + QStringLiteral("</p>");
    const QString first =
        QStringLiteral("<h3 class=\"warning\" style=\"color: #c8453f;\">") +
        QCoreApplication::translate(
            "DepotManagerComponent",
            "Do you really want to unregister the depot from the config server? This CAN'T be "
            "undone!") +
        QStringLiteral("</h3>") + details;
    // Two separate confirmations are required, and a no to either one stops before the job.
    if (!askYes(first))
        return;
    if (!askYes(QStringLiteral("<h3>") +
                QCoreApplication::translate("DepotManagerComponent", "Are you absolutely sure?") +
                QStringLiteral("</h3>") + details))
        return;
    emit dataAboutToBeAquired(QVariant());
    do_unregisterdepot(depot);
    // A full refresh follows: both panes lose their selections, the depot and product lists are
    // fetched again, and the window is reset.
    update_data(true, true);
    emit dataAquired();
}

} // namespace kyt
