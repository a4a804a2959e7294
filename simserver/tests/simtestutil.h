// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the sandbox tests: the workbench's command forms and
// its error scan, written down again here so that the tests check the tools
// against the workbench's documented behaviour, not against its code.
#pragma once

#include "sandboxfixture.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

#include <cstdio>

namespace simtest {

// The workbench's shell_quote.
inline QString shellQuote(const QString& value) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9%+=:,./_-]+$"));
    if (!value.isEmpty() && safe.match(value).hasMatch())
        return value;
    QString q = value;
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Split form over SSH: the text cut at white space, every piece single-quoted
// into one remote command line (each piece reaches the tool literally).
inline QString splitForm(const QString& text) {
    QStringList pieces;
    for (const QString& p : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        pieces << shellQuote(p);
    return pieces.join(QLatin1Char(' '));
}

// Shell text form: sh -c TEXT.
inline QString shellForm(const QString& text) {
    return QStringLiteral("sh -c ") + shellQuote(text);
}

// In a working directory, as the engine runs commands with cwd.
inline QString inDir(const QString& dir, const QString& command) {
    return QStringLiteral("cd ") + shellQuote(dir) + QStringLiteral(" && ") + command;
}

// The workbench's error scan (hasErrors): the messages found in the lines.
inline QStringList errorScan(const QString& text) {
    static const QList<QPair<QString, QString>> table{
        {QStringLiteral("ERROR: 'ascii' codec can't encode character"), QStringLiteral("umlauts")},
        {QStringLiteral("Backend error: Failed to install package"), QStringLiteral("backend")},
        {QStringLiteral("ERROR: Failed to process command 'install'"), QStringLiteral("install")},
        {QStringLiteral("ERROR: Package file"), QStringLiteral("package file")},
        {QStringLiteral("ERROR: Failed to process command 'extract':"), QStringLiteral("extract")},
        {QStringLiteral("vesk-makeproductfile: Permission denied"),
         QStringLiteral("makeproductfile permission")},
        {QStringLiteral("Permission denied:"), QStringLiteral("permission")},
        {QStringLiteral("NT_STATUS_LOGON_FAILURE"), QStringLiteral("logon")},
        {QStringLiteral("not found"), QStringLiteral("not found")},
        {QStringLiteral("Failed to get ip address for host"), QStringLiteral("ip address")},
        {QStringLiteral("Failed to execute"), QStringLiteral("failed to execute")},
        {QStringLiteral("currently locked on depot"), QStringLiteral("locked")}};
    QStringList found;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        bool hit = false;
        for (const auto& row : table)
            if (line.contains(row.first, Qt::CaseInsensitive)) {
                hit = true;
                if (!found.contains(row.second))
                    found << row.second;
            }
        if (!hit && found.isEmpty() && line.contains(QLatin1String("ERROR"), Qt::CaseInsensitive) &&
            !line.contains(QLatin1String("INFO: ADDING FILE"), Qt::CaseInsensitive))
            found << QStringLiteral("undefined");
    }
    return found;
}

// What the engine scans: standard error when it has lines, else standard output.
inline QStringList scanRun(const sim::SandboxRun& r) {
    return errorScan(r.errText().trimmed().isEmpty() ? r.outText() : r.errText());
}

// Progress values as the engine's hook sees them: lines that begin with a number.
inline QList<double> progressValues(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\s*([0-9]+(\\.[0-9]+)?)"));
    QList<double> values;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const auto m = re.match(line);
        if (m.hasMatch())
            values << m.captured(1).toDouble();
    }
    return values;
}

} // namespace simtest

// main() of a test that needs a sandbox: exits with 77 (skipped) without root.
#define SIM_SANDBOX_TEST_MAIN(TestClass)                                                                     \
    int main(int argc, char** argv) {                                                                        \
        QCoreApplication app(argc, argv);                                                                    \
        QString why;                                                                                         \
        if (!sim::SandboxFixture::isSupported(&why)) {                                                       \
            std::fprintf(stderr, "SKIP: %s\n", qPrintable(why));                                             \
            return 77;                                                                                       \
        }                                                                                                    \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
