// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// The window as it starts, 清零, and how handlers write to the result box.

#include "app/appidentity.h"
#include "app/version.h"
#include "drill/drillstate.h"
#include "window/mainwindow.h"
#include "window/mylineedit.h"
#include "window/resultbox.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

// QTest runs each private slot as a test function, calling init before and cleanup after each one,
// and feeds each _data slot's rows to the slot of the same name without the suffix.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startsAtItsPlaceWithItsTitle();
    void widgetsStandAsDrawn_data();
    void widgetsStandAsDrawn();
    void widgetsAreCreatedInStackingOrder();
    void startsWithFocusInAnswerFieldAndChineseToEnglish();
    void startsWithEmptyDrillState();
    void takesItsIconFromTheWorkingFolder_data();
    void takesItsIconFromTheWorkingFolder();
    void defaultIconIsTheInstalledThemeIcon();
    void defaultIconIsBuiltInWithoutTheme();
    void namesItselfToTheDesktop();

    void clearEmptiesFieldsAndState();
    void clearLeavesEnglishToChineseChecked();

    void insertionsRunTogether();
    void blackRecoloursEarlierRedText();
    void insertionGoesToCursorAndReplacesSelection();

private:
    // Made anew in init for every test and deleted in cleanup; window holds a reference to state,
    // so state must be made first and deleted last.
    DrillState *state = nullptr;
    MainWindow *window = nullptr;
};

// Runs once, before the first test, so every test sees the application set up as the program sets
// it up at start.
void TestMainWindow::initTestCase()
{
    // As the program does right after making the application object.
    applyDesktopIdentity();
}

void TestMainWindow::init()
{
    state = new DrillState;
    window = new MainWindow(*state);
    // Showing the window and waiting until it is active lets the focus and stacking checks see the
    // real state; if activation times out, QVERIFY fails the test about to run.
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void TestMainWindow::cleanup()
{
    // Window first, because it was built from a reference to state.
    delete window;
    delete state;
}

void TestMainWindow::startsAtItsPlaceWithItsTitle()
{
    // The window has no layout, so nothing rearranges the fixed geometries that
    // widgetsStandAsDrawn checks; the title joins "Tarvenold", the version macro and "版" as
    // adjacent literals.
    QCOMPARE(window->geometry(), QRect(300, 200, 500, 300));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarvenold" TARVENOLD_VERSION "版"));
    QVERIFY(window->layout() == nullptr);
}

void TestMainWindow::widgetsStandAsDrawn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QString>("styleSheet");

    // One row per child: the object name is both the row tag and the name column. ASCII fields are
    // read as Latin-1, while texts and font families, which hold Chinese, are read as UTF-8. An
    // empty style means no style sheet is set.
    auto row = [](const char *name, const char *cls, QRect rect, const char *text,
                  const char *family, int size, const char *style) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls) << rect
                            << QString::fromUtf8(text) << QString::fromUtf8(family) << size
                            << QString::fromLatin1(style);
    };
    row("jlb1", "QLabel", {10, 80, 120, 45}, "问题:", "宋体", 14, "");
    row("jlb2", "QLabel", {10, 115, 150, 45}, "回答:", "宋体", 14, "");
    row("jlb3", "QLabel", {10, 170, 120, 45}, "结果:", "宋体", 14, "");
    row("jlb4", "QLabel", {370, 265, 150, 45}, "Tarvenold " TARVENOLD_VERSION, "楷书", 12,
        "color:red");
    row("jtf1", "QLineEdit", {120, 15, 370, 30}, "", "宋体", 14, "");
    row("jtf2", "QLineEdit", {70, 90, 420, 30}, "", "楷体", 14, "");
    // className reports the most derived class, so jtf3 must be a MyLineEdit while jtf1 and jtf2
    // must be exactly QLineEdit.
    row("jtf3", "MyLineEdit", {70, 125, 420, 30}, "", "楷体", 14, "");
    row("jtf4", "QTextEdit", {70, 160, 420, 80}, "", "楷体", 14, "color:red");
    row("jb1", "QPushButton", {10, 10, 100, 40}, "excel文件", "楷书", 12, "");
    row("jb2", "QPushButton", {70, 250, 90, 40}, "导出", "楷体", 16, "color:blue");
    row("jb3", "QPushButton", {240, 250, 90, 40}, "清零", "楷体", 16, "color:blue");
    row("btn1", "QRadioButton", {100, 55, 160, 30}, "汉译英", "华文新魏", 14, "");
    row("btn2", "QRadioButton", {300, 55, 160, 30}, "英译汉", "华文新魏", 14, "");
}

// The drill state as it is at start-up and after 清零.
static void verifyStartValues(const DrillState &state)
{
    QVERIFY(state.sto.isEmpty());
    QCOMPARE(state.question, QString());
    QCOMPARE(state.answer, QString());
    QCOMPARE(state.kind, QStringLiteral("汉译英"));
    QVERIFY(state.note.isEmpty());
    // Every field is back at its start value; clearEmptiesFieldsAndState checks the same values
    // again after 清零.
    QCOMPARE(state.sp, -1);
}

// Returns the visible text of whichever of the four widget kinds this is. A QTextEdit is read as
// plain text, and any other kind yields an empty string.
static QString textOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (auto *box = qobject_cast<const QTextEdit *>(widget))
        return box->toPlainText();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return QString();
}

void TestMainWindow::widgetsStandAsDrawn()
{
    QFETCH(QString, name);
    // findChild also searches grandchildren, hence the separate check that the widget sits
    // directly on the window.
    auto *widget = window->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), window);
    QTEST(QString::fromLatin1(widget->metaObject()->className()), "className");
    QTEST(widget->geometry(), "rect");
    QTEST(textOf(widget), "text");
    QTEST(widget->font().family(), "family");
    QTEST(widget->font().pointSize(), "pointSize");
    QTEST(widget->styleSheet(), "styleSheet");
}

void TestMainWindow::widgetsAreCreatedInStackingOrder()
{
    // children() lists the children in creation order, and among siblings the later one is drawn
    // and hit on top; non-widget children are left out.
    QStringList names;
    for (QObject *child : window->children())
        if (child->isWidgetType())
            names << child->objectName();
    // Worked case: jlb1 spans x 10–129, y 80–124 and jtf2 spans x 70–489, y 90–119, so both hold
    // the point (100, 100); jtf2 was made later, so childAt returns it.
    QCOMPARE(names, QStringList({"jlb1", "jlb2", "jlb3", "jlb4", "jtf1", "jtf2", "jtf3", "jtf4",
                                 "jb1", "jb2", "jb3", "btn1", "btn2"}));
    // The question field lies over the right-hand part of its caption and takes clicks there.
    QCOMPARE(window->childAt(100, 100), window->widgets().jtf2);
}

void TestMainWindow::startsWithFocusInAnswerFieldAndChineseToEnglish()
{
    const Widgets &w = window->widgets();
    // The window is active (see init), so the application's focus widget is the one the window
    // focused at start.
    QCOMPARE(QApplication::focusWidget(), w.jtf3);
    QVERIFY(w.btn1->isChecked());
    QVERIFY(!w.btn2->isChecked());
}

void TestMainWindow::startsWithEmptyDrillState()
{
    verifyStartValues(*state);
}

void TestMainWindow::takesItsIconFromTheWorkingFolder_data()
{
    QTest::addColumn<QByteArray>("iconBytes"); // empty: no tes.ico at all
    QTest::addColumn<bool>("ownIcon");

    // A failed open here fails the whole test function. The first row expects the window to show
    // its own icon; the other two expect it to fall back to the application icon.
    QFile shipped(QStringLiteral(TARVENOLD_SOURCE_DIR "/tes.ico"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QTest::newRow("the shipped icon") << shipped.readAll() << true;
    QTest::newRow("no icon file") << QByteArray() << false;
    QTest::newRow("not an image") << QByteArray("no icon here") << false;
}

namespace {

// A main window made with FOLDER as the working folder, holding tes.ico with ICONBYTES
// (no tes.ico when they are empty).
std::unique_ptr<MainWindow> windowStartedIn(const QString &folder, const QByteArray &iconBytes,
                                            DrillState &state)
{
    // The folder is current only while the window is being built, so whatever the constructor
    // reads by a relative path comes from there. The earlier folder is restored before returning
    // so that later tests are unaffected. A folder that cannot be entered yields null, which
    // callers QVERIFY.
    const QString startFolder = QDir::currentPath();
    if (!QDir::setCurrent(folder))
        return nullptr;
    if (!iconBytes.isEmpty()) {
        QFile icon(QStringLiteral("tes.ico"));
        if (icon.open(QIODevice::WriteOnly))
            icon.write(iconBytes);
    }
    auto window = std::make_unique<MainWindow>(state);
    QDir::setCurrent(startFolder);
    return window;
}

bool showsApplicationIcon(const QWidget &window)
{
    // A window with no icon of its own reports the application icon, a shared copy with the same
    // cache key; differing keys mean the window has set its own.
    return window.windowIcon().cacheKey() == QApplication::windowIcon().cacheKey();
}

// A hicolor icon theme in FOLDER holding the program's 48 px icon, as installed.
bool installThemeIcon(const QString &folder)
{
    // Lays out the smallest theme that works: an index.theme declaring one 48x48 directory and the
    // icon file named after applicationId(). It returns false at the first step that fails.
    QDir theme(folder + QStringLiteral("/hicolor"));
    if (!theme.mkpath(QStringLiteral("48x48/apps")))
        return false;
    QFile index(theme.filePath(QStringLiteral("index.theme")));
    if (!index.open(QIODevice::WriteOnly))
        return false;
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
    return QFile::copy(QStringLiteral(TARVENOLD_SOURCE_DIR "/src/app/icons/48.png"),
                       theme.filePath(QStringLiteral("48x48/apps/%1.png").arg(applicationId())));
}

// Icon theme settings changed by a test and put back when it ends.
struct IconThemeGuard
{
    // The settings are captured when the guard is made, before the test changes anything. Declared
    // first in a test, the guard is destroyed last, after the window and the temporary folders.
    const QString name = QIcon::themeName();
    const QStringList searchPaths = QIcon::themeSearchPaths();
    ~IconThemeGuard()
    {
        QIcon::setThemeName(name);
        QIcon::setThemeSearchPaths(searchPaths);
        // The application icon is set again from applicationIcon(), so later tests compare window
        // icons against the default.
        QApplication::setWindowIcon(applicationIcon());
    }
};

} // namespace

void TestMainWindow::takesItsIconFromTheWorkingFolder()
{
    QFETCH(QByteArray, iconBytes);
    QFETCH(bool, ownIcon);
    // The folder is declared before the window, so the window is destroyed first and the folder
    // holding tes.ico last. otherState likewise outlives the window that refers to it.
    QTemporaryDir folder;
    DrillState otherState;
    const auto other = windowStartedIn(folder.path(), iconBytes, otherState);
    QVERIFY(other);

    // A true ownIcon means the window's icon is not the application's; in every row the icon must
    // still offer at least one size.
    QCOMPARE(!showsApplicationIcon(*other), ownIcon);
    QVERIFY(!other->windowIcon().availableSizes().isEmpty());
}

void TestMainWindow::defaultIconIsTheInstalledThemeIcon()
{
    IconThemeGuard guard;
    QTemporaryDir icons;
    // The search path holds only the temporary theme, and applyDesktopIdentity is called again so
    // that the application icon is taken under these settings.
    QVERIFY(installThemeIcon(icons.path()));
    QIcon::setThemeSearchPaths({icons.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    applyDesktopIdentity();

    QTemporaryDir folder;
    DrillState otherState;
    const auto other = windowStartedIn(folder.path(), QByteArray(), otherState);
    QVERIFY(other);
    QCOMPARE(other->windowIcon().name(), applicationId());
    QVERIFY(other->windowIcon().availableSizes().contains(QSize(48, 48)));
}

void TestMainWindow::defaultIconIsBuiltInWithoutTheme()
{
    IconThemeGuard guard;
    // With no search paths no theme can be found, so the icon must come from inside the program,
    // with both its smallest and its largest size present.
    QIcon::setThemeSearchPaths({});
    applyDesktopIdentity();

    QTemporaryDir folder;
    DrillState otherState;
    const auto other = windowStartedIn(folder.path(), QByteArray(), otherState);
    QVERIFY(other);
    const QList<QSize> sizes = other->windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(256, 256)));
}

void TestMainWindow::namesItselfToTheDesktop()
{
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.tarvenold.Tarvenold"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("tarvenold"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarvenold" TARVENOLD_VERSION "版"));
}

void TestMainWindow::clearEmptiesFieldsAndState()
{
    const Widgets &w = window->widgets();
    // Every field and every state member first gets a value other than its start value, so the
    // click on jb3 (清零) has something to reset in each.
    w.jtf1->setText("/tmp/words.xlsx");
    w.jtf2->setText("苹果");
    w.jtf3->setText("apple");
    insertIntoBox(w.jtf4, "回答正确!");
    state->sto = {{"apple", "苹果"}, {"pear", "梨"}};
    state->question = "苹果";
    state->answer = "apple";
    state->kind = "英译汉";
    state->note = {{"苹果", "apple", 1, "apple"}};
    state->sp = 0;

    QTest::mouseClick(w.jb3, Qt::LeftButton);

    QCOMPARE(w.jtf1->text(), QString());
    QCOMPARE(w.jtf2->text(), QString());
    QCOMPARE(w.jtf3->text(), QString());
    QCOMPARE(boxText(w.jtf4), QString());
    // Clearing leaves the box with a black style sheet rather than with none.
    QCOMPARE(w.jtf4->styleSheet(), QStringLiteral("color:black"));
    verifyStartValues(*state);
}

void TestMainWindow::clearLeavesEnglishToChineseChecked()
{
    const Widgets &w = window->widgets();
    // btn2 is checked first: after 清零 the radio button stays as chosen, while state.kind goes back
    // to 汉译英.
    QTest::mouseClick(w.btn2, Qt::LeftButton);
    QTest::mouseClick(w.jb3, Qt::LeftButton);
    QVERIFY(w.btn2->isChecked());
    QVERIFY(!w.btn1->isChecked());
    QCOMPARE(state->kind, QStringLiteral("汉译英"));
}

void TestMainWindow::insertionsRunTogether()
{
    QTextEdit *box = window->widgets().jtf4;
    // Successive insertions are joined with no separator; clearBox empties the box, so the next
    // insertion starts it afresh.
    insertIntoBox(box, "excel文件导入成功!共计3条词汇信息");
    insertIntoBox(box, "excel文件格式错误!");
    QCOMPARE(boxText(box), QStringLiteral("excel文件导入成功!共计3条词汇信息excel文件格式错误!"));
    clearBox(box);
    insertIntoBox(box, "回答正确!");
    QCOMPARE(boxText(box), QStringLiteral("回答正确!"));
}

void TestMainWindow::blackRecoloursEarlierRedText()
{
    QTextEdit *box = window->widgets().jtf4;
    setBoxColour(box, BoxColour::Red);
    insertIntoBox(box, "回答正确!");
    // Black changes both the style sheet and the palette's text colour; setting red afterwards
    // turns the palette red again.
    setBoxColour(box, BoxColour::Black);
    QCOMPARE(box->styleSheet(), QStringLiteral("color:black"));
    QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::black));
    setBoxColour(box, BoxColour::Red);
    QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::red));
}

void TestMainWindow::insertionGoesToCursorAndReplacesSelection()
{
    QTextEdit *box = window->widgets().jtf4;
    // Insertion happens at the box's cursor: in "abcdef" with the cursor moved to 3, "X" lands
    // between c and d.
    insertIntoBox(box, "abcdef");
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(3);
    box->setTextCursor(cursor);
    insertIntoBox(box, "X");
    QCOMPARE(boxText(box), QStringLiteral("abcXdef"));

    // Selecting positions 0–2 ("ab") and then inserting replaces the selection, so "abcXdef"
    // becomes "回答cXdef".
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    insertIntoBox(box, "回答");
    QCOMPARE(boxText(box), QStringLiteral("回答cXdef"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
