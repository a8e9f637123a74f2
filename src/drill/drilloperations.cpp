// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "drill/drilloperations.h"

#include "drill/draw.h"
#include "drill/drillstate.h"
#include "drill/grading.h"
#include "window/mylineedit.h"
#include "window/resultbox.h"
#include "window/texts.h"
#include "window/widgets.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace {

QString verdict(bool correct, const QString &expected)
{
    return correct ? texts::correctVerdict : texts::wrongVerdict + expected;
}

// Puts record k back on screen; the caller has cleared the fields and the box.
void showRecord(const DrillState &state, const Widgets &w, int k)
{
    const AnswerRecord &record = state.note.at(k);
    w.jtf2->setText(record.question);
    w.jtf3->setText(record.typed);
    insertIntoBox(w.jtf4, verdict(record.correct == 1, record.expected));
}

void drawQuestion(DrillState &state, const Widgets &w)
{
    state.kind = w.btn1->isChecked() ? texts::chineseToEnglish : texts::englishToChinese;
    if (state.sto.isEmpty()) {
        insertIntoBox(w.jtf4, texts::emptyVocabulary);
        return;
    }
    const VocabEntry &entry = state.sto.at(drawIndex(state.sto.size()));
    const bool chineseShown = state.kind == texts::chineseToEnglish;
    state.question = chineseShown ? entry.chinese : entry.english;
    state.answer = chineseShown ? entry.english : entry.chinese;
    w.jtf2->setText(state.question);
}

// A verdict or any message other than the prompt in the box means there is nothing
// to grade: the answer on screen was graded already or belongs to no fresh draw.
bool boxAllowsGrading(const QTextEdit *box)
{
    const QString text = boxText(box);
    return text.isEmpty() || text == texts::answerPrompt;
}

} // namespace

void nextquestion(DrillState &state, const Widgets &w)
{
    setBoxColour(w.jtf4, BoxColour::Red);
    if (!w.jtf2->text().isEmpty() && w.jtf3->text().isEmpty()) {
        clearBox(w.jtf4);
        insertIntoBox(w.jtf4, texts::answerPrompt);
        return;
    }
    w.jtf2->clear();
    w.jtf3->clear();
    clearBox(w.jtf4);
    if (state.sp < state.note.size() - 1) {
        ++state.sp;
        showRecord(state, w, state.sp);
        return;
    }
    drawQuestion(state, w);
}

void enter(DrillState &state, const Widgets &w)
{
    setBoxColour(w.jtf4, BoxColour::Red);
    if (w.jtf2->text().isEmpty() || w.jtf3->text().isEmpty() || !boxAllowsGrading(w.jtf4))
        return;
    clearBox(w.jtf4);

    // Graded against the most recent draw, whatever the question field shows.
    const QString typed = w.jtf3->text();
    const bool correct = isCorrectAnswer(state.kind, typed, state.answer);
    state.note.append({state.question, typed, correct ? 1 : 0, state.answer});
    ++state.sp;
    insertIntoBox(w.jtf4, verdict(correct, state.answer));
}

void lastquestion(DrillState &state, const Widgets &w)
{
    clearBox(w.jtf4);
    setBoxColour(w.jtf4, BoxColour::Red);
    if (state.sp == -1) {
        insertIntoBox(w.jtf4, texts::noAnswersYet);
        return;
    }
    if (state.sp == 0) {
        insertIntoBox(w.jtf4, texts::atFirstAnswer);
        return;
    }
    w.jtf2->clear();
    w.jtf3->clear();
    --state.sp;
    showRecord(state, w, state.sp);
}
