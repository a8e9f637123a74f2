// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/workbook.h"

#include "vocabulary/randomaccessbytes.h"
#include "vocabulary/xls/biffreader.h"
#include "vocabulary/xls/compoundfile.h"
#include "vocabulary/xlsx/xlsxreader.h"
#include "vocabulary/xlsx/zipreader.h"

#include <QFileInfo>

#include <cstring>

namespace {

// An OLE2 container fails as Damaged when it cannot be opened; the encryption check comes before
// any search for a workbook stream.
WorkbookResult readOle2(RandomAccessBytes &file, SheetTable &table)
{
    CompoundFile ole;
    if (!ole.open(file))
        return {WorkbookProblem::Damaged, "broken OLE2 container: " + ole.errorText()};

    // An encrypted .xlsx is an OLE2 container holding the encrypted zip.
    if (ole.findStream("EncryptedPackage"))
        return {WorkbookProblem::Encrypted, QStringLiteral("encrypted Office Open XML workbook")};

    // "Workbook" is tried before "Book", and the first one found is read and returned; its name
    // goes to the BIFF reader, which uses it to tell the version when the BOF leaves it out.
    for (const char *name : {"Workbook", "Book"}) {
        const CompoundFile::Stream *entry = ole.findStream(name);
        if (!entry)
            continue;
        const std::unique_ptr<RandomAccessBytes> stream = ole.openStream(*entry);
        if (!stream)
            return {WorkbookProblem::Damaged, "broken OLE2 container: " + ole.errorText()};
        return readBiffWorkbook(*stream, name, table);
    }
    return {WorkbookProblem::NotAWorkbook,
            QStringLiteral("OLE2 file without a Workbook or Book stream (not an Excel workbook)")};
}

// A zip that cannot be opened is Damaged; the .xlsx reader handles everything after that.
WorkbookResult readZip(RandomAccessBytes &file, SheetTable &table)
{
    ZipArchive zip;
    if (!zip.open(file))
        return {WorkbookProblem::Damaged, "broken zip container: " + zip.errorText()};
    return readXlsxWorkbook(zip, table);
}

// BIFF2-4 workbooks are bare record streams that start with a BOF record.
bool startsWithBiffBof(const unsigned char *head, std::size_t size)
{
    if (size < 4)
        return false;
    // The type is read little-endian: bytes 09 02 give 0x0209; only the four listed BOF types are
    // accepted.
    const unsigned recordType = head[0] | (head[1] << 8);
    return head[1] <= 0x08 && (recordType & 0xFF) == 0x09 &&
           (recordType == 0x0009 || recordType == 0x0209 || recordType == 0x0409 ||
            recordType == 0x0809);
}

WorkbookResult readBytes(RandomAccessBytes &file, SheetTable &table)
{
    // The head is zero-filled and only min(size, 8) bytes are read, so a 3-byte file matches none
    // of the tests below. An empty file reads zero bytes successfully and ends as NotAWorkbook,
    // not CannotOpen.
    unsigned char head[8] = {};
    const std::size_t headSize = std::size_t(std::min<std::uint64_t>(file.size(), sizeof head));
    if (!file.readAt(0, head, headSize))
        return {WorkbookProblem::CannotOpen, QStringLiteral("the file cannot be read")};

    // The OLE2 magic needs all 8 bytes; a zip needs only "PK" in a head of at least 4.
    if (headSize == sizeof head && std::memcmp(head, compoundFileMagic, sizeof head) == 0)
        return readOle2(file, table);
    if (headSize >= 4 && head[0] == 'P' && head[1] == 'K')
        return readZip(file, table);
    if (startsWithBiffBof(head, headSize))
        return readBiffWorkbook(file, "", table);
    return {WorkbookProblem::NotAWorkbook,
            QStringLiteral("neither an OLE2 nor a zip container nor a BIFF stream")};
}

} // namespace

WorkbookResult readFirstSheet(const QString &path, SheetTable &table)
{
    // Existence and folders are checked before opening so each gets its own detail text.
    const QFileInfo info(path);
    if (!info.exists())
        return {WorkbookProblem::CannotOpen, QStringLiteral("no such file")};
    if (info.isDir())
        return {WorkbookProblem::CannotOpen, QStringLiteral("a folder, not a file")};

    FileBytes file;
    if (!file.open(path))
        return {WorkbookProblem::CannotOpen, file.errorString()};
    return readBytes(file, table);
}

WorkbookResult readFirstSheet(const char *data, std::size_t size, SheetTable &table)
{
    // MemoryBytes only points at the caller's buffer, which must stay alive until this call
    // returns.
    MemoryBytes bytes(data, size);
    return readBytes(bytes, table);
}
