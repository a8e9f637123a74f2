// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// The program under real locales whose encoding is not UTF-8: the locales are generated
// with localedef into a temporary folder, and a drill through the real window runs in a
// child process started in each (localedrill). The answer log must come out in the
// locale's encoding, and a workbook whose name is stored in that encoding must import,
// its path shown right.

#include "fixtureworkbooks.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

struct GeneratedLocale
{
    const char *name;    // as in LANG
    const char *source;  // localedef's input: the locale's definition ...
    const char *charmap; // ... and its character set
};

const GeneratedLocale generatedLocales[] = {
    {"zh_CN.GBK", "zh_CN", "GBK"},
    {"zh_CN.GB18030", "zh_CN", "GB18030"},
    {"zh_TW.BIG5", "zh_TW", "BIG5"},
    {"en_US.ISO-8859-1", "en_US", "ISO-8859-1"},
};

// The one entry of the word list: the drill shows 问题😀 and takes "question".
const QString question = QStringLiteral("问题😀");

// "2026-12-15 08:05:09.004211" or without the fraction.
const QRegularExpression
    timestampLine(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(\\.\\d{6})?$"));

// The workbook under a name given as the bytes the file system stores, as a learner's
// system in that locale stores it; this test's own locale may not be able to name it, so
// the file is removed by those bytes too.
struct WorkbookNamedInBytes
{
    WorkbookNamedInBytes(const QString &folder, const QByteArray &nameBytes)
        : path((QFile::encodeName(folder) + '/' + nameBytes).toStdString())
    {
        const QByteArray bytes = xlsxWorkbook({{QStringLiteral("question"), question}});
        std::ofstream file(path, std::ios::binary);
        file.write(bytes.constData(), bytes.size());
        written = bool(file);
    }
    ~WorkbookNamedInBytes() { std::remove(path.c_str()); }

    std::string path;
    bool written = false;
};

} // namespace

class TestLocale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void drillInLocale_data();
    void drillInLocale();

private:
    QTemporaryDir locales;
};

void TestLocale::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("localedef")).isEmpty() ||
        !QDir(QStringLiteral("/usr/share/i18n/locales")).exists())
        QSKIP("no localedef or no locale sources (Debian package locales)");
    QVERIFY(locales.isValid());

    // All at once: GB18030's large character map takes the longest.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const GeneratedLocale &locale : generatedLocales) {
        auto run = std::make_unique<QProcess>();
        run->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run->start(QStringLiteral("localedef"),
                   {"-i", locale.source, "-f", locale.charmap, locales.filePath(locale.name)});
        runs.push_back(std::move(run));
    }
    for (const auto &run : runs) {
        QVERIFY(run->waitForFinished(300000));
        // localedef exits 1 on mere warnings about the definition; the folder tells.
    }
    for (const GeneratedLocale &locale : generatedLocales)
        QVERIFY2(QDir(locales.filePath(locale.name)).exists(), locale.name);
}

void TestLocale::drillInLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("codecName");
    QTest::addColumn<QString>("workbookName");
    QTest::addColumn<QByteArray>("nameBytes");
    // The two record lines as the log holds them, characters the encoding cannot hold
    // written as [U+XXXX].
    QTest::addColumn<QString>("records");
    // A piece of those records' bytes, spelled out.
    QTest::addColumn<QByteArray>("someBytes");

    const auto records = [](const QString &q, const QString &typedLabel, const QString &right,
                            const QString &wrongExpected) {
        return q + "        " + typedLabel + "question        " + right + "\n" + q + "        " +
               typedLabel + "questio        " + wrongExpected + "question\n";
    };

    QTest::newRow("GBK") << "zh_CN.GBK" << QByteArray("GBK") << "单词表.xlsx"
                         << QByteArray::fromHex("b5a5b4cab1ed2e786c7378")
                         << records("问题:问题[U+1F600]", "你的答案为:", "回答正确!",
                                    "回答错误!        正确答案为")
                         << QByteArray::fromHex("cecacce23acecacce2"); // 问题:问题
    QTest::newRow("GB18030") << "zh_CN.GB18030" << QByteArray("GB18030") << "单词表.xlsx"
                             << QByteArray::fromHex("b5a5b4cab1ed2e786c7378")
                             << records("问题:问题😀", "你的答案为:", "回答正确!",
                                        "回答错误!        正确答案为")
                             << QByteArray::fromHex("cecacce29439fc36"); // 问题😀
    QTest::newRow("Big5") << "zh_TW.BIG5" << QByteArray("Big5") << "單詞表.xlsx"
                          << QByteArray::fromHex("b3e6b5fcaaed2e786c7378")
                          << records("[U+95EE][U+9898]:[U+95EE][U+9898][U+1F600]",
                                     "你的答案[U+4E3A]:", "回答正确!",
                                     "回答[U+9519][U+8BEF]!        正确答案[U+4E3A]")
                          << QByteArray::fromHex("a741aabab5aaaed7"); // 你的答案
    QTest::newRow("Latin-1") << "en_US.ISO-8859-1" << QByteArray("ISO-8859-1") << "Wörter.xlsx"
                             << QByteArray::fromHex("57f6727465722e786c7378")
                             << records("[U+95EE][U+9898]:[U+95EE][U+9898][U+1F600]",
                                        "[U+4F60][U+7684][U+7B54][U+6848][U+4E3A]:",
                                        "[U+56DE][U+7B54][U+6B63][U+786E]!",
                                        "[U+56DE][U+7B54][U+9519][U+8BEF]!        "
                                        "[U+6B63][U+786E][U+7B54][U+6848][U+4E3A]")
                             << QByteArray("[U+95EE][U+9898]:");
}

void TestLocale::drillInLocale()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, codecName);
    QFETCH(QString, workbookName);
    QFETCH(QByteArray, nameBytes);
    QFETCH(QString, records);
    QFETCH(QByteArray, someBytes);

    QTemporaryDir work;
    const WorkbookNamedInBytes workbook(work.path(), nameBytes);
    QVERIFY(workbook.written);

    QProcess drill;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_ALL"));
    environment.insert(QStringLiteral("LOCPATH"), locales.path());
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    drill.setProcessEnvironment(environment);
    drill.setWorkingDirectory(work.path());
    drill.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    drill.start(QStringLiteral(TARVENOLD_LOCALE_DRILL), QStringList());
    QVERIFY(drill.waitForFinished(60000));
    QCOMPARE(drill.exitStatus(), QProcess::NormalExit);
    QCOMPARE(drill.exitCode(), 0);

    const QStringList shown = QString::fromUtf8(drill.readAllStandardOutput()).split('\n');
    QCOMPARE(shown.value(0), QDir(work.path()).absoluteFilePath(workbookName));
    QCOMPARE(shown.value(1), QStringLiteral("excel文件导入成功!共计1条词汇信息"));
    QCOMPARE(shown.value(2), QStringLiteral("data.txt文件已更新!"));

    QFile log(QDir(work.path()).filePath(QStringLiteral("data.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    const int timestampEnd = bytes.indexOf('\n');
    QVERIFY(timestampLine.match(QString::fromLatin1(bytes.left(timestampEnd))).hasMatch());

    QTextCodec *codec = QTextCodec::codecForName(codecName);
    QVERIFY(codec);
    QTextCodec::ConverterState withoutByteOrderMark(QTextCodec::IgnoreHeader);
    const QString expected = records + "\n\n";
    QCOMPARE(bytes.mid(timestampEnd + 1),
             codec->fromUnicode(expected.constData(), expected.size(), &withoutByteOrderMark));
    QVERIFY(bytes.contains(someBytes));
}

QTEST_GUILESS_MAIN(TestLocale)
#include "tst_locale.moc"
