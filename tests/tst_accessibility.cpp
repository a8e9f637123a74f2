// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// The window as a screen reader sees it: what each control is called and what it is, where
// the focus stands, and the result box's messages announced as they appear.

#include "windowfixture.h"

#include "window/texts.h"

#include <QAccessible>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QtGui/private/qguiapplication_p.h>

#include <algorithm>
#include <memory>

namespace {

// One text change as a screen reader hears of it.
struct TextEvent
{
    QAccessible::Event type;
    QObject *object;
    int position;
    QString text; // inserted, or removed
};

// Filled by recordTextEvent, which Qt calls as a plain function and which therefore cannot reach
// the test object. init() and the tests clear it before the step they check.
QList<TextEvent> textEvents;

// Keeps only insertions, removals and updates, casting by the event's type. For an update it keeps
// the text put in place of the old.
void recordTextEvent(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        textEvents.append(
            {event->type(), event->object(), inserted->changePosition(), inserted->textInserted()});
        break;
    }
    case QAccessible::TextRemoved: {
        auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        textEvents.append(
            {event->type(), event->object(), removed->changePosition(), removed->textRemoved()});
        break;
    }
    case QAccessible::TextUpdated: {
        auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        textEvents.append(
            {event->type(), event->object(), updated->changePosition(), updated->textInserted()});
        break;
    }
    default:
        break;
    }
}

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void controlsSayWhatTheyAre_data();
    void controlsSayWhatTheyAre();
    void captionsLabelTheirFields_data();
    void captionsLabelTheirFields();
    void focusStartsInTheAnswerField();
    void tabFollowsCreationOrder();

    void messagesAreAnnounced_data();
    void messagesAreAnnounced();
    void verdictsAreAnnounced_data();
    void verdictsAreAnnounced();

private:
    QObject *byName(const QString &name) const;

    // A fresh window for every test function, built in init() and destroyed in cleanup().
    std::unique_ptr<WindowFixture> fixture;
};

void TestAccessibility::initTestCase()
{
    // The offscreen platform has no screen reader bridge; switch Qt's accessibility on as the
    // bridge does when a screen reader starts, so that events reach the handler at all.
    QPlatformAccessibility *platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    // Installed once for the whole run, so every accessibility update in the process passes
    // through recordTextEvent.
    QAccessible::installUpdateHandler(recordTextEvent);
    QVERIFY(QAccessible::isActive());
}

void TestAccessibility::init()
{
    fixture = std::make_unique<WindowFixture>();
    QVERIFY(fixture->show());
    // Drops the events raised while the window was built and shown.
    textEvents.clear();
}

void TestAccessibility::cleanup()
{
    fixture.reset();
}

QObject *TestAccessibility::byName(const QString &name) const
{
    MainWindow *window = fixture->window.get();
    // findChild searches only below the window, so the window's own name has to be checked first.
    return name == window->objectName() ? window : window->findChild<QObject *>(name);
}

void TestAccessibility::controlsSayWhatTheyAre_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("description");

    // Each row tag doubles as the object name looked up. A row without a description expects the
    // description text to be empty.
    const auto row = [](const char *name, QAccessible::Role role, const QString &accessibleName,
                        const QString &description = QString()) {
        QTest::newRow(name) << QString::fromLatin1(name) << role << accessibleName << description;
    };
    row("window", QAccessible::Client, texts::windowTitle, texts::windowDescription);
    row("jtf1", QAccessible::EditableText, texts::pathFieldName, texts::pathFieldDescription);
    row("jtf2", QAccessible::EditableText, texts::questionCaption);
    row("jtf3", QAccessible::EditableText, texts::answerCaption, texts::answerFieldDescription);
    row("jtf4", QAccessible::EditableText, texts::resultBoxName, texts::resultBoxDescription);
    row("jb1", QAccessible::PushButton, texts::importButton);
    row("jb2", QAccessible::PushButton, texts::exportButton);
    row("jb3", QAccessible::PushButton, texts::clearButton);
    row("btn1", QAccessible::RadioButton, texts::chineseToEnglish);
    row("btn2", QAccessible::RadioButton, texts::englishToChinese);
    row("jlb1", QAccessible::StaticText, texts::questionCaption);
    row("jlb4", QAccessible::StaticText, texts::credit);
}

void TestAccessibility::controlsSayWhatTheyAre()
{
    QFETCH(QString, name);
    QAccessibleInterface *control = accessible(byName(name));
    QVERIFY(control);
    QTEST(control->role(), "role");
    QTEST(control->text(QAccessible::Name), "accessibleName");
    QTEST(control->text(QAccessible::Description), "description");
    QVERIFY(!control->state().invisible);
}

void TestAccessibility::captionsLabelTheirFields_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    QTest::newRow("question") << "jlb1"
                              << "jtf2";
    QTest::newRow("answer") << "jlb2"
                            << "jtf3";
    QTest::newRow("result") << "jlb3"
                            << "jtf4";
}

void TestAccessibility::captionsLabelTheirFields()
{
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QObject *captionObject = byName(caption);
    QObject *fieldObject = byName(field);

    // A screen reader finds the caption from the field ("labelled by") and back.
    const auto labels = accessible(fieldObject)->relations(QAccessible::Label);
    // Exactly one caption per field, and exactly one field per caption.
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), captionObject);
    const auto labelled = accessible(captionObject)->relations(QAccessible::Labelled);
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), fieldObject);
}

void TestAccessibility::focusStartsInTheAnswerField()
{
    const Widgets &w = fixture->w;
    QAccessibleInterface *window = accessible(fixture->window.get());
    // jtf3 holds the focus right after show(), before any click or key.
    QVERIFY(window->focusChild());
    QCOMPARE(window->focusChild()->object(), w.jtf3);

    const QAccessible::State answer = accessible(w.jtf3)->state();
    QVERIFY(answer.focusable && answer.focused && answer.editable && !answer.readOnly);
    // The other three fields take focus and edits too, the result box jtf4 included.
    for (QObject *field : {static_cast<QObject *>(w.jtf1), static_cast<QObject *>(w.jtf2),
                           static_cast<QObject *>(w.jtf4)}) {
        const QAccessible::State state = accessible(field)->state();
        QVERIFY(state.focusable && !state.focused && state.editable && !state.readOnly);
    }
    // Of the two direction buttons, btn1 starts checked and btn2 does not.
    QVERIFY(accessible(w.jtf4)->state().multiLine);
    QVERIFY(accessible(w.btn1)->state().checked);
    QVERIFY(!accessible(w.btn2)->state().checked);
}

void TestAccessibility::tabFollowsCreationOrder()
{
    QStringList order;
    QWidget *widget = fixture->w.jtf1;
    // Walks the whole focus chain once, from jtf1 back round to jtf1. Only widgets that take Tab
    // focus are kept, so captions drop out.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != fixture->w.jtf1);
    QCOMPARE(order,
             QStringList({"jtf1", "jtf2", "jtf3", "jtf4", "jb1", "jb2", "jb3", "btn1", "btn2"}));
}

void TestAccessibility::messagesAreAnnounced_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("message");
    // Each message follows from the empty state a fresh fixture starts in: no words and no
    // answers.
    QTest::newRow("a draw from the empty word list") << Qt::Key_Down << texts::emptyVocabulary;
    QTest::newRow("browsing back before any answer") << Qt::Key_Left << texts::noAnswersYet;
}

// The same message twice: the second time the box holds the first, and a screen reader hears
// it go before the new one comes, while the focus stays in the answer field.
void TestAccessibility::messagesAreAnnounced()
{
    QFETCH(Qt::Key, key);
    QFETCH(QString, message);
    QTextEdit *box = fixture->w.jtf4;
    // The first press puts the message in the box. Its events are then cleared, so only the second
    // press's events are checked.
    fixture->press(key);
    QCOMPARE(fixture->box(), message);
    textEvents.clear();

    fixture->press(key);

    QCOMPARE(QApplication::focusWidget(), fixture->w.jtf3);
    QVERIFY(!textEvents.isEmpty());
    const TextEvent &last = textEvents.last();
    QCOMPARE(last.type, QAccessible::TextInserted);
    QCOMPARE(last.object, box);
    // The new text goes in at the start of the box and makes up all of it.
    QCOMPARE(last.position, 0);
    QCOMPARE(last.text, message);
    // The old text must go first, as a removal at position 0. It is at least as long as the
    // message, since it is what the box held before.
    const auto removal =
        std::find_if(textEvents.cbegin(), textEvents.cend(),
                     [](const TextEvent &e) { return e.type == QAccessible::TextRemoved; });
    QVERIFY(removal != textEvents.cend());
    QCOMPARE(removal->object, box);
    QCOMPARE(removal->position, 0);
    QVERIFY(removal->text.size() >= message.size());

    // What a screen reader reads back on hearing of the change.
    QAccessibleTextInterface *text = accessible(box)->textInterface();
    QVERIFY(text);
    // After the change the box reads back the message and nothing else.
    QCOMPARE(text->text(0, text->characterCount()), message);
}

void TestAccessibility::verdictsAreAnnounced_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("right") << "apple" << texts::correctVerdict;
    // A wrong verdict ends with the right answer, which here is "apple".
    QTest::newRow("wrong") << "apply" << texts::wrongVerdict + "apple";
}

void TestAccessibility::verdictsAreAnnounced()
{
    QFETCH(QString, typed);
    QFETCH(QString, verdict);
    // A single entry makes the draw on Down certain: the question is 苹果 and "apple" is the
    // expected answer.
    fixture->state->sto = {{"apple", "苹果"}};
    fixture->press(Qt::Key_Down);
    fixture->type(typed);
    // Drops the events from typing into jtf3, so that only the grading's events remain.
    textEvents.clear();

    fixture->press(Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget(), fixture->w.jtf3);
    QVERIFY(!textEvents.isEmpty());
    const TextEvent &last = textEvents.last();
    // The last event must be the verdict inserted into the result box, with the focus left in the
    // answer field.
    QCOMPARE(last.type, QAccessible::TextInserted);
    QCOMPARE(last.object, fixture->w.jtf4);
    QCOMPARE(last.text, verdict);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
