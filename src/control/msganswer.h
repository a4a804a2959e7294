// The answer of a controller's msgbox: one small type for every kind of message.
#pragma once

#include <QString>

namespace kyt {

struct MsgAnswer {
    bool answered = false; // false: nothing was shown or asked (console mode, plain messages)
    bool yes = false;      // MS_QUEST_YESNO: Yes; MS_QUEST_OKCANCEL: OK
    int choice = -1;       // MS_QUEST_CTC: 0 cancel, 1 rebuild, 2 add version
    QString text; // MS_QUEST_PHRASE/PASS: the text; MS_QUEST_DEPOT: the chosen line; MS_PARSE: parsed text
    bool accepted = false; // MS_QUEST_PHRASE/PASS/DEPOT: the dialog was accepted

    static MsgAnswer none() { return {}; }
    static MsgAnswer parsed(const QString& t) {
        MsgAnswer a;
        a.text = t;
        return a;
    }
    static MsgAnswer yesNo(bool y) {
        MsgAnswer a;
        a.answered = true;
        a.yes = y;
        return a;
    }
    static MsgAnswer choose(int c) {
        MsgAnswer a;
        a.answered = true;
        a.choice = c;
        return a;
    }
    static MsgAnswer input(const QString& t, bool ok) {
        MsgAnswer a;
        a.answered = true;
        a.text = t;
        a.accepted = ok;
        return a;
    }
};

} // namespace kyt
