// A failure during the GUI start-up: the notice goes through the seam, the run ends with 1,
// and the windows made so far go with the application object (no crash at the end).
// Main creates the application itself, so this test has its own main() and no QtTest runner.
#include "guistartup.h"
#include "runner.h"
#include "testsupport.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace {
class RecordingSeam : public kyt::GuiStartup {
public:
    QString notice;
    bool hadLogWindow = false;
    void showNotice(const QString& text) override {
        notice = text;
        hadLogWindow = logDialog() != nullptr;
    }
};

int fail(const char* what) {
    std::printf("FAIL: %s\n0 passed, 1 failed\n", what);
    return 1;
}
} // namespace

int main() {
    kyt::test::TempHome home;
    home.writeConfig(
        QStringLiteral("[server]\nname = 127.0.0.1\nsshport = %1\n").arg(kyt::test::closedPort()));
    qputenv("KYT_FAIL_AT", "startup");
    static char arg0[] = "veskcrateforge";
    static char* argv[] = {arg0, nullptr};
    int argc = 1;
    int code = 0;
    QString notice;
    bool hadLogWindow = false;
    {
        RecordingSeam seam;
        {
            kyt::Main run(argc, argv, &seam);
            code = run.exitCode();
        }
        notice = seam.notice;
        hadLogWindow = seam.hadLogWindow;
    }
    const auto match =
        QRegularExpression(QStringLiteral("A log has been written to \"([^\"]+)\"")).match(notice);
    if (match.hasMatch())
        QFile::remove(match.captured(1)); // the report this test caused
    if (code != 1)
        return fail("exit code is not 1");
    if (!notice.startsWith(QStringLiteral("An unhandled exception occurred. Please report the problem\n")))
        return fail("no failure notice");
    if (!notice.contains(QStringLiteral("Injected failure at startup")) || !match.hasMatch())
        return fail("notice without the failure or the report path");
    if (!hadLogWindow)
        return fail("log window missing during start-up");
    std::printf("1 passed, 0 failed\n");
    return 0;
}
