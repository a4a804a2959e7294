/*
 * Shows an unknown SSH server key and returns whether the user accepted it. The constructor builds
 * a word-wrapped warning, a form of selectable labels for host, port, key type and fingerprint,
 * and Accept and Reject buttons. ask() runs that dialog modally. It turns the parent window's
 * input back on for the time of the question and then puts back the enabled state the window had
 * before.
 */
#include "hostkeydialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kyt {

HostKeyDialog::HostKeyDialog(const HostKeyInfo& info, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("HostKeyDialog"));
    setWindowTitle(QCoreApplication::translate("HostKeyDialog", "Unknown server key"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QCoreApplication::translate(
        "HostKeyDialog", "The server's key is not known yet. Accept it only if the fingerprint "
                         "matches the one your server administrator gave you."));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    // Each value label gets its own object name so it can be found by name. It can be selected
    // with the mouse so the fingerprint can be copied and compared.
    const auto value = [](const QString& text, const char* name) {
        auto* label = new QLabel(text);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    form->addRow(QCoreApplication::translate("HostKeyDialog", "Host:"), value(info.host, "lblHost"));
    form->addRow(QCoreApplication::translate("HostKeyDialog", "Port:"),
                 value(QString::number(info.port), "lblPort"));
    form->addRow(QCoreApplication::translate("HostKeyDialog", "Key type:"),
                 value(info.keyType, "lblKeyType"));
    form->addRow(QCoreApplication::translate("HostKeyDialog", "Fingerprint:"),
                 value(info.fingerprint, "lblFingerprint"));
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* accept = buttons->addButton(QCoreApplication::translate("HostKeyDialog", "&Accept"),
                                             QDialogButtonBox::AcceptRole);
    accept->setObjectName(QStringLiteral("btnAccept"));
    QPushButton* reject = buttons->addButton(QCoreApplication::translate("HostKeyDialog", "&Reject"),
                                             QDialogButtonBox::RejectRole);
    reject->setObjectName(QStringLiteral("btnReject"));
    // Enter must not accept an unchecked key: Reject is the default and has the focus.
    accept->setAutoDefault(false);
    reject->setDefault(true);
    reject->setFocus();
    // The box emits accepted and rejected according to the button roles, so exec() returns
    // Accepted only for the Accept button. Closing the dialog counts as reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool HostKeyDialog::ask(const HostKeyInfo& info, QWidget* parentWindow) {
    // The overlay and the disabled window must not hide or block the question. The window
    // may go while the question is open.
    const QPointer<QWidget> window(parentWindow);
    const bool wasEnabled = window && window->isEnabled();
    if (window)
        window->setEnabled(true);
    bool accepted = false;
    {
        // With a null window the dialog has no parent and opens as a top-level window. The block
        // ends the dialog's life before the window's state is put back.
        HostKeyDialog dialog(info, window);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // The QPointer becomes null if the window was destroyed while exec() ran its event loop. The
    // old state is restored only on a window that still exists.
    if (window)
        window->setEnabled(wasEnabled);
    return accepted;
}

} // namespace kyt
