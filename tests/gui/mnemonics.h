// Finds keyboard mnemonics (Alt+letter) that clash within one window: Qt cycles between the
// widgets that share a letter, so the first Alt+T lands in a field instead of the menu.
// Counted per window: labels with a buddy, buttons, check and radio boxes, group boxes, the
// tabs of every tab bar and the titles of the menu bar; the entries of each menu (and of each
// button's drop-down menu) among themselves. Every page of every tab widget is looked at,
// since a page's widgets take part only while it shows.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace kyt::test {

// "Alt+T" for "&Tools", empty for a text without a mnemonic ("&&" is a plain ampersand).
inline QString mnemonicKey(const QString& text) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    return key.isEmpty() ? QString() : key.toString(QKeySequence::PortableText);
}

inline QString describeWindow(const QWidget* window) {
    return QStringLiteral("%1 '%2' (%3)")
        .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle(),
             window->objectName());
}

namespace detail {

using Uses = QMap<QString, QStringList>; // key -> where it is used

inline QString where(const QWidget* w, const QString& text) {
    return QStringLiteral("%1 %2 '%3'")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

// A clash is reported once, for the first page on which it shows.
inline void reportClashes(const Uses& uses, const QString& scope, QStringList& problems) {
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        const QString clash = QStringLiteral("%1 used %2 times: %3")
                                  .arg(it.key())
                                  .arg(it.value().size())
                                  .arg(it.value().join(QStringLiteral(", ")));
        if (std::none_of(problems.cbegin(), problems.cend(),
                         [&clash](const QString& p) { return p.endsWith(clash); }))
            problems << scope + QStringLiteral(": ") + clash;
    }
}

// The visible entries of one menu among themselves, then its sub-menus.
inline void checkMenu(const QMenu* menu, const QString& scope, QStringList& problems,
                      QSet<const QMenu*>& seen) {
    if (seen.contains(menu))
        return;
    seen.insert(menu);
    Uses uses;
    const QString here = scope + QStringLiteral(" > menu '") + menu->title() + QLatin1Char('\'');
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString key = mnemonicKey(a->text());
        if (!key.isEmpty())
            uses[key] << QStringLiteral("'%1' (%2)").arg(a->text(), a->objectName());
        if (a->menu())
            checkMenu(a->menu(), here, problems, seen);
    }
    reportClashes(uses, here, problems);
}

inline bool plainText(const QLabel* label) {
    return label->textFormat() == Qt::PlainText ||
           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// One state of the window: the widgets that show now.
inline void checkState(QWidget* window, const QString& state, QStringList& problems,
                       QSet<const QMenu*>& menus) {
    const QString scope = describeWindow(window) + state;
    Uses uses;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue; // a child dialog is a window of its own; a hidden page takes no keys
        const auto add = [&](const QString& text) {
            const QString key = mnemonicKey(text);
            if (!key.isEmpty())
                uses[key] << where(w, text);
        };
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->buddy())
                add(label->text());
            else if (plainText(label) && !mnemonicKey(label->text()).isEmpty())
                problems << QStringLiteral("%1: %2 has a mnemonic but no buddy (shows the '&')")
                                .arg(scope, where(w, label->text()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            auto* tool = qobject_cast<QToolButton*>(w);
            if (!tool || !tool->defaultAction())
                add(button->text()); // a tool button for an action shows the action's icon text
            QMenu* menu = nullptr;
            if (auto* push = qobject_cast<QPushButton*>(w))
                menu = push->menu();
            else if (tool)
                menu = tool->menu();
            if (menu)
                checkMenu(menu, scope, problems, menus);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            add(group->title());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    add(tabs->tabText(i));
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                const QString key = mnemonicKey(a->text());
                if (!key.isEmpty())
                    uses[key] << QStringLiteral("menu '%1'").arg(a->text());
                if (a->menu())
                    checkMenu(a->menu(), scope, problems, menus);
            }
        }
    }
    reportClashes(uses, scope, problems);
}

// Calls `check` once per combination of the pages of the window's tab widgets.
inline void walkTabs(QWidget* window, QSet<QTabWidget*> done, const QString& state,
                     const std::function<void(const QString&)>& check) {
    QTabWidget* next = nullptr;
    for (QTabWidget* t : window->findChildren<QTabWidget*>())
        if (t->window() == window && t->isVisibleTo(window) && !done.contains(t)) {
            next = t;
            break;
        }
    if (!next) {
        check(state);
        return;
    }
    done.insert(next);
    const int current = next->currentIndex();
    for (int i = 0; i < next->count(); ++i) {
        if (!next->isTabVisible(i))
            continue;
        next->setCurrentIndex(i);
        walkTabs(window, done,
                 state +
                     QStringLiteral(" [tab '%1']").arg(QString(next->tabText(i)).remove(QLatin1Char('&'))),
                 check);
    }
    next->setCurrentIndex(current);
}

} // namespace detail

// Every clash of the window, one line each; empty when each mnemonic is unique.
inline QStringList mnemonicClashes(QWidget* window) {
    QStringList problems;
    QSet<const QMenu*> menus;
    detail::walkTabs(window, {}, QString(),
                     [&](const QString& state) { detail::checkState(window, state, problems, menus); });
    problems.removeDuplicates();
    return problems;
}

} // namespace kyt::test
