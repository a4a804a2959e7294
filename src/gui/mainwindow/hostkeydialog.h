// The question for an unknown SSH host key: host, port, key type and SHA-256 fingerprint,
// Accept or Reject (the default button).
#pragma once

#include "processing/sshrunner.h"

#include <QDialog>

class QWidget;

namespace kyt {

class HostKeyDialog : public QDialog {
public:
    HostKeyDialog(const HostKeyInfo& info, QWidget* parent);

    // Asks modally over parentWindow, which may be disabled behind the please-wait overlay
    // while a job runs: it takes input again only while the question is open. True: accepted.
    static bool ask(const HostKeyInfo& info, QWidget* parentWindow);
};

} // namespace kyt
