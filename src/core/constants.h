// Shared constants, enumerations, result codes and the process-wide run state.
#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kyt {

// ---- Program identity and paths ------------------------------------------------
inline const QString PROGRAM_VERSION = QStringLiteral("8.5.0");
inline const QString DISPLAY_NAME = QStringLiteral("vesk Crateforge");
// Base address of the update service: https:// + the setting update_server (default
// UPDATER_HOST) + UPDATER_PATH. A setting value with a scheme ("http://127.0.0.1:8080")
// replaces scheme and host.
inline const QString UPDATER_HOST = QStringLiteral("updates.crateforge.vesk.example");
inline const QString UPDATER_PATH = QStringLiteral("/veskcrateforge/veskCrateforge");
QString UPDATER_URL();
inline const QString SUPPORT_FORUM_URL = QStringLiteral("https://forum.crateforge.vesk.example/");
// The oldest Qt run-time the program runs on (checked first thing at start-up).
inline const int QT_MIN_MAJOR = 5;
inline const int QT_MIN_MINOR = 6;
// Version of the Qt run-time in use: qVersion(), or what a test put in its place.
QString qt_runtime_version();
void set_qt_runtime_version(std::function<QString()> source); // empty: qVersion() again
// The two lines start-up prints for a run-time older than the minimum; empty when it is fine.
QString qt_version_problem(const QString& version);

// Folder of the settings file: ~/.veskCrateforge (APPDATA\veskCrateforge on Windows).
QString CONFIG_PATH();
// CONFIG_PATH joined with config-new.ini.
QString CONFIG_INI();
// Folder of the running executable (symbolic links resolved), exported as KYT_BASE.
QString KYT_BASE();
// Sets KYT_BASE from the running application's executable path (needs a Q*Application or argv[0]).
void init_kyt_base(const QString& executablePath);

inline const QString DEV_BASE_VESK40 = QStringLiteral("/home/veskproducts");
inline const QString DEV_BASE_VESK41 = QStringLiteral("/var/lib/vesk/workbench");
// Current server-side development base; follows the setting wb_new (see update_dev_base()).
extern QString DEV_BASE;
inline const QString REPO_PATH = QStringLiteral("/var/lib/vesk/repository");
inline const QString DEPOTSHARE_BASE = QStringLiteral("vesk_depot");
QString WIN_TMP_PATH();
// The server's temporary folder (and this machine's when TMPDIR is not set).
inline const QString UNIX_TMP_PATH = QStringLiteral("/tmp");
// Folder in which relative log file names and failure reports are placed: the system's
// temporary folder (Qt's notion of it; on Linux and macOS $TMPDIR, else /tmp).
QString TMP_PATH();
QString HLP_FILE();
inline const QString HLP_PREFIX = QStringLiteral("qthelp://org.sphinx.veskcrateforge.8.0/doc/");
inline const QStringList BASE_FOLDERS = {QStringLiteral("VESK"), QStringLiteral("CLIENT_DATA")};
inline const QStringList PRODTYPES = {QStringLiteral("localboot"), QStringLiteral("netboot")};

// ---- Run state -------------------------------------------------------------------
extern QString NETMODE;               // "online" or "offline"
extern std::optional<QString> NETDRV; // drive letter with colon mapped by this run
extern int EXITCODE;

// ---- Colours (Qt's named colours, so that the core needs no QtGui) --------------------------
inline constexpr Qt::GlobalColor KYT_COLOR_ERROR = Qt::red;
const QHash<QString, Qt::GlobalColor>& KYT_LOG_COLORS();

// ---- Validation patterns ---------------------------------------------------------
inline const QString KYT_PRODUCT_ID_REGEX_NEW = QStringLiteral("^[a-z0-9-_\\.]{1,128}$");
inline const QString KYT_PRODUCT_ID_REGEX_OLD = QStringLiteral("^[a-z0-9-_\\.]{1,32}$");
inline const QString KYT_PROPERTY_REGEX_NEW = QStringLiteral("^[a-zA-Z0-9-_]{1,128}");
inline const QString KYT_PROPERTY_REGEX_OLD = QStringLiteral("^[a-zA-Z0-9-_]{1,32}");
inline const QString KYT_PRODUCT_VER_REGEX = QStringLiteral("^[a-z0-9\\.]{1,32}$");
inline const QString KYT_PACKAGE_VER_REGEX = QStringLiteral("^[a-z0-9\\.]{1,16}$");
inline const QString KYT_VALID_IP_ADDRESS_REGEX =
    QStringLiteral("(?<!\\S)(?:(?:\\d|[1-9]\\d|1\\d\\d|2[0-4]\\d|25[0-5])\\b|.\\b){7}(?!\\S)");
inline const QString KYT_VALID_HOSTNAME_REGEX =
    QStringLiteral("^([a-zA-Z0-9]|[a-zA-Z0-9][a-zA-Z0-9\\-]{0,61}[a-zA-Z0-9])"
                   "(\\.([a-zA-Z0-9]|[a-zA-Z0-9][a-zA-Z0-9\\-]{0,61}[a-zA-Z0-9]))*$");
// True when the pattern matches the whole input (how entry fields apply the patterns,
// so that the patterns without an end anchor still refuse a character too many).
bool matches_whole(const QString& pattern, const QString& input);

// ---- File-name extensions -----------------------------------------------------------
inline const QStringList SCRIPT_EXT = {QStringLiteral("veskscript"), QStringLiteral("veskinc"),
                                       QStringLiteral("ins"), QStringLiteral("py")};
inline const QStringList KEYFILE_EXT = {QStringLiteral("ppk")};
inline const QStringList PRG_EXT = {QStringLiteral("exe")};
// "Scripts (*.veskscript *.veskinc *.ins *.py)"
QString script_file_filter();

inline const QString KYT_TROVA_NT =
    QStringLiteral("C:\\Program Files (x86)\\vesk-systems\\vesk-client-agent\\vesk-trova\\trova32.exe");

// ---- Changelog vocabulary -------------------------------------------------------------
inline const QString CHLOG_BLOCKMARKER = QStringLiteral("urgency=");
inline const QStringList CHLOG_URGENCIES = {QStringLiteral("low"), QStringLiteral("middle"),
                                            QStringLiteral("high")};
inline const QStringList CHLOG_STATI = {QStringLiteral("stable"), QStringLiteral("testing"),
                                        QStringLiteral("experimental")};

// ---- Command templates (exact texts, blanks included) ------------------------------------
inline const QString KYT_BUILD40 = QStringLiteral("vesk-makeproductfile -v");
inline const QString KYT_BUILD41 = QStringLiteral("vesk-makepackage -v --no-md5 --no-zsync");
inline const QString KYT_INSTALL = QStringLiteral("vesk-package-manager -v -i");
inline const QString KYT_INSTSETUP = QStringLiteral("vesk-package-manager -v -i -S");
inline const QString KYT_UNINSTALL = QStringLiteral("vesk-package-manager -v -r");
inline const QString KYT_UPLOAD = QStringLiteral("vesk-package-manager -v -u");
inline const QString KYT_EXTRACT = QStringLiteral("vesk-package-manager -v -x");
inline const QString KYT_DEPOT_SWITCH = QStringLiteral("-d");
inline const QString KYT_SETRIGHTS_NOSUDO = QStringLiteral("vesk-setup --set-rights");
inline const QString KYT_SETRIGHTS_SUDO = QStringLiteral("vesk-set-rights");

inline const QString KYT_PROD_UPDATER_40 =
    QStringLiteral("nohup /usr/bin/vesk-product-updater -vv 1>/dev/null 2>&1 </dev/null &");
inline const QString KYT_PROD_UPDATER_41 = QStringLiteral("nohup /usr/bin/vesk-package-updater update &");
inline const QString KYT_GETPRODUPD40_PID =
    QStringLiteral("VAR=$(ps -elf | grep vesk-product-updater | grep -v grep | awk '{print $4}'); echo $VAR");
inline const QString KYT_GETPRODUPD41_PID =
    QStringLiteral("VAR=$(ps -elf | grep vesk-package-updater | grep -v grep | awk '{print $4}'); echo $VAR");
// The updater pair in use; chosen from the setting is_vesk41 before every job.
extern QString KYT_PROD_UPDATER;
extern QString KYT_GETPRODUPD_PID;

inline const QString KYT_DEPLOY_COMMAND =
    QStringLiteral("/var/lib/vesk/depot/vesk-client-agent/vesk-deploy-client-agent");
inline const QString KYT_PRECHECK_WINEXE = QStringLiteral("winexe --help");
inline const QString KYT_METHOD_ONDEMAND =
    QStringLiteral("vesk-admin -d method hostControl_fireEvent 'on_demand'");
inline const QString KYT_METHOD_PRODUCTACTION =
    QStringLiteral("vesk-admin -d method setProductActionRequestWithDependencies");
inline const QString KYT_METHOD_WOL = QStringLiteral("vesk-admin -d method powerOnHost");

inline const QString KYT_METHOD_GETDEPOTS =
    QStringLiteral("vesk-admin -d method host_getHashes '[]' '{\"type\":\"VeskDepotserver\"}'");
inline const QString KYT_METHOD_GETPRODUCTS = QStringLiteral("vesk-admin -r -d method product_getHashes");
inline const QString KYT_METHOD_GETCLIENTS =
    QStringLiteral("vesk-admin -d method host_getHashes '[]' '{\"type\":\"VeskClient\"}'");
inline const QString KYT_METHOD_GETCLIENTSONDEPOTS =
    QStringLiteral("vesk-admin -d method configState_getClientToDepotserver");
inline const QString KYT_METHOD_GETPRODUCTSONDEPOTS =
    QStringLiteral("vesk-admin -d method productOnDepot_getIdents");
inline const QString KYT_METHOD_GETGROUPS = QStringLiteral("vesk-admin -r -d method group_getHashes");
inline const QString KYT_METHOD_GETCLIENTGROUPS =
    QStringLiteral("vesk-admin -r -d method objectToGroup_getHashes '[]' '{\"groupType\":\"HostGroup\"}'");
inline const QString KYT_METHOD_UNREGISTERDEPOT = QStringLiteral("vesk-admin -d method host_delete");

inline const QString KYT_METHOD_GETLOCKEDPRODUCTS =
    QStringLiteral("vesk-admin -d method  productOnDepot_getObjects '[]'");
inline const QString KYT_METHOD_UNLOCKPRODUCTS =
    QStringLiteral(" | sed  -e 's/\"locked\": true/\"locked\": false/' > /tmp/update_objects.json");
inline const QString KYT_METHOD_UPDATEOBJECTS =
    QStringLiteral("vesk-admin -d method productOnDepot_updateObjects < /tmp/update_objects.json");

inline const QString KYT_AT_QUEUE = QStringLiteral("atq -q D");
// Run as sh -c with the arguments marker and job ids: each job's id after the marker, then
// its command (what at -c prints after the block that enters the working folder).
inline const QString KYT_AT_JOB_DETAIL = QStringLiteral(
    "m=$1; shift; for j in \"$@\"; do echo \"$m $j\"; at -q D -c \"$j\" | sed '1,/^}$/d'; done");
inline const QString KYT_AT_CREATE = QStringLiteral("at -q D -t");
inline const QString KYT_AT_REMOVE = QStringLiteral("atrm");
inline const QString KYT_AT_REMOVE_ALL = QStringLiteral("atrm $(atq -q D | cut -f 1)");

inline const QString KYT_PRECHECK_MD5 = QStringLiteral("md5sum -h");
inline const QString KYT_CALC_MD5 =
    QStringLiteral("PACKETPATH=\"/var/lib/vesk/repository\"; for p in $PACKETS; do MD5=\"`md5sum "
                   "$PACKETPATH/$p.vesk 2>/dev/null | "
                   "cut -d \" \" -f 1`\"; echo -n $MD5 >$PACKETPATH/$p.vesk.md5; done");
inline const QString KYT_GETREPOCONTENT = QStringLiteral(
    "PACKETPATH=\"/var/lib/vesk/repository\"; PACKETS=\"`ls $PACKETPATH/*.vesk 2>/dev/null | cut -d \"/\" -f "
    "6`\"; "
    "for p in $PACKETS; do MD5=\"`cat $PACKETPATH/$p.md5 2>/dev/null`\"; echo $MD5-@MD5@-$p; done");
inline const QString KYT_DEPOT_FILE_REMOVE = QStringLiteral(
    "PACKETPATH=\"/var/lib/vesk/repository\"; for p in $PACKETS; do rm -v -f $PACKETPATH/$p.vesk; rm -v -f "
    "$PACKETPATH/$p.vesk.md5; rm -v -f $PACKETPATH/$p.vesk.zsync; done");

inline const QString KYT_REBOOT = QStringLiteral("shutdown -r now");
inline const QString KYT_POWEROFF = QStringLiteral("shutdown -h now");

// Selects DEV_BASE from wb_new and the product updater pair from is_vesk41
// (done before every job and every computation of a project's server path).
void update_dev_base(const QString& wb_new);
void update_prod_updater(const QString& is_vesk41);

// ---- Enumerations --------------------------------------------------------------------
#define KYT_ENUM_MEMBER(name) name,
#define KYT_ENUM_NAME(name) QStringLiteral(#name),
#define KYT_DECLARE_ENUM(Enum, LIST)                                                                         \
    enum class Enum : int { _KYT_FIRST_ = 0, LIST(KYT_ENUM_MEMBER) };                                        \
    inline QString toString(Enum e) {                                                                        \
        static const QStringList names = {LIST(KYT_ENUM_NAME)};                                              \
        const int i = static_cast<int>(e) - 1;                                                               \
        return QStringLiteral(#Enum ".") + (i >= 0 && i < names.size() ? names.at(i) : QStringLiteral("?")); \
    }

#define KYT_MSG_ENUM(X)                                                                                      \
    X(MS_ERR)                                                                                                \
    X(MS_WARN)                                                                                               \
    X(MS_INFO)                                                                                               \
    X(MS_STAT)                                                                                               \
    X(MS_ALWAYS)                                                                                             \
    X(MS_PARSE) X(MS_QUEST_YESNO) X(MS_QUEST_CTC) X(MS_QUEST_OKCANCEL) X(MS_QUEST_PHRASE) X(MS_QUEST_PASS)   \
        X(MS_QUEST_DEPOT) X(MS_ABOUTQT)
KYT_DECLARE_ENUM(MsgEnum, KYT_MSG_ENUM)

#define KYT_OP_ENUM(X)                                                                                       \
    X(DO_BUILD)                                                                                              \
    X(DO_INSTALL)                                                                                            \
    X(DO_UNINSTALL)                                                                                          \
    X(DO_SETRIGHTS)                                                                                          \
    X(DO_GETCLIENTS)                                                                                         \
    X(DO_GETPRODUCTS) X(DO_CREATEJOBS) X(DO_DELETEJOBS) X(DO_GETATJOBS) X(DO_DELETEALLJOBS)                  \
        X(DO_GETREPOCONTENT) X(DO_GETDEPOTS) X(DO_GETPRODUCTSONDEPOTS) X(DO_QUICKINST) X(DO_QUICKUNINST)     \
            X(DO_INSTSETUP) X(DO_UPLOAD) X(DO_DELETEFILEFROMREPO) X(DO_UNREGISTERDEPOT) X(DO_DEPLOY)         \
                X(DO_SETRIGHTS_REPO) X(DO_PRODUPDATER) X(DO_REBOOT) X(DO_POWEROFF) X(DO_GENMD5)              \
                    X(DO_GETCLIENTSONDEPOTS) X(DO_IMPORT) X(DO_UNLOCKPRODUCTS) X(DO_GETLOCKEDPRODUCTS)       \
                        X(DO_GETCLIENTGROUPS) X(DO_GETGROUPS) X(DO_GETSERVERTIME)
KYT_DECLARE_ENUM(OpEnum, KYT_OP_ENUM)

#define KYT_UPD_ENUM(X) X(UP_MANU) X(UP_AUTO)
KYT_DECLARE_ENUM(UpdEnum, KYT_UPD_ENUM)

#define KYT_BMOD_ENUM(X) X(BD_CANCEL) X(BD_REBUILD) X(BD_NEW) X(BD_INTERACTIVE)
KYT_DECLARE_ENUM(BModEnum, KYT_BMOD_ENUM)

// ---- Result codes (also the exit codes of the console mode) --------------------------------
enum : int {
    RET_OK = 0,
    RET_EOPEN = 10,
    RET_BCANCEL = 20,
    RET_BFILEDEL = 21,
    RET_BSAVE = 22,
    RET_BUNDEF = 23,
    RET_SSHCONNERR = 25,
    RET_SSHCMDERR = 26,
    RET_PEXISTS = 30,
    RET_PBUILD = 31,
    RET_PINSTALL = 32,
    RET_PINSTSETUP = 33,
    RET_PUNINSTALL = 34,
    RET_PUPLOAD = 35,
    RET_PUNLOCK = 36,
    RET_SINGLETON = 51,
    RET_NOINI = 52,
    RET_QICOMB = 53,
    RET_CMDLINE = 54,
    RET_NOWINEXE = 57,
    RET_PRODUPDRUN = 58,
    RET_NOREPO = 59,
    RET_PCHECK = 60, // the package check found errors
};

// ---- Help pages --------------------------------------------------------------------------
inline const QString HLP_LANG_DST = QStringLiteral("de");
inline const QString HLP_DST_INDEX = QStringLiteral("index.html");
inline const QString HLP_DST_CHANGELOG = QStringLiteral("changelog.html");
inline const QString HLP_DST_TABPACKET = QStringLiteral("de/tabpacket.html");
inline const QString HLP_DST_TABDEPEND = QStringLiteral("de/tabdepend.html");
inline const QString HLP_DST_TABPROP = QStringLiteral("de/tabprop.html");
inline const QString HLP_DST_BUNDLE = QStringLiteral("de/bundle.html");
inline const QString HLP_DST_CHLOGEXT = QStringLiteral("de/chlog_extended.html");
inline const QString HLP_DST_CHLOGSIMPLE = QStringLiteral("de/chlog_simple.html");
inline const QString HLP_DST_DEPLOY = QStringLiteral("de/deployclientagent.html");
inline const QString HLP_DST_DEPOTM = QStringLiteral("de/depotmanager.html");
inline const QString HLP_DST_QUNINST = QStringLiteral("de/start.html");
inline const QString HLP_DST_UNLOCK = QStringLiteral("de/lockedproducts.html");
inline const QString HLP_DST_JOBCREATOR = QStringLiteral("de/scheduler.html#auftrage-anlegen");
inline const QString HLP_DST_JOBLIST = QStringLiteral("de/scheduler.html");
inline const QString HLP_DST_SETTINGS = QStringLiteral("de/settings.html");
inline const QString HLP_DST_CHECK = QStringLiteral("de/check.html");

// Every help page constant, for checks that the collection holds them all.
QStringList all_help_pages();

} // namespace kyt
