// Scheduler: the at jobs of queue D on a chosen server (listed, removed) and new product
// actions, wake-on-LAN and on-demand events for chosen clients at a chosen moment.
#pragma once

#include "toolcomponent.h"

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

    explicit SchedulerComponent(ToolHost* host, QObject* parent = nullptr);

    QStandardItemModel* model_jobs = nullptr;
    QStandardItemModel* model_clients = nullptr;
    QStandardItemModel* model_products = nullptr;

    // The job creator's window: the parent of the creator's questions (the job list's window
    // is window()).
    void set_creator_window(QWidget* window) { m_creatorWindow = window; }

    QString at_server() const { return m_atServer; }

    // ---- job list ----
    void update_model_data_jobs(bool force = false, bool querydepot = true);
    void delete_jobs(const QStringList& jobs);
    void delete_all_jobs();

    // ---- job creator ----
    void update_model_data_clients(bool force = false);
    void update_model_data_products(bool force = false);
    // Each client once, whatever groups it was picked under. A moment in the past is asked
    // about first; false when the user declines it (the creator stays open to correct it).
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

private:
    QPointer<QWidget> m_creatorWindow;
    QString m_atServer;
};

} // namespace kyt
