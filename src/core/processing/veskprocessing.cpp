/*
 * Runs the jobs of a VeskProcessing object and the shell commands they issue on the server, either
 * locally or over SSH. run() looks up the job function for an action in jobTable(), and maps
 * escaping exceptions to result codes. Each command passes through _processAction(), which gets a
 * fresh runner from shell(), runs the command with the mode of its job kind, feeds output to
 * progress hooks, scans the output for known error lines and sets the result. A static
 * ProcessState holds the host-key question, network seams and progress channels for every
 * instance. Passwords are masked in all logged text through m_masks.
 */
#include "veskprocessing.h"

#include "atjobs.h"
#include "clock.h"
#include "confighandler.h"
#include "constants.h"
#include "datadefinition.h"
#include "jobtable.h"
#include "localrunner.h"
#include "progresshook.h"
#include "tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>

#include <algorithm>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace kyt {

namespace {

// Bytes read per step in copyDevice(): a 300 KiB file goes out as writes of 128, 128 and 44 KiB,
// and then an empty read ends the loop.
constexpr qint64 kCopyChunk = 128 * 1024;

// Gives free functions a tr() with the context "VeskProcessing", the same context the
// QT_TRANSLATE_NOOP tables below use, so their messages are found when translated.
struct VeskProcessingTexts {
    Q_DECLARE_TR_FUNCTIONS(VeskProcessing)
};

// Settings shared by every VeskProcessing in the process, replaced only through the static
// setters. sshParams() copies the question when a connection is built, and the progress hooks of
// each command write to the two channels.
struct ProcessState {
    HostKeyQuestion question;
    VeskProcessing::NetworkSeams seams;
    std::FILE* outChannel = stdout;
    std::FILE* errChannel = stderr;
};

// Function-local static, created on the first call; every caller gets the same object.
ProcessState& processState() {
    static ProcessState state;
    return state;
}

// Throws when no settings are loaded. Inside run() this lands in the std::exception handler, so
// the job ends with RET_SSHCMDERR and AbsentOutput.
const ConfigHandler& config() {
    const ConfigHandler* c = ConfigHandler::cfg();
    if (!c)
        throw std::logic_error("VeskProcessing used before the settings were loaded");
    return *c;
}

// Name of a return code for log lines. A code missing from the table is logged as its decimal
// number.
QString retName(int code) {
    static const QHash<int, QString> names = {
        {RET_OK, QStringLiteral("RET_OK")},
        {RET_EOPEN, QStringLiteral("RET_EOPEN")},
        {RET_BCANCEL, QStringLiteral("RET_BCANCEL")},
        {RET_BFILEDEL, QStringLiteral("RET_BFILEDEL")},
        {RET_BSAVE, QStringLiteral("RET_BSAVE")},
        {RET_BUNDEF, QStringLiteral("RET_BUNDEF")},
        {RET_SSHCONNERR, QStringLiteral("RET_SSHCONNERR")},
        {RET_SSHCMDERR, QStringLiteral("RET_SSHCMDERR")},
        {RET_PEXISTS, QStringLiteral("RET_PEXISTS")},
        {RET_PBUILD, QStringLiteral("RET_PBUILD")},
        {RET_PINSTALL, QStringLiteral("RET_PINSTALL")},
        {RET_PINSTSETUP, QStringLiteral("RET_PINSTSETUP")},
        {RET_PUNINSTALL, QStringLiteral("RET_PUNINSTALL")},
        {RET_PUPLOAD, QStringLiteral("RET_PUPLOAD")},
        {RET_PUNLOCK, QStringLiteral("RET_PUNLOCK")},
        {RET_SINGLETON, QStringLiteral("RET_SINGLETON")},
        {RET_NOINI, QStringLiteral("RET_NOINI")},
        {RET_QICOMB, QStringLiteral("RET_QICOMB")},
        {RET_CMDLINE, QStringLiteral("RET_CMDLINE")},
        {RET_NOWINEXE, QStringLiteral("RET_NOWINEXE")},
        {RET_PRODUPDRUN, QStringLiteral("RET_PRODUPDRUN")},
        {RET_NOREPO, QStringLiteral("RET_NOREPO")},
    };
    return names.value(code, QString::number(code));
}

// Lines as Python's splitlines() cuts them (LF, CR LF, CR); no empty last line.
QStringList splitLines(const QString& text) {
    // Example: "a\r\nb\n\nc" gives "a", "b", "", "c". "a\n" gives only "a", and empty text gives
    // an empty list.
    QStringList lines;
    const QChar* p = text.constData();
    const int n = text.size();
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const ushort c = p[i].unicode();
        if (c == '\n' || c == '\r') {
            lines.append(text.mid(start, i - start));
            // CR LF is one break, so it yields no extra empty line.
            if (c == '\r' && i + 1 < n && p[i + 1].unicode() == '\n')
                ++i;
            start = i + 1;
        }
    }
    // A tail with no line break after it still becomes a line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// An empty line counts as blank, because all_of is true on an empty range.
bool isBlank(const QString& line) {
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.isSpace(); });
}

// How commands of a job kind are run.
struct RunMode {
    // Logged so the log shows which environment, terminal and hook setting the command ran with.
    const char* note; // logged at SSHINFO before the command runs
    // True passes m_env (the encoding and POSIXLY_CORRECT variables set in run()); false passes an
    // empty EnvMap.
    bool exportEnv;
    // Asks the runner for a pseudo terminal.
    bool pty;
    // Whether standard output goes to the progress hook. Standard error always does.
    bool stdoutHook;
};

// Every action not listed falls to the default: environment exported, no pseudo terminal, stdout
// hooked.
RunMode runModeFor(OpEnum action) {
    switch (action) {
    case OpEnum::DO_INSTALL:
    case OpEnum::DO_QUICKINST:
    case OpEnum::DO_INSTSETUP:
    case OpEnum::DO_UPLOAD:
    case OpEnum::DO_UNINSTALL:
    case OpEnum::DO_QUICKUNINST:
        return {"Start SSH shell with full environment update / pseudo TTY", true, true, true};
    case OpEnum::DO_DEPLOY:
        return {"Start SSH shell with no environment update / pseudo TTY", false, true, true};
    case OpEnum::DO_GETREPOCONTENT:
    case OpEnum::DO_GETCLIENTS:
    case OpEnum::DO_GETPRODUCTS:
        // Listing jobs: their output reaches neither the progress hook nor the progress channel.
        return {"Start SSH shell with full environment update / no pseudo TTY / no stdout hook", true, false,
                false};
    default:
        return {"Start SSH shell with full environment update / no pseudo TTY", true, false, true};
    }
}

// Job kinds whose standard output is not copied into the log line by line.
bool isQuiet(OpEnum action) {
    // Only decides whether _processAction copies stdout lines to the SSH log. The error scan still
    // reads them.
    switch (action) {
    case OpEnum::DO_GETCLIENTS:
    case OpEnum::DO_GETPRODUCTS:
    case OpEnum::DO_GETDEPOTS:
    case OpEnum::DO_GETCLIENTSONDEPOTS:
    case OpEnum::DO_GETPRODUCTSONDEPOTS:
    case OpEnum::DO_CREATEJOBS:
    case OpEnum::DO_GETATJOBS:
    case OpEnum::DO_GETREPOCONTENT:
    case OpEnum::DO_DEPLOY:
    case OpEnum::DO_GETGROUPS:
    case OpEnum::DO_GETCLIENTGROUPS:
        return true;
    default:
        return false;
    }
}

// One entry of the error scan. search is matched case-folded against each line, and message is the
// untranslated text added to the result.
struct ErrorRow {
    QLatin1String search;
    const char* message;
};

// Terminal control codes removed. Output without any control character only needs the
// line-feed clean-up of strip_ansi_codes, which is done here without its many passes
// over the text (they dominate the cost of large outputs).
QString cleanOutput(const QString& text) {
    // Escape, CSI, bell, backspace and vertical tab. Any of these, or the literal text "\x1b",
    // sends the text to the full stripping.
    const auto special = [](QChar c) {
        const ushort u = c.unicode();
        return u == 0x1b || u == 0x9b || u == 0x07 || u == 0x08 || u == 0x0b;
    };
    if (std::any_of(text.cbegin(), text.cend(), special) || text.contains(QLatin1String("\\x1b")))
        return Helper::strip_ansi_codes(text);
    // Fast path. Runs of line feeds collapse to one, then one leading and one trailing LF are
    // dropped. Example: "\nA\n\n\nB\n" becomes "\nA\nB\n", then "A\nB". Carriage returns are left
    // as they are.
    QString t = text;
    // Without a double LF the text is kept as is and the copy loop is skipped.
    if (t.contains(QLatin1String("\n\n"))) {
        t.clear();
        t.reserve(text.size());
        bool lastWasLf = false;
        for (const QChar c : text) {
            const bool lf = c.unicode() == '\n';
            if (!(lf && lastWasLf))
                t.append(c);
            lastWasLf = lf;
        }
    }
    if (t.startsWith(QLatin1Char('\n')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t;
}

// Searched case-insensitively, in this order; every row that matches adds its message.
const ErrorRow kErrorRows[] = {
    {QLatin1String("ERROR: 'ascii' codec can't encode character"),
     QT_TRANSLATE_NOOP("VeskProcessing",
                       "There are umlauts in some fields which can't be processed: build failed.")},
    {QLatin1String("Backend error: Failed to install package"),
     QT_TRANSLATE_NOOP("VeskProcessing", "Backend error: installation failed.")},
    {QLatin1String("ERROR: Failed to process command 'install'"),
     QT_TRANSLATE_NOOP("VeskProcessing", "Could not process 'install' command.")},
    {QLatin1String("ERROR: Package file"),
     QT_TRANSLATE_NOOP("VeskProcessing", "Package file error. Check log.")},
    {QLatin1String("ERROR: Failed to process command 'extract':"),
     QT_TRANSLATE_NOOP("VeskProcessing", "Error during package extraction. Check log.")},
    {QLatin1String("vesk-makeproductfile: Permission denied"),
     QT_TRANSLATE_NOOP("VeskProcessing",
                       "Permission denied during vesk-makeproductfile. Check log or raise log "
                       "level for vesk-makeproductfile.")},
    {QLatin1String("Permission denied:"),
     QT_TRANSLATE_NOOP("VeskProcessing", "Permission denied. Check log.")},
    {QLatin1String("NT_STATUS_LOGON_FAILURE"),
     QT_TRANSLATE_NOOP("VeskProcessing", "Network logon failed. Check log.")},
    {QLatin1String("not found"),
     QT_TRANSLATE_NOOP("VeskProcessing", "Possible error: command or file not found. Check log.")},
    {QLatin1String("Failed to get ip address for host"),
     QT_TRANSLATE_NOOP("VeskProcessing", "Failed to get ip address for host. Check log.")},
    {QLatin1String("Failed to execute"),
     QT_TRANSLATE_NOOP("VeskProcessing", "Failed to execute vesk command. Check log.")},
    {QLatin1String("currently locked on depot"),
     QT_TRANSLATE_NOOP("VeskProcessing",
                       "The requested product action is not possible, because it is currently "
                       "locked on the server. Check log.")},
};

// Text of the catch-all row in hasErrors(). _processAction compares the result message with its
// translation to decide whether to quote the server's line.
const char* const kUndefinedMessage =
    QT_TRANSLATE_NOOP("VeskProcessing", "Undefined error occurred. Check log.");
// How many of the last lines of a failed command the result message quotes.
constexpr int kQuotedLines = 3;

// The text that tells what a command is: the text of "sh -c TEXT", else the arguments
// joined by blanks.
QString commandText(const QStringList& cmd) {
    // Example: {"sh", "-c", "ls -l"} gives "ls -l", and {"md5sum", "--x"} gives "md5sum --x". An
    // "sh -c" list with fewer than three entries is joined like any other.
    if (cmd.size() >= 3 && cmd.at(0) == QLatin1String("sh") && cmd.at(1) == QLatin1String("-c"))
        return cmd.at(2);
    return cmd.join(QLatin1Char(' '));
}

// A non-zero exit status fails the job that ran the command, except for these commands:
// their status means something else, or their job reads it (and the server's words) and
// reports the failure itself. Matched by job kind and the beginning of commandText().
struct ExitStatusException {
    // Job kind the exception applies to. The same command text run by another job still fails on a
    // non-zero status.
    OpEnum action;
    // Prefix matched against commandText(). For example, "shutdown " matches "shutdown -r now".
    QString command;
    // Logged at SSHINFO when the exception is applied.
    const char* reason;
};

const std::vector<ExitStatusException>& exitStatusExceptions() {
    // Built once on first use, since several prefixes are composed from constants at run time. The
    // order matters only in that the first matching entry is returned.
    static const std::vector<ExitStatusException> table = {
        {OpEnum::DO_GENMD5, KYT_PRECHECK_MD5,
         "asks only whether md5sum is there: its complaint about the option ends with status 1"},
        {OpEnum::DO_DEPLOY, KYT_PRECHECK_WINEXE, "asks only whether winexe is there"},
        {OpEnum::DO_CREATEJOBS, QStringLiteral("sh ") + atjobs::kJobScript,
         "every line reports at's own status, which the job reads line by line"},
        {OpEnum::DO_CREATEJOBS, atjobs::kMomentsScript,
         "the job reports the server's words (a moment its clock skips)"},
        {OpEnum::DO_DELETEJOBS, QStringLiteral("sh ") + atjobs::kJobScript,
         "atrm's words name the jobs it did not remove; the job reports them"},
        {OpEnum::DO_GETATJOBS, KYT_AT_QUEUE, "a refused listing is reported by the job in atq's words"},
        {OpEnum::DO_DELETEALLJOBS, KYT_AT_QUEUE, "a refused listing is reported by the job in atq's words"},
        {OpEnum::DO_DELETEALLJOBS, KYT_AT_REMOVE + QLatin1Char(' '),
         "atrm's words name the jobs it did not remove; the job reports them"},
        {OpEnum::DO_UNLOCKPRODUCTS, QStringLiteral("{ ") + KYT_METHOD_GETLOCKEDPRODUCTS,
         "the pipeline's status is that of its write; the job checks the read and the write itself"},
        {OpEnum::DO_REBOOT, QStringLiteral("shutdown "), "the job reports a refused shutdown itself"},
        {OpEnum::DO_POWEROFF, QStringLiteral("shutdown "), "the job reports a refused shutdown itself"},
    };
    return table;
}

// The exception for a command, or null when its non-zero exit status fails the job.
const ExitStatusException* exitStatusException(OpEnum action, const QStringList& cmd) {
    // A command built with shellCommand() is matched on its inner text. One built with
    // splitCommand() is matched on its words rejoined with single blanks.
    const QString text = commandText(cmd);
    for (const ExitStatusException& e : exitStatusExceptions()) {
        if (e.action == action && text.startsWith(e.command))
            return &e;
    }
    return nullptr;
}

// The last line that the catch-all row of the error scan matches ("error" without "info:
// adding file").
QString lastErrorLine(const QStringList& lines) {
    // Walks from the end and applies the same test as the catch-all row in hasErrors(). The line
    // comes back trimmed, or empty when no line matches.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString folded = it->toCaseFolded();
        if (folded.contains(QLatin1String("error")) && !folded.contains(QLatin1String("info: adding file")))
            return it->trimmed();
    }
    return QString();
}

// The last non-blank lines.
QStringList lastLines(const QStringList& lines, int count) {
    // Walks backwards and prepends, so the original order is kept. Example: ["a", "", "b", "c", "
    // "] with count 3 gives ["a", "b", "c"]. Fewer lines give a shorter list.
    QStringList out;
    for (auto it = lines.crbegin(); it != lines.crend() && out.size() < count; ++it) {
        if (!isBlank(*it))
            out.prepend(it->trimmed());
    }
    return out;
}

// The marker file that shows a build running in the project folder. Removed when the
// object ends, whatever way the command ended.
class BuildMarker {
public:
    // The name is process_ plus 8 random characters plus .run. NewOnly never reuses an existing
    // file. If creation fails, only a warning is logged, m_path stays empty and the build still
    // runs.
    BuildMarker(const Logger& log, const QString& folder)
        : m_log(log) {
        m_log.sshinfo(QStringLiteral("Create process running marker file in project directory"));
        const QString path = Helper::concat_path_native(
            folder, QStringLiteral("process_") + Clock::randomChars(8) + QStringLiteral(".run"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            m_path = path;
            m_log.sshinfo(QStringLiteral("File created: ") + path);
        } else {
            m_log.warning(QStringLiteral("Could not create marker file ") + path + QStringLiteral(": ") +
                          file.errorString());
        }
    }
    // Runs on every exit from _processAction, including early returns and a thrown
    // WorkingDirectoryError, so the marker does not outlive the command.
    ~BuildMarker() { remove(); }
    BuildMarker(const BuildMarker&) = delete;
    BuildMarker& operator=(const BuildMarker&) = delete;

    // Normal end of the command: removal is logged. The later destructor call then finds m_path
    // empty and does nothing.
    void finish() {
        m_log.sshinfo(QStringLiteral("Removing process running marker file"));
        remove();
    }

private:
    void remove() {
        // Warns only if removal failed and the file is still there, so a marker already gone is
        // not reported. Clearing m_path makes any further call do nothing.
        if (!m_path.isEmpty() && !QFile::remove(m_path) && QFile::exists(m_path))
            m_log.warning(QStringLiteral("Could not remove marker file ") + m_path);
        m_path.clear();
    }
    // Held by reference, so the logger passed in must outlive the marker.
    const Logger& m_log;
    QString m_path;
};

// Blank names and lookup failures give nullopt. Only the first IPv4 result is used, returned in
// dotted form. The result list is freed after the text is copied out.
std::optional<QString> resolveIPv4(const QString& name) {
    if (name.trimmed().isEmpty())
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const QByteArray host = name.trimmed().toUtf8();
    if (::getaddrinfo(host.constData(), nullptr, &hints, &res) != 0 || !res)
        return std::nullopt;
    char buf[INET_ADDRSTRLEN] = {};
    const auto* sin = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
    const char* text = ::inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf);
    std::optional<QString> result;
    if (text)
        result = QString::fromLatin1(text);
    ::freeaddrinfo(res);
    return result;
}

} // namespace

// Connection fields and secrets come from the settings only if they are loaded. Otherwise nothing
// is read here and config() throws later, inside run().
VeskProcessing::VeskProcessing(ControlFileData* control, HostKeyPolicy hostkey_policy, QObject* parent)
    : QObject(parent)
    , m_control(control)
    , m_hostkey_policy(hostkey_policy) {
    if (const ConfigHandler* c = ConfigHandler::cfg()) {
        m_server = c->vesk_server();
        m_sshuser = c->vesk_user();
        m_sshpass = c->vesk_pass();
        m_sshkey = c->keyfilename();
        m_sshport = c->sshport();
        // Puts the configured SSH password into the masks before any secret is added.
        updateMasks();
        // The stored passwords are masked in every job, whichever of them it uses.
        add_secret(c->vesk_pass());
        add_secret(c->root_pass());
    }
    // Default message, kept unless a job or an error handler calls set_result().
    m_retmsg = VeskProcessingTexts::tr("Command executed.");
}

VeskProcessing::~VeskProcessing() = default;

// Each call overwrites the previous result. Once m_ret is not RET_OK, _processAction runs further
// commands only when they are cleanup commands.
void VeskProcessing::set_result(int ret, MsgEnum rettype, const QString& retmsg) {
    m_ret = ret;
    m_rettype = rettype;
    m_retmsg = retmsg;
}

// Empty and duplicate passwords are ignored. The masks are rebuilt on every call.
void VeskProcessing::add_secret(const QString& password) {
    if (!password.isEmpty() && !m_secrets.contains(password))
        m_secrets.append(password);
    updateMasks();
}

// The project's path on the server when the control data names a project folder, otherwise
// DEV_BASE.
QString VeskProcessing::working_dir() const {
    if (m_control && !m_control->projectfolder().isEmpty())
        return m_control->path_on_server();
    return DEV_BASE;
}

// Example: name "BUILD" logs 20 dashes, "ACTION: BUILD", then 20 dashes.
void VeskProcessing::logBanner(const QString& name) const {
    const QString dashes(20, QLatin1Char('-'));
    logger().ssh(dashes + QStringLiteral("ACTION: ") + name + dashes);
}

// Masks the description and turns its newlines into " --> " so it fits on one log line, then sets
// RET_SSHCONNERR with a message for the user.
void VeskProcessing::failConnection(const QString& description, const QString& headline) {
    if (!headline.isEmpty())
        logger().ssh(headline);
    QString text = _obscurepass(description);
    text.replace(QLatin1Char('\n'), QStringLiteral(" --> "));
    logger().error(text);
    logger().error(QStringLiteral("Set return code to RET_SSHCONNERR"));
    set_result(RET_SSHCONNERR, MsgEnum::MS_ERR,
               VeskProcessingTexts::tr("Error establishing SSH connection. See Log for details."));
}

// Example: "  ls   -l  " gives ["ls", "-l"]. Quotes get no special treatment, so a command whose
// arguments hold blanks must go through shellCommand().
QStringList VeskProcessing::splitCommand(const QString& text) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return text.split(whitespace, Qt::SkipEmptyParts);
}

// Leaves the parsing to sh on the server. commandText() recognises this form.
QStringList VeskProcessing::shellCommand(const QString& text) {
    return {QStringLiteral("sh"), QStringLiteral("-c"), text};
}

// Affects every instance. A connection built later picks it up, while one already built keeps the
// question it copied.
void VeskProcessing::setHostKeyQuestion(HostKeyQuestion question) {
    processState().question = std::move(question);
}

HostKeyQuestion VeskProcessing::hostKeyQuestion() {
    return processState().question;
}

// Lets the local address, name resolution and loopback handling be overridden for the whole
// process.
void VeskProcessing::setNetworkSeams(NetworkSeams seams) {
    processState().seams = std::move(seams);
}

// Default seams have no overrides, so ip() uses the real lookup and loopback never selects the
// local runner.
void VeskProcessing::resetNetworkSeams() {
    processState().seams = NetworkSeams();
}

// The progress hooks of each later command write to these streams.
void VeskProcessing::setProgressChannels(std::FILE* out, std::FILE* err) {
    processState().outChannel = out;
    processState().errChannel = err;
}

// ---- Starting a job -------------------------------------------------------------------

JobResult VeskProcessing::run(OpEnum action, const JobOptions& options) {
    // Returned when no job is known for the action.
    JobData data = EmptyList{};
    try {
        // A new destination clears the cached address so that ip() resolves again. These overrides
        // stay on the object after the job ends.
        if (options.alt_destination && !options.alt_destination->isEmpty() &&
            *options.alt_destination != m_server) {
            m_server = *options.alt_destination;
            m_ip.reset();
        }
        if (options.alt_user && !options.alt_user->isEmpty())
            m_sshuser = *options.alt_user;
        // Goes through set_sshpass() so the replaced password stays masked.
        if (options.alt_pass && !options.alt_pass->isEmpty())
            set_sshpass(*options.alt_pass);
        // Set again for each job. Only run modes with exportEnv pass it to the command.
        m_env = {{QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8")},
                 {QStringLiteral("POSIXLY_CORRECT"), QStringLiteral("1")}};
        logger().debug(QStringLiteral("Executing action: ") + toString(action));
        update_dev_base(config().wb_new());
        update_prod_updater(config().is_vesk41());
        if (const JobFunction* job = jobTable().find(action))
            data = (*job)(*this, options);
        else
            logger().warning(QStringLiteral("No job is known for ") + toString(action));
    } catch (const WorkingDirectoryError& e) {
        // The error carries its own return code, which becomes the job's result.
        QString text = _obscurepass(e.description());
        text.replace(QLatin1Char('\n'), QStringLiteral(" --> "));
        logger().error(text);
        logger().error(QStringLiteral("Set return code to ") + retName(e.retval()));
        set_result(e.retval(), MsgEnum::MS_ERR,
                   VeskProcessingTexts::tr(
                       "The working directory could not be entered on the server. See Log for details."));
        data = AbsentOutput{};
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("Unexpected error during job processing: ") +
                       _obscurepass(QString::fromLocal8Bit(e.what())));
        set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                   VeskProcessingTexts::tr("Unexpected error during job processing. See Log for details."));
        data = AbsentOutput{};
    }
    // No connection outlives run(), even when a job threw between commands.
    reset_shell();
    // m_ret is not reset here, so a result set by an earlier job on this object is returned again
    // unless this job overwrites it.
    return JobResult{m_ret, m_rettype, m_retmsg, data};
}

// ---- Where commands run ----------------------------------------------------------------

QString VeskProcessing::_get_local_ip() {
    // Fallback used whenever the socket, connect, getsockname or conversion fails.
    QString address = QStringLiteral("127.0.0.1");
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return address;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    // Port 0 works here because connect() on a datagram socket only selects a route and source
    // address.
    target.sin_port = htons(0);
    ::inet_pton(AF_INET, "10.255.255.255", &target.sin_addr);
    // Connecting a datagram socket sends nothing; it only picks the route and source.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
        sockaddr_in own{};
        socklen_t len = sizeof own;
        char buf[INET_ADDRSTRLEN] = {};
        // getsockname() gives the source address the kernel chose for that route, which is taken
        // as this machine's address.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &len) == 0 &&
            ::inet_ntop(AF_INET, &own.sin_addr, buf, sizeof buf))
            address = QString::fromLatin1(buf);
    }
    ::close(fd);
    return address;
}

QString VeskProcessing::ip() {
    if (!m_ip) {
        const NetworkSeams& seams = processState().seams;
        const QString local = seams.localAddress ? seams.localAddress() : _get_local_ip();
        const std::optional<QString> resolved =
            seams.resolve ? seams.resolve(m_server) : resolveIPv4(m_server);
        if (!resolved) {
            logger().debug(QStringLiteral("Server name could not be resolved: ") + m_server);
            m_ip = QStringLiteral("0.0.0.0");
        } else if (*resolved == local) {
            m_ip = QStringLiteral("127.0.0.1");
        } else {
            m_ip = *resolved;
        }
    }
    return *m_ip;
}

// Created lazily and dropped by reset_shell(). A 127.x address uses the local runner only when the
// seams allow it; otherwise SSH is used even to loopback. The key file is used only for the exact
// setting "True", so "true" or "1" select password login.
CommandRunner* VeskProcessing::shell() {
    if (!m_shell) {
        const QString address = ip();
        if (address.startsWith(QLatin1String("127.")) && processState().seams.loopbackIsLocal)
            m_shell = _shell_local();
        else if (config().usekeyfile() == QLatin1String("True"))
            m_shell = _shell_remote_with_keyfile();
        else
            m_shell = _shell_remote_with_password();
    }
    return m_shell.get();
}

void VeskProcessing::reset_shell() {
    m_shell.reset();
}

// Runs the command on this machine without SSH.
std::unique_ptr<CommandRunner> VeskProcessing::_shell_local() {
    logger().debug(QStringLiteral("Establishing local shell"));
    return std::make_unique<LocalRunner>();
}

// Dereferences m_ip, so ip() must have run first, which shell() guarantees. The timeout is 15
// seconds, and the host-key question is copied as it is at this moment.
SshConnectionParams VeskProcessing::sshParams() const {
    SshConnectionParams p;
    p.host = *m_ip;
    p.port = m_sshport;
    p.user = m_sshuser;
    p.knownHostsFile = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
    p.policy = m_hostkey_policy;
    p.ask = processState().question;
    p.timeoutSeconds = 15;
    return p;
}

// Only keyFile is set. Per SshConnectionParams, a set key file means the password is not used.
std::unique_ptr<CommandRunner> VeskProcessing::_shell_remote_with_keyfile() {
    logger().debug(QStringLiteral("Establishing ssh shell via private keyfile authorization"));
    logger().debug(QStringLiteral("Server IP: ") + ip());
    logger().debug(QStringLiteral("Port no: ") + m_sshport);
    logger().debug(QStringLiteral("Username: ") + m_sshuser);
    SshConnectionParams p = sshParams();
    p.keyFile = m_sshkey;
    return std::make_unique<SshRunner>(std::move(p));
}

// No key file is set, so the runner logs in with this password.
std::unique_ptr<CommandRunner> VeskProcessing::_shell_remote_with_password() {
    logger().debug(QStringLiteral("Establishing ssh shell via user/password authorization"));
    logger().debug(QStringLiteral("Server IP: ") + ip());
    logger().debug(QStringLiteral("Port no: ") + m_sshport);
    logger().debug(QStringLiteral("Username: ") + m_sshuser);
    SshConnectionParams p = sshParams();
    p.password = m_sshpass;
    return std::make_unique<SshRunner>(std::move(p));
}

// ---- Running one command ---------------------------------------------------------------

std::optional<QString> VeskProcessing::_processAction(const QString& cmd, OpEnum action, int retval, bool cwd,
                                                      const std::optional<QString>& input, bool cleanup) {
    // Splits on whitespace; see splitCommand() for the limits.
    return _processAction(splitCommand(cmd), action, retval, cwd, input, cleanup);
}

std::optional<QString> VeskProcessing::_processAction(const QStringList& cmd, OpEnum action, int retval,
                                                      bool cwd, const std::optional<QString>& input,
                                                      bool cleanup) {
    // Each command starts from a new runner and cleared results. m_lastExit stays -1 if the
    // command never runs.
    logger().sshinfo(QStringLiteral("Processing action..."));
    reset_shell();
    m_lastExit = -1;
    m_lastOutput.clear();
    m_lastErrors.clear();
    // After an earlier failure only cleanup commands run; others return nullopt without touching
    // the server.
    if (m_ret != RET_OK && !cleanup)
        return std::nullopt;

    // The connection of a command ends with the command.
    struct ShellReset {
        VeskProcessing* p;
        ~ShellReset() { p->reset_shell(); }
    } shellReset{this};

    const RunMode mode = runModeFor(action);
    const auto emitter = [this](const QString& text) {
        emit progressChanged(text);
    };
    // One hook per stream, both flushed after the run so that a last line without a line feed is
    // still reported.
    AnalyseProgressHook errHook(this, processState().errChannel, emitter);
    AnalyseProgressHook outHook(this, processState().outChannel, emitter);

    // Only for DO_BUILD with control data. It is created before the command starts and removed on
    // every exit.
    std::optional<BuildMarker> marker;
    if (action == OpEnum::DO_BUILD && m_control)
        marker.emplace(logger(), m_control->projectfolder());

    CommandRunner* runner = shell();
    // Without cwd the command runs wherever the runner starts it.
    const std::optional<QString> dir = cwd ? std::optional<QString>(working_dir()) : std::nullopt;
    // The command is logged only with secrets masked.
    const QString masked = _obscurepass(cmd.join(QLatin1Char(' ')));
    logger().sshinfo(QStringLiteral("Trying to execute command: ") + masked);
    logger().sshinfo(QString::fromLatin1(mode.note));

    std::optional<QByteArray> stdinBytes;
    // The input is sent as UTF-8 followed by a line feed, for example "yes" becomes "yes\n".
    if (input)
        stdinBytes = input->toUtf8() + '\n';
    // An empty sink when the run mode has no stdout hook.
    const OutputSink outSink =
        mode.stdoutHook ? OutputSink([&outHook](const char* d, qsizetype n) { outHook.write(d, n); })
                        : OutputSink();
    const OutputSink errSink = [&errHook](const char* d, qsizetype n) {
        errHook.write(d, n);
    };
    RunOutcome outcome =
        runner->run(cmd, dir, mode.exportEnv ? m_env : EnvMap(), mode.pty, stdinBytes, outSink, errSink);
    outHook.flush();
    errHook.flush();

    // Each status other than Finished returns nullopt, and the marker destructor removes the build
    // marker. Cleanup commands only log and leave the result code alone.
    switch (outcome.status) {
    case RunOutcome::Status::Finished:
        break;
    case RunOutcome::Status::ConnectionFailed:
        if (cleanup) {
            QString text = _obscurepass(outcome.error);
            logger().error(text.replace(QLatin1Char('\n'), QStringLiteral(" --> ")));
        } else {
            failConnection(outcome.error);
        }
        return std::nullopt;
    case RunOutcome::Status::ProgramNotFound:
        if (!cleanup) {
            logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
            set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                       VeskProcessingTexts::tr("Command not found. See Log for details."));
        }
        logger().error(QStringLiteral("Command not found. See Log for details: ") + masked);
        return std::nullopt;
    case RunOutcome::Status::WorkingDirectoryFailed:
        if (cleanup) {
            logger().error(_obscurepass(outcome.error));
            return std::nullopt;
        }
        // Caught in run(), which sets the given retval and ends the job.
        throw WorkingDirectoryError(retval, outcome.error);
    }

    // Sized decoding: output may hold NUL bytes, which the QByteArray overload stops at.
    const QString out = QString::fromUtf8(outcome.stdoutData.constData(), outcome.stdoutData.size());
    const QString err = QString::fromUtf8(outcome.stderrData.constData(), outcome.stderrData.size());
    // The undecoded-text fields keep the raw output for jobs that read it after the call.
    m_lastExit = outcome.exitStatus;
    m_lastOutput = out;
    m_lastErrors = err;
    // The cleaned text is used only for logging and scanning; the method returns the raw out.
    const QString outClean = cleanOutput(out);
    const QStringList outLines = splitLines(outClean);
    // Skips per-line masking and logging for quiet jobs and when the SSH level is off.
    if (!isQuiet(action) && logger().isEnabledFor(LOG_SSH)) {
        for (const QString& line : outLines)
            logger().ssh(_obscurepass(line));
    }
    logger().sshinfo(QStringLiteral("Return code from external command: ") +
                     QString::number(outcome.exitStatus));

    // Standard error is scanned when it has lines after cleaning, otherwise standard output. When
    // stdout is scanned, plain lines are not logged again because they were logged above.
    const QStringList errLines = splitLines(cleanOutput(err));
    const QStringList& scanned = errLines.isEmpty() ? outLines : errLines;
    bool found = false;
    QString message;
    // Products listings are never scanned, so only the exit status and signal can fail them.
    if (action != OpEnum::DO_GETPRODUCTS)
        std::tie(found, message) =
            errLines.isEmpty() ? hasErrors(outLines, std::nullopt) : hasErrors(errLines, LOG_SSH);
    // Only a positive status counts as a failure; 0 and negative values do not.
    bool exitFailed = outcome.exitStatus > 0;
    if (exitFailed) {
        if (const ExitStatusException* e = exitStatusException(action, cmd)) {
            logger().sshinfo(QStringLiteral("Exit status left to the job: ") +
                             QString::fromLatin1(e->reason));
            exitFailed = false;
        }
    }
    // A scan hit takes precedence over the exit status text. Example: status 2 and only "ERROR:
    // disk full" matched the catch-all, so the message becomes the undefined text plus "The server
    // said: ERROR: disk full". If a specific row also matched, the message differs from the
    // undefined text and nothing is appended.
    if (!cleanup && found) {
        // The catch-all row alone tells nothing: a failed command's own words say more.
        const QString undefined = VeskProcessingTexts::tr(kUndefinedMessage);
        const QString line = lastErrorLine(scanned);
        if (exitFailed && message == undefined && !line.isEmpty())
            message +=
                QLatin1Char('\n') + VeskProcessingTexts::tr("The server said: %1").arg(_obscurepass(line));
        set_result(retval, MsgEnum::MS_ERR, message);
    } else if (!cleanup && exitFailed) {
        logger().error(QStringLiteral("Command failed with exit status ") +
                       QString::number(outcome.exitStatus) + QStringLiteral(": ") + masked);
        logger().error(QStringLiteral("Set return code to ") + retName(retval));
        const QStringList words = lastLines(scanned, kQuotedLines);
        QString text = VeskProcessingTexts::tr("The command failed on the server (exit status %1).")
                           .arg(outcome.exitStatus);
        if (words.isEmpty())
            text += QLatin1Char(' ') + VeskProcessingTexts::tr("It said nothing. See Log for details.");
        else
            text += QLatin1Char('\n') + VeskProcessingTexts::tr("The server said: %1")
                                            .arg(_obscurepass(words.join(QLatin1Char('\n'))));
        set_result(retval, MsgEnum::MS_ERR, text);
    }
    // A program killed by a signal did not finish its work, whatever it printed before.
    if (!outcome.exitSignal.isEmpty() && !cleanup && m_ret == RET_OK) {
        logger().error(QStringLiteral("Command ended by signal SIG") + outcome.exitSignal +
                       QStringLiteral(": ") + masked);
        logger().error(QStringLiteral("Set return code to ") + retName(retval));
        set_result(
            retval, MsgEnum::MS_ERR,
            VeskProcessingTexts::tr("The command was ended by a signal on the server. See Log for details."));
    }
    // Normal end: the marker is removed with a log line.
    if (marker)
        marker->finish();
    // Raw output is returned even when the command failed. nullopt means the command did not run
    // or did not finish.
    return out;
}

// ---- Error scan and masking ------------------------------------------------------------

std::pair<bool, QString> VeskProcessing::hasErrors(const QStringList& lines,
                                                   std::optional<int> info_logger) const {
    // A search string already case-folded, paired with its untranslated message.
    struct FoldedRow {
        QString search;
        const char* message;
    };
    // Folded once per process, on first use.
    static const std::vector<FoldedRow> foldedRows = [] {
        std::vector<FoldedRow> rows;
        for (const ErrorRow& row : kErrorRows)
            rows.push_back({QString(row.search).toCaseFolded(), row.message});
        return rows;
    }();
    // found stays true once set. Later plain lines are then not logged, and the catch-all no
    // longer applies.
    bool found = false;
    QStringList messages;
    // Each message appears only once, however many lines match it.
    const auto add = [&messages](const QString& m) {
        if (!messages.contains(m))
            messages.append(m);
    };
    for (const QString& raw : lines) {
        if (isBlank(raw))
            continue;
        // Masked before matching and logging, so no logged line shows a secret.
        const QString line = _obscurepass(raw);
        // Compared case-folded on both sides: one folding per line instead of one
        // case-insensitive search per row.
        const QString folded = line.toCaseFolded();
        for (const FoldedRow& row : foldedRows) {
            if (folded.contains(row.search)) {
                // A line that matches several rows is logged once per row.
                logger().error(line);
                found = true;
                add(VeskProcessingTexts::tr(row.message));
            }
        }
        // Any other "error" counts only as long as nothing more specific was found.
        if (!found && folded.contains(QLatin1String("error")) &&
            !folded.contains(QLatin1String("info: adding file"))) {
            logger().error(line);
            found = true;
            add(VeskProcessingTexts::tr(kUndefinedMessage));
        }
        // Plain lines are logged at the given level only until the first hit. With nullopt they
        // are not logged at all.
        if (!found && info_logger)
            logger().log(*info_logger, line);
    }
    // Example: a single line "Permission denied: /x" gives true and "Permission denied. Check
    // log.". No match gives false and an empty text.
    return {found, messages.join(QLatin1Char('\n'))};
}

// Each mask is replaced everywhere it occurs, in m_masks order.
QString VeskProcessing::_obscurepass(const QString& line) const {
    QString masked = line;
    for (const QString& s : m_masks) {
        if (masked.contains(s))
            masked.replace(s, QStringLiteral("***SECRET***"));
    }
    return masked;
}

// Stored secrets plus the current SSH password. Example: with secrets "abc" and "abcdef",
// "pw=abcdef" becomes "pw=***SECRET***". Shorter first would leave "pw=***SECRET***def".
void VeskProcessing::updateMasks() {
    m_masks = m_secrets;
    if (!m_sshpass.isEmpty() && !m_masks.contains(m_sshpass))
        m_masks.append(m_sshpass);
    // Longer ones first, so that a password containing another is masked whole.
    std::sort(m_masks.begin(), m_masks.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

// The old password stays a secret. An empty one is ignored by add_secret().
void VeskProcessing::set_sshpass(const QString& pass) {
    // A password replaced for this job may still show up in what the server says.
    add_secret(m_sshpass);
    m_sshpass = pass;
    updateMasks();
}

// ---- Copying files to the server ---------------------------------------------------------

bool VeskProcessing::copyToRemote(const QString& localfile, const QString& remotefile, int mode) {
    // A file that cannot be opened only logs and returns false. No result code is set, here or in
    // copyDevice().
    reset_shell();
    logger().debug(QStringLiteral("Copying file: ") + localfile + QStringLiteral(" (local) to ") +
                   remotefile + QStringLiteral(" (remote)"));
    QFile file(localfile);
    if (!file.open(QIODevice::ReadOnly)) {
        logger().error(QStringLiteral("Error while copying file: ") + localfile + QStringLiteral(": ") +
                       file.errorString());
        return false;
    }
    return copyDevice(file, localfile, remotefile, mode);
}

// Reading starts at the device's current position. The device is not closed here.
bool VeskProcessing::copyToRemote(QIODevice& localopen, const QString& remotefile, int mode) {
    reset_shell();
    logger().debug(QStringLiteral("Copying file: ") + QStringLiteral("(open file)") +
                   QStringLiteral(" (local) to ") + remotefile + QStringLiteral(" (remote)"));
    return copyDevice(localopen, QStringLiteral("(open file)"), remotefile, mode);
}

// Streams the source in kCopyChunk pieces into the runner's remote file. Every failure is logged
// masked and gives false without setting a result code. The runner is dropped on return.
bool VeskProcessing::copyDevice(QIODevice& source, const QString& localName, const QString& remotefile,
                                int mode) {
    struct ShellReset {
        VeskProcessing* p;
        ~ShellReset() { p->reset_shell(); }
    } shellReset{this};
    const auto fail = [this](const QString& description) {
        QString text = _obscurepass(description);
        text.replace(QLatin1Char('\n'), QStringLiteral(" --> "));
        logger().error(QStringLiteral("Error while copying file: ") + text);
        return false;
    };
    QString error;
    std::unique_ptr<RemoteFile> target = shell()->openForWrite(remotefile, mode, &error);
    if (!target)
        return fail(error);
    for (;;) {
        // An empty read means either the end or an error; atEnd() tells them apart.
        const QByteArray chunk = source.read(kCopyChunk);
        if (chunk.isEmpty()) {
            if (!source.atEnd())
                return fail(localName + QStringLiteral(": ") + source.errorString());
            break;
        }
        if (!target->write(chunk.constData(), chunk.size()))
            return fail(target->errorString());
    }
    // A failure reported by close() fails the copy too.
    if (!target->close())
        return fail(target->errorString());
    return true;
}

} // namespace kyt
