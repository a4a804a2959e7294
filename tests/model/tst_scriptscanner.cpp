// The script scanner on a fixture package: statements, externals, a missing file, a
// self-include, a two-file cycle, a file with bytes that are not UTF-8.
#include "logging.h"
#include "scriptscanner.h"
#include "testsupport.h"

#include <QFile>
#include <QtTest>

using namespace kyt;

namespace {

// Log destination at debug level that keeps the message text of records from the
// "Kyt.core.scriptscanner.ScriptTree" logger only, so the scan's log lines can be checked.
class Capture : public LogDestination {
public:
    Capture()
        : LogDestination(LOG_DEBUG, LogLayout::Message) {}
    void emitRecord(const LogRecord& r) override {
        if (r.loggerName == QLatin1String("Kyt.core.scriptscanner.ScriptTree"))
            messages << r.message;
    }
    QStringList messages;
};

// Builds the seven-entry script list ScriptTree takes: setup first, uninstall second, the rest
// empty. An empty entry gets no node in the tree.
QStringList scripts(const QString& setup, const QString& uninstall = QString()) {
    return {setup, uninstall, QString(), QString(), QString(), QString(), QString()};
}

} // namespace

class TestScriptScanner : public QObject {
    Q_OBJECT

private slots:
    void fixturePackage() {
        auto capture = std::make_shared<Capture>();
        // Registered before the ScriptTree is built because the scan runs in its constructor, and
        // removed right after so other tests write nothing into it.
        Logger::addDestination(capture);
        const ScriptTree tree(
            test::testData(QStringLiteral("model/scripts")),
            scripts(QStringLiteral("setup.veskscript"), QStringLiteral("uninstall.veskscript")));
        Logger::removeDestination(capture.get());

        // toString quotes each node on its own line, indented by one tab per level. The expected
        // tree shows that a file is expanded again wherever it is referenced (sub1 three times),
        // that cycle_a is listed again under cycle_b but not expanded, that the setup script's
        // self-reference and the missing file appear without children, and that external
        // references are marked "(External)" and not followed.
        QCOMPARE(tree.root().toString(),
                 QStringLiteral("'(tree root)'\n"
                                "\t'setup.veskscript(Setup)'\n"
                                "\t\t'Sub: sub1.veskscript'\n"
                                "\t\t\t'Include_insert: inc1.veskinc'\n"
                                "\t\t'Sub: sub_install.veskscript'\n"
                                "\t\t\t'Sub: cycle_a.veskscript'\n"
                                "\t\t\t\t'Sub: cycle_b.veskscript'\n"
                                "\t\t\t\t\t'Sub: cycle_a.veskscript'\n"
                                "\t\t'Include_append: (External) %ScriptDrive%/lib/helpers.veskscript'\n"
                                "\t\t'Include_insert: (External) %VeskScriptHelperPath%/lib/x.veskinc'\n"
                                "\t\t'Importlib: mylib.veskinc'\n"
                                "\t\t\t'Importlib: parts/a.veskscript'\n"
                                "\t\t'Sub: parts/a.veskscript'\n"
                                "\t\t'Sub: missing.veskscript'\n"
                                "\t\t'Sub: sub1.veskscript'\n"
                                "\t\t\t'Include_insert: inc1.veskinc'\n"
                                "\t\t'Sub: setup.veskscript'\n"
                                "\t'uninstall.veskscript(Uninstall)'\n"
                                "\t\t'Sub: sub1.veskscript'\n"
                                "\t\t\t'Include_insert: inc1.veskinc'\n"));

        // What the dialog's rows are built from: each node's kind, reference and header.
        const ScriptNode& setup = tree.root().children.at(0);
        // Index 2 of the setup children is the external include_append and index 4 the importlib,
        // matching the order in the expected text.
        QCOMPARE(setup.kind, ScriptNode::Kind::Script);
        QCOMPARE(setup.reference, QStringLiteral("setup.veskscript"));
        QCOMPARE(setup.header, QStringLiteral("Setup"));
        QCOMPARE(tree.root().children.at(1).header, QStringLiteral("Uninstall"));
        QCOMPARE(setup.children.at(0).kind, ScriptNode::Kind::Sub);
        QCOMPARE(setup.children.at(0).reference, QStringLiteral("sub1.veskscript"));
        QCOMPARE(setup.children.at(0).children.at(0).kind, ScriptNode::Kind::IncludeInsert);
        QCOMPARE(setup.children.at(2).kind, ScriptNode::Kind::IncludeAppend);
        QCOMPARE(setup.children.at(2).reference,
                 QStringLiteral("(External) %ScriptDrive%/lib/helpers.veskscript"));
        QCOMPARE(setup.children.at(4).kind, ScriptNode::Kind::Importlib);
        // keyword gives the statement word in lower case and an empty string for a top-level
        // script node.
        QCOMPARE(ScriptTree::keyword(ScriptNode::Kind::IncludeAppend), QStringLiteral("include_append"));
        QVERIFY(ScriptTree::keyword(ScriptNode::Kind::Script).isEmpty());

        // The log opens with the scan message; included files are resolved under CLIENT_DATA in
        // the package folder, and sub1 is logged at recursion level 1.
        QVERIFY(capture->messages.startsWith(QStringLiteral("Scan script structure recursively")));
        const QString base =
            test::testData(QStringLiteral("model/scripts")) + QStringLiteral("/CLIENT_DATA/");
        QVERIFY(
            capture->messages.contains(QStringLiteral("\t\tScanning script, current recursion level: 1(") +
                                       base + QStringLiteral("sub1.veskscript)")));
        QVERIFY(capture->messages.contains(QStringLiteral("\t\tCurrent script: ") + base +
                                           QStringLiteral("sub1.veskscript")));
        QVERIFY(capture->messages.contains(QStringLiteral("Found Sub: sub1.veskscript")));
        QVERIFY(capture->messages.contains(QStringLiteral("\t\tFound include_insert: inc1.veskinc")));
    }

    void statementForms_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("node"); // empty: not recognised
        // Keywords ignore case and may be separated by tabs and quoted names. A forward slash
        // after %ScriptPath%, a blank inside the name, a further word or a missing blank after the
        // keyword makes the line unrecognised. %ScriptPath% in any case is stripped, any other
        // variable makes the reference external with backslashes turned into slashes, and an empty
        // quoted name still gives a node.
        QTest::newRow("upper keyword") << "SUB sub1.veskscript"
                                       << "Sub: sub1.veskscript";
        QTest::newRow("tabs and quotes") << "\tinclude_append\t\"a-b_c.veskinc\"  "
                                         << "Include_append: a-b_c.veskinc";
        QTest::newRow("forward slash") << "sub %ScriptPath%/sub1.veskscript"
                                       << "";
        QTest::newRow("blank in name") << "sub \"my file.veskscript\""
                                       << "";
        QTest::newRow("further words") << "importlib lib.veskinc now"
                                       << "";
        QTest::newRow("no blank after keyword") << "subx.veskscript"
                                                << "";
        QTest::newRow("script path any case") << "sub %SCRIPTPATH%\\x.veskscript"
                                              << "Sub: x.veskscript";
        QTest::newRow("other variable") << "sub %Mine%\\x.veskscript"
                                        << "Sub: (External) %Mine%/x.veskscript";
        QTest::newRow("trova lib") << "importlib %TrovaDir%\\lib\\t.py"
                                   << "Importlib: (External) %TrovaDir%/lib/t.py";
        QTest::newRow("empty reference") << "include_insert \"\""
                                         << "Include_insert: ";
    }
    void statementForms() {
        QFETCH(QString, line);
        QFETCH(QString, node);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("CLIENT_DATA")));
        QFile f(dir.filePath(QStringLiteral("CLIENT_DATA/s.veskscript")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The single statement is written as UTF-8 with a newline into CLIENT_DATA, where the
        // scanner looks for the script.
        f.write(line.toUtf8() + "\n");
        f.close();
        const ScriptTree tree(dir.path(), scripts(QStringLiteral("s.veskscript")));
        const ScriptNode& top = tree.root().children.at(0);
        // No child means the statement was not recognised; otherwise exactly one node with the
        // expected text.
        QCOMPARE(top.children.size(), node.isEmpty() ? 0 : 1);
        if (!node.isEmpty())
            QCOMPARE(top.children.at(0).value, node);
    }

    // For a folder that does not exist, the setup script still gets a node without children, and
    // an empty setup entry gives no node at all.
    void onlySetupAndMissingScripts() {
        const ScriptTree tree(QStringLiteral("/nonexistent/folder"),
                              scripts(QStringLiteral("setup.veskscript")));
        QCOMPARE(tree.root().toString(), QStringLiteral("'(tree root)'\n\t'setup.veskscript(Setup)'\n"));
        const ScriptTree none(QStringLiteral("/nonexistent/folder"), scripts(QString()));
        QCOMPARE(none.root().children.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestScriptScanner)
#include "tst_scriptscanner.moc"
