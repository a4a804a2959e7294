// The findings of the package check as a list beside the main window (not modal): severity
// icon, message and where. A double click (or Enter) on a finding asks the controller to go
// there; "Check again" asks it to check anew, and the list shows the new findings.
#pragma once

#include "packagecheck.h"
#include "tooldialog.h"
#include "ui_packagecheck.h"

#include <QDateTime>

namespace kyt {

class PackageCheckDialog : public ToolDialog, public Ui::PackageCheckDialog {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.packagecheck.PackageCheckDialog")

    explicit PackageCheckDialog(QWidget* parent, QObject* eventOwner = nullptr);

    // Replaces the list; package names the checked package in the summary line (empty: no
    // package, the list shows "not checked yet").
    void set_findings(const CheckFindings& findings, const QString& package);
    const CheckFindings& findings() const { return m_findings; }
    // The finding of a list row (the rows keep the order of findings()).
    const CheckFinding* findingAt(int row) const;

signals:
    void checkRequested();
    void findingActivated(const kyt::CheckFinding& finding);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void retranslateUi() override;

private:
    void fill();
    void fitColumns();

    CheckFindings m_findings;
    QString m_package;
    QDateTime m_checkedAt;
};

} // namespace kyt
