// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// The .xls reader on small workbooks built record by record: the corners of BIFF that
// the shared corpus does not pin down, each in the smallest stream that shows it.

#include "fixtureworkbooks.h"
#include "vocabulary/workbook.h"

#include <QStringList>
#include <QTest>

#include <cstring>

namespace {

// ---- Bytes and records -------------------------------------------------------------

QByteArray littleEndian(quint64 value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

QByteArray u8(unsigned value)
{
    return littleEndian(value, 1);
}

QByteArray u16(unsigned value)
{
    return littleEndian(value, 2);
}

QByteArray u32(quint32 value)
{
    return littleEndian(value, 4);
}

QByteArray f64(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return littleEndian(bits, 8);
}

QByteArray utf16(const QString &text)
{
    QByteArray bytes;
    for (const QChar unit : text)
        bytes += u16(unit.unicode());
    return bytes;
}

QByteArray record(unsigned type, const QByteArray &payload)
{
    return u16(type) + u16(unsigned(payload.size())) + payload;
}

// Row, column and XF index, the start of every BIFF3-8 cell record.
QByteArray place(int row, int column)
{
    return u16(unsigned(row)) + u16(unsigned(column)) + u16(15);
}

// A BIFF8 string with a 2-byte count: 8-bit where every character allows it.
QByteArray unicodeString(const QString &text)
{
    bool narrow = true;
    for (const QChar unit : text)
        narrow = narrow && unit.unicode() < 0x100;
    return u16(unsigned(text.size())) + u8(narrow ? 0 : 1) +
           (narrow ? text.toLatin1() : utf16(text));
}

const unsigned continueRecord = 0x003C;

QByteArray continued(const QByteArray &payload)
{
    return record(continueRecord, payload);
}

QByteArray eof()
{
    return record(0x000A, {});
}

// ---- BIFF8 workbooks -----------------------------------------------------------------

enum : unsigned { globalsKind = 0x0005, worksheetKind = 0x0010, chartKind = 0x0020 };

QByteArray bof8(unsigned kind)
{
    return record(0x0809, u16(0x0600) + u16(kind) + u16(0x0DBB) + u16(1996) + u32(0) + u32(6));
}

QByteArray labelSst(int row, int column, quint32 index)
{
    return record(0x00FD, place(row, column) + u32(index));
}

QByteArray number(int row, int column, double value)
{
    return record(0x0203, place(row, column) + f64(value));
}

// A FORMULA record with its cached result and an empty formula.
QByteArray formula(int row, int column, const QByteArray &result)
{
    return record(0x0006, place(row, column) + result + u16(0) + u32(0) + u16(0));
}

QByteArray nonNumberResult(unsigned type, unsigned value)
{
    return u8(type) + u8(0) + u8(value) + u8(0) + u16(0) + u16(0xFFFF);
}

QByteArray sst(const QByteArray &strings, int count)
{
    return record(0x00FC, u32(quint32(count)) + u32(quint32(count)) + strings);
}

struct Sheet
{
    unsigned boundSheetType = 0; // 0 worksheet or dialog, 2 chart
    QByteArray substream;        // BOF to EOF
};

QByteArray worksheet(const QByteArray &cells, unsigned kind = worksheetKind)
{
    return bof8(kind) + cells + eof();
}

QByteArray boundSheet(quint32 offset, unsigned type, int index)
{
    return record(0x0085, u32(offset) + u8(index == 1 ? 1 : 0) /* hidden */ + u8(type) + u8(1) +
                              u8(0) + QByteArray(1, char('A' + index)));
}

// The globals substream (BOF, the given records, one BOUNDSHEET per sheet, EOF), then the
// sheets; each BOUNDSHEET points at its sheet's BOF.
QByteArray workbook8(const QByteArray &globals, const QVector<Sheet> &sheets)
{
    const int boundSheetSize = int(boundSheet(0, 0, 0).size());
    quint32 offset = quint32(bof8(globalsKind).size() + globals.size() +
                             boundSheetSize * sheets.size() + eof().size());
    QByteArray list, bodies;
    for (int i = 0; i < sheets.size(); ++i) {
        list += boundSheet(offset, sheets[i].boundSheetType, i);
        offset += quint32(sheets[i].substream.size());
        bodies += sheets[i].substream;
    }
    return bof8(globalsKind) + globals + list + eof() + bodies;
}

QByteArray workbook8(const QByteArray &globals, const QByteArray &cells)
{
    return workbook8(globals, {{0, worksheet(cells)}});
}

QByteArray xls8(const QByteArray &stream)
{
    return ole2Container("Workbook", stream);
}

// ---- Reading ---------------------------------------------------------------------------

// "rows x columns", then "row,column text" for every cell that holds a value.
QStringList dump(const SheetTable &table)
{
    QStringList lines{QString("%1x%2").arg(table.rowCount()).arg(table.columnCount())};
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c)
            if (!table.text(r, c).isEmpty())
                lines << QString("%1,%2 %3").arg(r).arg(c).arg(table.text(r, c));
    return lines;
}

QStringList read(const QByteArray &file)
{
    SheetTable table;
    const WorkbookResult result = readFirstSheet(file.constData(), std::size_t(file.size()), table);
    if (!result.ok())
        return {"failed: " + result.detail};
    return dump(table);
}

} // namespace

Q_DECLARE_METATYPE(WorkbookProblem)

class TestBiffReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharedStringsAcrossContinue_data();
    void sharedStringsAcrossContinue();
    void cellRecords_data();
    void cellRecords();
    void firstWorksheet_data();
    void firstWorksheet();
    void olderVersions_data();
    void olderVersions();
    void unreadable_data();
    void unreadable();
};

// Each SST is followed by cells A1, A2, ... referring to its strings in order.
void TestBiffReader::sharedStringsAcrossContinue_data()
{
    QTest::addColumn<QByteArray>("globals");
    QTest::addColumn<QStringList>("texts");

    // A string's characters go on in a CONTINUE record that starts with a fresh option
    // byte: 8-bit "abc" then 16-bit, 16-bit "汉" then 8-bit.
    QTest::newRow("8-bit to 16-bit and back")
        << QByteArray(sst(u16(5) + u8(0) + "abc", 3) +
                      continued(u8(1) + utf16("汉字") + u16(3) + u8(1) + utf16("字")) +
                      continued(u8(0) + "ok" + unicodeString("after")))
        << QStringList{"abc汉字", "字ok", "after"};

    // Rich-text runs and the phonetic block are plain bytes that run on without an
    // option byte; a reader that expects one there loses the next string.
    const QByteArray runs = u16(0) + u16(1) + u16(2) + u16(0);
    const QByteArray phonetic = u16(1) + u16(4) + u16(0) + "x";
    QTest::newRow("rich runs and phonetic block split")
        << QByteArray(sst(u16(4) + u8(0x0C) + u16(2) + u32(quint32(phonetic.size())) + "rich" +
                              runs.left(3),
                          2) +
                      continued(runs.mid(3) + phonetic.left(2)) +
                      continued(phonetic.mid(2) + unicodeString("next")))
        << QStringList{"rich", "next"};

    // A string ending exactly where its record ends: the next record starts with the
    // next string's header, not an option byte.
    QTest::newRow("boundary between strings")
        << QByteArray(sst(unicodeString("end"), 2) + continued(unicodeString("start")))
        << QStringList{"end", "start"};

    QTest::newRow("empty string and 16-bit string")
        << QByteArray(sst(unicodeString("") + unicodeString("Ωμέγα"), 2))
        << QStringList{"", "Ωμέγα"};
}

void TestBiffReader::sharedStringsAcrossContinue()
{
    QFETCH(QByteArray, globals);
    QFETCH(QStringList, texts);
    QByteArray cells;
    QStringList expected;
    int rows = 0; // an empty string is no value
    for (int i = 0; i < texts.size(); ++i) {
        cells += labelSst(i, 0, quint32(i));
        if (!texts[i].isEmpty()) {
            expected << QString("%1,0 %2").arg(i).arg(texts[i]);
            rows = i + 1;
        }
    }
    expected.prepend(QString("%1x%2").arg(rows).arg(rows > 0 ? 1 : 0));
    QCOMPARE(read(xls8(workbook8(globals, cells))), expected);
}

void TestBiffReader::cellRecords_data()
{
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<QStringList>("expected");

    // The cached results: number; string in the STRING record that follows, also past a
    // SHRFMLA; truth value; error code; empty string (no value).
    QTest::newRow("formula results")
        << QByteArray(formula(0, 0, f64(2.5)) + formula(0, 1, nonNumberResult(0, 0)) +
                      record(0x0207, unicodeString("Wort")) + formula(0, 2, nonNumberResult(0, 0)) +
                      record(0x04BC, QByteArray(10, 0)) + record(0x0207, unicodeString("字")) +
                      formula(0, 3, nonNumberResult(1, 1)) + formula(0, 4, nonNumberResult(1, 0)) +
                      formula(0, 5, nonNumberResult(2, 0x07)) +
                      formula(0, 6, nonNumberResult(3, 0)))
        << QStringList{"1x6", "0,0 2.5", "0,1 Wort", "0,2 字", "0,3 1", "0,4 0", "0,5 #DIV/0!"};

    // BOOLERR's flag byte tells a truth value from an error code; TRUE is no number 1.
    QTest::newRow("BOOLERR beside the number 1")
        << QByteArray(record(0x0205, place(0, 0) + u8(1) + u8(0)) + number(0, 1, 1) +
                      record(0x0205, place(0, 2) + u8(0x2A) + u8(1)))
        << QStringList{"1x3", "0,0 1", "0,1 1.0", "0,2 #N/A"};

    // RK: 30-bit integer, the same divided by 100, the top of a double; MULRK runs them
    // over columns.
    QTest::newRow("RK and MULRK")
        << QByteArray(record(0x027E, place(0, 0) + u32((7u << 2) | 0x2)) +
                      record(0x027E, place(0, 1) + u32((quint32(-250) << 2) | 0x3)) +
                      record(0x027E, place(0, 2) + u32(0x3FF80000)) /* 1.5 */ +
                      record(0x00BD, u16(1) + u16(1) + u16(15) + u32((3u << 2) | 0x2) + u16(15) +
                                         u32(0x3FF00000) + u16(2)))
        << QStringList{"2x3", "0,0 7.0", "0,1 -2.5", "0,2 1.5", "1,1 3.0", "1,2 1.0"};

    // Gnumeric writes long texts as RSTRING and goes on in CONTINUE without an option
    // byte, here right through the middle of the UTF-16 unit of "é".
    const QByteArray characters = utf16("汉字é");
    QTest::newRow("RSTRING split inside a UTF-16 unit")
        << QByteArray(record(0x00D6, place(0, 0) + u16(3) + u8(1) + characters.left(5)) +
                      continued(characters.mid(5) + u16(0)))
        << QStringList{"1x1", "0,0 汉字é"};

    // An embedded chart is a BOF..EOF inside the sheet; its records are not cells, and
    // its EOF does not end the sheet.
    QTest::newRow("embedded chart")
        << QByteArray(number(0, 0, 1) + bof8(chartKind) + number(5, 5, 9) + eof() + number(1, 0, 2))
        << QStringList{"2x1", "0,0 1.0", "1,0 2.0"};

    QTest::newRow("BLANK and MULBLANK hold no value")
        << QByteArray(number(0, 0, 3) + record(0x0201, place(9, 9)) +
                      record(0x00BE, u16(4) + u16(0) + u16(15) + u16(15) + u16(1)))
        << QStringList{"1x1", "0,0 3.0"};
}

void TestBiffReader::cellRecords()
{
    QFETCH(QByteArray, cells);
    QFETCH(QStringList, expected);
    QCOMPARE(read(xls8(workbook8({}, cells))), expected);
}

void TestBiffReader::firstWorksheet_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");

    const QByteArray wanted = worksheet(number(0, 0, 1));
    const QByteArray other = worksheet(number(0, 0, 2));
    // The dialog flag of WSBOOL marks a dialog sheet, which BOUNDSHEET lists as a worksheet.
    const QByteArray dialog = worksheet(record(0x0081, u16(0x0410)) + number(0, 0, 3));

    QTest::newRow("chart sheet first, then a hidden worksheet")
        << xls8(
               workbook8({}, {{2, worksheet(number(0, 0, 5), chartKind)}, {0, wanted}, {0, other}}))
        << QStringList{"1x1", "0,0 1.0"};
    QTest::newRow("dialog sheet first")
        << xls8(workbook8({}, {{0, dialog}, {0, wanted}})) << QStringList{"1x1", "0,0 1.0"};
    QTest::newRow("only a chart sheet")
        << xls8(workbook8({}, {{2, worksheet(number(0, 0, 5), chartKind)}})) << QStringList{"0x0"};
    QTest::newRow("stream named in capitals")
        << ole2Container("WORKBOOK", workbook8({}, {{0, wanted}})) << QStringList{"1x1", "0,0 1.0"};
}

void TestBiffReader::firstWorksheet()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QCOMPARE(read(file), expected);
}

void TestBiffReader::olderVersions_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");

    // BIFF2: a bare stream; three attribute bytes in every cell; 8-bit texts in the
    // CODEPAGE's code page (1251, Cyrillic); a formula's string in a BIFF2 STRING record.
    const QByteArray attributes = u8(0) + u8(0) + u8(0);
    const QByteArray word = QByteArray("\xF1\xEB\xEE\xE2\xEE"); // "слово" in windows-1251
    QTest::newRow("BIFF2 worksheet")
        << QByteArray(record(0x0009, u16(2) + u16(worksheetKind)) + record(0x0042, u16(1251)) +
                      record(0x0004, u16(0) + u16(0) + attributes + u8(5) + word) +
                      record(0x0002, u16(0) + u16(1) + attributes + u16(42)) +
                      record(0x0006,
                             u16(1) + u16(0) + attributes + nonNumberResult(0, 0) + u8(0) + u8(0)) +
                      record(0x0007, u8(3) + "abc") + eof())
        << QStringList{"2x2", "0,0 слово", "0,1 42.0", "1,0 abc"};

    // BIFF5 in a "Book" stream: 8-bit LABEL texts in the code page (1253, Greek); the
    // worksheet's BOF claims BIFF8, as Excel 97 writes it, but the cells stay BIFF5.
    const QByteArray greek = QByteArray("\xeb\xdd\xee\xe7"); // "λέξη" in windows-1253
    const QByteArray bof5 = record(0x0809, u16(0x0500) + u16(globalsKind) + u16(0) + u16(1994));
    const QByteArray sheet = bof8(worksheetKind) + record(0x0204, place(0, 0) + u16(4) + greek) +
                             record(0x027E, place(0, 1) + u32((12u << 2) | 0x2)) + eof();
    const auto boundSheet5 = [](quint32 offset) {
        return record(0x0085, u32(offset) + u8(0) + u8(0) + u8(5) + "Lexis");
    };
    const QByteArray globals = bof5 + record(0x0042, u16(1253));
    const quint32 sheetOffset = quint32(globals.size() + boundSheet5(0).size() + eof().size());
    QTest::newRow("BIFF5 workbook")
        << ole2Container("Book", globals + boundSheet5(sheetOffset) + eof() + sheet)
        << QStringList{"1x2", "0,0 λέξη", "0,1 12.0"};
}

void TestBiffReader::olderVersions()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QCOMPARE(read(file), expected);
}

void TestBiffReader::unreadable_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<WorkbookProblem>("problem");

    const QByteArray cells = number(0, 0, 1);
    QTest::newRow("FILEPASS") << xls8(
                                     workbook8(record(0x002F, u16(1) + QByteArray(52, 'k')), cells))
                              << WorkbookProblem::Encrypted;
    QTest::newRow("FILEPASS in a BIFF2 worksheet")
        << QByteArray(record(0x0009, u16(2) + u16(worksheetKind)) + record(0x002F, u32(0)) + cells +
                      eof())
        << WorkbookProblem::Encrypted;
    // A record that claims 65,535 bytes where a few follow: the reader must neither trust
    // the length nor read beyond the stream.
    QTest::newRow("record longer than the stream")
        << xls8(workbook8({}, {{0, bof8(worksheetKind) + cells + u16(0x0203) + u16(0xFFFF) +
                                       QByteArray(20, 1)}}))
        << WorkbookProblem::Damaged;
    QTest::newRow("worksheet without EOF")
        << xls8(workbook8({}, {{0, bof8(worksheetKind) + cells}})) << WorkbookProblem::Damaged;
    QTest::newRow("text longer than its record")
        << xls8(workbook8({}, record(0x0204, place(0, 0) + u16(300) + u8(0) + "short")))
        << WorkbookProblem::Damaged;
    QTest::newRow("shared string beyond the table")
        << xls8(workbook8(sst(unicodeString("only"), 1), labelSst(0, 0, 1)))
        << WorkbookProblem::Damaged;
    QTest::newRow("sheet offset beyond the stream")
        << xls8(bof8(globalsKind) + boundSheet(1u << 30, 0, 0) + eof()) << WorkbookProblem::Damaged;
    QTest::newRow("sheet offset not at a BOF")
        << xls8(bof8(globalsKind) + boundSheet(4, 0, 0) + eof()) << WorkbookProblem::Damaged;
    QTest::newRow("stream without BOF")
        << xls8(number(0, 0, 1) + eof()) << WorkbookProblem::Damaged;
}

void TestBiffReader::unreadable()
{
    QFETCH(QByteArray, file);
    QFETCH(WorkbookProblem, problem);
    SheetTable table;
    const WorkbookResult result = readFirstSheet(file.constData(), std::size_t(file.size()), table);
    QCOMPARE(int(result.problem), int(problem));
    QVERIFY(!result.detail.isEmpty());
}

QTEST_GUILESS_MAIN(TestBiffReader)

#include "tst_biffreader.moc"
