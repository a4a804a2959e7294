// Benchmarks of the job engine (run by scripts/bench-ssh.sh and scripts/bench-progress.sh).
//
//   kyt_bench_engine ssh HOST PORT USER KEYFILE [REPEAT]
//       one command `true` over SSH through VeskProcessing (key file login, known hosts
//       from $HOME/.ssh/known_hosts); with REPEAT > 1 prints the median of REPEAT runs
//       inside one process. Exit code 0 when every command ran.
//   kyt_bench_engine progress MEGABYTES [plain]
//       progress analysis of MEGABYTES of command output (with terminal colour codes
//       unless "plain"): in runner-sized chunks, byte by byte, through the local runner,
//       and through a whole job command.
#include "confighandler.h"
#include "constants.h"
#include "logging.h"
#include "processing/localrunner.h"
#include "processing/progresshook.h"
#include "processing/veskprocessing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

using namespace kyt;

namespace {

// Returns the CPU time of the whole process in seconds, counting every thread of this process but
// not child processes such as `cat`, because CLOCK_PROCESS_CPUTIME_ID is a per-process clock.
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Returns the peak resident set size in kilobytes as Linux reports ru_maxrss. It is a high-water
// mark that never falls, so a later difference shows only growth past the earlier peak.
long maxRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// args no longer holds the word "ssh", so at least four values are needed: HOST, PORT, USER and
// KEYFILE. REPEAT is optional.
int benchSsh(const QStringList& args) {
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: kyt_bench_engine ssh HOST PORT USER KEYFILE [REPEAT]\n");
        return 2;
    }
    QTemporaryDir dir;
    ConfigHandler cfg(dir.filePath(QStringLiteral("config-new.ini")));
    cfg.set_vesk_server(args.at(0));
    cfg.set_sshport(args.at(1));
    cfg.set_vesk_user(args.at(2));
    cfg.set_keyfilename(args.at(3));
    cfg.set_usekeyfile(QStringLiteral("True"));
    // A missing REPEAT means one run. A zero, negative or unreadable REPEAT still gives one run
    // through std::max below, but then prints no median.
    const int repeat = args.size() > 4 ? args.at(4).toInt() : 1;
    VeskProcessing::NetworkSeams seams;
    seams.loopbackIsLocal = false; // the benchmark server listens on loopback
    VeskProcessing::setNetworkSeams(seams);
    VeskProcessing::setProgressChannels(nullptr, nullptr);
    std::vector<double> ms;
    // Each run builds a fresh VeskProcessing after the timer starts, so the time includes
    // constructing it and connecting. The object is destroyed only after the time has been
    // recorded.
    for (int i = 0; i < std::max(1, repeat); ++i) {
        QElapsedTimer t;
        t.start();
        VeskProcessing p(nullptr, HostKeyPolicy::REFUSE);
        const auto out = p._processAction(QStringLiteral("true"), OpEnum::DO_GETDEPOTS, RET_SSHCMDERR, false);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        // The first failed run ends the benchmark with exit code 1, so no median is printed for a
        // partial series.
        if (!out || p.ret() != RET_OK) {
            std::fprintf(stderr, "command failed: %s\n", qPrintable(p.retmsg()));
            return 1;
        }
    }
    if (repeat > 1) {
        // After sorting, index size/2 is the exact middle for an odd count. For 4 runs it is index
        // 2, the third-fastest run.
        std::sort(ms.begin(), ms.end());
        std::printf("in-process median of %d: %.1f ms\n", repeat, ms[ms.size() / 2]);
    }
    return 0;
}

// Output as a packaging tool writes it: progress lines among ordinary ones.
QByteArray sampleOutput(qsizetype bytes, bool colour) {
    // Reserving 128 bytes more leaves room for the last line, which may run past the requested
    // size until truncate() cuts it.
    QByteArray out;
    out.reserve(bytes + 128);
    int i = 0;
    while (out.size() < bytes) {
        // i cycles through four line kinds. For example, i=4 gives "  1.4 copying
        // CLIENT_DATA/file4.bin", i=5 an "Adding file" line, i=6 an INFO line, and i=7 a bare "7".
        switch (i % 4) {
        case 0:
            out += "  " + QByteArray::number((i / 4) % 100) + "." + QByteArray::number(i % 10) +
                   " copying CLIENT_DATA/file" + QByteArray::number(i) + ".bin\n";
            break;
        case 1:
            out += "Adding file 'CLIENT_DATA/files/some/longer/path/to/a/file" + QByteArray::number(i) +
                   ".dll'\n";
            break;
        case 2:
            out += (colour ? QByteArray("\x1b[32mINFO\x1b[0m") : QByteArray("INFO")) + ": processing entry " +
                   QByteArray::number(i) + " of the package archive\n";
            break;
        default:
            out += QByteArray::number(i % 101) + "\n";
            break;
        }
        ++i;
    }
    // The output is cut to exactly the requested byte count, which may split the last line in the
    // middle.
    out.truncate(bytes);
    return out;
}

int benchProgress(const QStringList& args) {
    // With no arguments the benchmark uses 50 MB, which is 52,428,800 bytes. Text that is not a
    // number gives 0, an empty output, and loops that do nothing.
    const qsizetype megabytes = args.isEmpty() ? 50 : args.first().toLongLong();
    // Colour codes are used unless the second argument is exactly "plain".
    const bool colour = args.size() < 2 || args.at(1) != QLatin1String("plain");
    const QByteArray data = sampleOutput(megabytes * 1024 * 1024, colour);
    std::printf("output: %lld MB, %lld lines, %s\n", static_cast<long long>(megabytes),
                static_cast<long long>(data.count('\n')), colour ? "with colour codes" : "plain");
    // Every hook below reports into this one counter, and it is reset to zero before each
    // measurement.
    qint64 emitted = 0;
    const auto count = [&emitted](const QString&) {
        ++emitted;
    };

    {
        // Each hook lives in its own block, so no state carries over from one measurement to the
        // next.
        AnalyseProgressHook hook(nullptr, nullptr, count);
        const double c0 = cpuSeconds();
        // The data goes in 64 KiB pieces, the last piece being whatever remains. 50 MB splits into
        // exactly 800 pieces.
        for (qsizetype at = 0; at < data.size(); at += 64 * 1024)
            hook.write(data.constData() + at, std::min<qsizetype>(64 * 1024, data.size() - at));
        std::printf("hook, 64 KiB pieces:   %.3f s CPU, %lld progress texts\n", cpuSeconds() - c0,
                    static_cast<long long>(emitted));
    }
    emitted = 0;
    {
        AnalyseProgressHook hook(nullptr, nullptr, count);
        const double c0 = cpuSeconds();
        // One write call per byte shows the per-call cost of the hook against the chunked run
        // above.
        for (qsizetype at = 0; at < data.size(); ++at)
            hook.write(data.constData() + at, 1);
        std::printf("hook, byte by byte:    %.3f s CPU, %lld progress texts\n", cpuSeconds() - c0,
                    static_cast<long long>(emitted));
    }

    // The output is written to a file so that `cat` can replay it through the runner as a real
    // child process.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("output.txt"));
    {
        QFile f(file);
        // A failed or short write ends the benchmark before any runner measurement.
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return 1;
    }
    emitted = 0;
    {
        AnalyseProgressHook out(nullptr, nullptr, count);
        AnalyseProgressHook err(nullptr, nullptr, count);
        // Standard output and standard error each feed their own hook, and both count into
        // emitted. The runner's collected stdoutData size is printed as well.
        LocalRunner runner;
        const long rss0 = maxRssKb();
        const double c0 = cpuSeconds();
        const RunOutcome o = runner.run(
            {QStringLiteral("cat"), file}, std::nullopt, {}, false, std::nullopt,
            [&out](const char* d, qsizetype n) { out.write(d, n); },
            [&err](const char* d, qsizetype n) { err.write(d, n); });
        // The RSS growth is converted from kilobytes to megabytes by dividing by 1024.
        std::printf(
            "local runner + hooks:  %.3f s CPU, %lld progress texts, %lld bytes collected, max RSS +%ld MB\n",
            cpuSeconds() - c0, static_cast<long long>(emitted), static_cast<long long>(o.stdoutData.size()),
            (maxRssKb() - rss0) / 1024);
    }
    {
        // This step uses a separate temporary home and config with the server set to 127.0.0.1.
        // Only the progressChanged signals are counted here, not hook callbacks.
        QTemporaryDir home;
        ConfigHandler cfg(home.filePath(QStringLiteral("config-new.ini")));
        cfg.set_vesk_server(QStringLiteral("127.0.0.1"));
        VeskProcessing::setProgressChannels(nullptr, nullptr);
        VeskProcessing p(nullptr, HostKeyPolicy::REFUSE);
        qint64 signals_ = 0;
        QObject::connect(&p, &VeskProcessing::progressChanged, [&signals_](const QString&) { ++signals_; });
        const double c0 = cpuSeconds();
        // The QStringList form passes `cat` and the file as separate arguments. An empty result
        // ends the benchmark with exit code 1.
        const auto out = p._processAction(QStringList{QStringLiteral("cat"), file}, OpEnum::DO_GETDEPOTS,
                                          RET_SSHCMDERR, false);
        std::printf("whole job command:     %.3f s CPU (runner, hooks, decoding, cleaning, error scan), %lld "
                    "signals\n",
                    cpuSeconds() - c0, static_cast<long long>(signals_));
        if (!out)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The QCoreApplication must exist before arguments() is read and before any Qt objects are
    // used by the benchmarks.
    QCoreApplication app(argc, argv);
    // Nothing is logged: the numbers are those of the engine, not of a log file.
    Logger::addDestination(std::make_shared<DiscardDestination>());
    // mid(1) drops the program name, and takeFirst() then takes the benchmark name. Whatever is
    // left is passed to that benchmark.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: kyt_bench_engine ssh|progress ...\n");
        return 2;
    }
    const QString what = args.takeFirst();
    if (what == QLatin1String("ssh"))
        return benchSsh(args);
    if (what == QLatin1String("progress"))
        return benchProgress(args);
    // An unknown benchmark name exits with 2, like a usage error.
    std::fprintf(stderr, "unknown benchmark %s\n", qPrintable(what));
    return 2;
}
