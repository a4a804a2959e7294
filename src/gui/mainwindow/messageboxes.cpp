// MainWindowController: the one place that shows messages and asks questions (msgbox, the
// host-key question) and the seam through which tests answer them.
#include "mainwindowcontroller.h"

#include "confighandler.h"
#include "hostkeydialog.h"
#include "mainwindow.h"
#include "startup/startupdialog.h"
#include "tools.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace kyt {

namespace {
// Returns the configuration instance as a reference; msgbox reads the message suppression and
// server settings through it.
ConfigHandler& cfg() {
    return *ConfigHandler::cfg();
}
// A function-local static, empty by default, which means real dialogs are shown. It is shared by
// every controller.
MainWindowController::BoxAnswerer& boxAnswerer() {
    static MainWindowController::BoxAnswerer answerer;
    return answerer;
}
} // namespace

const QString MainWindowController::OFFER_CHECK = QStringLiteral("offer-check");
const QString MainWindowController::DEFAULT_NO = QStringLiteral("default-no");

// Assigning an empty function brings the real dialogs back.
void MainWindowController::setBoxAnswerer(BoxAnswerer answerer) {
    boxAnswerer() = std::move(answerer);
}

// parent is used as the dialog owner only when it is a widget; otherwise the main window owns the
// dialog.
QWidget* MainWindowController::parentWidget(QObject* parent) const {
    if (auto* w = qobject_cast<QWidget*>(parent))
        return w;
    return m_window;
}

MsgAnswer MainWindowController::msgbox(const QString& msgtext, MsgEnum typ, QObject* parent,
                                       const QString& preload) {
    QWidget* owner = parentWidget(parent);
    // The depot question keeps its raw text because it is later split into one entry per line. All
    // other texts go through parse_text.
    const QString text = typ == MsgEnum::MS_QUEST_DEPOT ? msgtext : Helper::parse_text(msgtext);
    const auto suppressed = [](const QString& setting) {
        // Every value except the exact text "False" suppresses the box, including an empty
        // setting.
        return setting != QLatin1String("False");
    };
    bool box = false;
    switch (typ) {
    case MsgEnum::MS_ERR:
        // Errors, warnings and infos are always sent as msgSend, even when their box is
        // suppressed.
        emit msgSend(text);
        box = !suppressed(cfg().no_error_msg());
        break;
    case MsgEnum::MS_WARN:
        emit msgSend(text);
        box = !suppressed(cfg().no_warning_msg());
        break;
    case MsgEnum::MS_INFO:
        emit msgSend(text);
        box = !suppressed(cfg().no_info_msg());
        break;
    case MsgEnum::MS_STAT:
        emit msgSend(text);
        // A status only goes to msgSend. A parse request returns the parsed text without any
        // signal or box.
        return MsgAnswer::none();
    case MsgEnum::MS_PARSE:
        return MsgAnswer::parsed(text);
    case MsgEnum::MS_ALWAYS:
    case MsgEnum::MS_QUEST_YESNO:
    case MsgEnum::MS_QUEST_CTC:
    case MsgEnum::MS_QUEST_OKCANCEL:
    case MsgEnum::MS_QUEST_PHRASE:
    case MsgEnum::MS_QUEST_PASS:
    case MsgEnum::MS_QUEST_DEPOT:
    case MsgEnum::MS_ABOUTQT:
        box = true;
        break;
    default:
        return MsgAnswer::none();
    }
    if (!box)
        return MsgAnswer::none();
    // The answerer receives the parsed text and is asked only for boxes that would really be
    // shown; suppressed boxes never reach it.
    if (const BoxAnswerer& answerer = boxAnswerer())
        return answerer(text, typ, preload);

    switch (typ) {
    case MsgEnum::MS_ERR: {
        // With OFFER_CHECK an extra button is added, and the answer is yes only when that button
        // was clicked. Ok or closing the box gives no.
        if (preload != OFFER_CHECK) {
            QMessageBox::critical(owner, QCoreApplication::translate("mainController", "Error"), text,
                                  QMessageBox::Ok);
            return MsgAnswer::none();
        }
        QMessageBox offer(QMessageBox::Critical, QCoreApplication::translate("mainController", "Error"), text,
                          QMessageBox::Ok, owner);
        QPushButton* check =
            offer.addButton(QCoreApplication::translate("mainController", "Show the &package check"),
                            QMessageBox::ActionRole);
        offer.exec();
        return MsgAnswer::yesNo(offer.clickedButton() == check);
    }
    case MsgEnum::MS_WARN:
        QMessageBox::warning(owner, QCoreApplication::translate("mainController", "Warning"), text,
                             QMessageBox::Ok);
        return MsgAnswer::none();
    case MsgEnum::MS_INFO:
    case MsgEnum::MS_ALWAYS:
        QMessageBox::information(owner, QCoreApplication::translate("mainController", "Message"), text,
                                 QMessageBox::Ok);
        return MsgAnswer::none();
    case MsgEnum::MS_QUEST_YESNO: {
        const auto reply = QMessageBox::question(
            owner, QCoreApplication::translate("mainController", "Question"), text,
            QMessageBox::Yes | QMessageBox::No, preload == DEFAULT_NO ? QMessageBox::No : QMessageBox::Yes);
        return MsgAnswer::yesNo(reply != QMessageBox::No && reply != QMessageBox::Escape);
    }
    case MsgEnum::MS_QUEST_OKCANCEL: {
        const auto reply =
            QMessageBox::question(owner, QCoreApplication::translate("mainController", "Question"), text,
                                  QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        return MsgAnswer::yesNo(reply != QMessageBox::Cancel && reply != QMessageBox::Escape);
    }
    case MsgEnum::MS_QUEST_CTC: {
        QMessageBox question(QMessageBox::Question, QCoreApplication::translate("mainController", "Question"),
                             text, QMessageBox::NoButton, owner);
        QPushButton* cancel = question.addButton(QCoreApplication::translate("mainController", "Cancel"),
                                                 QMessageBox::RejectRole);
        QPushButton* rebuild = question.addButton(QCoreApplication::translate("mainController", "Rebuild"),
                                                  QMessageBox::AcceptRole);
        question.addButton(QCoreApplication::translate("mainController", "Add version"),
                           QMessageBox::AcceptRole);
        question.setEscapeButton(cancel);
        question.exec();
        QAbstractButton* clicked = question.clickedButton();
        // Closing the box without a button, or pressing Cancel, gives 0. Rebuild gives 1 and Add
        // version gives 2.
        if (!clicked || clicked == cancel)
            return MsgAnswer::choose(0);
        return MsgAnswer::choose(clicked == rebuild ? 1 : 2);
    }
    case MsgEnum::MS_QUEST_PHRASE:
    case MsgEnum::MS_QUEST_PASS: {
        bool ok = false;
        const QString entered = QInputDialog::getText(
            owner, QCoreApplication::translate("mainController", "Additional information"), text,
            typ == MsgEnum::MS_QUEST_PASS ? QLineEdit::Password : QLineEdit::Normal, preload, &ok);
        return MsgAnswer::input(entered, ok);
    }
    case MsgEnum::MS_QUEST_DEPOT: {
        const QStringList entries = msgtext.split(QLatin1Char('\n'));
        int current = 0;
        const QString server = cfg().vesk_server();
        // The first entry that contains the configured server is preselected; if none does, the
        // first entry is.
        for (int i = 0; i < entries.size(); ++i)
            if (entries.at(i).contains(server)) {
                current = i;
                break;
            }
        bool ok = false;
        const QString chosen =
            QInputDialog::getItem(owner, QCoreApplication::translate("mainController", "Question"),
                                  QCoreApplication::translate("mainController", "Select which depot to use:"),
                                  entries, current, false, &ok);
        return MsgAnswer::input(chosen, ok);
    }
    case MsgEnum::MS_ABOUTQT:
        QMessageBox::aboutQt(owner, QCoreApplication::translate("mainController", "About Qt"));
        return MsgAnswer::none();
    default:
        return MsgAnswer::none();
    }
}

bool MainWindowController::ask_host_key(const HostKeyInfo& info) {
    // The dialog's result is logged either way, with host, port and fingerprint.
    const bool accepted = HostKeyDialog::ask(info, m_window);
    logger().info(
        QStringLiteral("Host key of %1:%2 (%3) %4")
            .arg(info.host)
            .arg(info.port)
            .arg(info.fingerprint, accepted ? QStringLiteral("accepted") : QStringLiteral("rejected")));
    return accepted;
}

} // namespace kyt
