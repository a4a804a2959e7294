// What the components of the server tools share: the host (the main window's controller)
// runs their jobs and shows their messages, the start dialog steps aside while a tool
// window is open, and product lists become sorted table rows. A component knows no window:
// its window observes its models and signals and calls its slots.
#pragma once

#include "componenthost.h"
#include "utilities.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace kyt {

class ToolComponent : public QObject, public Retranslatable {
    Q_OBJECT
public:
    explicit ToolComponent(ToolHost* host, QObject* parent = nullptr);

    ToolHost* host() const { return m_host; }

    // The window that shows this tool: the parent of its questions (none until a window
    // shows it).
    void set_window(QWidget* window) { m_window = window; }
    QWidget* window() const { return m_window; }

    // Messages and questions go through the host (its windows, its answers).
    MsgAnswer msgbox(const QString& msgtext = QString(), MsgEnum typ = MsgEnum::MS_STAT,
                     QObject* parent = nullptr, const QString& preload = QString());

    // Rows ordered as lists of texts (first column, then the next, ...).
    static QList<QVariantList> sortedRows(QList<QStringList> rows);
    static QList<QVariantList> sortedRows(const TextRows& rows) { return sortedRows(rows.toList()); }
    // One row per product of the shared product list: id, productVersion-packageVersion, name.
    static QList<QVariantList> productRows();
    // A field of a query record as text (numbers included).
    static QString text(const QJsonObject& record, const QString& key);

    // Query results shared with every controller of the process (BaseController's caches).
    static std::optional<JsonObjectList>& clientlist_dict;
    static std::optional<JsonObjectList>& clientgroups_dict;
    static std::optional<JsonObjectList>& groups_dict;
    static std::optional<JsonObjectList>& depotlist_dict;
    static std::optional<JsonObjectList>& productlist_dict;
    static std::optional<JsonObjectList>& lockedproductlist_dict;
    static std::optional<QStringList>& productsondepotslist;
    static TextRows& joblist;

public slots:
    // The start dialog steps aside while the tool's window is open, and comes back after it.
    void hideStartup();
    void showStartup();
    // The main window's log window; false when it is not available.
    bool show_log();

signals:
    // A job is about to run (progress in percent, or none); the tool's data has arrived.
    void dataAboutToBeAquired(const QVariant& progress);
    void dataAquired();

protected:
    // The server jobs of the tools, each run by the host with the status text and options the
    // project controller gives the same job; queries keep their answer in the shared caches.
    JsonObjectList do_getclients(const QString& dest = QString());
    JsonObjectList do_getclientgroups(const QString& dest = QString());
    JsonObjectList do_getgroups(const QString& dest = QString());
    JsonObjectList do_getproducts(const QString& dest = QString());
    QStringList do_getproductsondepots(const QString& dest = QString());
    JsonObjectList do_getdepots(const QString& dest = QString());
    JsonObjectList do_getlockedproducts(const std::optional<QString>& depot);
    void do_unlockproducts(const QStringList& packs, const std::optional<QString>& depot);
    void do_quickinstall(const QString& pack, const std::optional<QString>& depot);
    void do_quickuninstall(const QStringList& packs, const std::optional<QString>& depot);
    TextRows do_getjobs(const QString& dest);
    // The server's clock and zone (one object: epoch, now, utcOffset, offsetSeconds,
    // abbreviation, zone); nothing when it could not be read.
    std::optional<QJsonObject> do_getservertime(const QString& dest);
    void do_createjobs(const QStringList& clients, const QStringList& products, const QString& ataction,
                       const QString& dateVal, const QString& timeVal, bool on_demand, bool wol,
                       const QString& dest);
    void do_deletejobs(const QStringList& jobs, const QString& dest);
    void do_deletealljobs(const QString& dest);
    JobData do_getrepocontent(const QString& dest);
    void do_generate_md5(const QStringList& packs, const QString& dest);
    void do_deletefilefromrepo(const QStringList& packs, const QString& dest);
    void do_setrights_on_repo(const QString& dest);
    void do_runproductupdater(const QString& dest);
    void do_reboot(const QString& user, const QString& password, const QString& dest);
    void do_poweroff(const QString& user, const QString& password, const QString& dest);
    void do_unregisterdepot(const std::optional<QString>& depot);
    void do_deploy(const QStringList& clientlist, const DeployOptions& options, const QString& dest);

private:
    ToolHost* m_host;
    QPointer<QWidget> m_window;
};

} // namespace kyt
