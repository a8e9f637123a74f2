// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// Tarvenold on a Chinese Windows, whose ANSI code page is 936 (GBK): the answer log as that
// system's editors read it, byte for byte (GBK, "\r\n" after every line, no byte-order
// mark), and workbooks named in Chinese, imported and shown by their names. Under Wine the
// code page comes from LANG: scripts/windows runs the tests with LANG=zh_CN.UTF-8.

#include "app/localeencoding.h"
#include "fixtureworkbooks.h"
#include "windowfixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <windows.h>

#include <memory>

namespace {

const UINT chineseCodePage = 936;

// The log's words in GBK, spelled out.
const QByteArray wenTi = QByteArray::fromHex("cecacce2");                       // 问题
const QByteArray niDeDaAnWei = QByteArray::fromHex("c4e3b5c4b4f0b0b8ceaa");     // 你的答案为
const QByteArray huiDaZhengQue = QByteArray::fromHex("bbd8b4f0d5fdc8b7");       // 回答正确
const QByteArray huiDaCuoWu = QByteArray::fromHex("bbd8b4f0b4edcef3");          // 回答错误
const QByteArray zhengQueDaAnWei = QByteArray::fromHex("d5fdc8b7b4f0b0b8ceaa"); // 正确答案为
const QByteArray gap(8, ' ');

// "2026-12-15 08:05:09.004211" or without the fraction.
const QRegularExpression
    timestampLine(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(\\.\\d{6})?$"));

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The one workbook in the working folder, found by listing it as the file dialog does.
QString theWorkbookInTheWorkingFolder(QWidget *)
{
    const QStringList names = QDir::current().entryList({"*.xlsx"}, QDir::Files);
    return names.size() == 1 ? QDir::current().absoluteFilePath(names.first()) : QString();
}

} // namespace

class TestChineseWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void logIsGbkWithWindowsLineEnds();
    void importsWorkbookNamedInChinese_data();
    void importsWorkbookNamedInChinese();

private:
    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<WindowFixture> f;
    QString startDir;
};

void TestChineseWindows::initTestCase()
{
    // In any other code page these checks would pass or fail for the wrong reasons.
    QVERIFY2(::GetACP() == chineseCodePage,
             qPrintable(QStringLiteral("the ANSI code page is %1, not 936 (GBK): a Chinese system "
                                       "locale is needed (under Wine, LANG=zh_CN.UTF-8 with that "
                                       "locale compiled)")
                            .arg(::GetACP())));
    // As main() does right after making the application object.
    useLocaleEncoding();
    startDir = QDir::currentPath();
}

void TestChineseWindows::init()
{
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(workDir->isValid());
    QVERIFY(QDir::setCurrent(workDir->path()));
    f = std::make_unique<WindowFixture>();
    f->window->setWorkbookChooser(theWorkbookInTheWorkingFolder);
    QVERIFY(f->show());
}

void TestChineseWindows::cleanup()
{
    f.reset();
    QDir::setCurrent(startDir);
    workDir.reset();
}

void TestChineseWindows::logIsGbkWithWindowsLineEnds()
{
    // 😀 is not in GBK: the log writes it as [U+1F600] rather than a question mark.
    f->state->sto = {{QStringLiteral("question"), QStringLiteral("问题😀")}};
    f->press(Qt::Key_Down);
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("问题😀"));
    f->type(QStringLiteral("question"));
    f->press(Qt::Key_Return);
    f->eraseAnswer();
    f->press(Qt::Key_Down);
    f->type(QStringLiteral("questio"));
    f->press(Qt::Key_Return);
    QTest::mouseClick(f->w.jb2, Qt::LeftButton);
    QCOMPARE(f->box(), QStringLiteral("data.txt文件已更新!"));

    const QByteArray log = readAll(QStringLiteral("data.txt"));
    QCOMPARE(log.count('\n'), log.count("\r\n"));
    // The timestamp opens the file: no byte-order mark before it.
    const int timestampEnd = log.indexOf("\r\n");
    const QString timestamp = QString::fromLatin1(log.left(timestampEnd));
    QVERIFY2(timestampLine.match(timestamp).hasMatch(), qPrintable(timestamp));
    const QByteArray question = wenTi + ':' + wenTi + "[U+1F600]" + gap + niDeDaAnWei + ':';
    const QByteArray records = question + "question" + gap + huiDaZhengQue + "!\r\n" + question +
                               "questio" + gap + huiDaCuoWu + '!' + gap + zhengQueDaAnWei +
                               "question\r\n"
                               "\r\n"
                               "\r\n";
    QCOMPARE(log.mid(timestampEnd + 2).toHex(' '), records.toHex(' '));
}

void TestChineseWindows::importsWorkbookNamedInChinese_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("in GBK") << QStringLiteral("单词表.xlsx");
    // Windows keeps file names in UTF-16: one that code page 936 cannot spell opens too.
    QTest::newRow("beyond GBK") << QStringLiteral("单词表😀.xlsx");
}

void TestChineseWindows::importsWorkbookNamedInChinese()
{
    QFETCH(QString, name);
    const QString path = QDir::current().absoluteFilePath(name);
    QVERIFY(writeBytes(path, xlsxWorkbook({{QStringLiteral("apple"), QStringLiteral("苹果")}})));

    QTest::mouseClick(f->w.jb1, Qt::LeftButton);

    QCOMPARE(f->w.jtf1->text(), path);
    QCOMPARE(f->box(), QStringLiteral("excel文件导入成功!共计1条词汇信息"));
    QCOMPARE(f->state->sto.size(), 1);
    QCOMPARE(f->state->sto[0].chinese, QStringLiteral("苹果"));
}

QTEST_MAIN(TestChineseWindows)
#include "tst_chinesewindows.moc"
