// The baseline of scripts/bench-gui.sh: a bare Qt Widgets window of the size of the first screen
// (menu bar, a tab with twelve labelled fields, status bar). It ends once the window has painted,
// as the workbench does with KYT_EXIT_WHEN_PAINTED=1.
#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>

namespace {
class QuitWhenPainted : public QObject {
public:
    explicit QuitWhenPainted(QWidget* window)
        : m_window(window) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            QCoreApplication::quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};
} // namespace

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Open..."));
    file->addAction(QStringLiteral("&Quit"), &app, &QCoreApplication::quit);
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    for (int i = 1; i <= 12; ++i)
        form->addRow(QStringLiteral("Field &%1:").arg(i), new QLineEdit);
    tabs->addTab(page, QStringLiteral("&Product"));
    window.setCentralWidget(tabs);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(1000, 700);
    QuitWhenPainted quitter(&window);
    window.show();
    return QApplication::exec();
}
