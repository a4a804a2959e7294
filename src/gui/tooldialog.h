// What the windows of the server tools share: a free-standing window (title, minimise,
// maximise, close) over the main window with its icon, the please-wait overlay, the help
// viewer, the opened/closed signals and the language-change handling.
#pragma once

#include "splash.h"
#include "utilities.h"

#include <QDialog>
#include <QPointer>

class QAbstractItemView;
class QTableView;

namespace kyt {

class HelpAccess;

class ToolDialog : public QDialog, public EventMixin {
    Q_OBJECT
public:
    explicit ToolDialog(QWidget* parent);
    ~ToolDialog() override;

    Splash* splash() const { return m_splash; }
    // The busy overlay's text ("Please wait...", translated in the main window's context).
    static QString busyText();
    // Shows a page of the manual in the help viewer, not maximised.
    void showHelp(const QString& page);
    // Shows the window, brings it to the front and emits dialogOpened.
    void open_();
    // Rows of the view's selection (whole rows) in the order they were selected, the texts
    // of the given column.
    static QStringList selectedTexts(const QAbstractItemView* view, int column);

    // Columns and rows fitted to their contents, the last column filling the rest.
    static void fitTable(QTableView* table);

    void retranslateMsg() override;

signals:
    void dialogOpened();
    void dialogClosed();

protected:
    void changeEvent(QEvent* event) override;

private:
    QPointer<Splash> m_splash;
    QPointer<HelpAccess> m_help;
};

} // namespace kyt
