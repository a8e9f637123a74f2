// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// The containers under the workbook readers: the OLE2 compound file of .xls workbooks and
// the zip of .xlsx workbooks, each read in every layout its writers use, and damaged at the
// places where a reader that trusts the file loops, reads astray or allocates without end.

#include "ole2builder.h"
#include "zipbuilder.h"

#include "vocabulary/randomaccessbytes.h"
#include "vocabulary/workbook.h"
#include "vocabulary/xls/compoundfile.h"
#include "vocabulary/xlsx/zipreader.h"

#include <QTest>
#include <QtEndian>

namespace {

// Bytes in which every four tell their own offset: a sector read from the wrong place shows.
QByteArray patterned(int size)
{
    // Each group of four bytes holds the little-endian value of its own index i / 4, so bytes 8 to
    // 11 hold 2, 0, 0, 0, and byte i % 4 picks which byte of that index is stored; a size that is
    // not a multiple of four leaves the last group short.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(((i / 4) >> (8 * (i % 4))) & 0xFF);
    return bytes;
}

// Reads four little-endian bytes starting at `at`; callers keep at + 4 within the array, as no
// bound is checked here.
quint32 le32At(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Takes the bytes by value and returns the changed copy, so one built file can be patched
// differently for each row while the original stays as built.
QByteArray patched32(QByteArray bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Places in a compound file of 512-byte sectors, found as a reader finds them.
int sectorAt(quint32 sector)
{
    // The 512-byte header comes before sector 0, so sector 0 starts at 512 and sector 3 at 2048;
    // the sum holds only for 512-byte sectors, never for the 4096-byte files.
    return int((sector + 1) * 512);
}

int directoryEntryAt(const QByteArray &file, int index)
{
    // Header offset 0x30 names the first directory sector, and each directory entry takes 128
    // bytes; entry 0 is the root.
    return sectorAt(le32At(file, 0x30)) + 128 * index;
}

int firstSectorOf(const QByteArray &file, int entry)
{
    // Offset 0x74 of an entry holds its starting sector; for the root entry this is where the mini
    // stream starts.
    return int(le32At(file, directoryEntryAt(file, entry) + 0x74));
}

int tableEntryAt(const QByteArray &file, quint32 sector)
{
    // The header's list of allocation-table sectors starts at 0x4C, and each 512-byte table sector
    // holds 128 four-byte entries: sector 300 is in list slot 2 (header 0x54), at entry 44, 176
    // bytes into that table sector. Only the header's own list is followed, so this finds entries
    // in the first 109 table sectors alone.
    return sectorAt(le32At(file, 0x4C + 4 * int(sector / 128))) + 4 * int(sector % 128);
}

// A file whose allocation table is too long for the header's list: 16 MB of padding first,
// so that the workbook's sectors are listed past the first DIFAT sector.
const QByteArray &fileWithDifat()
{
    // Built once and shared by both data functions. 16 MB makes 32768 sectors, whose entries fill
    // 256 table sectors at 128 entries each, more than the header's list holds, so the rest are
    // listed in DIFAT sectors.
    static const QByteArray file =
        compoundFile({{"Padding", QByteArray(16 << 20, 'p')}, {"Workbook", patterned(5000)}});
    return file;
}

// The stream's bytes as the compound file gives them, or "failed: " and why.
QByteArray readStream(const QByteArray &file, const char *name)
{
    // The wrapper reads straight from `file`, which outlives it here.
    MemoryBytes bytes(file.constData(), std::size_t(file.size()));
    CompoundFile ole;
    if (!ole.open(bytes))
        return "failed: " + ole.errorText().toUtf8();
    // The row "name in another letter case" expects "WORKBOOK" to be found under "Workbook".
    const CompoundFile::Stream *entry = ole.findStream(name);
    if (!entry)
        return "failed: no such stream";
    // A null stream means opening failed, and errorText says why.
    const std::unique_ptr<RandomAccessBytes> stream = ole.openStream(*entry);
    if (!stream)
        return "failed: " + ole.errorText().toUtf8();
    // The whole stream is read in one call from offset 0; any failure text returned in its place
    // never equals an expected pattern, so QCOMPARE prints the reason.
    QByteArray contents(int(stream->size()), '\0');
    if (!stream->readAt(0, contents.data(), std::size_t(contents.size())))
        return "failed: the stream cannot be read";
    return contents;
}

// The member's bytes as the zip gives them, read in small pieces, or "failed: " and why.
QByteArray readMember(const QByteArray &zip, const QByteArray &name)
{
    // As in readStream, the archive reads straight from the caller's bytes.
    MemoryBytes bytes(zip.constData(), std::size_t(zip.size()));
    ZipArchive archive;
    if (!archive.open(bytes))
        return "failed: " + archive.errorText().toUtf8();
    // Entries are searched in order by exact name; the first entry with that name is read.
    for (const ZipEntry &entry : archive.entries()) {
        if (entry.name != name.toStdString())
            continue;
        ZipMemberReader reader(bytes, entry);
        QByteArray contents;
        // Pieces of 1000 bytes make a 70000-byte member take 70 reads, so the reader must keep its
        // place, in deflate state too, across calls.
        char piece[1000];
        for (;;) {
            // A negative count is an error, zero the member's end, and anything else bytes to
            // append.
            const std::ptrdiff_t count = reader.read(piece, sizeof piece);
            if (count < 0)
                return "failed: " + reader.errorText().toUtf8();
            if (count == 0)
                return contents;
            contents.append(piece, int(count));
        }
    }
    return "failed: no such member";
}

// One row with cell A1 holding the inline string apple, which damagedZips checks at (0, 0)
// whenever a read succeeds.
const QByteArray sheetXml =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>apple</t></is></c></row>"
    "</sheetData></worksheet>";

// Name and contents are set here, so each row sets only the fields it damages; the members from
// workbookMembers(false) complete the workbook.
QByteArray workbookWithSheet(ZipMember sheet, bool zip64 = false)
{
    sheet.name = "xl/worksheets/sheet1.xml";
    sheet.head = sheetXml;
    return zipArchive(workbookMembers(false) << sheet, zip64);
}

} // namespace

// Needed so that WorkbookProblem can be a column of test data.
Q_DECLARE_METATYPE(WorkbookProblem)

class TestContainers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compoundFileStreams_data();
    void compoundFileStreams();
    void damagedCompoundFiles_data();
    void damagedCompoundFiles();
    void zipMembers_data();
    void zipMembers();
    void damagedZips_data();
    void damagedZips();
};

void TestContainers::compoundFileStreams_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("expected");

    // The row names say that 1000 bytes go into the mini stream and 20000 bytes into sectors of
    // their own.
    const QByteArray small = patterned(1000);
    const QByteArray large = patterned(20000);
    const QVector<Ole2Stream> streams = {{"Small", small}, {"Large", large}};
    QTest::newRow("small stream in the mini stream") << compoundFile(streams) << "Small" << small;
    QTest::newRow("large stream in sectors of its own")
        << compoundFile(streams) << "Large" << large;
    // The extra argument 12 gives 4096-byte sectors, as 2^12 = 4096.
    QTest::newRow("small stream, 4096-byte sectors")
        << compoundFile(streams, 12) << "Small" << small;
    QTest::newRow("large stream, 4096-byte sectors")
        << compoundFile(streams, 12) << "Large" << large;
    QTest::newRow("name in another letter case")
        << compoundFile({{"WORKBOOK", small}}) << "Workbook" << small;
    // An empty stream must read as empty, not as a failure.
    QTest::newRow("empty stream") << compoundFile({{"Workbook", {}}}) << "Workbook" << QByteArray();
    QTest::newRow("allocation table continued in DIFAT sectors")
        << fileWithDifat() << "Workbook" << patterned(5000);

    // The chain runs 0, 1, 2, 4, 3, 5, ...: a reader that takes consecutive sectors for
    // granted reads sectors 3 and 4 in the wrong order.
    QByteArray shuffled = compoundFile({{"Workbook", large}});
    // Entry 1 is the workbook's own entry, the only one after the root.
    const quint32 first = quint32(firstSectorOf(shuffled, 1));
    // The contents of sectors first + 3 and first + 4 are swapped, and then the allocation table
    // is rewritten so the chain visits them in the swapped order; read by the chain, the stream is
    // unchanged.
    const QByteArray third = shuffled.mid(sectorAt(first + 3), 512);
    shuffled.replace(sectorAt(first + 3), 512, shuffled.mid(sectorAt(first + 4), 512));
    shuffled.replace(sectorAt(first + 4), 512, third);
    // Each entry's place is found again in the current copy; the header is never patched, so the
    // places stay the same.
    shuffled = patched32(shuffled, tableEntryAt(shuffled, first + 2), first + 4);
    shuffled = patched32(shuffled, tableEntryAt(shuffled, first + 4), first + 3);
    shuffled = patched32(shuffled, tableEntryAt(shuffled, first + 3), first + 5);
    QTest::newRow("chain out of order") << shuffled << "Workbook" << large;

    // A file cut short keeps what lies before the cut, as far as the file goes: the
    // workbook reader then finds whether its records are whole.
    const QByteArray two = compoundFile({{"Workbook", large}, {"Other", large}});
    // Both streams take 20000 bytes, and the row expects the whole workbook stream to lie before
    // the last 10000 bytes of the file.
    QTest::newRow("file cut after the stream")
        << two.left(two.size() - 10000) << "Workbook" << large;
    const int workbookAt = sectorAt(quint32(firstSectorOf(two, 1)));
    // The cut leaves 5000 of the stream's bytes, and the stream then reports a size of 5000 rather
    // than failing.
    QTest::newRow("file cut inside the stream")
        << two.left(workbookAt + 5000) << "Workbook" << large.left(5000);
}

void TestContainers::compoundFileStreams()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(QByteArray, expected);
    // The name's temporary UTF-8 bytes last through the full call.
    QCOMPARE(readStream(file, qPrintable(name)), expected);
}

void TestContainers::damagedCompoundFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("why");

    // 8000 bytes go into regular 512-byte sectors, 16 of them, so first + 5 lies inside the chain;
    // 1000 bytes go into the mini stream.
    const QByteArray large = compoundFile({{"Workbook", patterned(8000)}});
    const quint32 first = quint32(firstSectorOf(large, 1));
    const QByteArray small = compoundFile({{"Workbook", patterned(1000)}});

    // 300 bytes is less than the 512-byte header.
    QTest::newRow("header cut short") << large.left(300) << "shorter than its header";
    // 0x1E holds the sector shift and 0x20 the mini sector shift, so this writes 7 and 6: 2^7 =
    // 128-byte sectors.
    QTest::newRow("sectors of 128 bytes")
        << patched32(large, 0x1E, 0x00060007) << "sectors of 2^7 bytes";
    // Header 0x4C names the first allocation-table sector; 9999 lies far past the file's end.
    QTest::newRow("allocation table beyond the file")
        << patched32(large, 0x4C, 9999) << "outside its table of 0";
    // Pointing the entry of first + 5 back to first + 2 turns the chain into a loop.
    QTest::newRow("allocation table in a circle")
        << patched32(large, tableEntryAt(large, first + 5), first + 2) << "runs in a circle";
    // 0xFFFFFFFF marks a free sector, so the chain stops inside the stream.
    QTest::newRow("chain through a free sector")
        << patched32(large, tableEntryAt(large, first + 5), 0xFFFFFFFF) << "breaks off";
    QTest::newRow("stream starting beyond the file")
        << patched32(large, directoryEntryAt(large, 1) + 0x74, 5000) << "outside its table";
    // Offset 0x44 is the entry's left sibling; entry 1 is made its own sibling.
    QTest::newRow("directory entries in a circle")
        << patched32(large, directoryEntryAt(large, 1) + 0x44, 1) << "link in a circle";
    // Offset 0x48 is the right sibling, and entry 77 lies past the few entries present.
    QTest::newRow("directory link beyond the directory")
        << patched32(large, directoryEntryAt(large, 1) + 0x48, 77) << "links to entry 77";
    // Entry 0 is the root, and its start is the mini stream's start.
    QTest::newRow("mini stream beyond the file")
        << patched32(small, directoryEntryAt(small, 0) + 0x74, 7777) << "outside its table";
    // Mini sector 300 lies far past a mini stream that holds 1000 bytes.
    QTest::newRow("small stream beyond the mini stream")
        << patched32(small, directoryEntryAt(small, 1) + 0x74, 300) << "outside its table";
    // Header 0x44 names the first DIFAT sector; its last four bytes, at 508, link to the next one,
    // and linking it to itself makes a loop.
    const int firstDifat = int(le32At(fileWithDifat(), 0x44));
    QTest::newRow("DIFAT sectors in a circle")
        << patched32(fileWithDifat(), sectorAt(quint32(firstDifat)) + 508, quint32(firstDifat))
        << "DIFAT sectors runs in a circle";
}

// The compound file is refused as damaged, never read astray.
void TestContainers::damagedCompoundFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, why);
    SheetTable table;
    // The damage goes through readFirstSheet, the public entry point, so the detail's prefix is
    // checked as well as the reason.
    const WorkbookResult result = readFirstSheet(file.constData(), std::size_t(file.size()), table);
    // The enums are compared as ints, so a mismatch prints both numbers.
    QCOMPARE(int(result.problem), int(WorkbookProblem::Damaged));
    QVERIFY2(result.detail.startsWith("broken OLE2 container: "), qPrintable(result.detail));
    QVERIFY2(result.detail.contains(why), qPrintable(result.detail));
}

void TestContainers::zipMembers_data()
{
    QTest::addColumn<QByteArray>("zip");
    QTest::addColumn<QByteArray>("expected");

    // The member and its flags carry over from row to row: deflated, then with a data descriptor,
    // Zip64 with it, Zip64 without it, then stored, and stored with Zip64.
    const QByteArray text = patterned(70000);
    ZipMember member("part.xml", text);
    QTest::newRow("deflated") << zipArchive({member}) << text;
    member.dataDescriptor = true;
    QTest::newRow("deflated, sizes in a data descriptor") << zipArchive({member}) << text;
    QTest::newRow("Zip64, data descriptor") << zipArchive({member}, true) << text;
    member.dataDescriptor = false;
    QTest::newRow("Zip64") << zipArchive({member}, true) << text;
    member.stored = true;
    QTest::newRow("stored") << zipArchive({member}) << text;
    QTest::newRow("stored, Zip64") << zipArchive({member}, true) << text;
    QTest::newRow("stored, empty") << zipArchive({ZipMember("part.xml", {})}) << QByteArray();
    // Head, a body repeated 100000 times, then tail: 3 + 10 × 100000 + 4 = 1000007 bytes, from a
    // compressed member the row name puts at a few kilobytes.
    ZipMember repeated("part.xml", "<a>", "0123456789", 100000, "</a>");
    QTest::newRow("a megabyte from a few kilobytes")
        << zipArchive({repeated}) << "<a>" + QByteArray("0123456789").repeated(100000) + "</a>";
}

void TestContainers::zipMembers()
{
    QFETCH(QByteArray, zip);
    QFETCH(QByteArray, expected);
    QCOMPARE(readMember(zip, "part.xml"), expected);
}

void TestContainers::damagedZips_data()
{
    QTest::addColumn<QByteArray>("zip");
    QTest::addColumn<WorkbookProblem>("problem");
    QTest::addColumn<QString>("why");

    const auto damaged = WorkbookProblem::Damaged;
    // The end record takes its last 22 bytes, since the archive has no comment; offset 12 of that
    // record holds the central directory's size and offset 16 its offset.
    const QByteArray sound = workbookWithSheet(ZipMember("", ""));
    const int endRecord = sound.size() - 22;
    // These rows show that the builder's own output reads and gives apple, so each damaged row
    // fails for its damage alone.
    QTest::newRow("sound, as a check of the others") << sound << WorkbookProblem::None << QString();
    QTest::newRow("sound, Zip64") << workbookWithSheet(ZipMember("", ""), true)
                                  << WorkbookProblem::None << QString();
    ZipMember sheet("", "");
    sheet.stored = true;
    sheet.dataDescriptor = true;
    QTest::newRow("sound, stored with data descriptors")
        << workbookWithSheet(sheet) << WorkbookProblem::None << QString();

    QTest::newRow("no end record") << sound.left(endRecord) << damaged << "no end of central";
    QTest::newRow("central directory beyond the file")
        << patched32(sound, endRecord + 16, 0x7FFFFFF0) << damaged << "outside the file";
    QTest::newRow("central directory larger than the file")
        << patched32(sound, endRecord + 12, 0xFFFFFF00) << damaged << "outside the file";
    const QByteArray zip64 = workbookWithSheet(ZipMember("", ""), true);
    // The 20-byte Zip64 locator sits just before the end record, and offset 8 within it holds the
    // Zip64 end record's offset, whose low four bytes are patched here.
    QTest::newRow("Zip64 locator pointing nowhere")
        << patched32(zip64, zip64.size() - 22 - 20 + 8, 0x7FFFFFF0) << damaged
        << "no Zip64 end record";

    // A fresh member clears the flags left by the rows before.
    sheet = ZipMember("", "");
    // Only the local header names sheet2, while the central directory keeps sheet1.
    sheet.localName = "xl/worksheets/sheet2.xml";
    QTest::newRow("local header naming another member")
        << workbookWithSheet(sheet) << damaged << "names another member";
    sheet = ZipMember("", "");
    sheet.declaredSize = sheetXml.size() + 1;
    QTest::newRow("declared size too large")
        << workbookWithSheet(sheet) << damaged << "of its declared";
    sheet.declaredSize = sheetXml.size() - 1;
    QTest::newRow("declared size too small")
        << workbookWithSheet(sheet) << damaged << "more than its declared";
    // As the row's reason shows, -1 leaves the declared size true to the data, so only the
    // compressed size is wrong; 20 bytes cuts the deflate data short.
    sheet.declaredSize = -1;
    sheet.declaredCompressedSize = 20;
    QTest::newRow("compressed data cut short")
        << workbookWithSheet(sheet) << damaged << "cut short";
    // 1 << 30 is 1 GiB, past the end of any archive built here.
    sheet.declaredCompressedSize = 1 << 30;
    QTest::newRow("compressed size beyond the file")
        << workbookWithSheet(sheet) << damaged << "past the end of the file";
    sheet.declaredCompressedSize = -1;
    sheet.declaredCrc = 0x12345678;
    QTest::newRow("checksum of other data") << workbookWithSheet(sheet) << damaged << "checksum";
    // The wrong checksum carries over, and storing the member checks the path without inflate.
    sheet.stored = true;
    QTest::newRow("checksum of other data, stored")
        << workbookWithSheet(sheet) << damaged << "checksum";

    sheet = ZipMember("", "");
    sheet.encrypted = true;
    // Encryption is reported as its own problem, not as damage.
    QTest::newRow("encrypted member")
        << workbookWithSheet(sheet) << WorkbookProblem::Encrypted << "encrypted";
}

void TestContainers::damagedZips()
{
    QFETCH(QByteArray, zip);
    QFETCH(WorkbookProblem, problem);
    QFETCH(QString, why);
    SheetTable table;
    const WorkbookResult result = readFirstSheet(zip.constData(), std::size_t(zip.size()), table);
    QCOMPARE(int(result.problem), int(problem));
    // The sound rows give an empty `why`, which every detail contains.
    QVERIFY2(result.detail.contains(why), qPrintable(result.detail));
    // A sound read must also bring the sheet's one cell through.
    if (result.ok())
        QCOMPARE(table.text(0, 0), QStringLiteral("apple"));
}

QTEST_APPLESS_MAIN(TestContainers)
#include "tst_containers.moc"
