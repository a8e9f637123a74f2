// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// The drill driven from the answer field with real key events: drawing, grading and
// browsing, and the messages on each screen.

#include "drill/draw.h"
#include "drill/drillstate.h"
#include "windowfixture.h"

#include <QPushButton>
#include <QRandomGenerator>

namespace {

// These are the exact texts the box shows; the wrong verdict is followed by the expected answer,
// and the last string is the box's red style.
const QString prompt = QStringLiteral("请回答当前问题!");
const QString correct = QStringLiteral("回答正确!");
const QString wrong = QStringLiteral("回答错误!正确答案为");
const QString noAnswers = QStringLiteral("您还没有回答任何题目");
const QString firstAnswer = QStringLiteral("这已经是第一道题了");
const QString red = QStringLiteral("color:red");

} // namespace

// Needed so that VocabEntry can be a column of test data.
Q_DECLARE_METATYPE(VocabEntry)

class TestDrill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // init runs before each test function and cleanup after it, so each starts with a new window
    // and a drawn state.
    void init();
    void cleanup();

    void drawShowsQuestionOfCheckedDirection_data();
    void drawShowsQuestionOfCheckedDirection();
    void drawsAreUniformAndRepeatable();
    void drawFromEmptyVocabularyTellsLearnerToImport();
    void emptyQuestionTextLeavesNothingToGrade();

    void gradesTypedAnswer_data();
    void gradesTypedAnswer();
    void secondReturnGradesOnce();
    void whatTheBoxHoldsDecidesGrading_data();
    void whatTheBoxHoldsDecidesGrading();
    void emptyAnswerFieldBringsPromptAndRegrades();
    void typedAnswerIsDroppedByRightArrow();
    void directionSwitchAppliesFromNextDraw();
    void handTypedQuestionIsGradedAgainstEmptyAnswer();

    void browsesGradedAnswers();
    void backFromFirstQuestionsShowsMessages_data();
    void backFromFirstQuestionsShowsMessages();
    void gradeFromPromptWhileBrowsingAppendsAtEnd();
    void shiftedArrowsBrowseAndSelect();
    void keysOnOtherWidgetsRunNothing_data();
    void keysOnOtherWidgetsRunNothing();

private:
    void gradeAnswer(const QString &typed);
    std::unique_ptr<WindowFixture> f;
};

// Each test starts from one entry, apple and 苹果, and from the same seed, so draws repeat from run
// to run.
void TestDrill::init()
{
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->show());
    f->state->sto = {{"apple", "苹果"}};
    drawGenerator().seed(20261215);
}

void TestDrill::cleanup()
{
    f.reset();
}

// The typed text goes to the focused widget, which must be the answer field jtf3 for the drill to
// act.
void TestDrill::gradeAnswer(const QString &typed)
{
    f->type(typed);
    f->press(Qt::Key_Return);
}

void TestDrill::drawShowsQuestionOfCheckedDirection_data()
{
    QTest::addColumn<bool>("englishToChinese");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");

    // In 汉译英 the Chinese is asked and the English answered; with an empty question field, Down and
    // Right both draw.
    QTest::newRow("汉译英 Down") << false << int(Qt::Key_Down) << "苹果"
                                 << "apple";
    QTest::newRow("汉译英 Right") << false << int(Qt::Key_Right) << "苹果"
                                  << "apple";
    QTest::newRow("英译汉 Down") << true << int(Qt::Key_Down) << "apple"
                                 << "苹果";
}

void TestDrill::drawShowsQuestionOfCheckedDirection()
{
    QFETCH(bool, englishToChinese);
    QFETCH(int, key);
    QFETCH(QString, question);
    if (englishToChinese) {
        // Checking btn2 picks 英译汉; focus goes back to the answer field, since keys drive the drill
        // only there.
        f->w.btn2->setChecked(true);
        f->w.jtf3->setFocus();
    }
    f->press(Qt::Key(key));

    QCOMPARE(f->w.jtf2->text(), question);
    QCOMPARE(f->w.jtf3->text(), QString());
    // A fresh draw leaves the box empty but red, sets sp to -1, and records nothing until a grade.
    QCOMPARE(f->box(), QString());
    QCOMPARE(f->boxStyle(), red);
    QCOMPARE(f->state->kind,
             englishToChinese ? QStringLiteral("英译汉") : QStringLiteral("汉译英"));
    QCOMPARE(f->state->question, question);
    QTEST(f->state->answer, "answer");
    QCOMPARE(f->state->sp, -1);
    QVERIFY(f->state->note.isEmpty());
}

void TestDrill::drawsAreUniformAndRepeatable()
{
    // With four entries, 400 draws expect 100 of each; the bounds 60 and 140 allow for chance.
    f->state->sto = {{"a", "甲"}, {"b", "乙"}, {"c", "丙"}, {"d", "丁"}};
    QMap<QString, int> seen;
    QStringList firstRun;
    for (int i = 0; i < 400; ++i) {
        f->w.jtf2->clear(); // with a question on screen Down would prompt for its answer
        f->press(Qt::Key_Down);
        ++seen[f->w.jtf2->text()];
        if (i < 20)
            firstRun << f->w.jtf2->text();
    }
    QCOMPARE(seen.size(), 4);
    for (int count : seen)
        QVERIFY2(count > 60 && count < 140, qPrintable(QString::number(count)));

    // Seeding again must bring back the same first 20 draws, so a drill run can be repeated.
    drawGenerator().seed(20261215);
    QStringList secondRun;
    for (int i = 0; i < 20; ++i) {
        f->w.jtf2->clear();
        f->press(Qt::Key_Down);
        secondRun << f->w.jtf2->text();
    }
    QCOMPARE(secondRun, firstRun);
}

void TestDrill::drawFromEmptyVocabularyTellsLearnerToImport()
{
    // Drawing from an empty vocabulary empties both fields, dropping the typed abc, and the box
    // asks for an excel file; the direction is still recorded in kind.
    f->state->sto.clear();
    f->w.btn2->setChecked(true);
    f->w.jtf3->setFocus();
    f->type("abc");
    f->press(Qt::Key_Down);

    QCOMPARE(f->w.jtf2->text(), QString());
    QCOMPARE(f->w.jtf3->text(), QString());
    QVERIFY(f->box().contains(QStringLiteral("excel文件")));
    QCOMPARE(f->boxStyle(), red);
    QCOMPARE(f->state->kind, QStringLiteral("英译汉"));
    QCOMPARE(f->state->question, QString());
    QCOMPARE(f->state->sp, -1);

    // Nothing to grade, and the program goes on.
    f->type("x");
    f->press(Qt::Key_Return);
    QVERIFY(f->state->note.isEmpty());
}

void TestDrill::emptyQuestionTextLeavesNothingToGrade()
{
    // The Chinese side is empty, so in 汉译英 the question field stays empty and grading records
    // nothing.
    f->state->sto = {{"apple", ""}};
    f->press(Qt::Key_Down);
    QCOMPARE(f->w.jtf2->text(), QString());
    gradeAnswer("apple");
    QVERIFY(f->state->note.isEmpty());

    f->state->sto = {{"pear", "梨"}};
    // An empty question field makes Down draw rather than prompt.
    f->press(Qt::Key_Down); // draws again: the question field is empty
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("梨"));
}

void TestDrill::gradesTypedAnswer_data()
{
    QTest::addColumn<bool>("englishToChinese");
    QTest::addColumn<VocabEntry>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("verdict");

    const VocabEntry apple{"apple", "苹果"};
    QTest::newRow("汉译英 exact") << false << apple << "apple" << int(Qt::Key_Return) << correct;
    QTest::newRow("汉译英 keypad Enter")
        << false << apple << "apple" << int(Qt::Key_Enter) << correct;
    // English answers are compared as typed: letter case and spaces make them wrong.
    QTest::newRow("汉译英 letter case")
        << false << apple << "Apple" << int(Qt::Key_Return) << wrong + "apple";
    QTest::newRow("汉译英 trailing space")
        << false << apple << "apple " << int(Qt::Key_Return) << wrong + "apple";
    QTest::newRow("汉译英 only spaces")
        << false << apple << "   " << int(Qt::Key_Return) << wrong + "apple";
    // In 英译汉, the same characters in another order count as correct, while one missing character
    // of five counts as wrong.
    QTest::newRow("英译汉 reordered") << true << VocabEntry{"x", "一二三四五六"} << "六五四三二一"
                                      << int(Qt::Key_Return) << correct;
    QTest::newRow("英译汉 one of five missing")
        << true << VocabEntry{"x", "一二三四五"} << "一二三四" << int(Qt::Key_Return)
        << wrong + "一二三四五";
    // The answer is compared as text, so 7 does not match 7.0.
    QTest::newRow("数字 7 is 7.0")
        << false << VocabEntry{"7.0", "七"} << "7" << int(Qt::Key_Return) << wrong + "7.0";
}

void TestDrill::gradesTypedAnswer()
{
    QFETCH(bool, englishToChinese);
    QFETCH(VocabEntry, entry);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, verdict);
    f->state->sto = {entry};
    // Both radio buttons are set, because the test leaves the direction as the data row sets it.
    f->w.btn2->setChecked(englishToChinese);
    f->w.btn1->setChecked(!englishToChinese);
    f->w.jtf3->setFocus();

    f->press(Qt::Key_Down);
    const QString question = f->w.jtf2->text();
    f->type(typed);
    // Enter on the keypad carries KeypadModifier, as a real key event does.
    const Qt::KeyboardModifiers keypad = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    f->press(Qt::Key(key), keypad);

    QCOMPARE(f->box(), verdict);
    QCOMPARE(f->boxStyle(), red);
    // After grading, the question and the typed answer stay in their fields beside the verdict.
    QCOMPARE(f->w.jtf2->text(), question); // question and answer stay beside the verdict
    QCOMPARE(f->w.jtf3->text(), typed);
    QCOMPARE(f->state->note.size(), 1);
    const AnswerRecord &record = f->state->note.first();
    QCOMPARE(record.question, question);
    QCOMPARE(record.typed, typed);
    // A record's correctness is stored as 1 or 0, and sp moves to the new record 0.
    QCOMPARE(record.correct, verdict == correct ? 1 : 0);
    QCOMPARE(record.expected, f->state->answer);
    QCOMPARE(f->state->sp, 0);
}

void TestDrill::secondReturnGradesOnce()
{
    f->press(Qt::Key_Down);
    gradeAnswer("apple");
    // With a verdict in the box, a second Return neither grades again nor changes the box.
    f->press(Qt::Key_Return);
    QCOMPARE(f->state->note.size(), 1);
    QCOMPARE(f->state->sp, 0);
    QCOMPARE(f->box(), correct);
}

void TestDrill::whatTheBoxHoldsDecidesGrading_data()
{
    QTest::addColumn<QString>("boxHolds");
    QTest::addColumn<bool>("black");
    QTest::addColumn<bool>("grades");

    // Return grades only when the box is empty or holds the exact prompt; any other text, a black
    // import message among them, blocks grading.
    QTest::newRow("empty") << "" << false << true;
    QTest::newRow("prompt") << prompt << false << true;
    QTest::newRow("prompt with a space") << prompt + " " << false << false;
    QTest::newRow("verdict") << correct << false << false;
    QTest::newRow("history message") << noAnswers << false << false;
    QTest::newRow("import message, black") << "excel文件导入成功!共计3条词汇信息" << true << false;
}

void TestDrill::whatTheBoxHoldsDecidesGrading()
{
    QFETCH(QString, boxHolds);
    QFETCH(bool, black);
    QFETCH(bool, grades);
    f->press(Qt::Key_Down);
    f->type("apple");
    insertIntoBox(f->w.jtf4, boxHolds);
    if (black)
        setBoxColour(f->w.jtf4, BoxColour::Black);

    f->press(Qt::Key_Return);

    QCOMPARE(f->state->note.size(), grades ? 1 : 0);
    QCOMPARE(f->box(), grades ? correct : boxHolds);
    // Return turns the box red even when it refuses to grade.
    QCOMPARE(f->boxStyle(), red); // a refused grade still turns the box red
}

void TestDrill::emptyAnswerFieldBringsPromptAndRegrades()
{
    f->press(Qt::Key_Down);
    // Down with an empty answer field shows the prompt and keeps the question, rather than
    // drawing.
    f->press(Qt::Key_Down); // answer field empty: prompt, question stays
    QCOMPARE(f->box(), prompt);
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("苹果"));

    gradeAnswer("aple");
    QCOMPARE(f->box(), wrong + "apple");

    // Right works as Down does: with the answer erased, it brings the prompt, and the regrade is
    // added as a second record for the same question.
    f->eraseAnswer();
    f->press(Qt::Key_Right);
    QCOMPARE(f->box(), prompt);
    gradeAnswer("apple");
    QCOMPARE(f->box(), correct);
    QCOMPARE(f->state->note.size(), 2);
    QCOMPARE(f->state->note[1].question, QStringLiteral("苹果"));
    QCOMPARE(f->state->sp, 1);
}

void TestDrill::typedAnswerIsDroppedByRightArrow()
{
    f->state->sto = {{"apple", "苹果"}, {"pear", "梨"}};
    f->press(Qt::Key_Down);
    f->type("appl");
    // Right with text in the answer field drops that text without grading and draws a new
    // question.
    f->press(Qt::Key_Right);
    QVERIFY(f->state->note.isEmpty());
    QCOMPARE(f->w.jtf3->text(), QString());
    QVERIFY(!f->w.jtf2->text().isEmpty());
}

void TestDrill::directionSwitchAppliesFromNextDraw()
{
    f->press(Qt::Key_Down); // 汉译英: 苹果 -> apple
    // The click takes the focus, so it is given back to the answer field; the question already on
    // screen is still graded in the old direction.
    QTest::mouseClick(f->w.btn2, Qt::LeftButton);
    f->w.jtf3->setFocus();
    gradeAnswer("apple");
    QCOMPARE(f->box(), correct);

    f->eraseAnswer();
    // Both fields must be empty for Down to draw, now in the new direction.
    f->w.jtf2->clear();
    f->press(Qt::Key_Down);
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("apple"));
    QCOMPARE(f->state->kind, QStringLiteral("英译汉"));
}

void TestDrill::handTypedQuestionIsGradedAgainstEmptyAnswer()
{
    // A question typed by hand was never drawn, so it is graded against the empty answer in state:
    // the wrong verdict ends in nothing, and the record holds an empty question and expected
    // answer.
    f->w.jtf2->setText("hand-typed");
    gradeAnswer("anything");
    QCOMPARE(f->box(), wrong);
    QCOMPARE(f->state->note.size(), 1);
    QCOMPARE(f->state->note[0].question, QString());
    QCOMPARE(f->state->note[0].expected, QString());
}

// Three graded records, 0 to 2, then a fourth question drawn but not graded, so sp stays on record
// 2.
void TestDrill::browsesGradedAnswers()
{
    f->state->sto = {{"one", "一"}};
    f->press(Qt::Key_Down);
    gradeAnswer("one");
    f->state->sto = {{"two", "二"}};
    f->press(Qt::Key_Down);
    gradeAnswer("too");
    f->state->sto = {{"three", "三"}};
    f->press(Qt::Key_Down);
    gradeAnswer("three");
    f->state->sto = {{"four", "四"}};
    f->press(Qt::Key_Down); // fresh fourth question, sp still on record 2
    QCOMPARE(f->state->sp, 2);

    // From an ungraded question, Up goes to sp - 1, here record 1, and shows its question, its
    // typed answer and a verdict built from its own expected answer.
    f->press(Qt::Key_Up); // record n - 2, not the last graded one
    QCOMPARE(f->state->sp, 1);
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("二"));
    QCOMPARE(f->w.jtf3->text(), QStringLiteral("too"));
    QCOMPARE(f->box(), wrong + "two"); // the record's own expected answer

    f->press(Qt::Key_Down);
    QCOMPARE(f->state->sp, 2);
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("三"));
    QCOMPARE(f->box(), correct);

    // Down on the last record draws anew; the ungraded fourth question is not kept, and sp and the
    // records stay as they were.
    f->press(Qt::Key_Down); // on the last record: a new draw, not the fourth question back
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("四"));
    QCOMPARE(f->w.jtf3->text(), QString());
    QCOMPARE(f->box(), QString());
    QCOMPARE(f->state->question, QStringLiteral("四"));
    QCOMPARE(f->state->sp, 2);
    QCOMPARE(f->state->note.size(), 3);

    f->press(Qt::Key_Left);
    f->press(Qt::Key_Left);
    QCOMPARE(f->state->sp, 0);
    // Left from record 0 shows the first-question message and leaves record 0's fields as they
    // are.
    f->press(Qt::Key_Left);
    QCOMPARE(f->box(), firstAnswer);
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("一")); // fields stay with the message
}

void TestDrill::backFromFirstQuestionsShowsMessages_data()
{
    QTest::addColumn<int>("graded");
    QTest::addColumn<QString>("message");
    // Left goes to sp - 1 from a fresh question, so with one graded record (sp 0) there is no
    // earlier one, and the first-question message shows.
    QTest::newRow("none graded") << 0 << noAnswers;
    QTest::newRow("one graded") << 1 << firstAnswer;
}

void TestDrill::backFromFirstQuestionsShowsMessages()
{
    QFETCH(int, graded);
    QFETCH(QString, message);
    for (int i = 0; i < graded; ++i) {
        f->press(Qt::Key_Down);
        gradeAnswer("apple");
        // The question field is cleared so the next Down draws rather than prompts.
        f->w.jtf2->clear();
    }
    f->press(Qt::Key_Down);
    f->type("appel");
    f->press(Qt::Key_Left); // meant to correct a typo

    QCOMPARE(f->box(), message);
    QCOMPARE(f->boxStyle(), red);
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("苹果"));
    QCOMPARE(f->w.jtf3->text(), QStringLiteral("appel"));
    // Left also reaches the line edit, moving the cursor from 5 to 4 in appel.
    QCOMPARE(f->w.jtf3->cursorPosition(), 4);

    // The message in the box blocks grading.
    f->press(Qt::Key_Return); // the message blocks grading
    QCOMPARE(f->state->note.size(), graded);
}

void TestDrill::gradeFromPromptWhileBrowsingAppendsAtEnd()
{
    // Three records, ONE, TWO and THREE; the fresh question FOUR is then left by two Ups, down to
    // record 0.
    for (const QString word : {"one", "two", "three"}) {
        f->state->sto = {{word, word.toUpper()}};
        f->press(Qt::Key_Down);
        gradeAnswer(word);
    }
    f->state->sto = {{"four", "FOUR"}};
    f->press(Qt::Key_Down); // fresh question FOUR
    f->press(Qt::Key_Up);   // record 1
    f->press(Qt::Key_Up);   // record 0
    QCOMPARE(f->state->sp, 0);

    // With the answer erased, Down brings the prompt while browsing, not the next record.
    f->eraseAnswer();
    f->press(Qt::Key_Down);
    QCOMPARE(f->box(), prompt);
    gradeAnswer("four");

    // The grade goes to state's fresh question FOUR and is added at the end as record 3, while sp
    // moves on by one, from 0 to 1, and the fields still show record 0.
    QCOMPARE(f->box(), correct); // against the fresh question, not record 0
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("ONE"));
    QCOMPARE(f->state->note.size(), 4);
    QCOMPARE(f->state->note.last().question, QStringLiteral("FOUR"));
    QCOMPARE(f->state->sp, 1);

    // Browsing goes on from sp 1: Down shows record 2, and two Ups reach record 0.
    f->press(Qt::Key_Down);
    QCOMPARE(f->state->sp, 2);
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("THREE"));
    f->press(Qt::Key_Up);
    f->press(Qt::Key_Up);
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("ONE"));
}

void TestDrill::shiftedArrowsBrowseAndSelect()
{
    for (const QString word : {"one", "two"}) {
        f->state->sto = {{word, word.toUpper()}};
        f->press(Qt::Key_Down);
        gradeAnswer(word);
    }
    // Shift+Left moves to record 0 first, then extends the selection one step left from the end of
    // one, selecting e.
    f->press(Qt::Key_Left, Qt::ShiftModifier); // record 0, then the selection is made there
    QCOMPARE(f->state->sp, 0);
    QCOMPARE(f->w.jtf3->text(), QStringLiteral("one"));
    QCOMPARE(f->w.jtf3->selectedText(), QStringLiteral("e"));

    // Shift+Right moves to record 1 and leaves the cursor at the end of two, where there is
    // nothing right of it to select.
    f->press(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(f->state->sp, 1);
    QCOMPARE(f->w.jtf3->text(), QStringLiteral("two"));
    QCOMPARE(f->w.jtf3->cursorPosition(), 3);
}

void TestDrill::keysOnOtherWidgetsRunNothing_data()
{
    QTest::addColumn<QString>("focusOn");
    // Object names of the widgets that take the focus; findChild must find each one, or the
    // pointer is null.
    QTest::newRow("import button") << "jb1";
    QTest::newRow("clear button") << "jb3";
    QTest::newRow("radio button") << "btn2";
    QTest::newRow("question field") << "jtf2";
}

void TestDrill::keysOnOtherWidgetsRunNothing()
{
    QFETCH(QString, focusOn);
    f->window->findChild<QWidget *>(focusOn)->setFocus();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Return, Qt::Key_Up})
        f->press(key);
    // None of the four keys drew, graded or prompted.
    QCOMPARE(f->w.jtf2->text(), QString());
    QCOMPARE(f->box(), QString());
    QCOMPARE(f->state->question, QString());

    // Arrow keys on buttons move the focus and may switch the radio button: Qt's own
    // behaviour. Back in the answer field, the keys drill again.
    f->w.jtf3->setFocus();
    // Back in the answer field, Down draws again, and the question field matches state.
    f->press(Qt::Key_Down);
    QVERIFY(!f->state->question.isEmpty());
    QCOMPARE(f->w.jtf2->text(), f->state->question);
}

// Unlike the container tests, this needs a QApplication for its widgets, which QTEST_MAIN creates.
QTEST_MAIN(TestDrill)
#include "tst_drill.moc"
