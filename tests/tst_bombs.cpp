// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// Workbooks built to exhaust a reader: a few megabytes that inflate to gigabytes, sizes
// that lie, counts that promise millions. Each must be refused or read, with bounded
// memory (the sanitizer build and CTest's timeout watch the rest).

#include "vocabulary/workbook.h"
#include "zipbuilder.h"

#include <QFile>
#include <QTest>

namespace {

// Builds zip workbooks whose sheet or shared-strings member inflates to a gigabyte or more, or
// whose declared sizes and string counts lie, and checks that readFirstSheet either reads each one
// or refuses it with a non-empty detail. It also checks that the process's peak resident memory
// stays under a fixed bound. resetPeak must run just before the read and peakMegabytes just after,
// so the reported peak covers only that read. withSheet and repeatedInSheet assemble the archives
// from a small head, a large repeated piece and a tail.
constexpr std::int64_t megabyte = 1 << 20;
const QByteArray sheetHead =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray sheetTail = "</sheetData></worksheet>";

// The peak resident memory of this process since the last reset, in megabytes.
std::int64_t peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Returns -1 when the status file cannot be opened or has no VmHWM line.
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// A bound far above what these reads need and far below what an unbounded one takes;
// the sanitizers' shadow memory counts too.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::int64_t memoryBoundMegabytes = 1536;
#else
constexpr std::int64_t memoryBoundMegabytes = 512;
#endif

QByteArray withSheet(ZipMember sheet, const ZipMember *sharedStrings = nullptr)
{
    // The workbook's other members are asked to list a shared-strings part only when one is
    // supplied, and that part is appended after the sheet.
    QVector<ZipMember> members = workbookMembers(sharedStrings != nullptr);
    sheet.name = "xl/worksheets/sheet1.xml";
    members << sheet;
    if (sharedStrings)
        members << *sharedStrings;
    return zipArchive(members);
}

ZipMember repeatedInSheet(const QByteArray &piece, std::int64_t bytes)
{
    // The piece is passed with a count of bytes / piece.size(), so the total stays close to the
    // requested size: 2048 MB of 1 MB blanks gives 2048 repeats.
    return ZipMember("", sheetHead, piece, bytes / piece.size(), sheetTail);
}

} // namespace

class TestBombs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bombsAreRefusedOrReadWithinBounds_data();
    void bombsAreRefusedOrReadWithinBounds();
};

void TestBombs::bombsAreRefusedOrReadWithinBounds_data()
{
    QTest::addColumn<QByteArray>("workbook");

    const QByteArray blank(megabyte, ' ');
    QTest::newRow("2 GB of blank space in the sheet")
        << withSheet(repeatedInSheet(blank, 2048 * megabyte));

    const QByteArray row = "<row><c t=\"inlineStr\"><is><t>word</t></is></c><c><v>1</v></c></row>";
    // One piece is just under a megabyte of identical rows with no r attributes.
    const QByteArray rows = row.repeated(int(megabyte / row.size()));
    QTest::newRow("1 GB of rows, far past the last row")
        << withSheet(repeatedInSheet(rows, 1024 * megabyte));

    const QByteArray cellStart = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>";
    QTest::newRow("a 1 GB text in one cell")
        << withSheet(ZipMember("", sheetHead + cellStart, QByteArray(megabyte, 'a'), 1024,
                               "</t></is></c></row>" + sheetTail));

    QTest::newRow("a 1 GB attribute")
        << withSheet(ZipMember("", sheetHead + "<row r=\"1\" spans=\"", QByteArray(megabyte, '1'),
                               1024, "\"/>" + sheetTail));

    const QByteArray sstHead =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // 17 is the length of one "<si><t>x</t></si>" entry, so each piece is about a megabyte and
    // 1024 pieces make about a gigabyte of strings, while the sheet uses only indices 0 and 1.
    const QByteArray entries = QByteArray("<si><t>x</t></si>").repeated(int(megabyte / 17));
    const ZipMember manyStrings("xl/sharedStrings.xml", sstHead + ">", entries, 1024, "</sst>");
    const QByteArray sharedCells = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                   "<c r=\"B1\" t=\"s\"><v>1</v></c></row>";
    QTest::newRow("1 GB of shared strings")
        << withSheet(ZipMember("", sheetHead + sharedCells + sheetTail), &manyStrings);

    const ZipMember promisedStrings("xl/sharedStrings.xml",
                                    sstHead + " count=\"2000000000\" uniqueCount=\"2000000000\">"
                                              "<si><t>apple</t></si><si><t>苹果</t></si></sst>");
    QTest::newRow("shared strings promising two billion entries")
        << withSheet(ZipMember("", sheetHead + sharedCells + sheetTail), &promisedStrings);

    ZipMember lyingSheet("", sheetHead + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + sheetTail);
    // The zip headers claim nearly 4 GB unpacked and 2 GB packed for a member that is only a few
    // hundred bytes.
    lyingSheet.declaredSize = 0xFFFFFFF0;
    lyingSheet.declaredCompressedSize = 0x7FFFFFF0;
    QTest::newRow("sheet whose sizes claim gigabytes") << withSheet(lyingSheet);

    ZipMember shortSheet = repeatedInSheet(rows, 64 * megabyte);
    // The header promises 100 bytes while the data inflates to 64 MB.
    shortSheet.declaredSize = 100;
    QTest::newRow("64 MB sheet claiming 100 bytes") << withSheet(shortSheet);
}

void TestBombs::bombsAreRefusedOrReadWithinBounds()
{
    QFETCH(QByteArray, workbook);
    // The packed file must stay small, so memory use comes from inflating and parsing, not from
    // the input itself.
    QVERIFY(workbook.size() < 16 * megabyte);
    resetPeak();
    const std::int64_t before = peakMegabytes();

    SheetTable table(2);
    const WorkbookResult result =
        readFirstSheet(workbook.constData(), size_t(workbook.size()), table);

    const std::int64_t peak = peakMegabytes();
    qInfo("%s: %s, %d rows, peak %lld MB (from %lld MB)", result.ok() ? "read" : "refused",
          qPrintable(result.detail), table.rowCount(), static_cast<long long>(peak),
          static_cast<long long>(before));
    QVERIFY(result.ok() || !result.detail.isEmpty());
    QVERIFY2(peak < memoryBoundMegabytes, qPrintable(QString::number(peak)));
}

QTEST_APPLESS_MAIN(TestBombs)
#include "tst_bombs.moc"
