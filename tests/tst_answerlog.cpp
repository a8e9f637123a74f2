// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// The answer log: the block's exact text, its bytes on disk, and exports that fail
// without losing a record or a byte of the earlier log.

#include "answerlog/logblock.h"
#include "answerlog/logfile.h"
#include "windowfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The result box's text after a successful export, compared whole.
const QString updated = QStringLiteral("data.txt文件已更新!");

// The bytes of a regular file; nothing for a device such as /dev/full, which never ends.
QByteArray readAll(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the file or overwrites it with exactly these bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// "2026-12-15 08:05:09.004211" or without the fraction.
const QRegularExpression
    timestampLine(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(\\.\\d{6})?$"));

#ifdef Q_OS_WIN
// What the log writes for each "\n" of its text on this platform.
const QByteArray nativeLineEnd = "\r\n";
#else
const QByteArray nativeLineEnd = "\n";
#endif

// Every line end is the platform's own: "\r\n" on Windows, a lone "\n" elsewhere.
bool hasNativeLineEnds(const QByteArray &log)
{
#ifdef Q_OS_WIN
    // The counts must all match: one "\r\n" for each "\n", and no "\r" outside those pairs.
    const int lineEnds = log.count('\n');
    return log.count("\r\n") == lineEnds && log.count('\r') == lineEnds;
#else
    return !log.contains('\r');
#endif
}

// Log bytes as lines of text, read as the program writes them: in its log encoding (GBK
// on a Chinese Windows), line ends "\n" or "\r\n".
QStringList logLines(const QByteArray &log)
{
    QString text = logCodec()->toUnicode(log);
    // Splitting keeps the empty strings after the final line ends. A block with a timestamp, two
    // records and closing line ends gives six items, three of them empty.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n');
}

#ifdef Q_OS_WIN
// data.txt opened by another program that shares it with nobody (share mode 0), as an
// editor or a virus scanner may: every other open fails with a sharing violation.
class HeldWithoutSharing
{
public:
    // CreateFileW returns INVALID_HANDLE_VALUE on failure, which held() reports. Share mode 0 is
    // what makes the program's own open fail.
    explicit HeldWithoutSharing(const QString &path)
        : handle(::CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ, 0,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldWithoutSharing() { release(); }
    // Copying would let two destructors close the one handle.
    HeldWithoutSharing(const HeldWithoutSharing &) = delete;
    HeldWithoutSharing &operator=(const HeldWithoutSharing &) = delete;

    bool held() const { return handle != INVALID_HANDLE_VALUE; }
    // May be called before the destructor; resetting the handle makes a second call do nothing.
    void release()
    {
        if (held())
            ::CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle;
};
#endif

} // namespace

// QTest::addColumn needs these types registered as meta-types.
Q_DECLARE_METATYPE(QVector<AnswerRecord>)
Q_DECLARE_METATYPE(LocalTime)

class TestAnswerLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void block_data();
    void block();
    void encoding_data();
    void encoding();

    void exportAppendsBlockAfterEarlierBytes();
    void secondExportHoldsNoRecords();
    void exportWritesGradingOrderAfterBrowsing();
    void exportClearsScreenAndStartsNewList();

    void failedExportKeepsRecordsAndFile_data();
    void failedExportKeepsRecordsAndFile();
#ifdef Q_OS_UNIX
    void writeFailingMidwayCutsFileBack();
#endif

private:
    void gradeTwo();
    QString dataPath() const { return QDir::current().filePath("data.txt"); }

    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<WindowFixture> f;
    QString startDir;
};

void TestAnswerLog::initTestCase()
{
    // Kept so that cleanup() can return here after each test's temporary folder.
    startDir = QDir::currentPath();
}

void TestAnswerLog::init()
{
    // Exports write into the working folder: a fresh temporary one per test.
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(workDir->isValid());
    // With the temporary folder current, data.txt lands in this test's own folder.
    QVERIFY(QDir::setCurrent(workDir->path()));
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->show());
}

void TestAnswerLog::cleanup()
{
    f.reset();
    // The working folder is left before it is removed, because Windows cannot remove a process's
    // current folder.
    QDir::setCurrent(startDir);
    workDir.reset();
}

// Grades one right answer (apple for 苹果) and one wrong one (peer for 梨). The word list is replaced
// before each draw so the question is known. Afterwards the list holds only pear/梨 and two records
// are kept.
void TestAnswerLog::gradeTwo()
{
    f->state->sto = {{"apple", "苹果"}};
    f->press(Qt::Key_Down);
    f->type("apple");
    f->press(Qt::Key_Return);
    f->state->sto = {{"pear", "梨"}};
    f->press(Qt::Key_Down);
    f->type("peer");
    f->press(Qt::Key_Return);
}

void TestAnswerLog::block_data()
{
    QTest::addColumn<QVector<AnswerRecord>>("records");
    QTest::addColumn<LocalTime>("time");
    QTest::addColumn<QString>("text");

    // 4211 microseconds print as .004211, zero-padded to six digits.
    const LocalTime morning{2023, 11, 2, 8, 5, 9, 4211};
    const QString gap(8, ' ');
    // Every block ends with two empty lines; with no records they follow the timestamp line
    // directly.
    QTest::newRow("no records") << QVector<AnswerRecord>() << morning
                                << "2023-11-02 08:05:09.004211\n\n\n";
    // A zero fraction is left out entirely.
    QTest::newRow("zero microseconds")
        << QVector<AnswerRecord>() << LocalTime{2024, 1, 1, 0, 0, 0, 0}
        << "2024-01-01 00:00:00\n\n\n";
    // A three-digit year is padded to four digits (0999), and one microsecond prints as .000001.
    QTest::newRow("one microsecond")
        << QVector<AnswerRecord>() << LocalTime{999, 12, 31, 23, 59, 59, 1}
        << "0999-12-31 23:59:59.000001\n\n\n";
    // Record fields are question, typed answer, 1 for right or 0 for wrong, and correct answer.
    // Fields are joined by eight spaces, and only a wrong answer adds the correct one.
    QTest::newRow("right and wrong")
        << QVector<AnswerRecord>{{"苹果", "apple", 1, "apple"}, {"梨", "peer", 0, "pear"}}
        << morning
        << "2023-11-02 08:05:09.004211\n"
           "问题:苹果" +
               gap + "你的答案为:apple" + gap +
               "回答正确!\n"
               "问题:梨" +
               gap + "你的答案为:peer" + gap + "回答错误!" + gap + "正确答案为pear\n\n\n";
    // A line feed inside a field is written as it is, and an empty correct answer leaves the last
    // field bare.
    QTest::newRow("line feed in a field")
        << QVector<AnswerRecord>{{"two\nlines", "x", 0, ""}} << morning
        << "2023-11-02 08:05:09.004211\n"
           "问题:two\nlines" +
               gap + "你的答案为:x" + gap + "回答错误!" + gap + "正确答案为\n\n\n";
}

void TestAnswerLog::block()
{
    QFETCH(QVector<AnswerRecord>, records);
    QFETCH(LocalTime, time);
    QTEST(logBlock(records, time), "text");
}

void TestAnswerLog::encoding_data()
{
    QTest::addColumn<QByteArray>("codecName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // After encoding, each "\n" is written as the platform's line end.
    QTest::newRow("UTF-8, no byte-order mark")
        << QByteArray("UTF-8") << "问题:\n"
        << QByteArray("\xe9\x97\xae\xe9\xa2\x98:") + nativeLineEnd;
    QTest::newRow("GBK") << QByteArray("GBK") << "问题:\n"
                         << QByteArray("\xce\xca\xcc\xe2:") + nativeLineEnd;
    // A character the codec cannot hold becomes its code point in brackets, here [U+1F600], rather
    // than failing or vanishing.
    QTest::newRow("GBK cannot hold an emoji")
        << QByteArray("GBK") << QString("a") + QString::fromUtf8("\xf0\x9f\x98\x80") + "b"
        << QByteArray("a[U+1F600]b");
    // Replacement works per character, so the line end after it is still written.
    QTest::newRow("Latin-1 keeps every line") << QByteArray("ISO-8859-1") << "问\n"
                                              << QByteArray("[U+95EE]") + nativeLineEnd;
}

void TestAnswerLog::encoding()
{
    QFETCH(QByteArray, codecName);
    QFETCH(QString, text);
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    QVERIFY(codec);
    QTEST(encodeLogText(text, codec), "bytes");
}

void TestAnswerLog::exportAppendsBlockAfterEarlierBytes()
{
    // Ends with a stray 0xFF byte and no final newline. The export must append after these bytes
    // unchanged and add no separator.
    const QByteArray earlier = "earlier block\n\n\n\xff no newline at the end";
    writeFile(dataPath(), earlier);
    gradeTwo();
    QTest::mouseClick(f->w.jb2, Qt::LeftButton);

    const QByteArray after = readAll(dataPath());
    QVERIFY(after.startsWith(earlier));
    // Only the new bytes are checked for line ends and decoded, since the earlier ones are not the
    // program's.
    QVERIFY(hasNativeLineEnds(after.mid(earlier.size())));
    const QStringList lines = logLines(after.mid(earlier.size()));
    // Six items: a timestamp, two record lines and three empty strings from the block's closing
    // line ends.
    QCOMPARE(lines.size(), 6);
    QVERIFY2(timestampLine.match(lines[0]).hasMatch(), qPrintable(lines[0]));
    const QString gap(8, ' ');
    QCOMPARE(lines[1], "问题:苹果" + gap + "你的答案为:apple" + gap + "回答正确!");
    QCOMPARE(lines[2],
             "问题:梨" + gap + "你的答案为:peer" + gap + "回答错误!" + gap + "正确答案为pear");
    QCOMPARE(lines.mid(3), QStringList({"", "", ""}));
}

void TestAnswerLog::secondExportHoldsNoRecords()
{
    gradeTwo();
    QTest::mouseClick(f->w.jb2, Qt::LeftButton);
    const QByteArray first = readAll(dataPath());
    QTest::mouseClick(f->w.jb2, Qt::LeftButton);
    const QByteArray both = readAll(dataPath());

    QVERIFY(both.startsWith(first));
    QVERIFY(hasNativeLineEnds(both));
    // The first export emptied the record list, so the second block is a timestamp plus closing
    // line ends: four items.
    const QStringList second = logLines(both.mid(first.size()));
    QCOMPARE(second.size(), 4);
    QVERIFY(timestampLine.match(second[0]).hasMatch());
    QCOMPARE(f->box(), updated);
}

void TestAnswerLog::exportWritesGradingOrderAfterBrowsing()
{
    gradeTwo();
    // sp is the browsing position; moving it must not change what gets exported or its order.
    f->press(Qt::Key_Up); // browse back to the first record
    QCOMPARE(f->state->sp, 0);
    QTest::mouseClick(f->w.jb2, Qt::LeftButton);

    const QStringList lines = logLines(readAll(dataPath()));
    QVERIFY(lines[1].startsWith("问题:苹果"));
    QVERIFY(lines[2].startsWith("问题:梨"));
}

void TestAnswerLog::exportClearsScreenAndStartsNewList()
{
    gradeTwo();
    // A path that the export must leave in place.
    f->w.jtf1->setText("/home/learner/words.xlsx");
    QTest::mouseClick(f->w.jb2, Qt::LeftButton);

    QCOMPARE(f->w.jtf1->text(), QStringLiteral("/home/learner/words.xlsx"));
    QCOMPARE(f->w.jtf2->text(), QString());
    QCOMPARE(f->w.jtf3->text(), QString());
    QCOMPARE(f->box(), updated);
    QCOMPARE(f->boxStyle(), QStringLiteral("color:black"));
    QVERIFY(f->state->note.isEmpty());
    // -1 means there is no record to browse back to.
    QCOMPARE(f->state->sp, -1);
    QCOMPARE(f->state->sto.size(), 1);
    // The word list and the last question survive the export.
    QCOMPARE(f->state->question, QStringLiteral("梨"));

    // The Up key needs the answer field's focus. With no records left, the box reports that
    // nothing has been answered.
    f->w.jtf3->setFocus();
    f->press(Qt::Key_Up);
    QCOMPARE(f->box(), QStringLiteral("您还没有回答任何题目"));
    f->press(Qt::Key_Down); // the vocabulary is still there: a new draw
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("梨"));
}

void TestAnswerLog::failedExportKeepsRecordsAndFile_data()
{
    QTest::addColumn<QString>("fault");
    // Each row makes data.txt unwritable in its own way, and rows exist only where the platform
    // can produce that fault.
    QTest::newRow("a folder in its place") << "folder";
#ifdef Q_OS_UNIX
    QTest::newRow("link into a missing folder") << "dangling";
    QTest::newRow("full disk (/dev/full)") << "full";
#endif
    QTest::newRow("file not writable") << "readonly";
#ifdef Q_OS_WIN
    QTest::newRow("held open without sharing") << "held";
#endif
}

void TestAnswerLog::failedExportKeepsRecordsAndFile()
{
    QFETCH(QString, fault);
    // Only these faults need an existing file. For the others before is empty, because readAll
    // gives nothing for a missing file, a folder or a device.
    if (fault == "readonly" || fault == "held")
        writeFile(dataPath(), "earlier\n");
    const QByteArray before = readAll(dataPath());
#ifdef Q_OS_WIN
    std::unique_ptr<HeldWithoutSharing> heldOpen;
#endif
    if (fault == "folder") {
        QVERIFY(QDir().mkdir("data.txt"));
    } else if (fault == "dangling") {
        // The link points into a folder that does not exist, so opening it for writing fails.
        QVERIFY(QFile::link(workDir->filePath("missing/data.txt"), "data.txt"));
    } else if (fault == "full") {
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full here");
        // Writes to /dev/full fail for lack of space.
        QVERIFY(QFile::link("/dev/full", "data.txt"));
    } else if (fault == "readonly") {
#ifdef Q_OS_UNIX
        // A root process can still write a file without write permission, so this fault would
        // never happen.
        if (::geteuid() == 0)
            QSKIP("root writes to read-only files");
#endif
        // On Windows the read-only attribute, which binds administrators too.
        QVERIFY(QFile::setPermissions(dataPath(), QFile::ReadOwner));
#ifdef Q_OS_WIN
        // Wine keeps the attribute as the file's Unix permissions, which do not bind root.
        QFile probe(dataPath());
        if (probe.open(QIODevice::WriteOnly | QIODevice::Append))
            QSKIP("the read-only attribute does not hold here (Wine run by root)");
#endif
    } else {
#ifdef Q_OS_WIN
        heldOpen = std::make_unique<HeldWithoutSharing>(dataPath());
        QVERIFY(heldOpen->held());
#endif
    }
    gradeTwo();

    QTest::mouseClick(f->w.jb2, Qt::LeftButton);

    // The box names the file and reports the failure in the same colour as a success.
    QVERIFY(f->box().contains("data.txt"));
    QVERIFY(f->box() != updated);
    QCOMPARE(f->boxStyle(), QStringLiteral("color:black"));
    // Both records are kept, and the browsing position still stands on the last one.
    QCOMPARE(f->state->note.size(), 2);
    QCOMPARE(f->state->sp, 1);
#ifdef Q_OS_WIN
    if (heldOpen)
        heldOpen->release(); // to read the file back
#endif
    // Nothing was added to the file or cut from it.
    QCOMPARE(readAll(dataPath()), before);

    // Once the fault is gone, the next export writes the kept records.
    QFile::setPermissions(dataPath(), QFile::ReadOwner | QFile::WriteOwner);
    // Each of these calls undoes one kind of fault and does nothing for the others.
    QFile::remove("data.txt");
    QDir().rmdir("data.txt");
    QTest::mouseClick(f->w.jb2, Qt::LeftButton);
    QCOMPARE(f->box(), updated);
    // The new file holds one block carrying both kept records: six items.
    QCOMPARE(logLines(readAll(dataPath())).size(), 6);
    QVERIFY(f->state->note.isEmpty());
}

#ifdef Q_OS_UNIX
void TestAnswerLog::writeFailingMidwayCutsFileBack()
{
    // A file size limit a few bytes past the earlier content makes the write stop midway.
    const QByteArray earlier = "earlier block\n\n\n";
    writeFile(dataPath(), earlier);
    gradeTwo();

    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    // The earlier 16 bytes plus 10, so part of the new block gets written before the limit stops
    // it.
    tight.rlim_cur = rlim_t(earlier.size() + 10);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    QTest::mouseClick(f->w.jb2, Qt::LeftButton);
    // Restored before any check, so a failing comparison cannot leave the limit in place.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);

    // The partial write is cut back and the file holds its earlier 16 bytes again.
    QCOMPARE(readAll(dataPath()), earlier);
    // As with any failed export, both records stay for the next export.
    QCOMPARE(f->state->note.size(), 2);
    QVERIFY(f->box() != updated);
}
#endif

QTEST_MAIN(TestAnswerLog)
#include "tst_answerlog.moc"
