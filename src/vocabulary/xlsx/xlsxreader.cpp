// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/xlsx/xlsxreader.h"

#include "vocabulary/xlsx/xlsxpackage.h"
#include "vocabulary/xlsx/xlsxsharedstrings.h"
#include "vocabulary/xlsx/xlsxworksheet.h"

namespace {

// Opens a part and hands its stream to `read`; what goes wrong names the part.
template <typename Read>
WorkbookResult readPart(const ZipArchive &zip, const std::string &partName,
                        WorkbookProblem whenMissing, Read read)
{
    const QString name = QString::fromUtf8(partName.data(), int(partName.size()));
    const ZipEntry *member = findPart(zip, partName);
    if (!member)
        return {whenMissing, QStringLiteral("the package has no part %1").arg(name)};
    if (member->isEncrypted())
        return {WorkbookProblem::Encrypted, name + QStringLiteral(" is encrypted")};
    ZipPartSource source(zip, *member);
    WorkbookResult result = read(source);
    if (!result.ok())
        result.detail = name + QStringLiteral(": ") + result.detail;
    return result;
}

// A workbook with more sheets than this is no workbook Excel wrote.
constexpr std::size_t maxSheets = 100000;

// What the workbook part says of its sheets: the relationship id (r:id) of each <sheet> in
// <sheets>, in tab order, and the date system of <workbookPr>.
struct SheetList
{
    std::vector<std::string> ids;
    DateSystem dates = DateSystem::From1900;
};

bool isTrue(std::optional<std::string_view> value)
{
    return value && (*value == "1" || *value == "true");
}

WorkbookResult readSheetList(XmlByteSource &part, SheetList &list)
{
    XmlScanner scanner(part, 16 * 1024);
    bool inSheets = false;
    for (;;) {
        switch (scanner.next()) {
        case XmlScanner::Token::StartElement:
            if (scanner.depth() == 1 && scanner.name() != "workbook")
                return {WorkbookProblem::NotAWorkbook,
                        QStringLiteral("the main part is no workbook")};
            if (scanner.depth() == 2 && scanner.name() == "workbookPr" &&
                isTrue(scanner.attribute("date1904")))
                list.dates = DateSystem::From1904;
            if (scanner.depth() == 2 && scanner.name() == "sheets")
                inSheets = true;
            if (inSheets && scanner.depth() == 3 && scanner.name() == "sheet") {
                if (list.ids.size() >= maxSheets)
                    return {WorkbookProblem::TooLarge, QStringLiteral("too many sheets")};
                list.ids.emplace_back(scanner.attribute("id").value_or(""));
            }
            break;
        case XmlScanner::Token::EndElement:
            if (inSheets && scanner.depth() == 2)
                return {};
            break;
        case XmlScanner::Token::Text:
            break;
        case XmlScanner::Token::EndOfDocument:
            return {};
        case XmlScanner::Token::Error:
            return {WorkbookProblem::Damaged, scanner.errorText()};
        }
    }
}

// The first sheet in tab order that is a worksheet: chart, dialog and macro sheets are
// passed over, as in an .xls workbook.
WorkbookResult findFirstWorksheet(const std::vector<std::string> &sheetIds,
                                  const std::vector<Relationship> &relationships,
                                  const Relationship *&worksheet)
{
    for (const std::string &id : sheetIds) {
        const Relationship *sheet = findRelationship(relationships, id);
        if (!sheet || sheet->target.empty())
            return {WorkbookProblem::Damaged,
                    QStringLiteral("the workbook's sheet \"%1\" leads to no part")
                        .arg(QString::fromStdString(id))};
        if (sheet->type == "worksheet") {
            worksheet = sheet;
            return {};
        }
    }
    if (sheetIds.empty())
        return {WorkbookProblem::Damaged, QStringLiteral("the workbook lists no sheets")};
    return {WorkbookProblem::NotAWorkbook,
            QStringLiteral("the workbook holds no worksheet, only chart or dialog sheets")};
}

// The workbook part: where the package's relationships lead (their officeDocument), or,
// where that part is missing, unreadable or leads nowhere, the part that [Content_Types].xml
// gives a workbook's content type, as the common readers find it. When neither leads to a
// workbook, what was wrong with the relationships is the answer.
WorkbookResult findWorkbookPart(const ZipArchive &zip, std::string &workbookPart)
{
    std::vector<Relationship> packageRelationships;
    WorkbookResult fromRelationships = readPart(
        zip, relationshipsPartName(""), WorkbookProblem::NotAWorkbook,
        [&](XmlByteSource &part) { return readRelationships(part, "", packageRelationships); });
    if (fromRelationships.ok()) {
        if (const Relationship *document =
                findRelationshipOfType(packageRelationships, "officeDocument")) {
            workbookPart = document->target;
            return {};
        }
        fromRelationships = {WorkbookProblem::NotAWorkbook,
                             QStringLiteral("the package has no main document")};
    }

    const WorkbookResult fromContentTypes =
        readPart(zip, std::string(contentTypesPartName), WorkbookProblem::NotAWorkbook,
                 [&](XmlByteSource &part) { return readWorkbookContentType(part, workbookPart); });
    if (fromContentTypes.ok() && !workbookPart.empty())
        return {};
    return fromRelationships;
}

} // namespace

WorkbookResult readXlsxWorkbook(const ZipArchive &zip, SheetTable &table)
{
    std::string workbookPart;
    WorkbookResult result = findWorkbookPart(zip, workbookPart);
    if (!result.ok())
        return result;

    SheetList sheets;
    result = readPart(zip, workbookPart, WorkbookProblem::Damaged,
                      [&](XmlByteSource &part) { return readSheetList(part, sheets); });
    if (!result.ok())
        return result;

    std::vector<Relationship> workbookRelationships;
    result = readPart(zip, relationshipsPartName(workbookPart), WorkbookProblem::Damaged,
                      [&](XmlByteSource &part) {
                          return readRelationships(part, workbookPart, workbookRelationships);
                      });
    if (!result.ok())
        return result;

    const Relationship *worksheet = nullptr;
    result = findFirstWorksheet(sheets.ids, workbookRelationships, worksheet);
    if (!result.ok())
        return result;

    // Read first: the worksheet refers to its strings by number.
    SharedStrings strings;
    if (const Relationship *stringTable =
            findRelationshipOfType(workbookRelationships, "sharedStrings")) {
        result = readPart(zip, stringTable->target, WorkbookProblem::Damaged,
                          [&](XmlByteSource &part) { return readSharedStrings(part, strings); });
        if (!result.ok())
            return result;
    }
    return readPart(zip, worksheet->target, WorkbookProblem::Damaged, [&](XmlByteSource &part) {
        return readWorksheet(part, strings, sheets.dates, table);
    });
}
