/*
 * Fills three models for the scheduler's windows from the at server held in m_atServer: the job
 * list (reread, relocalised, emptied by confirmed removals), the client tree and the product
 * table. The client tree is built from flat group, link and client lists: clients of no group get
 * a made-up NOT_ASSIGNED group, build_tree nests groups by parent id, merge_clientlist hangs
 * clients below their groups, and treeRow turns the nodes into items. read_server_clock stores one
 * reading of the server's clock that server_now advances with this computer's clock, and
 * create_jobs checks new moments against it.
 */
#include "schedulercomponent.h"

#include "clock.h"
#include "confighandler.h"
#include "constants.h"
#include "utilities.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QSet>

namespace kyt {

namespace {
// Gives tr() the SchedulerComponent translation context for the texts of this file without a
// QObject.
struct SchedulerComponentTexts {
    Q_DECLARE_TR_FUNCTIONS(SchedulerComponent)
};
// Only the exact text "True" makes the client and product lists be read again on every call. Any
// other value keeps the cached lists.
bool reloadForAt() {
    return ConfigHandler::cfg()->reload_for_at() == QLatin1String("True");
}
// A group's parent: absent for a top group (null, missing or empty).
std::optional<QString> parentOf(const QJsonObject& group, const QString& parentKey) {
    // toVariant().toString() also turns a numeric parent into text, so a parent 7 matches a group
    // whose id is "7".
    const QJsonValue v = group.value(parentKey);
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    const QString text = v.toVariant().toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Takes, in list order, the groups whose parent equals node.id and recurses into each. For an
// id-less root these are the top groups, since parentOf gives nullopt for them. path holds the ids
// from the root down to node, so a group that is its own ancestor is skipped instead of recursing
// forever. The id is removed again after the call, so the same group can still appear on another
// branch.
void buildChildren(SchedulerComponent::TreeNode& node, const JsonObjectList& groups, const QString& key,
                   const QString& parentKey, QSet<QString>& path) {
    QList<SchedulerComponent::TreeNode> children;
    for (const QJsonObject& group : groups) {
        if (parentOf(group, parentKey) != node.id)
            continue;
        SchedulerComponent::TreeNode child;
        child.id = group.value(key).toVariant().toString();
        // A group listed twice under itself would never end.
        if (path.contains(*child.id))
            continue;
        path.insert(*child.id);
        buildChildren(child, groups, key, parentKey, path);
        path.remove(*child.id);
        children << child;
    }
    // A node with no matching groups keeps children unset, which treeRow and merge_clientlist test
    // for.
    if (!children.isEmpty())
        node.children = children;
}
} // namespace

const QString SchedulerComponent::NOT_ASSIGNED = QStringLiteral("_not_assigned");
const QString SchedulerComponent::DATE_FORMAT = QStringLiteral("d MMM yyyy");

// The column counts match the labels set in retranslateMsg: seven for jobs, two for clients, three
// for products. retranslateMsg runs here so the headers exist before any window shows the models.
SchedulerComponent::SchedulerComponent(ToolHost* host, QObject* parent)
    : ToolComponent(host, parent) {
    model_jobs = new TableModel(0, 7, this);
    model_jobs->setObjectName(QStringLiteral("model_jobs"));
    model_clients = new QStandardItemModel(0, 2, this);
    model_clients->setObjectName(QStringLiteral("model_clients"));
    model_products = new TableModel(0, 3, this);
    model_products->setObjectName(QStringLiteral("model_products"));
    retranslateMsg();
}

void SchedulerComponent::retranslateMsg() {
    model_jobs->setHorizontalHeaderLabels(
        {SchedulerComponentTexts::tr("client"), SchedulerComponentTexts::tr("packet"),
         SchedulerComponentTexts::tr("action"), SchedulerComponentTexts::tr("date"),
         SchedulerComponentTexts::tr("time"), SchedulerComponentTexts::tr("AT jobid"),
         SchedulerComponentTexts::tr("user")});
    model_clients->setHorizontalHeaderLabels(
        {SchedulerComponentTexts::tr("client"), SchedulerComponentTexts::tr("desc")});
    model_products->setHorizontalHeaderLabels({SchedulerComponentTexts::tr("product id"),
                                               SchedulerComponentTexts::tr("version"),
                                               SchedulerComponentTexts::tr("description")});
}

// ---- job list ----------------------------------------------------------------------------------

void SchedulerComponent::update_model_data_jobs(bool force, bool querydepot) {
    // The server is read only when the cached list is empty or a read is forced; otherwise the
    // cached joblist is shown again.
    if (joblist.isEmpty() || force) {
        const QString before = m_atServer;
        if (querydepot) {
            const std::optional<QString> server = host()->ask_depot(false, window(), false);
            if (!server)
                return; // the list and its server stay as they were
            m_atServer = *server;
        }
        // shown keeps the rows in case this read fails, and before tells whether the server
        // changed. Example: the jobs of server A are shown, the user picks B and the read fails.
        // joblist becomes empty rather than showing A's jobs under B.
        const TextRows shown = joblist;
        do_getjobs(m_atServer);
        // Success is judged by EXITCODE being RET_OK right after the call.
        m_joblistRead = EXITCODE == RET_OK;
        if (!m_joblistRead) {
            logger().error(QStringLiteral("The job list could not be read from ") + m_atServer);
            joblist = m_atServer == before ? shown : TextRows();
        }
        emit jobListRead(m_joblistRead);
    }
    // The model is refilled even when nothing was read, with the dates converted by job_rows.
    host()->update_table_model(model_jobs, sortedRows(job_rows(joblist)));
}

// Each row is copied so its date cell can be rewritten. The server's date is parsed with the C
// locale (English month names) and written back in the same pattern with the current locale's
// month names. Rows shorter than four cells, or whose date does not parse, are kept as they are.
QList<QStringList> SchedulerComponent::job_rows(const TextRows& jobs) {
    QList<QStringList> rows;
    for (QStringList row : jobs) {
        if (row.size() > DATE_COLUMN) {
            const QDate date = QLocale::c().toDate(row.at(DATE_COLUMN), DATE_FORMAT);
            if (date.isValid())
                row[DATE_COLUMN] = QLocale().toString(date, DATE_FORMAT);
        }
        rows << row;
    }
    return rows;
}

// An empty selection returns before asking. After a confirmed removal the list is reread from the
// same server (querydepot false), so it shows the jobs that remain.
void SchedulerComponent::delete_jobs(const QStringList& jobs) {
    if (jobs.isEmpty()) {
        logger().debug(QStringLiteral("Deletion canceled"));
        return;
    }
    if (!msgbox(SchedulerComponentTexts::tr(
                    "Do you really want to remove the selected job id(s)? This can't be undone!"),
                MsgEnum::MS_QUEST_YESNO, window())
             .yes)
        return;
    logger().debug(QStringLiteral("Remove AT jobs"));
    do_deletejobs(jobs, m_atServer);
    update_model_data_jobs(true, false);
}

void SchedulerComponent::delete_all_jobs() {
    // This tests the cached list: with nothing cached there is nothing to ask about.
    if (joblist.isEmpty())
        return;
    if (!msgbox(SchedulerComponentTexts::tr("Do you really want to remove all job(s)? This can't be undone!"),
                MsgEnum::MS_QUEST_YESNO, window())
             .yes) {
        logger().debug(QStringLiteral("Deletion canceled"));
        return;
    }
    do_deletealljobs(m_atServer);
    update_model_data_jobs(true, false);
}

// ---- the server's clock ---------------------------------------------------------------------------

bool SchedulerComponent::read_server_clock() {
    // The old reading is dropped first, so any failure below leaves the clock unknown and
    // server_now falls back to this computer's clock.
    m_serverEpoch.reset();
    const std::optional<QJsonObject> clock = do_getservertime(m_atServer);
    if (!clock)
        return false;
    const QJsonValue epoch = clock->value(QStringLiteral("epoch"));
    // epoch must be a JSON number. The cast drops fractional seconds.
    if (!epoch.isDouble())
        return false;
    m_serverEpoch = static_cast<qint64>(epoch.toDouble());
    // This computer's time of the reading anchors server_now. Missing offset or zone fields give 0
    // or empty strings.
    m_serverReadAt = Clock::now();
    m_serverOffset = clock->value(QStringLiteral("offsetSeconds")).toInt();
    m_serverUtcOffset = clock->value(QStringLiteral("utcOffset")).toString();
    m_serverAbbreviation = clock->value(QStringLiteral("abbreviation")).toString();
    m_serverZoneName = clock->value(QStringLiteral("zone")).toString();
    logger().debug(QStringLiteral("Server time: ") + server_now().toString(Qt::ISODate) + QLatin1Char(' ') +
                   server_zone());
    return true;
}

// Adds the seconds elapsed here since the reading to the server's epoch. Example: epoch 1000 read
// at local 12:00:00 and asked at 12:00:30 gives 1030. With m_serverOffset 3600 that is shown as
// wall time one hour east of UTC.
QDateTime SchedulerComponent::server_now() const {
    const QDateTime here = Clock::now();
    if (!m_serverEpoch)
        return here;
    const qint64 epoch = *m_serverEpoch + m_serverReadAt.secsTo(here);
    return QDateTime::fromSecsSinceEpoch(epoch, Qt::OffsetFromUTC, m_serverOffset);
}

// The zone name is left out when empty or equal to the abbreviation. A five-character offset gets
// a colon after the hours. Example: zone "EST", abbreviation "EST", offset "-0500" gives "EST,
// UTC-05:00".
QString SchedulerComponent::server_zone() const {
    if (!m_serverEpoch)
        return QString();
    QString offset = m_serverUtcOffset;
    if (offset.size() == 5)
        offset.insert(3, QLatin1Char(':'));
    QStringList parts;
    if (!m_serverZoneName.isEmpty() && m_serverZoneName != m_serverAbbreviation)
        parts << m_serverZoneName;
    if (!m_serverAbbreviation.isEmpty())
        parts << m_serverAbbreviation;
    parts << QStringLiteral("UTC") + offset;
    return parts.join(QStringLiteral(", "));
}

// ---- job creator -------------------------------------------------------------------------------

JsonObjectList SchedulerComponent::find_unassigned(const JsonObjectList& clients,
                                                   const JsonObjectList& links) {
    // One set lookup per client. A client linked to any group, even to several, is left out.
    QSet<QString> linked;
    for (const QJsonObject& link : links)
        linked.insert(text(link, QStringLiteral("objectId")));
    JsonObjectList out;
    for (const QJsonObject& client : clients) {
        if (!linked.contains(text(client, QStringLiteral("id"))))
            out << client;
    }
    return out;
}

// The parent itself goes on the path, so a group listing the parent as its child is not expanded
// below it again.
SchedulerComponent::TreeNode SchedulerComponent::build_tree(const JsonObjectList& groups, const QString& key,
                                                            const QString& parentKey,
                                                            const std::optional<QString>& parent) {
    TreeNode root;
    root.id = parent;
    QSet<QString> path;
    if (parent)
        path.insert(*parent);
    buildChildren(root, groups, key, parentKey, path);
    return root;
}

// Client nodes are leaves and return at once. Subgroups are handled before this node's clients are
// appended, so the recursion never visits the client nodes just added, and clients follow the
// subgroups. The id-less root gets no clients.
void SchedulerComponent::merge_clientlist(TreeNode& node, const JsonObjectList& links) {
    if (node.client)
        return;
    if (node.children) {
        for (TreeNode& child : *node.children)
            merge_clientlist(child, links);
    }
    if (!node.id)
        return;
    QList<TreeNode> clients;
    for (const QJsonObject& link : links) {
        if (text(link, QStringLiteral("groupId")) != *node.id)
            continue;
        TreeNode client;
        client.id = text(link, QStringLiteral("objectId"));
        client.client = true;
        clients << client;
    }
    if (clients.isEmpty())
        return;
    if (!node.children)
        node.children = QList<TreeNode>();
    *node.children += clients;
}

namespace {
// Builds one two-column row per node, recursively. The description column is filled only for
// clients, looked up by id (empty when unknown). Only nodes without children are selectable, so a
// group holding members can't be picked as a client. A group with no members stays selectable.
QList<QStandardItem*> treeRow(const SchedulerComponent::TreeNode& node, const QHash<QString, QString>& desc) {
    auto* idItem = new QStandardItem(node.id ? *node.id : QStringLiteral("Root"));
    auto* descItem = new QStandardItem(node.client && node.id ? desc.value(*node.id) : QString());
    idItem->setEditable(false);
    descItem->setEditable(false);
    descItem->setSelectable(false);
    const bool hasChildren = node.children && !node.children->isEmpty();
    idItem->setSelectable(!hasChildren);
    if (hasChildren) {
        for (const SchedulerComponent::TreeNode& child : *node.children)
            idItem->appendRow(treeRow(child, desc));
    }
    return {idItem, descItem};
}
} // namespace

// Descriptions are keyed by client id; a repeated id keeps the last description. The old rows are
// removed, and the tree's root becomes the only top row.
void SchedulerComponent::update_treeview_model(const TreeNode& tree, const JsonObjectList& clients) {
    QHash<QString, QString> desc;
    for (const QJsonObject& c : clients)
        desc.insert(text(c, QStringLiteral("id")), text(c, QStringLiteral("description")));
    model_clients->removeRows(0, model_clients->rowCount());
    model_clients->appendRow(treeRow(tree, desc));
}

void SchedulerComponent::update_model_data_clients(bool force) {
    // Each of the three reads reports 10 steps of progress through dataAboutToBeAquired.
    if (!clientlist_dict || force || reloadForAt()) {
        do_getclients(m_atServer);
        emit dataAboutToBeAquired(10);
        do_getgroups(m_atServer);
        emit dataAboutToBeAquired(10);
        do_getclientgroups(m_atServer);
        emit dataAboutToBeAquired(10);
    }
    if (!clientlist_dict || clientlist_dict->isEmpty())
        return; // a tree without clients leaves the model as it was
    // Missing group or link lists count as empty. Example: with no links, find_unassigned returns
    // every client and all of them go under NOT_ASSIGNED.
    if (!groups_dict)
        groups_dict = JsonObjectList();
    if (!clientgroups_dict)
        clientgroups_dict = JsonObjectList();
    const JsonObjectList unassigned = find_unassigned(*clientlist_dict, *clientgroups_dict);
    // The made-up group and its links are appended to the cached lists. A later call that does not
    // reread finds these clients linked, so neither the group nor the links are added twice.
    if (!unassigned.isEmpty()) {
        groups_dict->append(
            QJsonObject{{QStringLiteral("notes"), QString()},
                        {QStringLiteral("description"), QStringLiteral("Unassgined Clients")},
                        {QStringLiteral("type"), QStringLiteral("HostGroup")},
                        {QStringLiteral("id"), NOT_ASSIGNED},
                        {QStringLiteral("parentGroupId"), QStringLiteral("clientdirectory")}});
        for (const QJsonObject& client : unassigned)
            clientgroups_dict->append(
                QJsonObject{{QStringLiteral("groupType"), QStringLiteral("HostGroup")},
                            {QStringLiteral("type"), QStringLiteral("ObjectToGroup")},
                            {QStringLiteral("groupId"), NOT_ASSIGNED},
                            {QStringLiteral("objectId"), text(client, QStringLiteral("id"))}});
    }
    // The defaults nest groups by id and parentGroupId, starting from the top groups.
    TreeNode tree = build_tree(*groups_dict);
    merge_clientlist(tree, *clientgroups_dict);
    update_treeview_model(tree, *clientlist_dict);
}

void SchedulerComponent::update_model_data_products(bool force) {
    // The products are read again under the same conditions as the clients.
    if (!productlist_dict || force || reloadForAt())
        do_getproducts(m_atServer);
    host()->update_table_model(model_products, productRows());
}

bool SchedulerComponent::create_jobs(const QStringList& clients, const QStringList& products,
                                     const QString& dateVal, const QString& timeVal, const QString& ataction,
                                     bool on_demand, bool wol) {
    // A missing client or product only warns and returns true, which closes the creator.
    if (clients.isEmpty()) {
        msgbox(SchedulerComponentTexts::tr("No vesk client selected."), MsgEnum::MS_WARN, m_creatorWindow);
        return true;
    }
    if (products.isEmpty()) {
        msgbox(SchedulerComponentTexts::tr("No vesk product selected."), MsgEnum::MS_WARN, m_creatorWindow);
        return true;
    }
    // Both as wall-clock readings of the server (no zone of this computer in between).
    const QDateTime moment(QDate::fromString(dateVal, QStringLiteral("yyyyMMdd")),
                           QTime::fromString(timeVal, QStringLiteral("hhmm")), Qt::UTC);
    const QDateTime serverNow = server_now();
    // The server's now is relabelled as UTC with the same wall reading, so both sides compare as
    // plain wall clocks.
    const QDateTime wallNow(serverNow.date(), serverNow.time(), Qt::UTC);
    // Only a moment at least a minute back counts as past. At server time 10:05:30, 10:04 is asked
    // about and 10:05 is not. An invalid date or time skips this check and gets the ordinary
    // question.
    if (moment.isValid() && moment.addSecs(60) <= wallNow) {
        // at runs a job whose moment has passed at once.
        logger().debug(QStringLiteral("The moment of the jobs lies in the past: ") + dateVal + timeVal);
        if (!msgbox(SchedulerComponentTexts::tr(
                        "The chosen moment %1 lies in the past: the server would run these jobs at "
                        "once. Create the AT jobs anyway?")
                        .arg(moment.toString(QStringLiteral("yyyy-MM-dd hh:mm")) +
                             (m_serverAbbreviation.isEmpty() || !m_serverEpoch
                                  ? QString()
                                  : QLatin1Char(' ') + m_serverAbbreviation)),
                    MsgEnum::MS_QUEST_YESNO, m_creatorWindow)
                 .yes)
            return false;
    } else if (!msgbox(SchedulerComponentTexts::tr("Create AT jobs now?"), MsgEnum::MS_QUEST_YESNO,
                       m_creatorWindow)
                    .yes) {
        // Declining the ordinary question still returns true and closes the creator, unlike
        // declining the past-moment question.
        return true;
    }
    QStringList once = clients;
    // A client picked under two groups is sent once; the first occurrence keeps its place.
    once.removeDuplicates();
    do_createjobs(once, products, ataction, dateVal, timeVal, on_demand, wol, m_atServer);
    return true;
}

} // namespace kyt
