// A project controller whose msgbox records every message and answers questions from a script.
#pragma once

#include "base.h"

#include <QList>
#include <QPair>

namespace kyt::test {

class ScriptedController : public BaseController {
public:
    using BaseController::BaseController;

    MsgAnswer msgbox(const QString& msgtext, MsgEnum typ, QObject* parent, const QString& preload) override {
        BaseController::msgbox(msgtext, typ, parent, preload);
        messages << qMakePair(typ, msgtext);
        const bool question = typ == MsgEnum::MS_QUEST_YESNO || typ == MsgEnum::MS_QUEST_CTC ||
                              typ == MsgEnum::MS_QUEST_OKCANCEL || typ == MsgEnum::MS_QUEST_PHRASE ||
                              typ == MsgEnum::MS_QUEST_PASS || typ == MsgEnum::MS_QUEST_DEPOT;
        if (!question)
            return MsgAnswer::none();
        return answers.isEmpty() ? MsgAnswer::none() : answers.takeFirst();
    }

    // Messages shown, in order.
    QList<QPair<MsgEnum, QString>> messages;
    // Answers handed out to questions, in order.
    QList<MsgAnswer> answers;

    bool shown(MsgEnum typ, const QString& text) const { return messages.contains(qMakePair(typ, text)); }
};

} // namespace kyt::test
