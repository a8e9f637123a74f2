// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/xls/biffreader.h"

#include "vocabulary/celltext.h"
#include "vocabulary/xls/biffrecords.h"

#include <QByteArray>
#include <QTextCodec>

#include <cstring>
#include <optional>
#include <vector>

using namespace biff;

namespace {

// What a BOF record says follows it.
enum SubstreamKind : std::uint16_t {
    WorkbookGlobals = 0x0005,
    Worksheet = 0x0010, // also a dialog sheet, told apart by its WSBOOL record
    Biff4Workbook = 0x0100,
};

// Excel writes WSBOOL among the first two dozen records of a sheet. A dialog flag further
// in is not believed: it would let a broken file send the reader through the same long
// sheet once for every sheet entry that points at it.
constexpr int dialogFlagWithin = 256;

constexpr int biffColumns = 256; // A to IV in every BIFF version

WorkbookResult damaged(const QString &detail)
{
    return {WorkbookProblem::Damaged, detail};
}

WorkbookResult tooShort(const Record &record)
{
    return damaged(QStringLiteral("record 0x%1 is too short (%2 bytes)")
                       .arg(record.type, 4, 16, QLatin1Char('0'))
                       .arg(record.size));
}

WorkbookResult encrypted()
{
    return {WorkbookProblem::Encrypted, QStringLiteral("the workbook is protected by a password")};
}

struct CodePageName
{
    std::uint16_t codePage;
    const char *codecName;
};

// Code pages whose codec name is not "windows-N" (1250-1258) or "IBMN" (DOS, 437-869).
const CodePageName namedCodePages[] = {
    {367, "US-ASCII"},         {874, "windows-874"},
    {932, "Shift_JIS"},        {936, "GBK"},
    {949, "windows-949"},      {950, "Big5"},
    {10000, "macintosh"},      {10006, "x-mac-greek"},
    {10007, "x-mac-cyrillic"}, {10029, "x-mac-centraleurroman"},
    {10081, "x-mac-turkish"},  {32768, "macintosh"}, // BIFF2-4's own number for Mac Roman
    {32769, "windows-1252"},   {65001, "UTF-8"},     // likewise for Windows Western
};

// The 8-bit code page of BIFF2-5 texts, as the CODEPAGE record numbers it. An unknown or
// missing code page reads as Windows' Western European one, by far the most common.
QTextCodec *codecForCodePage(std::uint16_t codePage)
{
    QByteArray name;
    if (codePage >= 1250 && codePage <= 1258)
        name = "windows-" + QByteArray::number(codePage);
    else if (codePage >= 437 && codePage <= 869)
        name = "IBM" + QByteArray::number(codePage);
    for (const CodePageName &named : namedCodePages)
        if (named.codePage == codePage)
            name = named.codecName;
    QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name);
    return codec ? codec : QTextCodec::codecForName("windows-1252");
}

// An RK number: a 30-bit integer or the top 30 bits of a double, either of them perhaps
// to be divided by 100.
double rkValue(std::uint32_t rk)
{
    double value;
    if (rk & 0x02) {
        value = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 0x01 ? value / 100 : value;
}

struct CellPlace
{
    int row;
    int column;
};

CellPlace cellPlace(const Record &record)
{
    return {u16(record.data), u16(record.data + 2)};
}

// How a cell record stores its string.
enum class StringLayout {
    Biff2Bytes, // 1-byte length, code page bytes
    Bytes,      // 2-byte length, code page bytes (BIFF3-5)
    Unicode,    // 2-byte length, option byte, 8- or 16-bit characters (BIFF8)
};

class BiffWorkbookReader
{
public:
    BiffWorkbookReader(RandomAccessBytes &stream, std::string_view streamName, SheetTable &table)
        : streamName(streamName), records(stream), table(table), codec(codecForCodePage(0))
    {
    }

    WorkbookResult read();

private:
    int versionOf(const Record &bof) const;
    WorkbookResult readGlobals(std::vector<std::uint32_t> &worksheetOffsets, bool &listsSheets);
    WorkbookResult readFirstListedWorksheet(const std::vector<std::uint32_t> &offsets);
    WorkbookResult readFirstWorksheetInSequence();
    WorkbookResult readSheet(bool &isDialog);
    WorkbookResult skipSubstream();
    WorkbookResult endOfStream(const QString &where) const;

    WorkbookResult readCell(const Record &record);
    WorkbookResult readNumber(const Record &record, std::size_t valueAt);
    WorkbookResult readInteger(const Record &record);
    WorkbookResult readRk(const Record &record);
    WorkbookResult readMulRk(const Record &record);
    WorkbookResult readBoolErr(const Record &record, std::size_t valueAt);
    WorkbookResult readLabelSst(const Record &record);
    WorkbookResult readLabel(const Record &record, std::size_t stringAt, StringLayout layout,
                             Characters::Continuation continuation);
    WorkbookResult readFormula(const Record &record, std::size_t resultAt);
    WorkbookResult readFormulaString(const Record &record, StringLayout layout);
    WorkbookResult readString(const Record &record, std::size_t at, StringLayout layout,
                              Characters::Continuation continuation, QStringView &text);
    WorkbookResult takeContinuedCharacters(Characters &reader);
    QStringView decodeCodePage();
    WorkbookResult addCell(CellPlace place, QStringView text);

    StringLayout labelLayout() const
    {
        return version == 8 ? StringLayout::Unicode : StringLayout::Bytes;
    }

    std::string_view streamName;
    RecordStream records;
    SheetTable &table;
    int version = 8; // 2, 3, 4, 5 (also 7) or 8
    QTextCodec *codec;
    SharedStrings sharedStrings;
    std::optional<CellPlace> formulaAwaitingString;
    Utf16Buffer characters;
    QString decoded;
};

WorkbookResult BiffWorkbookReader::read()
{
    Record bof;
    if (!records.next(bof))
        return endOfStream(QStringLiteral("the workbook stream"));
    if (!isBof(bof.type) || bof.size < 4)
        return damaged(QStringLiteral("the workbook stream does not start with a BOF record"));
    version = versionOf(bof);

    const std::uint16_t kind = u16(bof.data + 2);
    if (kind == WorkbookGlobals || kind == Biff4Workbook) {
        std::vector<std::uint32_t> worksheetOffsets;
        bool listsSheets = false;
        const WorkbookResult globals = readGlobals(worksheetOffsets, listsSheets);
        if (!globals.ok())
            return globals;
        if (listsSheets)
            return readFirstListedWorksheet(worksheetOffsets);
    } else {
        // A BIFF2-4 file of one worksheet: its cells follow this BOF.
        records.unread();
    }
    return readFirstWorksheetInSequence();
}

// The version of the whole file, from its first BOF. Worksheets saved by Excel 97 in the
// BIFF5 format carry BIFF8 BOF records while their cells stay BIFF5.
int BiffWorkbookReader::versionOf(const Record &bof) const
{
    switch (bof.type) {
    case 0x0009:
        return 2;
    case 0x0209:
        return 3;
    case 0x0409:
        return 4;
    }
    const std::uint16_t declared = u16(bof.data);
    if (declared == 0x0600)
        return 8;
    if (declared == 0x0500)
        return 5;
    // Some writers leave the field empty: the OLE2 stream's name still tells.
    return streamName == "Book" ? 5 : 8;
}

WorkbookResult BiffWorkbookReader::readGlobals(std::vector<std::uint32_t> &worksheetOffsets,
                                               bool &listsSheets)
{
    Record record;
    bool inSharedStrings = false;
    while (records.next(record)) {
        const bool continuesSharedStrings = inSharedStrings && record.type == Continue;
        inSharedStrings = false;
        switch (record.type) {
        case Eof:
            return {};
        case FilePass:
            return encrypted();
        case CodePage:
            if (record.size >= 2)
                codec = codecForCodePage(u16(record.data));
            break;
        case BoundSheet:
            // Offset of the sheet's BOF, visibility, sheet type (0 = worksheet or dialog);
            // hidden worksheets count like any other.
            listsSheets = true;
            if (record.size >= 6 && record.data[5] == 0)
                worksheetOffsets.push_back(u32(record.data));
            break;
        case Sst:
            if (version == 8) {
                sharedStrings.begin(record.data, record.size);
                inSharedStrings = true;
            }
            break;
        case Continue:
            if (continuesSharedStrings) {
                sharedStrings.resume(record.data, record.size);
                inSharedStrings = true;
            }
            break;
        }
        if (!sharedStrings.withinLimits())
            return {WorkbookProblem::TooLarge,
                    QStringLiteral("the shared strings exceed what a sheet can hold")};
    }
    return endOfStream(QStringLiteral("the workbook globals"));
}

WorkbookResult
BiffWorkbookReader::readFirstListedWorksheet(const std::vector<std::uint32_t> &offsets)
{
    for (const std::uint32_t offset : offsets) {
        Record bof;
        if (!records.seek(offset))
            return damaged(QStringLiteral("a sheet starts beyond the end of the workbook stream"));
        if (!records.next(bof))
            return endOfStream(QStringLiteral("a sheet"));
        if (!isBof(bof.type) || bof.size < 4)
            return damaged(QStringLiteral("a sheet's offset does not point to a BOF record"));
        if (u16(bof.data + 2) != Worksheet)
            continue; // listed as a worksheet, but a chart or macro sheet after all
        bool isDialog = false;
        const WorkbookResult result = readSheet(isDialog);
        if (!isDialog)
            return result;
    }
    return {}; // no worksheet at all: an empty first sheet
}

// Files without sheet entries (BIFF2-4) hold their sheets one after another.
WorkbookResult BiffWorkbookReader::readFirstWorksheetInSequence()
{
    Record record;
    while (records.next(record)) {
        if (record.type == FilePass)
            return encrypted();
        if (!isBof(record.type))
            continue;
        if (record.size < 4 || u16(record.data + 2) != Worksheet) {
            const WorkbookResult skipped = skipSubstream();
            if (!skipped.ok())
                return skipped;
            continue;
        }
        bool isDialog = false;
        const WorkbookResult result = readSheet(isDialog);
        if (!isDialog || !result.ok())
            return result;
        const WorkbookResult skipped = skipSubstream();
        if (!skipped.ok())
            return skipped;
    }
    if (records.stop() == RecordStream::Stop::End)
        return {}; // no worksheet at all: an empty first sheet
    return endOfStream(QStringLiteral("the workbook stream"));
}

// Reads the cells of the sheet whose BOF was just read, up to its EOF. Embedded charts
// are whole BOF..EOF substreams inside it.
WorkbookResult BiffWorkbookReader::readSheet(bool &isDialog)
{
    formulaAwaitingString.reset();
    int depth = 0;
    int recordCount = 0;
    Record record;
    while (records.next(record)) {
        ++recordCount;
        if (isBof(record.type)) {
            ++depth;
            continue;
        }
        if (record.type == Eof) {
            if (depth == 0)
                return {};
            --depth;
            continue;
        }
        if (depth > 0)
            continue;
        if (record.type == WsBool && record.size >= 1 && (record.data[0] & 0x10) &&
            recordCount <= dialogFlagWithin && table.rowCount() == 0) {
            isDialog = true;
            return {};
        }
        const WorkbookResult result = readCell(record);
        if (!result.ok())
            return result;
    }
    return endOfStream(QStringLiteral("the worksheet"));
}

// Passes over the rest of a substream whose BOF was just read.
WorkbookResult BiffWorkbookReader::skipSubstream()
{
    int depth = 0;
    Record record;
    while (records.next(record)) {
        if (isBof(record.type))
            ++depth;
        else if (record.type == Eof && depth-- == 0)
            return {};
    }
    return endOfStream(QStringLiteral("a sheet"));
}

WorkbookResult BiffWorkbookReader::endOfStream(const QString &where) const
{
    switch (records.stop()) {
    case RecordStream::Stop::ReadFailed:
        return damaged(QStringLiteral("the workbook stream cannot be read"));
    case RecordStream::Stop::Truncated:
        return damaged(where + QStringLiteral(" is cut off inside a record"));
    default:
        return damaged(where + QStringLiteral(" ends without its EOF record"));
    }
}

WorkbookResult BiffWorkbookReader::readCell(const Record &record)
{
    using Continuation = Characters::Continuation;
    switch (record.type) {
    case Number:
        return readNumber(record, 6);
    case Number2:
        return readNumber(record, 7);
    case Integer2:
        return readInteger(record);
    case Rk:
        return readRk(record);
    case MulRk:
        return readMulRk(record);
    case BoolErr:
        return readBoolErr(record, 6);
    case BoolErr2:
        return readBoolErr(record, 7);
    case LabelSst:
        return readLabelSst(record);
    // Gnumeric runs long LABEL and RSTRING texts on into CONTINUE records byte for byte.
    case Label:
    case RString:
        return readLabel(record, 6, labelLayout(), Continuation::Raw);
    case Label2:
        return readLabel(record, 7, StringLayout::Biff2Bytes, Continuation::Raw);
    case Formula:
        return readFormula(record, version == 2 ? 7 : 6);
    case Formula3:
    case Formula4:
        return readFormula(record, 6);
    case String:
        return readFormulaString(record, labelLayout());
    case String2:
        return readFormulaString(record, StringLayout::Biff2Bytes);
    case CodePage:
        if (record.size >= 2)
            codec = codecForCodePage(u16(record.data));
        return {};
    case FilePass:
        return encrypted();
    default:
        return {}; // BLANK, MULBLANK, formatting and everything else hold no value
    }
}

WorkbookResult BiffWorkbookReader::readNumber(const Record &record, std::size_t valueAt)
{
    if (record.size < valueAt + 8)
        return tooShort(record);
    return addCell(cellPlace(record), numberText(f64(record.data + valueAt)));
}

WorkbookResult BiffWorkbookReader::readInteger(const Record &record)
{
    if (record.size < 9)
        return tooShort(record);
    return addCell(cellPlace(record), numberText(u16(record.data + 7)));
}

WorkbookResult BiffWorkbookReader::readRk(const Record &record)
{
    if (record.size < 10)
        return tooShort(record);
    return addCell(cellPlace(record), numberText(rkValue(u32(record.data + 6))));
}

// Row, first column, then an (XF, RK) pair per column, then the last column.
WorkbookResult BiffWorkbookReader::readMulRk(const Record &record)
{
    if (record.size < 12)
        return tooShort(record);
    const CellPlace first = cellPlace(record);
    const std::size_t count = (record.size - 6) / 6;
    for (std::size_t i = 0; i < count; ++i) {
        const double value = rkValue(u32(record.data + 4 + 6 * i + 2));
        const WorkbookResult result =
            addCell({first.row, first.column + int(i)}, numberText(value));
        if (!result.ok())
            return result;
    }
    return {};
}

// A value byte, then a flag: 0 = the value is a truth value, 1 = an error code.
WorkbookResult BiffWorkbookReader::readBoolErr(const Record &record, std::size_t valueAt)
{
    if (record.size < valueAt + 2)
        return tooShort(record);
    const std::uint8_t value = record.data[valueAt];
    const bool isError = record.data[valueAt + 1] != 0;
    return addCell(cellPlace(record), isError ? errorText(value) : booleanText(value != 0));
}

WorkbookResult BiffWorkbookReader::readLabelSst(const Record &record)
{
    if (record.size < 10)
        return tooShort(record);
    const std::uint32_t index = u32(record.data + 6);
    if (index >= sharedStrings.count())
        return damaged(QStringLiteral("a cell refers to shared string %1 of %2")
                           .arg(index)
                           .arg(sharedStrings.count()));
    return addCell(cellPlace(record), sharedStrings.at(index));
}

WorkbookResult BiffWorkbookReader::readLabel(const Record &record, std::size_t stringAt,
                                             StringLayout layout,
                                             Characters::Continuation continuation)
{
    if (record.size < stringAt)
        return tooShort(record);
    const CellPlace place = cellPlace(record);
    QStringView text;
    const WorkbookResult result = readString(record, stringAt, layout, continuation, text);
    return result.ok() ? addCell(place, text) : result;
}

// The cached result of a formula: a double, or, where the top two bytes are 0xFFFF, a
// type byte: 0 = string (in the STRING record that follows), 1 = truth value, 2 = error
// code, 3 = empty string.
WorkbookResult BiffWorkbookReader::readFormula(const Record &record, std::size_t resultAt)
{
    if (record.size < resultAt + 8)
        return tooShort(record);
    const CellPlace place = cellPlace(record);
    const std::uint8_t *result = record.data + resultAt;
    formulaAwaitingString.reset();
    if (u16(result + 6) != 0xFFFF)
        return addCell(place, numberText(f64(result)));
    switch (result[0]) {
    case 0:
        formulaAwaitingString = place;
        return {};
    case 1:
        return addCell(place, booleanText(result[2] != 0));
    case 2:
        return addCell(place, errorText(result[2]));
    default:
        return {};
    }
}

// Excel continues a long formula string with a fresh option byte, as in the SST.
WorkbookResult BiffWorkbookReader::readFormulaString(const Record &record, StringLayout layout)
{
    if (!formulaAwaitingString)
        return {};
    const CellPlace place = *formulaAwaitingString;
    formulaAwaitingString.reset();
    QStringView text;
    const WorkbookResult result =
        readString(record, 0, layout, Characters::Continuation::OptionByte, text);
    return result.ok() ? addCell(place, text) : result;
}

// Reads the string that starts at `at` in the record; its characters may run on into
// CONTINUE records. The text stays valid until the next string is read.
WorkbookResult BiffWorkbookReader::readString(const Record &record, std::size_t at,
                                              StringLayout layout,
                                              Characters::Continuation continuation,
                                              QStringView &text)
{
    const std::size_t headerSize = layout == StringLayout::Biff2Bytes ? 1
                                   : layout == StringLayout::Bytes    ? 2
                                                                      : 3;
    if (record.size < at + headerSize)
        return tooShort(record);
    const std::uint8_t *header = record.data + at;
    const std::uint32_t count = layout == StringLayout::Biff2Bytes ? header[0] : u16(header);
    const bool wide = layout == StringLayout::Unicode && (header[2] & 0x01);

    Characters reader(count, wide, continuation);
    characters.clear();
    at += headerSize;
    reader.take(characters, record.data + at, record.size - at);
    const WorkbookResult result = takeContinuedCharacters(reader);
    if (!result.ok())
        return result;
    text = layout == StringLayout::Unicode
               ? QStringView(characters.data(), qsizetype(characters.size()))
               : decodeCodePage();
    return {};
}

// The rest of a string's characters, from the CONTINUE records after its record.
WorkbookResult BiffWorkbookReader::takeContinuedCharacters(Characters &reader)
{
    Record more;
    while (!reader.complete()) {
        if (!records.next(more))
            return damaged(QStringLiteral("a text runs past the end of the stream"));
        if (more.type != Continue) {
            records.unread();
            return damaged(QStringLiteral("a text is shorter than its declared length"));
        }
        reader.takeContinued(characters, more.data, more.size);
    }
    return {};
}

// The code page bytes of a BIFF2-5 text, read into one unit each so far.
QStringView BiffWorkbookReader::decodeCodePage()
{
    QByteArray bytes(int(characters.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < characters.size(); ++i)
        bytes[int(i)] = char(characters.data()[i]);
    decoded = codec->toUnicode(bytes);
    return decoded;
}

WorkbookResult BiffWorkbookReader::addCell(CellPlace place, QStringView text)
{
    // The column field has 16 bits, but a cell beyond column IV comes from a damaged record.
    if (place.column >= biffColumns)
        return damaged(QStringLiteral("a cell lies beyond column IV, the last of an .xls sheet"));
    if (!table.addCell(place.row, place.column, text))
        return {WorkbookProblem::TooLarge,
                QStringLiteral("the sheet's texts exceed what the import can hold")};
    return {};
}

} // namespace

WorkbookResult readBiffWorkbook(RandomAccessBytes &stream, std::string_view streamName,
                                SheetTable &table)
{
    BiffWorkbookReader reader(stream, streamName, table);
    return reader.read();
}
