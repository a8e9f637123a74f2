// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// The window on screens of every density a desktop sets: at each factor it is the window of a
// 96-dpi screen made bigger, its fonts, rectangles and icons alike, and no caption is cut off.
//
// Qt reads the factor once, when the application object makes its screens, so each factor
// gets a process of its own: this test starts itself again with the factor in the
// environment, and that child checks the window it shows.

#include "app/appidentity.h"
#include "app/highdpi.h"
#include "drill/drillstate.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <qpa/qplatformwindow.h>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// Set in the child's environment: the factor its window must be shown at.
const char expectedFactorVariable[] = "TARVENOLD_TEST_EXPECTED_FACTOR";

const QSize designSize(500, 300);

// The area a widget's text is drawn in, and how the text is aligned there.
struct TextArea
{
    QRectF rect; // in the widget's own coordinates
    Qt::Alignment alignment;
};

TextArea textArea(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return {label->contentsRect(), label->alignment()};
    auto *button = qobject_cast<const QAbstractButton *>(widget);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (qobject_cast<const QRadioButton *>(button)) {
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        return {contents, Qt::AlignLeft | Qt::AlignVCenter};
    }
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return {contents, Qt::AlignCenter};
}

QString textOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    return qobject_cast<const QAbstractButton *>(widget)->text();
}

// The room the widget's text takes on the screen, in device pixels: its font at the size the
// screen gives it (the widget's font DPI times the device pixel ratio).
QSizeF deviceTextSize(const QWidget *widget)
{
    QFont deviceFont = widget->font();
    deviceFont.setPointSizeF(deviceFont.pointSizeF() * widget->devicePixelRatioF());
    return QFontMetricsF(deviceFont, widget).size(Qt::TextSingleLine, textOf(widget));
}

QRectF aligned(const QSizeF &size, const QRectF &area, Qt::Alignment alignment)
{
    QRectF box(QPointF(), size);
    box.moveCenter(area.center());
    if (alignment & Qt::AlignLeft)
        box.moveLeft(area.left());
    return box;
}

// Where the text stands, in the window's logical coordinates: the device size brought back
// by the device pixel ratio, aligned in its area as the widget draws it.
QRectF textBoxInWindow(const QWidget *widget)
{
    const TextArea area = textArea(widget);
    const QSizeF size = deviceTextSize(widget) / widget->devicePixelRatioF();
    return aligned(size, area.rect, area.alignment).translated(widget->pos());
}

// The siblings created after WIDGET: they lie on top of it.
QList<QWidget *> widgetsAbove(const QWidget *widget)
{
    QList<QWidget *> above;
    bool after = false;
    for (QObject *child : widget->parentWidget()->children()) {
        if (after && child->isWidgetType())
            above << static_cast<QWidget *>(child);
        after = after || child == widget;
    }
    return above;
}

} // namespace

// The checks, in the child started with a factor in its environment.
class WindowAtOneFactor : public QObject
{
    Q_OBJECT

public:
    explicit WindowAtOneFactor(qreal factor) : factor(factor) {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void deviceSizeIsTheFactorTimesTheWindow();
    void fontsAreSizedAsForTheRectangles();
    void captionsAreNotCutOff_data();
    void captionsAreNotCutOff();
    void iconsAreDrawnAtTheFactor();

private:
    const qreal factor;
    std::unique_ptr<DrillState> state;
    std::unique_ptr<MainWindow> window;
};

void WindowAtOneFactor::initTestCase()
{
    state = std::make_unique<DrillState>();
    window = std::make_unique<MainWindow>(*state);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void WindowAtOneFactor::cleanupTestCase()
{
    window.reset();
    state.reset();
}

void WindowAtOneFactor::deviceSizeIsTheFactorTimesTheWindow()
{
    const QSize deviceSize = (QSizeF(designSize) * factor).toSize();
    QCOMPARE(window->size(), designSize);
    QVERIFY(qFuzzyCompare(window->devicePixelRatioF(), factor));
    // What the window system is asked for, and what is painted into it.
    QCOMPARE(window->windowHandle()->handle()->geometry().size(), deviceSize);
    QCOMPARE(window->grab().size(), deviceSize);
}

void WindowAtOneFactor::fontsAreSizedAsForTheRectangles()
{
    // The rectangles were drawn round fonts on a 96-dpi screen; at any factor the fonts keep
    // that size in the window's own pixels and grow only with the factor.
    QCOMPARE(window->logicalDpiY(), 96);
    QCOMPARE(QFontInfo(window->widgets().jtf2->font()).pixelSize(), 19);
}

void WindowAtOneFactor::captionsAreNotCutOff_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"jlb1", "jlb2", "jlb3", "jlb4", "jb1", "jb2", "jb3", "btn1", "btn2"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void WindowAtOneFactor::captionsAreNotCutOff()
{
    QFETCH(QString, name);
    const QWidget *widget = window->findChild<QWidget *>(name);
    QVERIFY(widget);
    const QRectF text = textBoxInWindow(widget);
    const auto where = [&] {
        QString s;
        QDebug(&s) << "text" << text << "device size" << deviceTextSize(widget);
        return s;
    };

    // Inside its own rectangle and inside the window: the credit line's rectangle reaches
    // past the window's edges, its text must not.
    QVERIFY2(QRectF(widget->geometry()).contains(text), qPrintable(where()));
    QVERIFY2(QRectF(window->rect()).contains(text), qPrintable(where()));
    // Not under a widget created later (the fields lie over their captions' right-hand
    // parts), nor across a later caption's text: labels draw no background of their own.
    for (const QWidget *above : widgetsAbove(widget)) {
        const QRectF hiding = qobject_cast<const QLabel *>(above) ? textBoxInWindow(above)
                                                                  : QRectF(above->geometry());
        QVERIFY2(!hiding.intersects(text), qPrintable(where() + " under " + above->objectName()));
    }
}

void WindowAtOneFactor::iconsAreDrawnAtTheFactor()
{
    const QSize logical(32, 32);
    const QPixmap pixmap = window->windowIcon().pixmap(window->windowHandle(), logical);
    QVERIFY(qFuzzyCompare(pixmap.devicePixelRatio(), factor));
    QCOMPARE(pixmap.size(), (QSizeF(logical) * factor).toSize());
}

// Starts the child once per factor, the factor set as a desktop sets it.
class TestHighDpi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scalesWithTheDesktop_data();
    void scalesWithTheDesktop();
};

void TestHighDpi::scalesWithTheDesktop_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<qreal>("factor");

    // A desktop's scale is its font DPI: Xft.dpi on X11, QT_FONT_DPI here, which Qt's
    // offscreen screen takes as its own as the X11 screen takes Xft.dpi.
    QTest::newRow("100%, 96 dpi") << QStringList{"QT_FONT_DPI=96"} << 1.0;
    QTest::newRow("125%, 120 dpi") << QStringList{"QT_FONT_DPI=120"} << 1.25;
    QTest::newRow("150%, 144 dpi") << QStringList{"QT_FONT_DPI=144"} << 1.5;
    QTest::newRow("200%, 192 dpi") << QStringList{"QT_FONT_DPI=192"} << 2.0;
    QTest::newRow("300%, 288 dpi") << QStringList{"QT_FONT_DPI=288"} << 3.0;
    // Qt's own factors: one for the whole program, multiplied with the screen's, and one per
    // screen in place of the screen's.
    QTest::newRow("QT_SCALE_FACTOR 2") << QStringList{"QT_FONT_DPI=96", "QT_SCALE_FACTOR=2"} << 2.0;
    QTest::newRow("QT_SCALE_FACTOR 1.5 at 125%")
        << QStringList{"QT_FONT_DPI=120", "QT_SCALE_FACTOR=1.5"} << 1.875;
    QTest::newRow("QT_SCREEN_SCALE_FACTORS 1.5")
        << QStringList{"QT_FONT_DPI=96", "QT_SCREEN_SCALE_FACTORS=1.5"} << 1.5;
}

void TestHighDpi::scalesWithTheDesktop()
{
    QFETCH(QStringList, settings);
    QFETCH(qreal, factor);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *inherited : {"QT_FONT_DPI", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                                  "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
                                  "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI"})
        environment.remove(QString::fromLatin1(inherited));
    for (const QString &setting : settings)
        environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
    environment.insert(QString::fromLatin1(expectedFactorVariable), QString::number(factor));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60000));
    const QByteArray report = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             report.constData());
}

// Not QTEST_MAIN: it pins the font DPI at 96 whatever the screen says, which would hide the
// very fault this test is about. The program's own start-up instead.
int main(int argc, char *argv[])
{
    scaleWithTheDesktop();
    QApplication app(argc, argv);
    applyDesktopIdentity();

    const QByteArray factor = qgetenv(expectedFactorVariable);
    if (!factor.isEmpty()) {
        WindowAtOneFactor test(factor.toDouble());
        return QTest::qExec(&test, argc, argv);
    }
    TestHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdpi.moc"
