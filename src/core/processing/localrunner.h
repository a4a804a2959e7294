// Runs commands on this machine (when the configured server is this machine).
#pragma once

#include "runners.h"

namespace kyt {

class LocalRunner : public CommandRunner {
public:
    LocalRunner() = default;

    RunOutcome run(const QStringList& argv, const std::optional<QString>& cwd, const EnvMap& env, bool pty,
                   const std::optional<QByteArray>& stdinText, const OutputSink& stdoutSink,
                   const OutputSink& stderrSink) override;
    std::unique_ptr<RemoteFile> openForWrite(const QString& path, int mode, QString* error) override;

    // How long output is still collected after the program has ended while a process it
    // left in the background keeps its output streams open.
    static constexpr int kDrainAfterExitMs = 1000;
};

} // namespace kyt
