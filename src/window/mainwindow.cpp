// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "window/mainwindow.h"

#include "answerlog/answerlog.h"
#include "drill/drilloperations.h"
#include "drill/drillstate.h"
#include "vocabulary/selectfile.h"
#include "window/fonts.h"
#include "window/mylineedit.h"
#include "window/resultbox.h"
#include "window/texts.h"

#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace {

// Gives a child its name, place, text, font and style sheet, in that order of the table
// the window is drawn from.
template <typename Child>
Child *place(QWidget *parent, const char *name, const QRect &rect, const QString &text,
             const QFont &font, const QString &styleSheet = QString())
{
    // The parent takes ownership through Qt's object tree, so the window deletes every child
    // placed here.
    auto *child = new Child(parent);
    child->setObjectName(QString::fromLatin1(name));
    child->setGeometry(rect);
    // An empty text or style sheet is skipped rather than set, so those fields keep their
    // defaults.
    if (!text.isEmpty())
        child->setText(text);
    child->setFont(font);
    if (!styleSheet.isEmpty())
        child->setStyleSheet(styleSheet);
    return child;
}

// A missing or unreadable icon file leaves the platform's default icon in place.
void setIconIfReadable(QWidget *window, const QString &fileName)
{
    const QIcon icon(fileName);
    if (!icon.availableSizes().isEmpty())
        window->setWindowIcon(icon);
}

} // namespace

MainWindow::MainWindow(DrillState &state, QWidget *parent)
    : QWidget(parent), drill(state), chooseWorkbook(chooseWorkbookInDialog)
{
    setObjectName(QStringLiteral("window"));
    setGeometry(300, 200, 500, 300);
    setWindowTitle(texts::windowTitle);
    setIconIfReadable(this, texts::iconFileName);

    // These three must run in this order: the other two dereference the pointers in w, which stay
    // null until createWidgets fills them.
    createWidgets();
    describeForScreenReaders();
    connectButtons();

    // The answer field takes the focus so the drill keys work at once. Checking btn1 makes Chinese
    // to English the starting direction, and because radio buttons sharing a parent are exclusive,
    // btn2 stays unchecked.
    w.jtf3->setFocus();
    w.btn1->setChecked(true);
}

void MainWindow::createWidgets()
{
    // The substitutes are registered before any font below is given to a widget.
    installFontSubstitutes();
    const QFont f1(fonts::kai, 16);
    const QFont f3(fonts::xinwei, 14);
    const QFont f4(fonts::kaishu, 12);
    const QFont f5(fonts::song, 14);
    const QFont f6(fonts::kai, 14);
    const QString red = QStringLiteral("color:red");
    const QString blue = QStringLiteral("color:blue");

    // Creation order is stacking order and Tab order: the captions lie under the fields.
    w.jlb1 = place<QLabel>(this, "jlb1", {10, 80, 120, 45}, texts::questionCaption, f5);
    w.jlb2 = place<QLabel>(this, "jlb2", {10, 115, 150, 45}, texts::answerCaption, f5);
    w.jlb3 = place<QLabel>(this, "jlb3", {10, 170, 120, 45}, texts::resultCaption, f5);
    w.jlb4 = place<QLabel>(this, "jlb4", {370, 265, 150, 45}, texts::credit, f4, red);
    w.jtf1 = place<QLineEdit>(this, "jtf1", {120, 15, 370, 30}, QString(), f5);
    w.jtf2 = place<QLineEdit>(this, "jtf2", {70, 90, 420, 30}, QString(), f6);
    w.jtf3 = place<MyLineEdit>(this, "jtf3", {70, 125, 420, 30}, QString(), f6);
    // The result box starts red, and clear() turns it black.
    w.jtf4 = place<QTextEdit>(this, "jtf4", {70, 160, 420, 80}, QString(), f6, red);
    w.jb1 = place<QPushButton>(this, "jb1", {10, 10, 100, 40}, texts::importButton, f4);
    w.jb2 = place<QPushButton>(this, "jb2", {70, 250, 90, 40}, texts::exportButton, f1, blue);
    w.jb3 = place<QPushButton>(this, "jb3", {240, 250, 90, 40}, texts::clearButton, f1, blue);
    w.btn1 = place<QRadioButton>(this, "btn1", {100, 55, 160, 30}, texts::chineseToEnglish, f3);
    w.btn2 = place<QRadioButton>(this, "btn2", {300, 55, 160, 30}, texts::englishToChinese, f3);
}

void MainWindow::describeForScreenReaders()
{
    // Each caption names the field beside it, so a screen reader says "问题:" for the
    // question field rather than "text"; buddies change neither the Tab order nor a key.
    w.jlb1->setBuddy(w.jtf2);
    w.jlb2->setBuddy(w.jtf3);
    w.jlb3->setBuddy(w.jtf4);

    setAccessibleDescription(texts::windowDescription);
    w.jtf1->setAccessibleName(texts::pathFieldName);
    w.jtf1->setAccessibleDescription(texts::pathFieldDescription);
    // The answer field gets only a description, because its name comes from jlb2 as its buddy.
    w.jtf3->setAccessibleDescription(texts::answerFieldDescription);
    w.jtf4->setAccessibleName(texts::resultBoxName);
    w.jtf4->setAccessibleDescription(texts::resultBoxDescription);
}

void MainWindow::connectButtons()
{
    // With this as the context object, the connections end when the window is destroyed.
    connect(w.jb1, &QPushButton::clicked, this, &MainWindow::selectfile);
    connect(w.jb2, &QPushButton::clicked, this, &MainWindow::output);
    connect(w.jb3, &QPushButton::clicked, this, &MainWindow::clear);
}

void MainWindow::setWorkbookChooser(WorkbookChooser chooser)
{
    chooseWorkbook = std::move(chooser);
}

// The lambda reads chooseWorkbook when it is called, so a chooser set by setWorkbookChooser after
// construction is the one used. The window is passed as the dialog's parent.
void MainWindow::selectfile()
{
    ::selectfile(drill, w, [this] { return chooseWorkbook(this); });
}

// The leading :: reaches the free handler. Unqualified, the name would find this member, which
// takes no arguments. The same holds for the handlers below.
void MainWindow::output()
{
    ::output(drill, w);
}

void MainWindow::clear()
{
    w.jtf1->clear();
    w.jtf2->clear();
    w.jtf3->clear();
    // The box is emptied and set back to black, so text inserted afterwards shows black until a
    // handler sets red.
    clearBox(w.jtf4);
    setBoxColour(w.jtf4, BoxColour::Black);
    // Besides the widgets, the drill state is reset as well.
    drill.reset();
}

void MainWindow::nextquestion()
{
    ::nextquestion(drill, w);
}

void MainWindow::enter()
{
    ::enter(drill, w);
}

void MainWindow::lastquestion()
{
    ::lastquestion(drill, w);
}
