/*
 * Shows package check findings in a three-column table (severity, message, where), one row per
 * finding in the order of m_findings, under a summary line. set_findings stores the findings and
 * rebuilds the table through fill. fitColumns then divides the width, and it runs again on each
 * resize and show because the viewport's width changes. Activating a cell maps its row back to a
 * finding and emits findingActivated, while Check again and Close forward to checkRequested and
 * close.
 */
#include "packagecheckdialog.h"

#include "constants.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QStyle>

namespace kyt {

PackageCheckDialog::PackageCheckDialog(QWidget* parent, QObject* eventOwner)
    : ToolDialog(parent) {
    setupUi(this);
    setEventOwner(eventOwner);
    // Any cell of a row activates that row's finding, because rows match finding indices.
    connect(tblFindings, &QTableWidget::itemActivated, this, [this](QTableWidgetItem* item) {
        if (const CheckFinding* f = item ? findingAt(item->row()) : nullptr)
            emit findingActivated(*f);
    });
    connect(btnCheckAgain, &QPushButton::clicked, this, &PackageCheckDialog::checkRequested);
    connect(btnHelp, &QPushButton::clicked, this, [this] { showHelp(HLP_DST_CHECK); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    fill();
}

void PackageCheckDialog::set_findings(const CheckFindings& findings, const QString& package) {
    m_findings = findings;
    m_package = package;
    // No package: the list is emptied, not checked.
    m_checkedAt = package.isEmpty() ? QDateTime() : QDateTime::currentDateTime();
    fill();
}

const CheckFinding* PackageCheckDialog::findingAt(int row) const {
    return row >= 0 && row < m_findings.size() ? &m_findings.at(row) : nullptr;
}

void PackageCheckDialog::fill() {
    tblFindings->setRowCount(0);
    const int errors = packagecheck::count(m_findings, CheckSeverity::Error);
    const int warnings = packagecheck::count(m_findings, CheckSeverity::Warning);
    const int notes = packagecheck::count(m_findings, CheckSeverity::Note);
    // Computed before the validity test, but used only in branches where m_checkedAt is valid.
    const QString at = m_checkedAt.time().toString(QStringLiteral("HH:mm:ss"));
    if (!m_checkedAt.isValid())
        lblCheckSummary->setText(tr("The package has not been checked yet."));
    else if (errors + warnings + notes == 0)
        lblCheckSummary->setText(tr("Checked %1 at %2: no findings.").arg(m_package, at));
    else
        lblCheckSummary->setText(tr("Checked %1 at %2: errors: %3, warnings: %4, notes: %5.")
                                     .arg(m_package, at)
                                     .arg(errors)
                                     .arg(warnings)
                                     .arg(notes));
    tblFindings->setRowCount(m_findings.size());
    for (int row = 0; row < m_findings.size(); ++row) {
        const CheckFinding& f = m_findings.at(row);
        const QStyle::StandardPixmap icon = f.severity == CheckSeverity::Error ? QStyle::SP_MessageBoxCritical
                                            : f.severity == CheckSeverity::Warning
                                                ? QStyle::SP_MessageBoxWarning
                                                : QStyle::SP_MessageBoxInformation;
        auto* severity =
            new QTableWidgetItem(style()->standardIcon(icon), packagecheck::severityText(f.severity));
        severity->setToolTip(f.code);
        // A finding with a reason is shown as overridden, e.g. "Missing icon (overridden: not
        // needed)"; the tooltip keeps the bare message.
        auto* message = new QTableWidgetItem(
            f.reason.isEmpty() ? f.message : tr("%1 (overridden: %2)").arg(f.message, f.reason));
        message->setToolTip(f.message);
        auto* where = new QTableWidgetItem(f.where.text());
        where->setToolTip(f.where.text());
        tblFindings->setItem(row, 0, severity);
        tblFindings->setItem(row, 1, message);
        tblFindings->setItem(row, 2, where);
    }
    // Widths are set after the rows are filled so that row heights fit the wrapped messages.
    fitColumns();
    if (!m_findings.isEmpty())
        tblFindings->setCurrentCell(0, 0);
}

void PackageCheckDialog::fitColumns() {
    // Messages wrap in a column of about three fifths of the list; "where" takes the rest.
    tblFindings->resizeColumnToContents(0);
    // A 900-pixel viewport with a 100-pixel severity column leaves 800, giving the message column
    // 480. With 400 and 100, 300*3/5 is 180, so the floor of 240 applies.
    const int rest = tblFindings->viewport()->width() - tblFindings->columnWidth(0);
    tblFindings->setColumnWidth(1, std::max(240, rest * 3 / 5));
    // Heights are recomputed after the width change, since a narrower message column wraps into
    // more lines.
    tblFindings->resizeRowsToContents();
}

void PackageCheckDialog::resizeEvent(QResizeEvent* event) {
    ToolDialog::resizeEvent(event);
    fitColumns();
}

void PackageCheckDialog::showEvent(QShowEvent* event) {
    ToolDialog::showEvent(event);
    // A hidden list learns its width only now.
    fitColumns();
}

void PackageCheckDialog::keyPressEvent(QKeyEvent* event) {
    // Enter goes to the finding, not to a default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && tblFindings->hasFocus())
        return;
    QDialog::keyPressEvent(event);
}

void PackageCheckDialog::retranslateUi() {
    Ui::PackageCheckDialog::retranslateUi(this);
    // The summary is built from tr strings, so it is filled again in the new language.
    fill();
}

} // namespace kyt
