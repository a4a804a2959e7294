// Running engine jobs against the simulated vesk server: one sandbox, a temporary HOME
// with the sandbox's host key in known_hosts, the settings pointed at the sandbox, the
// network seams that send the server over SSH (or to the local shell, with the test
// thread inside the sandbox), and a log file of every job for password checks.
#pragma once

#include "confighandler.h"
#include "logging.h"
#include "processing/veskprocessing.h"
#include "sandboxfixture.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kyt::test {

class JobSandbox {
public:
    // The config server's name in the settings; resolves to the sandbox's address.
    static QString serverName() { return QStringLiteral("vesk-config.sandbox.test"); }

    // Ends the test executable with 77 (skipped) when no sandbox can run here.
    static void skipUnlessSupported() {
        QString why;
        if (!sim::SandboxFixture::isSupported(&why)) {
            std::printf("SKIP: no sandbox here: %s\n", qPrintable(why));
            std::exit(77);
        }
    }

    JobSandbox() = default;
    ~JobSandbox() { stop(); }
    JobSandbox(const JobSandbox&) = delete;
    JobSandbox& operator=(const JobSandbox&) = delete;

    bool start(const sim::SandboxFixture::Options& options, QString* why) {
        m_sandbox = std::make_unique<sim::SandboxFixture>(options);
        if (!m_sandbox->start(why))
            return false;
        m_home = std::make_unique<TempHome>();
        QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
        QFile kh(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"));
        if (!kh.open(QIODevice::WriteOnly)) {
            *why = QStringLiteral("cannot write known_hosts");
            return false;
        }
        kh.write(m_sandbox->knownHostsLine().toUtf8() + '\n');
        kh.close();
        ConfigHandler::resetShared();
        m_cfg = std::make_unique<ConfigHandler>(m_home->configIni());
        m_cfg->set_vesk_server(serverName());
        m_cfg->set_sshport(QString::number(m_sandbox->port()));
        m_cfg->set_vesk_user(m_sandbox->user());
        m_cfg->set_vesk_pass(m_sandbox->password());
        m_cfg->set_root_pass(m_sandbox->rootPassword());
        m_cfg->set_keyfilename(m_sandbox->privateKeyFile());
        m_cfg->set_usekeyfile(QStringLiteral("False"));
        m_cfg->set_wb_new(QStringLiteral("True"));
        m_cfg->set_is_vesk41(QStringLiteral("True"));
        m_cfg->set_age(QStringLiteral("True"));
        m_cfg->set_sudo(QStringLiteral("True"));
        VeskProcessing::setProgressChannels(nullptr, nullptr);
        m_logFile =
            std::make_shared<FileDestination>(m_logDir.filePath(QStringLiteral("jobs.log")), LOG_DEBUG);
        Logger::addDestination(m_logFile);
        setMode(false);
        return true;
    }

    // Idempotent; leaves the log file readable through logText().
    void stop() {
        if (m_logFile) {
            Logger::removeDestination(m_logFile.get());
            m_logText = readFile(m_logFile->path());
            m_logFile.reset();
        }
        VeskProcessing::resetNetworkSeams();
        if (m_cfg) {
            m_cfg.reset();
            ConfigHandler::resetShared();
        }
        if (m_sandbox)
            m_sandbox->stop();
        m_home.reset();
    }

    sim::SandboxFixture& sb() { return *m_sandbox; }
    ConfigHandler& cfg() { return *m_cfg; }
    bool local() const { return m_local; }

    // local false: the server is reached over SSH (the sandbox's 127.0.0.1 counts as a
    // remote server); true: it is this machine and jobs run in the local shell.
    void setMode(bool local) {
        m_local = local;
        VeskProcessing::NetworkSeams s;
        const QString host = m_sandbox->host();
        s.resolve = [host](const QString& name) {
            return name == serverName() ? std::optional<QString>(host) : std::nullopt;
        };
        s.localAddress = [] {
            return QStringLiteral("192.0.2.250");
        };
        s.loopbackIsLocal = local;
        VeskProcessing::setNetworkSeams(s);
    }

    // Where the test process sees a server path in the current mode.
    QString seen(const QString& serverPath) const {
        return m_local ? serverPath : m_sandbox->hostPath(serverPath);
    }

    // While it lives, a local-shell job of this thread runs inside the sandbox.
    class Inside {
    public:
        explicit Inside(JobSandbox& s)
            : m_s(s) {
            if (m_s.m_local) {
                QString why;
                if (!m_s.m_sandbox->enterNamespace(&why))
                    qFatal("cannot enter the sandbox: %s", qPrintable(why));
            }
        }
        ~Inside() {
            if (m_s.m_local)
                m_s.m_sandbox->leaveNamespace();
        }
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;

    private:
        JobSandbox& m_s;
    };

    JobResult run(OpEnum action, const JobOptions& options = JobOptions(),
                  ControlFileData* control = nullptr) {
        Inside inside(*this);
        VeskProcessing p(control, HostKeyPolicy::REFUSE);
        return p.run(action, options);
    }

    // Everything logged by the jobs so far (after stop(): the whole run).
    QString logText() const { return m_logFile ? readFile(m_logFile->path()) : m_logText; }

private:
    std::unique_ptr<sim::SandboxFixture> m_sandbox;
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<ConfigHandler> m_cfg;
    QTemporaryDir m_logDir;
    std::shared_ptr<FileDestination> m_logFile;
    QString m_logText;
    bool m_local = false;
};

} // namespace kyt::test
