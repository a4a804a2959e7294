/*
 * Holds the process-wide run state and the functions behind the constants that need code: the Qt
 * run-time check, the settings and temporary folders, the update address, the executable's folder
 * exported as KYT_BASE, and the choice between the two server layouts. init_kyt_base has to run
 * before KYT_BASE or HLP_FILE give a real base. update_dev_base and update_prod_updater overwrite
 * the mutable globals that later commands read.
 */
#include "constants.h"

#include "confighandler.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kyt {

QString DEV_BASE = DEV_BASE_VESK41;
QString NETMODE = QStringLiteral("online");
std::optional<QString> NETDRV;
int EXITCODE = RET_OK;
QString KYT_PROD_UPDATER = KYT_PROD_UPDATER_40;
QString KYT_GETPRODUPD_PID = KYT_GETPRODUPD40_PID;

namespace {
// Created on first use, so it exists even when another global calls qt_runtime_version during
// start-up; an empty function means qVersion() is used.
std::function<QString()>& qtVersionSource() {
    static std::function<QString()> source;
    return source;
}
} // namespace

QString qt_runtime_version() {
    return qtVersionSource() ? qtVersionSource()() : QString::fromLatin1(qVersion());
}

void set_qt_runtime_version(std::function<QString()> source) {
    qtVersionSource() = std::move(source);
}

// Only the first two dot-separated numbers count, and a missing or non-numeric part reads as 0.
// With the minimum 5.6, "5.15.2" passes with an empty result, while "5.5.1" or "abc" (read as 0.0)
// gets the message.
QString qt_version_problem(const QString& version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    const int major = parts.value(0).toInt();
    const int minor = parts.value(1).toInt();
    if (major > QT_MIN_MAJOR || (major == QT_MIN_MAJOR && minor >= QT_MIN_MINOR))
        return {};
    return QStringLiteral("%1 needs a Qt run-time of version %2.%3 or newer.\nCurrent Qt version: %4")
        .arg(DISPLAY_NAME)
        .arg(QT_MIN_MAJOR)
        .arg(QT_MIN_MINOR)
        .arg(version);
}

QString CONFIG_PATH() {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(
        QDir(qEnvironmentVariable("APPDATA")).filePath(QStringLiteral("veskCrateforge")));
#else
    return QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral(".veskCrateforge"));
#endif
}

QString CONFIG_INI() {
    return QDir::toNativeSeparators(QDir(CONFIG_PATH()).filePath(QStringLiteral("config-new.ini")));
}

QString UPDATER_URL() {
    QString server = UPDATER_HOST;
    if (const ConfigHandler* cfg = ConfigHandler::cfg()) {
        const QString configured = cfg->update_server().trimmed();
        if (!configured.isEmpty())
            server = configured;
    }
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    if (!server.contains(QLatin1String("://")))
        server.prepend(QStringLiteral("https://"));
    return server + UPDATER_PATH;
}

QString KYT_BASE() {
    return qEnvironmentVariable("KYT_BASE");
}

void init_kyt_base(const QString& executablePath) {
    const QFileInfo exe(executablePath);
    // canonicalFilePath resolves symbolic links but is empty for a path that does not exist, and
    // then the absolute path is used instead. The folder of the result is put in the environment,
    // where KYT_BASE reads it back.
    const QString resolved =
        exe.canonicalFilePath().isEmpty() ? exe.absoluteFilePath() : exe.canonicalFilePath();
    qputenv("KYT_BASE", QDir::toNativeSeparators(QFileInfo(resolved).absolutePath()).toLocal8Bit());
}

QString WIN_TMP_PATH() {
    return QDir::toNativeSeparators(QDir::tempPath());
}

QString TMP_PATH() {
#ifdef Q_OS_WIN
    return WIN_TMP_PATH();
#else
    // The system's temporary folder: $TMPDIR when set, else /tmp (UNIX_TMP_PATH).
    return QDir::tempPath();
#endif
}

QString HLP_FILE() {
    // Before init_kyt_base has run, KYT_BASE is empty and this yields /help/veskcrateforge.qhc.
    return KYT_BASE() + QStringLiteral("/help/veskcrateforge.qhc");
}

const QHash<QString, Qt::GlobalColor>& KYT_LOG_COLORS() {
    static const QHash<QString, Qt::GlobalColor> colors = {
        {QStringLiteral("DEBUG"), Qt::darkGreen},    {QStringLiteral("INFO"), Qt::black},
        {QStringLiteral("WARNING"), Qt::darkYellow}, {QStringLiteral("ERROR"), Qt::darkRed},
        {QStringLiteral("CRITICAL"), Qt::red},       {QStringLiteral("SSH"), Qt::darkBlue},
        {QStringLiteral("SSHINFO"), Qt::blue},
    };
    return colors;
}

bool matches_whole(const QString& pattern, const QString& input) {
    // anchoredPattern makes the pattern cover the whole input, and an inner ^ or $ does no harm,
    // so "^[a-z]{1,3}" refuses "abcd".
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    return re.match(input).hasMatch();
}

QString script_file_filter() {
    QStringList patterns;
    for (const QString& ext : SCRIPT_EXT)
        patterns << QStringLiteral("*.") + ext;
    return QStringLiteral("Scripts (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

void update_dev_base(const QString& wb_new) {
    // Only the exact text "True" selects the newer base; "true", an empty text or anything else
    // selects DEV_BASE_VESK40.
    DEV_BASE = wb_new == QLatin1String("True") ? DEV_BASE_VESK41 : DEV_BASE_VESK40;
}

void update_prod_updater(const QString& is_vesk41) {
    const bool v41 = is_vesk41 == QLatin1String("True");
    KYT_PROD_UPDATER = v41 ? KYT_PROD_UPDATER_41 : KYT_PROD_UPDATER_40;
    KYT_GETPRODUPD_PID = v41 ? KYT_GETPRODUPD41_PID : KYT_GETPRODUPD40_PID;
}

QStringList all_help_pages() {
    return {HLP_DST_INDEX,      HLP_DST_CHANGELOG, HLP_DST_TABPACKET, HLP_DST_TABDEPEND,
            HLP_DST_TABPROP,    HLP_DST_BUNDLE,    HLP_DST_CHLOGEXT,  HLP_DST_CHLOGSIMPLE,
            HLP_DST_DEPLOY,     HLP_DST_DEPOTM,    HLP_DST_QUNINST,   HLP_DST_UNLOCK,
            HLP_DST_JOBCREATOR, HLP_DST_JOBLIST,   HLP_DST_SETTINGS,  HLP_DST_CHECK};
}

} // namespace kyt
