// SPDX-License-Identifier: GPL-3.0-or-later
// vesk-simtool: the multi-call binary of the simulated vesk server. The tool
// is chosen by the name it is called under (links in the sandbox's bin folder).
#include "tools.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Acts both as the set of names the binary answers to and as the output of the "tools" command; a
// name missing from this list is never dispatched.
const QStringList& toolNames() {
    static const QStringList names{QStringLiteral("vesk-makepackage"),
                                   QStringLiteral("vesk-makeproductfile"),
                                   QStringLiteral("vesk-package-manager"),
                                   QStringLiteral("vesk-admin"),
                                   QStringLiteral("vesk-set-rights"),
                                   QStringLiteral("vesk-setup"),
                                   QStringLiteral("vesk-package-updater"),
                                   QStringLiteral("vesk-product-updater"),
                                   QStringLiteral("vesk-deploy-client-agent"),
                                   QStringLiteral("winexe"),
                                   QStringLiteral("shutdown"),
                                   QStringLiteral("reboot"),
                                   QStringLiteral("halt"),
                                   QStringLiteral("poweroff"),
                                   QStringLiteral("sudo")};
    return names;
}

// argv[0] is skipped, so the arguments start with the first real one, and the caller shifts argv
// when the tool name came from argv[1].
int dispatch(const QString& tool, int argc, char** argv) {
    using namespace sim;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // The fault is taken before the call is recorded, so the logged record includes the rule that
    // fired.
    const Fault fault = takeFault(tool, args);
    QJsonObject extra;
    if (fault.hit)
        extra.insert(QStringLiteral("fault"), fault.rule);
    if (tool == QLatin1String("sudo")) {
        // Never record what sudo reads from standard input (the password).
        extra.insert(QStringLiteral("note"), QStringLiteral("password never recorded"));
    }
    recordCall(tool, args, extra);

    // The order is fixed: the delay first, then the fault's text, then the decision whether to run
    // the tool at all.
    sleepMs(fault.delayMs);
    if (!fault.print.isEmpty()) {
        // Each line is written with its own line feed, so a print text ending in '\n' also emits a
        // final empty line.
        for (const QString& line : fault.print.split(QLatin1Char('\n')))
            fault.toStderr ? err(line) : out(line);
    }
    // A skipped call ends with the fault's exit code, or with 0 when the rule set skipWork without
    // an exitCode.
    if (fault.skipWork)
        return fault.exitCode.value_or(0);

    int rc = 0;
    if (tool == QLatin1String("vesk-makepackage") || tool == QLatin1String("vesk-makeproductfile"))
        rc = runMakePackage(tool, args, fault);
    else if (tool == QLatin1String("vesk-package-manager"))
        rc = runPackageManager(args, fault);
    else if (tool == QLatin1String("vesk-admin"))
        rc = runAdmin(args, fault);
    else if (tool == QLatin1String("vesk-set-rights") || tool == QLatin1String("vesk-setup"))
        rc = runSetRights(tool, args, fault);
    else if (tool == QLatin1String("vesk-package-updater") || tool == QLatin1String("vesk-product-updater"))
        rc = runUpdater(tool, args, fault);
    else if (tool == QLatin1String("vesk-deploy-client-agent"))
        rc = runDeployClientAgent(args, fault);
    else if (tool == QLatin1String("winexe"))
        rc = runWinexe(args, fault);
    else if (tool == QLatin1String("sudo"))
        rc = runSudo(argc, argv, fault);
    else
        rc = runShutdown(tool, args, fault);
    // A fault's exit code replaces the tool's own result even when the tool did its work.
    return fault.exitCode.value_or(rc);
}

} // namespace

int main(int argc, char** argv) {
    // The sandbox installs the sudo stand-in set-uid root; under any other name the
    // privileges are dropped first.
    if (::geteuid() != ::getuid()) {
        // Only the base name of argv[0] is compared, so a link called through any path as "sudo"
        // keeps its privileges.
        const char* slash = std::strrchr(argv[0], '/');
        if (std::strcmp(slash ? slash + 1 : argv[0], "sudo") != 0) {
            // The group is dropped before the user, because once the uid is no longer root the
            // process could not change its gids; if either step fails, the program exits with 126
            // before doing anything else.
            if (::setresgid(::getgid(), ::getgid(), ::getgid()) != 0 ||
                ::setresuid(::getuid(), ::getuid(), ::getuid()) != 0)
                return 126;
        }
        // Qt refuses to construct the application in a set-uid process unless this is allowed
        // first.
        QCoreApplication::setSetuidAllowed(true);
    }
    QCoreApplication app(argc, argv);
    // The tool name is the base name the binary was called under, so "/sandbox/bin/vesk-admin"
    // selects "vesk-admin".
    QString tool = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    if (toolNames().contains(tool))
        return dispatch(tool, argc, argv);

    // Called as vesk-simtool itself: internal commands of the harness.
    const QString cmd = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (cmd == QLatin1String("tools")) {
        for (const QString& t : toolNames())
            sim::out(t);
        return 0;
    }
    if (cmd == QLatin1String("seed"))
        return sim::runSeed(app.arguments().mid(2));
    if (toolNames().contains(cmd))
        return dispatch(cmd, argc - 1, argv + 1);
    // Any other command, or no command at all, prints the usage and exits with 2.
    std::fprintf(stderr, "usage: vesk-simtool tools | seed FIXTURE_DIR | TOOL [ARGS...]\n"
                         "Normally called through links named after the tools (see simserver/README.md).\n");
    return 2;
}
