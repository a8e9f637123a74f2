// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "zipbuilder.h"

#include <zlib.h>

namespace {

// Writes the low size bytes of value, least significant first, as zip fields are laid out. For
// example, 0x0201 with size 4 gives 01 02 00 00. Any bits beyond size bytes are dropped.
QByteArray littleEndian(std::uint64_t value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Raw deflate of bytes ending in a full flush: byte-aligned, with no reference to
// anything before it, so that copies of it can follow one another in one stream.
QByteArray deflatedBlock(const QByteArray &bytes)
{
    z_stream stream{};
    // A window of -15 selects raw deflate, with no zlib header or checksum, which is the form a
    // zip member's data takes.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // The bound plus 64 spare bytes is sized so that a single deflate call holds all the output,
    // including the flush's closing bytes.
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FULL_FLUSH);
    // total_out counts the bytes deflate wrote, so the unused rest of the buffer is cut off.
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Holds the member's bytes as they go into the archive, with the CRC-32 and length of its
// uncompressed content.
struct Packed
{
    QByteArray data;
    std::uint32_t crc = 0;
    std::int64_t size = 0;
};

std::uint32_t crcOf(const QByteArray &bytes)
{
    return std::uint32_t(
        crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// A stored member is the plain concatenation of head, repeats and tail. A deflated one joins
// separately flushed blocks: head, times copies of one repeated block, then tail. The CRC is built
// with crc32_combine from the parts' CRCs and lengths. For example, head "ab" with "x" repeated 3
// times gets the CRC of "abxxx" and size 5, without building those bytes.
Packed packMember(const ZipMember &member)
{
    Packed result;
    if (member.stored) {
        result.data = member.head + member.repeated.repeated(int(member.times)) + member.tail;
        result.crc = crcOf(result.data);
        result.size = result.data.size();
        return result;
    }
    // With times at zero, the repeated part is never deflated.
    const QByteArray repeatedBlock =
        member.times > 0 ? deflatedBlock(member.repeated) : QByteArray();
    result.data = deflatedBlock(member.head);
    for (std::int64_t i = 0; i < member.times; ++i)
        result.data += repeatedBlock;
    result.data += deflatedBlock(member.tail);
    // Each block ends in a full flush and so does not set the final bit, which leaves the stream
    // ending only here.
    result.data += QByteArray("\x03\x00", 2); // a final, empty block

    const std::uint32_t repeatedCrc = crcOf(member.repeated);
    std::uint32_t crc = crcOf(member.head);
    // Each call appends one more copy's CRC given its length, so huge repeat counts cost calls,
    // not memory.
    for (std::int64_t i = 0; i < member.times; ++i)
        crc = std::uint32_t(crc32_combine(crc, repeatedCrc, member.repeated.size()));
    result.crc = std::uint32_t(crc32_combine(crc, crcOf(member.tail), member.tail.size()));
    // Worked in 64 bits, so gigabyte totals from times * repeated.size() do not wrap.
    result.size = member.head.size() + member.times * member.repeated.size() + member.tail.size();
    return result;
}

// What a header says of a member: its checksum and sizes, true or declared.
struct Declared
{
    std::uint64_t crc;
    std::uint64_t compressed;
    std::uint64_t size;
};

// A negative declared field means the true value from packed is used; zero or more replaces it.
// For example, declaredSize 10 on a 5-byte member makes every header say 10.
Declared declared(const ZipMember &member, const Packed &packed)
{
    return {member.declaredCrc >= 0 ? std::uint64_t(member.declaredCrc) : packed.crc,
            std::uint64_t(member.declaredCompressedSize >= 0 ? member.declaredCompressedSize
                                                             : packed.data.size()),
            std::uint64_t(member.declaredSize >= 0 ? member.declaredSize : packed.size)};
}

// An all-ones 32-bit field tells a reader to take the value from the Zip64 extra field instead.
constexpr std::uint64_t inZip64Field = 0xFFFFFFFF;

// Builds a local header, or a central one when central is set. A local header of a member with a
// data descriptor carries zeros for CRC and sizes. localName replaces the name only in the local
// header. In the flags, bit 0 marks encryption and bit 3 a data descriptor. The method is 8 for
// deflate and 0 for stored.
QByteArray header(std::uint32_t signature, const ZipMember &member, const Packed &packed,
                  std::uint64_t localOffset, bool central, bool zip64)
{
    Declared values = declared(member, packed);
    if (!central && member.dataDescriptor)
        values = {0, 0, 0};
    const QByteArray name =
        !central && !member.localName.isEmpty() ? member.localName : member.name;
    QByteArray extra;
    if (zip64) {
        const QByteArray fields = littleEndian(values.size, 8) +
                                  littleEndian(values.compressed, 8) +
                                  (central ? littleEndian(localOffset, 8) : QByteArray());
        // Extra field id 0x0001, then its length: 16 bytes locally, 24 in the central header with
        // the local offset.
        extra = littleEndian(0x0001, 2) + littleEndian(std::uint64_t(fields.size()), 2) + fields;
    }
    const std::uint64_t flags =
        (member.encrypted ? 0x0001 : 0) | (member.dataDescriptor ? 0x0008 : 0);
    QByteArray bytes = littleEndian(signature, 4);
    if (central)
        bytes += littleEndian(zip64 ? 45 : 20, 2); // made by
    bytes +=
        littleEndian(zip64 ? 45 : 20, 2) + littleEndian(flags, 2) +
        littleEndian(member.stored ? 0 : 8, 2) + littleEndian(0, 4) // time and date
        + littleEndian(values.crc, 4) + littleEndian(zip64 ? inZip64Field : values.compressed, 4) +
        littleEndian(zip64 ? inZip64Field : values.size, 4) +
        littleEndian(std::uint64_t(name.size()), 2) + littleEndian(std::uint64_t(extra.size()), 2);
    // Comment length, disk number, internal and external attributes are all zero, followed by the
    // local header's offset.
    if (central)
        bytes += littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(0, 4) +
                 littleEndian(zip64 ? inZip64Field : localOffset, 4);
    return bytes + name + extra;
}

// Uses the declared values, so false sizes or a false CRC appear here as well. Sizes take 8 bytes
// under zip64 and 4 otherwise.
QByteArray dataDescriptor(const ZipMember &member, const Packed &packed, bool zip64)
{
    const Declared values = declared(member, packed);
    const int sizeBytes = zip64 ? 8 : 4;
    return littleEndian(0x08074b50, 4) + littleEndian(values.crc, 4) +
           littleEndian(values.compressed, sizeBytes) + littleEndian(values.size, sizeBytes);
}

// The end records: Zip64's record and locator where asked for, then the classic one.
QByteArray endRecords(std::uint64_t count, std::uint64_t directorySize,
                      std::uint64_t directoryOffset, bool zip64)
{
    QByteArray bytes;
    if (zip64) {
        // The Zip64 end record follows the central directory directly, and the locator written
        // after it points back to this offset.
        const std::uint64_t recordOffset = directoryOffset + directorySize;
        // 44 is the record's length after its signature and this length field. Disk numbers are
        // zero.
        bytes += littleEndian(0x06064b50, 4) + littleEndian(44, 8) + littleEndian(45, 2) +
                 littleEndian(45, 2) + littleEndian(0, 4) + littleEndian(0, 4) +
                 littleEndian(count, 8) + littleEndian(count, 8) + littleEndian(directorySize, 8) +
                 littleEndian(directoryOffset, 8);
        // The locator gives disk 0, the record's offset and a total of one disk.
        bytes += littleEndian(0x07064b50, 4) + littleEndian(0, 4) + littleEndian(recordOffset, 8) +
                 littleEndian(1, 4);
    }
    // Under zip64 the classic record holds only saturated markers, so the counts and offsets must
    // come from the Zip64 record.
    const auto field = [zip64](std::uint64_t value, std::uint64_t saturated) {
        return zip64 ? saturated : value;
    };
    return bytes + littleEndian(0x06054b50, 4) + littleEndian(0, 2) + littleEndian(0, 2) +
           littleEndian(field(count, 0xFFFF), 2) + littleEndian(field(count, 0xFFFF), 2) +
           littleEndian(field(directorySize, inZip64Field), 4) +
           littleEndian(field(directoryOffset, inZip64Field), 4) + littleEndian(0, 2);
}

} // namespace

// Each member's local header offset is the archive length before it. Central headers build up
// alongside the members and follow all the data, starting at the archive length reached at that
// point.
QByteArray zipArchive(const QVector<ZipMember> &members, bool zip64)
{
    QByteArray archive;
    QByteArray directory;
    for (const ZipMember &member : members) {
        const Packed packed = packMember(member);
        const auto offset = std::uint64_t(archive.size());
        archive += header(0x04034b50, member, packed, offset, false, zip64) + packed.data;
        if (member.dataDescriptor)
            archive += dataDescriptor(member, packed, zip64);
        directory += header(0x02014b50, member, packed, offset, true, zip64);
    }
    const auto directoryOffset = std::uint64_t(archive.size());
    return archive + directory +
           endRecords(std::uint64_t(members.size()), std::uint64_t(directory.size()),
                      directoryOffset, zip64);
}

QByteArray zipOf(const QVector<QPair<QByteArray, QByteArray>> &members)
{
    QVector<ZipMember> zipMembers;
    // Each pair becomes a ZipMember with no repeats and nothing overridden, so it is deflated.
    for (const auto &[name, bytes] : members)
        zipMembers << ZipMember(name, bytes);
    return zipArchive(zipMembers);
}

// Returns four members: content types, package relationships pointing to xl/workbook.xml, a
// workbook naming one sheet "Words" as rId1, and the workbook's relationships. withSharedStrings
// only adds an rId2 link to sharedStrings.xml. Neither the sheet nor the shared strings part is
// among the members.
QVector<ZipMember> workbookMembers(bool withSharedStrings)
{
    const QByteArray relationships =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray workbookRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        relationships + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (withSharedStrings)
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + relationships +
                        "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    workbookRels += "</Relationships>";

    ZipMember types(
        "[Content_Types].xml",
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    ZipMember packageRels(
        "_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
            relationships +
            "/officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>");
    ZipMember workbook(
        "xl/workbook.xml",
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"" +
            relationships +
            "\"><sheets><sheet name=\"Words\" sheetId=\"1\" "
            "r:id=\"rId1\"/></sheets></workbook>");
    ZipMember rels("xl/_rels/workbook.xml.rels", workbookRels);
    return {types, packageRels, workbook, rels};
}
