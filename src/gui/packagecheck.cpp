/*
 * Shows package check findings in a tree widget, one top-level item per finding in the order of
 * m_findings, under a summary line of counts and the check time. set_findings replaces the stored
 * findings and rebuilds the view through fill, which the constructor and retranslateUi also call.
 * Activating an item maps its top-level index back to a finding and emits findingActivated. The
 * buttons forward to checkRequested, the help page or close.
 */
#include "packagecheck.h"

#include "../core/constants.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

namespace kyt {

PackageCheckDialog::PackageCheckDialog(QWidget* parent, QObject* eventOwner)
    : ToolDialog(parent) {
    setupUi(this);
    setEventOwner(eventOwner);
    tblFindings->header()->setSectionResizeMode(QHeaderView::Interactive);
    tblFindings->header()->setStretchLastSection(true);
    // Items keep the order of m_findings, so the top-level index is the finding's index. A missing
    // item gives null, and then nothing is emitted.
    connect(tblFindings, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (const CheckFinding* f = item ? findingAt(tblFindings->indexOfTopLevelItem(item)) : nullptr)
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
    m_checkedAt = QDateTime::currentDateTime();
    fill();
}

const CheckFinding* PackageCheckDialog::findingAt(int row) const {
    // Out-of-range rows, including -1 for an item not in the list, give null.
    return row >= 0 && row < m_findings.size() ? &m_findings.at(row) : nullptr;
}

void PackageCheckDialog::fill() {
    tblFindings->clear();
    const int errors = packagecheck::count(m_findings, CheckSeverity::Error);
    const int warnings = packagecheck::count(m_findings, CheckSeverity::Warning);
    const int notes = packagecheck::count(m_findings, CheckSeverity::Note);
    // An invalid time means set_findings has not been called yet, which is the state right after
    // construction.
    if (!m_checkedAt.isValid())
        lblCheckSummary->setText(tr("The package has not been checked yet."));
    else if (errors + warnings + notes == 0)
        lblCheckSummary->setText(
            tr("%1: no findings, checked at %2.")
                .arg(m_package, m_checkedAt.time().toString(QStringLiteral("HH:mm:ss"))));
    else
        lblCheckSummary->setText(tr("%1: %2 errors, %3 warnings, %4 notes, checked at %5.")
                                     .arg(m_package)
                                     .arg(errors)
                                     .arg(warnings)
                                     .arg(notes)
                                     .arg(m_checkedAt.time().toString(QStringLiteral("HH:mm:ss"))));
    QList<QTreeWidgetItem*> items;
    items.reserve(m_findings.size());
    for (const CheckFinding& f : qAsConst(m_findings)) {
        auto* item = new QTreeWidgetItem({packagecheck::severityText(f.severity), f.message, f.where.text()});
        // Errors get the critical icon, warnings the warning icon, and any other severity the
        // information icon.
        const QStyle::StandardPixmap icon = f.severity == CheckSeverity::Error ? QStyle::SP_MessageBoxCritical
                                            : f.severity == CheckSeverity::Warning
                                                ? QStyle::SP_MessageBoxWarning
                                                : QStyle::SP_MessageBoxInformation;
        item->setIcon(0, style()->standardIcon(icon));
        item->setToolTip(1, f.message);
        // The severity column's tooltip is the finding's code; the message column repeats the full
        // message for long texts.
        item->setToolTip(0, f.code);
        items << item;
    }
    tblFindings->addTopLevelItems(items);
    // Only severity and message are sized to their contents; the last column stretches.
    for (int c = 0; c < 2; ++c)
        tblFindings->resizeColumnToContents(c);
    // A long message must not push "where" out of sight.
    tblFindings->setColumnWidth(1, std::min(tblFindings->columnWidth(1), 520));
    // The first finding is made current, so Enter and the arrow keys work at once.
    if (!items.isEmpty())
        tblFindings->setCurrentItem(items.first());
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
