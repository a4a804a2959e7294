// The depot manager: two depots side by side, each showing either the products installed on
// it (from the config server's product-on-depot list) or the package files of its repository
// (read on the depot itself), optionally reduced to their differences; actions on the active
// side run as jobs of the host.
#pragma once

#include "toolcomponent.h"
#include "utilities.h"

#include <QPair>
#include <QStandardItemModel>
#include <QStringList>

#include <functional>
#include <memory>

namespace kyt {

// A product table whose contents are replaced as a whole.
class DepotTableModel : public VeskProductTableModel {
    Q_OBJECT
public:
    explicit DepotTableModel(QObject* parent = nullptr);
    void refill(const QList<QVariantList>& rows);
};

class DepotManagerComponent : public ToolComponent {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.components.depotmanager.DepotManagerComponent")

    // How the side logic was triggered: by the side's combo box or its fetch button.
    enum class Origin { Combo, FetchButton, Other };

    explicit DepotManagerComponent(ToolHost* host, QObject* parent = nullptr);

    VeskProductTableModel* model_left = nullptr;
    VeskProductTableModel* model_right = nullptr;
    QStandardItemModel* model_report = nullptr;

    QString _type_left = QStringLiteral("depot");
    QString _type_right = QStringLiteral("depot");
    QString _select_left;
    QString _select_right;
    QStringList _depot_data_left;
    QStringList _depot_data_right;
    QStringList _repo_data_left;
    QStringList _repo_data_right;
    QString _active_side;
    bool _compare = false;
    QList<QPair<QString, QString>> reportlist;

    // Loads the depot cache and the products-on-depots list when missing (always with refresh,
    // which also resets both sides); resetgui: emit modelDataUpdated afterwards.
    void update_data(bool resetgui = true, bool refresh = false);
    // Rebuilds reportlist and model_report from the depot cache; emits modelDataUpdated.
    void update_reportmodel_data();
    // "id (description)" per cached depot, sorted.
    QStringList depot_entries() const;

    // A side's chooser now shows depot (origin Combo: a new depot drops the side's repository
    // data), or its fetch button toggled it between depot and repository content.
    void switch_content(const QString& depot, const QString& side, Origin origin);
    // Shows one side ("left"/"right") for depot (empty: clears it when called from its combo).
    void side_content(const QString& depot, const QString& side, Origin origin = Origin::Other);
    // Fills both tables with what each side shows, reduced to the differences in comparison mode.
    void compare_leftright();

    // Actions on the active side.
    void remove_delegate(const QModelIndexList& rows);
    void remove_from_depot(const QStringList& products);
    void delete_from_repo(const QStringList& stems);
    void generate_md5(const QStringList& stems);
    void set_rights();
    void run_product_updater();
    void install();
    void onlinecheck();
    void reboot_depot();
    void poweroff_depot();
    void unregister_depot();
    // The main window's package upload; false when it is not available.
    bool upload();

    // The depot of the active side (empty without one).
    QString active_depot() const;
    // False (and nothing is done) while the active side has no depot.
    bool target_chosen() const;
    // True with the setting use_depot_funcs; otherwise says why nothing is installed or removed.
    bool depot_functions_on();
    QString side_type(const QString& side) const;
    // Package stems (id_productversion-packageversion) and product ids of table rows.
    QStringList stems_of(const QModelIndexList& rows) const;
    QStringList ids_of(const QModelIndexList& rows) const;

    // Repository listing of one depot (a fresh job on that depot).
    QStringList repo_content(const QString& depot);

    // Seams for tests and benchmarks: the repository listing and the package-file question.
    std::function<QStringList(const QString& depot)> repoFetcher;
    std::function<QString()> packageFileChooser;

    // Questions without a parent of their own go over the depot manager while it shows.
    MsgAnswer msgbox(const QString& msgtext = QString(), MsgEnum typ = MsgEnum::MS_STAT,
                     QObject* parent = nullptr, const QString& preload = QString());

    void retranslateMsg() override;

    // Table rows from "a;b;c;d" entries: cells a, c, d, b, sorted by their texts.
    static QList<QVariantList> table_rows(const QStringList& entries);
    // The entries of one list that have no equal entry in the other, in their own order.
    static QStringList only_in(const QStringList& list, const QStringList& other);
    // An entry reduced to id and versions for comparing depot and repository content.
    static QString neutral_entry(const QString& entry);

signals:
    void modelDataUpdated();

private:
    QStringList& depotData(const QString& side);
    QStringList& repoData(const QString& side);
    QString& selected(const QString& side);
    QString& typeOf(const QString& side);
    VeskProductTableModel* modelOf(const QString& side) const;
    void fill(const QString& side, const QStringList& entries);
    // The fourth column's header of a side: "type" over depot content, "MD5 checksum" over a
    // repository.
    void set_fourth_header(const QString& side);
    // "Selected depot:" with the depot; with the packages below when given.
    QString depotLines(const QString& depot, const QStringList& packages = {}, bool gap = false) const;
    bool askYes(const QString& text);
    void refetchActiveRepo();
    void reshowActiveSide();
    void shutdownDepot(bool reboot);
    QWidget* dialogParent() const;
};

} // namespace kyt
