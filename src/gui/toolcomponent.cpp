/*
 * Gives tool windows the server jobs of the project controller. Each do_ method fills JobOptions
 * with a destination and its own fields, then runs the job through the host's run_job with a
 * status text from the baseController translation context. The listing jobs store their result in
 * statics that are references to the matching BaseController statics, so both classes share one
 * cache. A result of the wrong type becomes an empty value. Message boxes, the start panel and the
 * log also go to the host, and productRows turns the cached product list into sorted table rows.
 */
#include "toolcomponent.h"

#include "confighandler.h"
#include "constants.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <algorithm>

namespace kyt {

namespace {
// The jobs keep the status texts of the project controller's jobs (its translation context).
struct ProjectJobTexts {
    // tr() then looks texts up under the context "baseController" and finds the translations
    // already made for the controller's jobs.
    Q_DECLARE_TR_FUNCTIONS(baseController)
};
// A job result holding any other alternative, or none, gives a default T such as an empty list.
// This keeps the callers' dereference of the just-assigned optional valid.
template <class T> T dataAs(const JobData& data) {
    if (const T* value = std::get_if<T>(&data))
        return *value;
    return T();
}
// Every field other than the destination keeps its default; an empty dest is passed on as it is.
JobOptions destOptions(const QString& dest) {
    JobOptions o;
    o.alt_destination = dest;
    return o;
}
} // namespace

// References, not copies: assigning through any of these writes BaseController's own data.
std::optional<JsonObjectList>& ToolComponent::clientlist_dict = BaseController::clientlist_dict;
std::optional<JsonObjectList>& ToolComponent::clientgroups_dict = BaseController::clientgroups_dict;
std::optional<JsonObjectList>& ToolComponent::groups_dict = BaseController::groups_dict;
std::optional<JsonObjectList>& ToolComponent::depotlist_dict = BaseController::depotlist_dict;
std::optional<JsonObjectList>& ToolComponent::productlist_dict = BaseController::productlist_dict;
std::optional<JsonObjectList>& ToolComponent::lockedproductlist_dict = BaseController::lockedproductlist_dict;
std::optional<QStringList>& ToolComponent::productsondepotslist = BaseController::productsondepotslist;
TextRows& ToolComponent::joblist = BaseController::joblist;

ToolComponent::ToolComponent(ToolHost* host, QObject* parent)
    : QObject(parent)
    , m_host(host) {}

MsgAnswer ToolComponent::msgbox(const QString& msgtext, MsgEnum typ, QObject* parent,
                                const QString& preload) {
    return m_host->msgbox(msgtext, typ, parent, preload);
}

void ToolComponent::hideStartup() {
    // true moves the start panel aside; showStartup passes false to bring it back.
    m_host->set_start_dialog_aside(true);
}

void ToolComponent::showStartup() {
    m_host->set_start_dialog_aside(false);
}

bool ToolComponent::show_log() {
    return m_host->show_log();
}

QList<QVariantList> ToolComponent::sortedRows(QList<QStringList> rows) {
    // QStringList compares cell by cell, so rows sort by id, then by version text, then by name.
    // Versions compare as text, so "10.0-1" comes before "9.0-1".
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
    // Without a cached product list the result is empty.
    if (productlist_dict) {
        // Columns are id, "productVersion-packageVersion" and name: versions 1.2 and 3 give
        // "1.2-3", and two missing versions give "-".
        for (const QJsonObject& p : *productlist_dict)
            rows << QStringList{text(p, QStringLiteral("id")),
                                text(p, QStringLiteral("productVersion")) + QLatin1Char('-') +
                                    text(p, QStringLiteral("packageVersion")),
                                text(p, QStringLiteral("name"))};
    }
    return sortedRows(rows);
}

// ---- Jobs ----------------------------------------------------------------------------------------

JsonObjectList ToolComponent::do_getclients(const QString& dest) {
    // The cache is replaced even when the job fails; the failed result then reads as an empty
    // list.
    clientlist_dict = dataAs<JsonObjectList>(m_host->run_job(
        OpEnum::DO_GETCLIENTS, ProjectJobTexts::tr("Getting vesk client list..."), destOptions(dest)));
    return *clientlist_dict;
}

JsonObjectList ToolComponent::do_getclientgroups(const QString& dest) {
    clientgroups_dict = dataAs<JsonObjectList>(
        m_host->run_job(OpEnum::DO_GETCLIENTGROUPS,
                        ProjectJobTexts::tr("Getting client-to-group association..."), destOptions(dest)));
    return *clientgroups_dict;
}

JsonObjectList ToolComponent::do_getgroups(const QString& dest) {
    groups_dict = dataAs<JsonObjectList>(m_host->run_job(
        OpEnum::DO_GETGROUPS, ProjectJobTexts::tr("Getting vesk host group list..."), destOptions(dest)));
    return *groups_dict;
}

JsonObjectList ToolComponent::do_getproducts(const QString& dest) {
    productlist_dict = dataAs<JsonObjectList>(m_host->run_job(
        OpEnum::DO_GETPRODUCTS, ProjectJobTexts::tr("Getting vesk product list..."), destOptions(dest)));
    return *productlist_dict;
}

QStringList ToolComponent::do_getproductsondepots(const QString& dest) {
    productsondepotslist = dataAs<QStringList>(
        m_host->run_job(OpEnum::DO_GETPRODUCTSONDEPOTS,
                        ProjectJobTexts::tr("Getting vesk products on depots list..."), destOptions(dest)));
    return *productsondepotslist;
}

JsonObjectList ToolComponent::do_getdepots(const QString& dest) {
    depotlist_dict = dataAs<JsonObjectList>(m_host->run_job(
        OpEnum::DO_GETDEPOTS, ProjectJobTexts::tr("Getting vesk depots..."), destOptions(dest)));
    // Maps depot id to description; for a duplicate id the later depot wins.
    QMap<QString, QString> cache;
    for (const QJsonObject& depot : *depotlist_dict)
        cache.insert(depot.value(QStringLiteral("id")).toString(),
                     depot.value(QStringLiteral("description")).toString());
    ConfigHandler::cfg()->set_depotcache(cache);
    return *depotlist_dict;
}

JsonObjectList ToolComponent::do_getlockedproducts(const std::optional<QString>& depot) {
    // These jobs have no destination; the depot travels in its own field, and nullopt sends none.
    JobOptions o = destOptions(QString());
    o.depot = depot;
    lockedproductlist_dict = dataAs<JsonObjectList>(m_host->run_job(
        OpEnum::DO_GETLOCKEDPRODUCTS, ProjectJobTexts::tr("Get locked products on depot..."), o));
    return *lockedproductlist_dict;
}

void ToolComponent::do_unlockproducts(const QStringList& packs, const std::optional<QString>& depot) {
    JobOptions o = destOptions(QString());
    o.productlist = packs;
    o.depot = depot;
    m_host->run_job(OpEnum::DO_UNLOCKPRODUCTS, ProjectJobTexts::tr("Unlock products running..."), o);
}

void ToolComponent::do_quickinstall(const QString& pack, const std::optional<QString>& depot) {
    JobOptions o = destOptions(QString());
    o.packagefile = pack;
    o.depot = depot;
    m_host->run_job(OpEnum::DO_QUICKINST, ProjectJobTexts::tr("Installation running..."), o);
}

void ToolComponent::do_quickuninstall(const QStringList& packs, const std::optional<QString>& depot) {
    JobOptions o = destOptions(QString());
    o.productlist = packs;
    o.depot = depot;
    m_host->run_job(OpEnum::DO_QUICKUNINST, ProjectJobTexts::tr("Deinstallation running..."), o);
}

TextRows ToolComponent::do_getjobs(const QString& dest) {
    joblist = dataAs<TextRows>(m_host->run_job(
        OpEnum::DO_GETATJOBS, ProjectJobTexts::tr("Getting AT job list..."), destOptions(dest)));
    return joblist;
}

std::optional<QJsonObject> ToolComponent::do_getservertime(const QString& dest) {
    const JsonObjectList clock = dataAs<JsonObjectList>(m_host->run_job(
        OpEnum::DO_GETSERVERTIME, ProjectJobTexts::tr("Reading the server's time..."), destOptions(dest)));
    // A failed exit code, an empty answer or more than one record all give nullopt.
    if (EXITCODE != RET_OK || clock.size() != 1)
        return std::nullopt;
    return clock.first();
}

void ToolComponent::do_createjobs(const QStringList& clients, const QStringList& products,
                                  const QString& ataction, const QString& dateVal, const QString& timeVal,
                                  bool on_demand, bool wol, const QString& dest) {
    JobOptions o = destOptions(dest);
    o.clients = clients;
    o.products = products;
    o.ataction = ataction;
    o.dateVal = dateVal;
    o.timeVal = timeVal;
    o.on_demand = on_demand;
    o.wol = wol;
    m_host->run_job(OpEnum::DO_CREATEJOBS, ProjectJobTexts::tr("Create AT jobs..."), o);
}

void ToolComponent::do_deletejobs(const QStringList& jobs, const QString& dest) {
    JobOptions o = destOptions(dest);
    o.joblist = jobs;
    m_host->run_job(OpEnum::DO_DELETEJOBS, ProjectJobTexts::tr("Delete AT jobs..."), o);
}

void ToolComponent::do_deletealljobs(const QString& dest) {
    m_host->run_job(OpEnum::DO_DELETEALLJOBS, ProjectJobTexts::tr("Delete every AT job..."),
                    destOptions(dest));
}

JobData ToolComponent::do_getrepocontent(const QString& dest) {
    return m_host->run_job(OpEnum::DO_GETREPOCONTENT, ProjectJobTexts::tr("Get repository contents..."),
                           destOptions(dest));
}

void ToolComponent::do_generate_md5(const QStringList& packs, const QString& dest) {
    JobOptions o = destOptions(dest);
    o.packages = packs;
    m_host->run_job(OpEnum::DO_GENMD5, ProjectJobTexts::tr("Generate MD5 checksums: "), o);
}

void ToolComponent::do_deletefilefromrepo(const QStringList& packs, const QString& dest) {
    JobOptions o = destOptions(dest);
    o.packages = packs;
    m_host->run_job(OpEnum::DO_DELETEFILEFROMREPO, ProjectJobTexts::tr("Remove package from repository: "),
                    o);
}

void ToolComponent::do_setrights_on_repo(const QString& dest) {
    m_host->run_job(OpEnum::DO_SETRIGHTS_REPO,
                    ProjectJobTexts::tr("Setting package rights on:") + QLatin1Char(' ') + REPO_PATH,
                    destOptions(dest));
}

void ToolComponent::do_runproductupdater(const QString& dest) {
    m_host->run_job(OpEnum::DO_PRODUPDATER, ProjectJobTexts::tr("Run vesk package update process..."),
                    destOptions(dest));
}

void ToolComponent::do_reboot(const QString& user, const QString& password, const QString& dest) {
    JobOptions o = destOptions(dest);
    // The user and password go in separate fields, next to the destination.
    o.alt_user = user;
    o.alt_pass = password;
    m_host->run_job(OpEnum::DO_REBOOT, ProjectJobTexts::tr("Reboot depot..."), o);
}

void ToolComponent::do_poweroff(const QString& user, const QString& password, const QString& dest) {
    JobOptions o = destOptions(dest);
    o.alt_user = user;
    o.alt_pass = password;
    m_host->run_job(OpEnum::DO_POWEROFF, ProjectJobTexts::tr("Poweroff depot..."), o);
}

void ToolComponent::do_unregisterdepot(const std::optional<QString>& depot) {
    JobOptions o = destOptions(QString());
    o.depot = depot;
    m_host->run_job(OpEnum::DO_UNREGISTERDEPOT,
                    ProjectJobTexts::tr("Remove depot registration from config server..."), o);
}

void ToolComponent::do_deploy(const QStringList& clientlist, const DeployOptions& options,
                              const QString& dest) {
    JobOptions o = destOptions(dest);
    o.clientlist = clientlist;
    // All deploy settings ride in one field next to the client list.
    o.options = options;
    m_host->run_job(OpEnum::DO_DEPLOY, ProjectJobTexts::tr("Deploy vesk-client agent from config server..."),
                    o);
}

} // namespace kyt
