#include "tooldialog.h"

#include "constants.h"
#include "webparts.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace kyt {

ToolDialog::ToolDialog(QWidget* parent)
    : QDialog(parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    if (parent)
        setWindowIcon(parent->windowIcon());
    m_splash = new Splash(this, busyText());
    m_splash->close();
    // F1 opens the page the window's Help button opens.
    HelpKeyFilter::install();
}

ToolDialog::~ToolDialog() {
    delete m_splash;
}

QString ToolDialog::busyText() {
    return QCoreApplication::translate("MainWindow", "Please wait...");
}

void ToolDialog::showHelp(const QString& page) {
    if (!m_help)
        m_help = web_parts().createHelp(HLP_FILE(), HLP_PREFIX, this);
    m_help->showHelp(page, false);
}

void ToolDialog::open_() {
    show();
    raise();
    activateWindow();
    emit dialogOpened();
}

QStringList ToolDialog::selectedTexts(const QAbstractItemView* view, int column) {
    QStringList texts;
    if (!view->selectionModel())
        return texts;
    // selectedRows() follows the selection ranges, which are kept in the order they were made.
    for (const QModelIndex& index : view->selectionModel()->selectedRows(column))
        texts << index.data().toString();
    return texts;
}

void ToolDialog::fitTable(QTableView* table) {
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // Sizing to contents takes the stretch from the last column; switching it on again gives
    // the rest of the width back to it.
    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setStretchLastSection(true);
}

void ToolDialog::retranslateMsg() {
    if (m_splash)
        m_splash->set_message(busyText());
}

void ToolDialog::changeEvent(QEvent* event) {
    if (!handleChangeEvent(event))
        QDialog::changeEvent(event);
}

} // namespace kyt
