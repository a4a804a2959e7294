// Scheduler: the at jobs of queue D on a chosen server (listed, removed) and new product
// actions, wake-on-LAN and on-demand events for chosen clients at a chosen moment.
#pragma once

#include "toolcomponent.h"

#include <QDateTime>
#include <QPointer>
#include <QStandardItemModel>

#include <optional>

namespace kyt {

class SchedulerComponent : public ToolComponent {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.controller.components.scheduler.SchedulerComponent")

    // A node of the client tree: a group or a client; the root has no id. A node without
    // children has no list.
    struct TreeNode {
        std::optional<QString> id;
        std::optional<QList<TreeNode>> children;
        bool client = false;

        bool operator==(const TreeNode& o) const {
            return id == o.id && children == o.children && client == o.client;
        }
    };

    // The group that collects the clients of no group.
    static const QString NOT_ASSIGNED;
    // The job list's columns of the moment and the job id; the date as the list shows it
    // (month names in the program's language).
    static constexpr int DATE_COLUMN = 3;
    static constexpr int TIME_COLUMN = 4;
    static constexpr int JOBID_COLUMN = 5;
    static const QString DATE_FORMAT;

    explicit SchedulerComponent(ToolHost* host, QObject* parent = nullptr);

    QStandardItemModel* model_jobs = nullptr;
    QStandardItemModel* model_clients = nullptr;
    QStandardItemModel* model_products = nullptr;

    // The job creator's window: the parent of the creator's questions (the job list's window
    // is window()).
    void set_creator_window(QWidget* window) { m_creatorWindow = window; }

    QString at_server() const { return m_atServer; }

    // ---- job list ----
    // A list the server refused or that could not be read leaves the rows of the same
    // server as they were (none for another server) and is reported by jobListRead(false).
    void update_model_data_jobs(bool force = false, bool querydepot = true);
    // The rows of the job list as shown: the server's dates ("13 Dec 2999") with the month
    // names of the program's language.
    static QList<QStringList> job_rows(const TextRows& jobs);
    // False after the last reading of the job list failed.
    bool joblist_read() const { return m_joblistRead; }
    void delete_jobs(const QStringList& jobs);
    void delete_all_jobs();

    // ---- the server's clock ----
    // Reads the clock and time zone of the at server; false when they could not be read
    // (moments are then taken from this computer's clock).
    bool read_server_clock();
    bool server_clock_known() const { return m_serverEpoch.has_value(); }
    // The server's wall clock now, at the server's offset from UTC; this computer's clock
    // when the server's is not known.
    QDateTime server_now() const;
    // The server's zone as "Europe/Berlin, CET, UTC+01:00"; empty when not known.
    QString server_zone() const;

    // ---- job creator ----
    void update_model_data_clients(bool force = false);
    void update_model_data_products(bool force = false);
    // Each client once, whatever groups it was picked under. The moment is on the server's
    // wall clock; a moment in the past of the server's clock is asked about first; false when the user
    // declines it (the creator stays open to correct it).
    bool create_jobs(const QStringList& clients, const QStringList& products, const QString& dateVal,
                     const QString& timeVal, const QString& ataction, bool on_demand, bool wol);

    // Clients whose id is the objectId of no link (all of them when there are no links).
    static JsonObjectList find_unassigned(const JsonObjectList& clients, const JsonObjectList& links);
    // The groups below parent (none: the top groups), each with its subgroups, in list order.
    static TreeNode build_tree(const JsonObjectList& groups, const QString& key = QStringLiteral("id"),
                               const QString& parentKey = QStringLiteral("parentGroupId"),
                               const std::optional<QString>& parent = std::nullopt);
    // Adds below every group node the clients linked to it, in the order of the links.
    static void merge_clientlist(TreeNode& node, const JsonObjectList& links);
    // Fills the client model from the tree: id ("Root" for the root) and the client's description.
    void update_treeview_model(const TreeNode& tree, const JsonObjectList& clients);

    void retranslateMsg() override;

signals:
    // The job list was read from the server (ok) or could not be read.
    void jobListRead(bool ok);

private:
    QPointer<QWidget> m_creatorWindow;
    QString m_atServer;
    bool m_joblistRead = true;
    std::optional<qint64> m_serverEpoch; // the server's clock when read ...
    QDateTime m_serverReadAt;            // ... and this computer's at that moment
    int m_serverOffset = 0;              // seconds east of UTC
    QString m_serverUtcOffset;           // "+0100"
    QString m_serverAbbreviation;
    QString m_serverZoneName;
};

} // namespace kyt
