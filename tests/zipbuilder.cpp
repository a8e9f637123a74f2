#include "zipbuilder.h"

#include <zlib.h>

namespace {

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
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FULL_FLUSH);
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

struct Deflated
{
    QByteArray data;
    std::uint32_t crc = 0;
    std::int64_t size = 0;
};

Deflated deflateMember(const ZipMember &member)
{
    Deflated result;
    const QByteArray repeatedBlock =
        member.times > 0 ? deflatedBlock(member.repeated) : QByteArray();
    result.data = deflatedBlock(member.head);
    for (std::int64_t i = 0; i < member.times; ++i)
        result.data += repeatedBlock;
    result.data += deflatedBlock(member.tail);
    result.data += QByteArray("\x03\x00", 2); // a final, empty block

    const auto crcOf = [](const QByteArray &bytes) {
        return std::uint32_t(
            crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
    };
    const std::uint32_t repeatedCrc = crcOf(member.repeated);
    std::uint32_t crc = crcOf(member.head);
    for (std::int64_t i = 0; i < member.times; ++i)
        crc = std::uint32_t(crc32_combine(crc, repeatedCrc, member.repeated.size()));
    result.crc = std::uint32_t(crc32_combine(crc, crcOf(member.tail), member.tail.size()));
    result.size = member.head.size() + member.times * member.repeated.size() + member.tail.size();
    return result;
}

QByteArray header(std::uint32_t signature, const ZipMember &member, const Deflated &deflated,
                  std::uint32_t localOffset, bool central)
{
    const std::int64_t size = member.declaredSize >= 0 ? member.declaredSize : deflated.size;
    const std::int64_t compressed =
        member.declaredCompressedSize >= 0 ? member.declaredCompressedSize : deflated.data.size();
    QByteArray bytes = littleEndian(signature, 4);
    if (central)
        bytes += littleEndian(20, 2); // made by
    bytes += littleEndian(20, 2) + littleEndian(0, 2) +
             littleEndian(8, 2)   // version, flags, deflate
             + littleEndian(0, 4) // time and date
             + littleEndian(deflated.crc, 4) + littleEndian(std::uint64_t(compressed), 4) +
             littleEndian(std::uint64_t(size), 4) +
             littleEndian(std::uint64_t(member.name.size()), 2) + littleEndian(0, 2); // extra field
    if (central)
        bytes += littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(0, 4) +
                 littleEndian(localOffset, 4);
    return bytes + member.name;
}

} // namespace

QByteArray zipArchive(const QVector<ZipMember> &members)
{
    QByteArray archive;
    QByteArray directory;
    for (const ZipMember &member : members) {
        const Deflated deflated = deflateMember(member);
        const auto offset = std::uint32_t(archive.size());
        archive += header(0x04034b50, member, deflated, offset, false) + deflated.data;
        directory += header(0x02014b50, member, deflated, offset, true);
    }
    const auto directoryOffset = std::uint32_t(archive.size());
    archive += directory;
    archive += littleEndian(0x06054b50, 4) + littleEndian(0, 2) + littleEndian(0, 2) +
               littleEndian(std::uint64_t(members.size()), 2) +
               littleEndian(std::uint64_t(members.size()), 2) +
               littleEndian(std::uint64_t(directory.size()), 4) + littleEndian(directoryOffset, 4) +
               littleEndian(0, 2);
    return archive;
}

QByteArray zipOf(const QVector<QPair<QByteArray, QByteArray>> &members)
{
    QVector<ZipMember> zipMembers;
    for (const auto &[name, bytes] : members)
        zipMembers << ZipMember(name, bytes);
    return zipArchive(zipMembers);
}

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
