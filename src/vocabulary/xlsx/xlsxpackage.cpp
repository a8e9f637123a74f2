// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/xlsx/xlsxpackage.h"

#include <algorithm>
#include <cstring>

namespace {

// Member names compare with "\" taken as "/": some writers put it between folders.
char separatorsAsSlash(char c)
{
    return c == '\\' ? '/' : c;
}

// Folds only ASCII A–Z and also maps "\" to "/", so a case-blind comparison keeps the separator
// rule; other bytes, including those of UTF-8 letters, must match exactly.
char foldedCase(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : separatorsAsSlash(c);
}

// The lengths are checked first because each fold maps one byte to one byte, so names of different
// length can never match.
template <typename Fold> bool sameName(std::string_view a, std::string_view b, Fold fold)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// The member with this name, else the first whose name differs only in letter case.
const ZipEntry *memberNamed(const ZipArchive &zip, std::string_view name)
{
    // The first case-blind hit is only remembered and the loop goes on, so an exact name later in
    // the list still wins: with members "Sheet1.xml" and "sheet1.xml", asking for "sheet1.xml"
    // returns the second.
    const ZipEntry *match = nullptr;
    for (const ZipEntry &entry : zip.entries()) {
        // Folder entries are skipped so that a folder never stands in for a part.
        if (entry.isFolder())
            continue;
        if (sameName(entry.name, name, separatorsAsSlash))
            return &entry;
        if (!match && sameName(entry.name, name, foldedCase))
            match = &entry;
    }
    return match;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The high digit is read only when two more characters follow, and a '%' without two hex
        // digits after it is copied as it is, so "a%2" and "a%zz" come back unchanged.
        const int high = i + 2 < text.size() ? hexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigitValue(text[i + 2]) : -1;
        if (text[i] == '%' && low >= 0) {
            decoded += char(high * 16 + low);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Gives the whole URI when it has no slash; a relationship type such as
// ".../relationships/worksheet" becomes "worksheet".
std::string_view lastSegment(std::string_view uri)
{
    const auto slash = uri.rfind('/');
    return slash == std::string_view::npos ? uri : uri.substr(slash + 1);
}

// Keeps the trailing slash ("xl/workbook.xml" gives "xl/") so that a relative target can be
// appended directly; a name with no folder gives "".
std::string folderOf(std::string_view partName)
{
    const auto slash = partName.rfind('/');
    return slash == std::string_view::npos ? std::string()
                                           : std::string(partName.substr(0, slash + 1));
}

// Thousands of pivot tables and drawings would still stay below this.
constexpr std::size_t maxRelationships = 100000;

} // namespace

const ZipEntry *findPart(const ZipArchive &zip, std::string_view partName)
{
    if (partName.empty())
        return nullptr;
    // The literal name is tried first, so a member whose name really contains '%' is still found;
    // decoding is only a second attempt.
    if (const ZipEntry *member = memberNamed(zip, partName))
        return member;
    // Targets are URIs: "sheet%201.xml" names the member "sheet 1.xml".
    if (partName.find('%') != std::string_view::npos)
        return memberNamed(zip, percentDecoded(partName));
    return nullptr;
}

std::string relationshipsPartName(std::string_view partName)
{
    const auto slash = partName.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : partName.substr(0, slash + 1);
    const std::string_view name =
        slash == std::string_view::npos ? partName : partName.substr(slash + 1);
    // For partName "" both folder and name are empty, which gives "_rels/.rels".
    return std::string(folder) + "_rels/" + std::string(name) + ".rels";
}

std::string resolveTarget(std::string_view sourcePart, std::string_view target)
{
    // Some writers put Windows folder separators into targets.
    std::string uri(target);
    std::replace(uri.begin(), uri.end(), '\\', '/');
    // A leading "/" makes the target absolute; otherwise the source's folder comes first. For
    // example, "xl/workbook.xml" with "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml".
    std::string path = uri.substr(0, 1) == "/" ? uri.substr(1) : folderOf(sourcePart) + uri;
    std::vector<std::string_view> segments;
    std::string_view rest(path);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (segment == "..") {
            // A ".." with nothing left to remove would climb above the package root, so the empty
            // result is returned: "xl/" + "../../x" ends here on its second "..".
            if (segments.empty())
                return std::string();
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    // The segments are views into path, which lives until the return; they are joined with single
    // slashes and no leading slash.
    std::string resolved;
    for (const std::string_view segment : segments) {
        if (!resolved.empty())
            resolved += '/';
        resolved += segment;
    }
    return resolved;
}

WorkbookResult readRelationships(XmlByteSource &part, std::string_view sourcePart,
                                 std::vector<Relationship> &relationships)
{
    XmlScanner scanner(part, 16 * 1024);
    for (;;) {
        switch (scanner.next()) {
        case XmlScanner::Token::StartElement:
            // Only Relationship elements directly under the root element count, whatever the root
            // is named.
            if (scanner.depth() == 2 && scanner.name() == "Relationship") {
                // The limit is checked before appending, so no more than maxRelationships entries
                // are added; the caller's vector is appended to and never cleared.
                if (relationships.size() >= maxRelationships)
                    return {WorkbookProblem::TooLarge,
                            QStringLiteral("more relationships than any workbook has")};
                // External targets are stored with an empty target, which findRelationshipOfType
                // and the sheet lookup treat as leading nowhere. A missing attribute becomes an
                // empty string.
                const bool external = scanner.attribute("TargetMode").value_or("") == "External";
                relationships.push_back(
                    {std::string(scanner.attribute("Id").value_or("")),
                     std::string(lastSegment(scanner.attribute("Type").value_or(""))),
                     external
                         ? std::string()
                         : resolveTarget(sourcePart, scanner.attribute("Target").value_or(""))});
            }
            break;
        case XmlScanner::Token::EndElement:
        case XmlScanner::Token::Text:
            break;
        case XmlScanner::Token::EndOfDocument:
            return {};
        case XmlScanner::Token::Error:
            return {WorkbookProblem::Damaged, scanner.errorText()};
        }
    }
}

namespace {

// "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", and the
// template and macro-enabled kinds: "...spreadsheetml.template.main+xml",
// "application/vnd.ms-excel.sheet.macroEnabled.main+xml", ...
bool isWorkbookContentType(std::string_view type)
{
    const auto startsWith = [type](std::string_view start) {
        return type.substr(0, start.size()) == start;
    };
    constexpr std::string_view main = ".main+xml";
    // The type must be longer than ".main+xml", so that suffix on its own does not match; for
    // example "application/vnd.ms-excel.sheet.macroEnabled.main+xml" passes both tests.
    const bool isMain = type.size() > main.size() && type.substr(type.size() - main.size()) == main;
    return isMain && (startsWith("application/vnd.openxmlformats-officedocument.spreadsheetml.") ||
                      startsWith("application/vnd.ms-excel."));
}

} // namespace

WorkbookResult readWorkbookContentType(XmlByteSource &part, std::string &workbookPart)
{
    XmlScanner scanner(part, 16 * 1024);
    for (;;) {
        switch (scanner.next()) {
        case XmlScanner::Token::StartElement:
            if (scanner.depth() == 2 && scanner.name() == "Override" &&
                isWorkbookContentType(scanner.attribute("ContentType").value_or(""))) {
                // PartName is absolute ("/xl/workbook.xml"), and resolving it against "" strips
                // the slash. An Override that resolves to empty leaves workbookPart empty and the
                // scan goes on to the next one.
                workbookPart = resolveTarget("", scanner.attribute("PartName").value_or(""));
                if (!workbookPart.empty())
                    return {};
            }
            break;
        case XmlScanner::Token::EndElement:
        case XmlScanner::Token::Text:
            break;
        // Reaching the end without a match still counts as success; the caller tests workbookPart
        // for emptiness.
        case XmlScanner::Token::EndOfDocument:
            return {};
        case XmlScanner::Token::Error:
            return {WorkbookProblem::Damaged, scanner.errorText()};
        }
    }
}

const Relationship *findRelationship(const std::vector<Relationship> &relationships,
                                     std::string_view id)
{
    // The first relationship with the id wins; any later duplicate is never seen.
    for (const Relationship &relationship : relationships) {
        if (relationship.id == id)
            return &relationship;
    }
    return nullptr;
}

const Relationship *findRelationshipOfType(const std::vector<Relationship> &relationships,
                                           std::string_view type)
{
    for (const Relationship &relationship : relationships) {
        // An entry with an empty target (external, or resolved out of the package) is passed over,
        // so a later entry of the same type can still be found.
        if (relationship.type == type && !relationship.target.empty())
            return &relationship;
    }
    return nullptr;
}
