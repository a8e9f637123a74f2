// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include "vocabulary/workbook.h"
#include "vocabulary/xlsx/xmlscanner.h"
#include "vocabulary/xlsx/zipreader.h"

#include <string>
#include <string_view>
#include <vector>

// The package layer of an .xlsx file: its parts (zip members) and the relationships that
// lead from one part to the next.

// The member that holds the part with this name ("xl/workbook.xml"), matching letter case
// only where no member has the exact name: writers disagree on "Sheet1.xml" and
// "sheet1.xml", and a few wrote "\" between folders. Null where there is none.
const ZipEntry *findPart(const ZipArchive &zip, std::string_view partName);

// Streams a zip member to the scanner, a chunk at a time: no part is ever inflated whole,
// and nothing is allocated from the sizes the zip declares.
class ZipPartSource : public XmlByteSource
{
public:
    ZipPartSource(const ZipArchive &zip, const ZipEntry &member) : member(zip.file(), member) {}
    std::ptrdiff_t read(char *into, std::size_t capacity) override
    {
        return member.read(into, capacity);
    }
    QString failure() const override { return member.errorText(); }

private:
    ZipMemberReader member;
};

struct Relationship
{
    std::string id;
    std::string type;   // the last segment of the type: "worksheet", "officeDocument", ...
    std::string target; // the part name it leads to, resolved; empty for external targets
};

// The relationships part of a part: "_rels/.rels" for the package (partName ""),
// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
std::string relationshipsPartName(std::string_view partName);

// Reads the relationships of `sourcePart` from its relationships part, resolving targets
// against the source's folder.
WorkbookResult readRelationships(XmlByteSource &part, std::string_view sourcePart,
                                 std::vector<Relationship> &relationships);

// The part a relationship target leads to: absolute ("/xl/sharedStrings.xml") or relative
// to the source part's folder, with "." and ".." resolved. Empty when it leaves the package.
std::string resolveTarget(std::string_view sourcePart, std::string_view target);

// The part that lists every part's content type.
inline constexpr std::string_view contentTypesPartName = "[Content_Types].xml";

// The part that the content types give a workbook's main-document type (.xlsx, .xlsm,
// .xltx, ...; transitional and Strict alike), as a part name ("xl/workbook.xml"); left
// empty where there is none.
WorkbookResult readWorkbookContentType(XmlByteSource &part, std::string &workbookPart);

const Relationship *findRelationship(const std::vector<Relationship> &relationships,
                                     std::string_view id);
const Relationship *findRelationshipOfType(const std::vector<Relationship> &relationships,
                                           std::string_view type);
