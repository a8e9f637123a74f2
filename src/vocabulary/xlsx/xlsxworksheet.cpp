// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/xlsx/xlsxworksheet.h"

#include "vocabulary/celltext.h"
#include "vocabulary/xlsx/isodate.h"
#include "vocabulary/xlsx/xlsxsharedstrings.h"
#include "vocabulary/xlsx/xlsxtext.h"
#include "vocabulary/xlsx/xmlscanner.h"

#include <charconv>
#include <optional>

namespace {

// The t attribute of a cell sorts it into one of these, and finishCell turns each kind into cell
// text its own way; Other takes any type name not listed, kept as written text.
enum class CellType {
    Number,
    SharedString,
    InlineString,
    FormulaString,
    Boolean,
    Error,
    Date,
    Other
};

// A cell without a t attribute counts as a number, the same as t="n".
CellType cellType(std::optional<std::string_view> type)
{
    if (!type || *type == "n")
        return CellType::Number;
    if (*type == "s")
        return CellType::SharedString;
    if (*type == "inlineStr")
        return CellType::InlineString;
    if (*type == "str")
        return CellType::FormulaString;
    if (*type == "b")
        return CellType::Boolean;
    if (*type == "e")
        return CellType::Error;
    if (*type == "d")
        return CellType::Date;
    return CellType::Other;
}

constexpr bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Only the four XML white-space bytes are trimmed. Numbers, shared string indices, truth values,
// dates and references are trimmed before parsing; string cells keep their spaces.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A 1-based row number as written. Beyond Excel's last row only that it lies beyond counts:
// it comes back as the row after the last, for the table to refuse, and never overflows.
bool parseRowNumber(std::string_view digits, int &value)
{
    if (digits.empty())
        return false;
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        // Once the number passes maxRows, later digits are read but no longer multiply it, so it
        // grows by at most one more digit and cannot overflow. For example, "0012" gives 12.
        if (number <= SheetTable::maxRows)
            number = number * 10 + (c - '0');
    }
    value = std::min(number, SheetTable::maxRows + 1);
    // Row "0" clamps to 0 and fails, so a reference to row 0 counts as damaged.
    return value > 0;
}

// A cell reference such as "B7" as 0-based row and column. Places beyond Excel's grid come
// back beyond it (never overflowing), for the table to refuse. False for what is no reference.
bool parseCellReference(std::string_view reference, int &row, int &column)
{
    std::size_t letters = 0;
    int columnNumber = 0;
    // Letters count in base 26 with no zero digit: "AB" gives 1*26 + 2 = 28, which is 0-based
    // column 27. Lowercase letters are taken too, and the number stops at maxColumns + 1.
    for (; letters < reference.size(); ++letters) {
        const char c = reference[letters];
        const int letter = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' : -1;
        if (letter < 0)
            break;
        columnNumber = std::min(columnNumber * 26 + letter + 1, SheetTable::maxColumns + 1);
    }
    int rowNumber = 0;
    // "7" (no letters), "B" (no digits) and "B7x" all fail. "B7" gives columnNumber 2 and
    // rowNumber 7, so row 6 and column 1.
    if (letters == 0 || !parseRowNumber(reference.substr(letters), rowNumber))
        return false;
    row = rowNumber - 1;
    column = columnNumber - 1;
    return true;
}

// Unlike addUtf8, this leaves _xHHHH_ escapes as they are written.
QString uncheckedUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

// Driven token by token by the scanner. Element depths are taken relative to <sheetData>. row and
// column place cells that carry no reference. A cell's payload builds up in value or inlineText
// until its end tag, and then finishCell adds it to the table.
class WorksheetReader
{
public:
    WorksheetReader(XmlByteSource &part, const SharedStrings &strings, DateSystem dates,
                    SheetTable &table)
        : scanner(part), strings(strings), dates(dates), table(table)
    {
    }

    WorkbookResult read();

private:
    void onStart();
    void onEnd();
    void onText();
    void startRow();
    void startCell();
    void finishCell();
    void addText(QStringView text);
    void addUtf8(std::string_view utf8);
    void addNumber(std::string_view value);
    void addSharedString(std::string_view value);
    void addBoolean(std::string_view value);
    void addDate(std::string_view value);
    void stop(WorkbookProblem problem, const QString &detail);

    XmlScanner scanner;
    const SharedStrings &strings;
    DateSystem dates;
    SheetTable &table;
    WorkbookResult result;
    bool done = false;

    // 0 until <sheetData> opens; every later depth test is relative to it.
    int sheetDataDepth = 0;
    bool inRow = false;
    int row = -1;    // of the current <row>; -1 before the first
    // Starts at -1 so that an unreferenced first cell lands in column 0.
    int column = -1; // of the previous cell in the row

    bool inCell = false;
    int cellRow = 0;
    int cellColumn = 0;
    CellType type = CellType::Number;
    bool inValue = false;
    bool inInlineString = false;
    // Raw UTF-8, added to piece by piece, since the scanner may hand one text run over as several
    // Text tokens.
    std::string value;
    StringTextGatherer inlineText;
    QString text;
};

// The loop ends at the end of the document, at the end of <sheetData>, or at the first stop().
// result stays a success unless stop() ran.
WorkbookResult WorksheetReader::read()
{
    while (!done) {
        switch (scanner.next()) {
        case XmlScanner::Token::StartElement:
            onStart();
            break;
        case XmlScanner::Token::EndElement:
            onEnd();
            break;
        case XmlScanner::Token::Text:
            onText();
            break;
        case XmlScanner::Token::EndOfDocument:
            done = true;
            break;
        case XmlScanner::Token::Error:
            stop(WorkbookProblem::Damaged, scanner.errorText());
            break;
        }
    }
    return result;
}

// The depths: <worksheet> 1, <sheetData> 2, <row> 3, <c> 4, <v> and <is> 5.
void WorksheetReader::onStart()
{
    const int depth = scanner.depth();
    if (!sheetDataDepth) {
        if (depth == 2 && scanner.name() == "sheetData")
            sheetDataDepth = depth;
    } else if (depth == sheetDataDepth + 1) {
        if (scanner.name() == "row")
            startRow();
    } else if (depth == sheetDataDepth + 2) {
        if (inRow && scanner.name() == "c")
            startCell();
    } else if (inInlineString) {
        inlineText.onStart(scanner);
    } else if (inCell && depth == sheetDataDepth + 3) {
        if (scanner.name() == "v") {
            inValue = true;
        } else if (scanner.name() == "is") {
            inInlineString = true;
            inlineText.clear();
        }
    }
}

void WorksheetReader::onEnd()
{
    if (!sheetDataDepth)
        return;
    const int depth = scanner.depth();
    // Any end at this depth, including </f>, clears both flags. That is harmless, because <v> and
    // <is> cannot be open at that point.
    if (depth == sheetDataDepth + 3) {
        inValue = false;
        inInlineString = false;
    } else if (inInlineString) {
        inlineText.onEnd(scanner);
    } else if (depth == sheetDataDepth + 2) {
        // inCell is false when the <c> lay outside a <row> or its reference failed, so such an
        // element adds nothing.
        if (inCell)
            finishCell();
    } else if (depth == sheetDataDepth + 1) {
        inRow = false;
    } else if (depth == sheetDataDepth) {
        // The rest of the part is never scanned, not even for well-formedness.
        done = true;
    }
}

void WorksheetReader::onText()
{
    if (inValue)
        value += scanner.text();
    else if (inInlineString)
        inlineText.onText(scanner);
    else
        return;
    // Checked after each piece, so a huge run stops reading before it fills memory. stop() sets
    // done, which ends the loop in read().
    if (value.size() > maxWorkbookTextBytes || inlineText.text().size() > maxWorkbookTextBytes)
        stop(WorkbookProblem::TooLarge,
             QStringLiteral("a cell of more than %1 bytes").arg(maxWorkbookTextBytes));
}

// A row without a number follows the previous one.
void WorksheetReader::startRow()
{
    inRow = true;
    // Reset so that unreferenced cells in this row start at column A.
    column = -1;
    if (const auto number = scanner.attribute("r")) {
        int rowNumber = 0;
        if (!parseRowNumber(trimmed(*number), rowNumber))
            return stop(WorkbookProblem::Damaged,
                        QStringLiteral("the row number \"%1\"").arg(uncheckedUtf8(*number)));
        row = rowNumber - 1;
    } else {
        // Before any row, -1 becomes 0. At the limit the row stays maxRows, one past the last
        // 0-based row, for addCell to refuse.
        row = std::min(row + 1, int(SheetTable::maxRows));
    }
}

// A cell without a reference follows the previous one in its row.
void WorksheetReader::startCell()
{
    if (const auto reference = scanner.attribute("r")) {
        if (!parseCellReference(trimmed(*reference), cellRow, cellColumn))
            return stop(WorkbookProblem::Damaged,
                        QStringLiteral("the cell reference \"%1\"").arg(uncheckedUtf8(*reference)));
    } else {
        // A referenced cell takes its row from its reference, not from the enclosing <row>.
        cellRow = row;
        cellColumn = std::min(column + 1, int(SheetTable::maxColumns));
    }
    // Kept even for a referenced cell, so the next cell without a reference follows this one.
    column = cellColumn;
    type = cellType(scanner.attribute("t"));
    inCell = true;
    value.clear();
    inlineText.clear();
}

void WorksheetReader::finishCell()
{
    inCell = false;
    switch (type) {
    case CellType::SharedString:
        return addSharedString(trimmed(value));
    case CellType::InlineString:
        // Some writers put an inline string's text in <v>.
        return addUtf8(inlineText.text().empty() ? value : inlineText.text());
    case CellType::Number:
        return addNumber(trimmed(value));
    case CellType::Boolean:
        return addBoolean(trimmed(value));
    case CellType::FormulaString:
    case CellType::Other:
        return addUtf8(value);
    case CellType::Date:
        return addDate(trimmed(value));
    case CellType::Error:
        return addText(uncheckedUtf8(value));
    }
}

void WorksheetReader::addText(QStringView cellText)
{
    // An empty text is no value, wherever it stands.
    if (cellText.isEmpty())
        return;
    if (!table.addCell(cellRow, cellColumn, cellText))
        stop(WorkbookProblem::TooLarge,
             QStringLiteral("a value beyond Excel's last row or column, or more text than the "
                            "import keeps"));
}

void WorksheetReader::addUtf8(std::string_view utf8)
{
    text.resize(0);
    appendWorkbookText(text, utf8);
    addText(text);
}

void WorksheetReader::addNumber(std::string_view value)
{
    if (value.empty())
        return;
    // from_chars takes no '+', which XML numbers may carry.
    if (value.front() == '+')
        value.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size())
        return stop(WorkbookProblem::Damaged,
                    QStringLiteral("the number \"%1\"").arg(uncheckedUtf8(value)));
    addText(numberText(number));
}

void WorksheetReader::addSharedString(std::string_view value)
{
    if (value.empty())
        return;
    std::size_t index = 0;
    // Parsing into an unsigned size takes no sign. An index equal to the table's size is already
    // out of range: "3" fails against a table of three strings.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
    if (error != std::errc() || end != value.data() + value.size() || index >= strings.size())
        return stop(WorkbookProblem::Damaged,
                    QStringLiteral("the shared string number \"%1\" (the table holds %2)")
                        .arg(uncheckedUtf8(value))
                        .arg(strings.size()));
    addText(strings.at(index));
}

void WorksheetReader::addBoolean(std::string_view value)
{
    if (value.empty())
        return;
    // Only these four spellings count; anything else is damaged.
    if (value == "1" || value == "true")
        return addText(booleanText(true));
    if (value == "0" || value == "false")
        return addText(booleanText(false));
    stop(WorkbookProblem::Damaged,
         QStringLiteral("the truth value \"%1\"").arg(uncheckedUtf8(value)));
}

// A date reads as the serial day number other writers store for it, laid out as any number;
// a text that is no ISO 8601 date stays as it is written.
void WorksheetReader::addDate(std::string_view value)
{
    // The serial is laid out by numberText, as any number would be.
    if (const std::optional<double> serial = serialDayNumber(value, dates))
        return addText(numberText(*serial));
    addText(uncheckedUtf8(value));
}

void WorksheetReader::stop(WorkbookProblem problem, const QString &detail)
{
    // The first problem wins; a later stop(), or one after a normal end, changes nothing.
    if (done)
        return;
    done = true;
    result = {problem, detail};
}

} // namespace

WorkbookResult readWorksheet(XmlByteSource &part, const SharedStrings &strings, DateSystem dates,
                             SheetTable &table)
{
    // strings must already hold the shared string table, since each cell looks up its index as
    // soon as it is read.
    return WorksheetReader(part, strings, dates, table).read();
}
