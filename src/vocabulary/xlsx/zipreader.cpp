// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/xlsx/zipreader.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// The readers compare each of these against `le32` of the four bytes where a record should begin.
enum Signature : std::uint32_t {
    LocalHeader = 0x04034b50,
    CentralHeader = 0x02014b50,
    EndRecord = 0x06054b50,
    Zip64EndRecord = 0x06064b50,
    Zip64Locator = 0x07064b50,
};

// These are the only two methods `start()` accepts; any other value in a member's header is
// refused before its data is touched.
enum Method : std::uint16_t { Stored = 0, Deflated = 8 };

// The end record's fixed part; its last two bytes, at offset 20, give the length of the comment
// that may follow it.
constexpr std::uint64_t endRecordBytes = 22;
// The comment length is a 16-bit field, so the end record starts at most 22 + 65535 bytes before
// the end of the file.
constexpr std::uint64_t maxCommentBytes = 0xFFFF;
// The Zip64 locator sits immediately before the end record, so `readEndRecord` looks for it 20
// bytes earlier.
constexpr std::uint64_t zip64LocatorBytes = 20;
constexpr std::uint64_t zip64EndRecordBytes = 56;
constexpr std::size_t centralHeaderBytes = 46;
constexpr std::size_t localHeaderBytes = 30;
constexpr std::uint16_t zip64ExtraField = 0x0001;
// Each refill of the inflater's input reads at most this many compressed bytes, however large the
// member.
constexpr std::size_t inputChunkBytes = 64 * 1024;

// A fuzzing build leaves checksums unchecked: the fuzzer's changes to a member's data should
// reach the XML scanner, not stop at the checksum.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool checksumsChecked = false;
#else
constexpr bool checksumsChecked = true;
#endif

// Returns 32 bits rather than 16 so that `le32` can shift the upper half left by 16 in unsigned
// arithmetic.
std::uint32_t le16(const std::uint8_t *p)
{
    return std::uint32_t(p[0] | (p[1] << 8));
}

std::uint32_t le32(const std::uint8_t *p)
{
    return le16(p) | (le16(p + 2) << 16);
}

std::uint64_t le64(const std::uint8_t *p)
{
    return le32(p) | (std::uint64_t(le32(p + 4)) << 32);
}

// Where a size or offset does not fit its 32 bits (16 for counts), the header holds all
// ones and the Zip64 extra field the true value, the fields present in this order.
void readZip64Extra(const std::uint8_t *extra, std::size_t size, ZipEntry &entry)
{
    // Each extra field is a 2-byte id, a 2-byte length and its data. The length is clipped to the
    // bytes left, so a field that claims too much cannot carry reads past `size`.
    for (std::size_t at = 0; at + 4 <= size;) {
        const std::uint32_t id = le16(extra + at);
        const std::size_t length = std::min<std::size_t>(le16(extra + at + 2), size - at - 4);
        const std::uint8_t *field = extra + at + 4;
        at += 4 + length;
        if (id != zip64ExtraField)
            continue;
        std::size_t used = 0;
        // Only values whose header field is all ones appear in the Zip64 field, in this order. If
        // only the compressed size is 0xFFFFFFFF, the field's first 8 bytes go to
        // `compressedSize`, and `size` and `localHeaderOffset` keep their header values.
        for (std::uint64_t *value :
             {&entry.size, &entry.compressedSize, &entry.localHeaderOffset}) {
            if (*value != 0xFFFFFFFF)
                continue;
            // A field too short for the next wanted value leaves that value, and any after it, at
            // all ones.
            if (used + 8 > length)
                return;
            *value = le64(field + used);
            used += 8;
        }
        // Only the first Zip64 field is used.
        return;
    }
}

// One entry of the central directory; returns its length, 0 where the bytes end inside it.
std::size_t readCentralHeader(const std::uint8_t *header, std::size_t available, ZipEntry &entry)
{
    if (available < centralHeaderBytes)
        return 0;
    // The name, extra field and comment lengths sit at offsets 28, 30 and 32. The comment is
    // counted only so that the next entry is found.
    const std::size_t nameBytes = le16(header + 28);
    const std::size_t extraBytes = le16(header + 30);
    const std::size_t entryBytes = centralHeaderBytes + nameBytes + extraBytes + le16(header + 32);
    if (available < entryBytes)
        return 0;
    entry.flags = std::uint16_t(le16(header + 8));
    entry.method = std::uint16_t(le16(header + 10));
    entry.crc = le32(header + 16);
    entry.compressedSize = le32(header + 20);
    entry.size = le32(header + 24);
    entry.localHeaderOffset = le32(header + 42);
    // The name is kept as raw bytes, with no decoding, so `findData` can compare it byte for byte
    // with the local header's copy.
    entry.name.assign(reinterpret_cast<const char *>(header + centralHeaderBytes), nameBytes);
    readZip64Extra(header + centralHeaderBytes + nameBytes, extraBytes, entry);
    return entryBytes;
}

} // namespace

bool ZipArchive::open(RandomAccessBytes &file)
{
    // The archive keeps this pointer, so `file` must outlive the archive and any later use of it.
    bytes = &file;
    std::uint64_t endRecordAt = 0;
    Directory directory;
    // Each step runs only if the one before it succeeded; whichever fails has already stored its
    // reason in `error`.
    return findEndRecord(endRecordAt) && readEndRecord(endRecordAt, directory) &&
           readDirectory(directory);
}

// The end record closes the file, followed only by a comment of up to 64 KiB; the last
// signature whose comment fits the file is taken.
bool ZipArchive::findEndRecord(std::uint64_t &at)
{
    const std::uint64_t size = bytes->size();
    if (size < endRecordBytes)
        return fail(QStringLiteral("the file is too short for a zip"));
    const std::uint64_t tailBytes = std::min(size, endRecordBytes + maxCommentBytes);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(tailBytes));
    if (!bytes->readAt(size - tailBytes, tail.data(), tail.size()))
        return fail(QStringLiteral("the end of the file cannot be read"));
    // Scans backward from the last offset where a whole 22-byte record still fits. In a 100-byte
    // file the whole file is read, and `i` runs from 78 down to 0.
    for (std::size_t i = tail.size() - endRecordBytes + 1; i-- > 0;) {
        if (le32(tail.data() + i) == EndRecord &&
            i + endRecordBytes + le16(tail.data() + i + 20) <= tail.size()) {
            at = size - tailBytes + i;
            return true;
        }
    }
    return fail(QStringLiteral("no end of central directory record"));
}

bool ZipArchive::readEndRecord(std::uint64_t at, Directory &directory)
{
    std::uint8_t record[endRecordBytes];
    // The result goes unchecked because `findEndRecord` has just read these bytes.
    bytes->readAt(at, record, sizeof record); // found there a moment ago
    directory.count = le16(record + 10);
    directory.size = le32(record + 12);
    directory.offset = le32(record + 16);
    std::uint8_t locator[zip64LocatorBytes];
    // A Zip64 archive is recognised by the locator signature alone. When the locator is there, its
    // record replaces the count, size and offset just read.
    if (at >= zip64LocatorBytes && bytes->readAt(at - zip64LocatorBytes, locator, sizeof locator) &&
        le32(locator) == Zip64Locator)
        return readZip64EndRecord(locator, directory);
    // All ones in the 16-bit count or the 32-bit size or offset mean the true value is held only
    // in a Zip64 record.
    if (directory.count == 0xFFFF || directory.size == 0xFFFFFFFF || directory.offset == 0xFFFFFFFF)
        return fail(QStringLiteral("a Zip64 directory without its Zip64 end record"));
    return true;
}

// Zip64 puts a record of 64-bit counts before the end record, and a locator between them.
bool ZipArchive::readZip64EndRecord(const std::uint8_t *locator, Directory &directory)
{
    std::uint8_t record[zip64EndRecordBytes];
    // The locator's 64-bit offset of the Zip64 end record starts at byte 8.
    const std::uint64_t recordAt = le64(locator + 8);
    if (!bytes->readAt(recordAt, record, sizeof record) || le32(record) != Zip64EndRecord)
        return fail(QStringLiteral("the Zip64 locator points to no Zip64 end record"));
    directory.count = le64(record + 32);
    directory.size = le64(record + 40);
    directory.offset = le64(record + 48);
    return true;
}

// The central directory, read whole: it lies within the file, so it is no larger than the
// file. Its entries end where its bytes or its signatures end, whatever the count says.
bool ZipArchive::readDirectory(const Directory &directory)
{
    // Checked before the vector is allocated, so a damaged size larger than the file never reaches
    // the allocation.
    if (!bytes->holds(directory.offset, directory.size))
        return fail(QStringLiteral("the central directory lies outside the file"));
    std::vector<std::uint8_t> table(std::size_t(directory.size));
    if (!bytes->readAt(directory.offset, table.data(), table.size()))
        return fail(QStringLiteral("the central directory cannot be read"));
    std::size_t at = 0;
    // Reading stops at the first bytes that do not begin with a central header signature, even if
    // the declared count is larger.
    while (at + 4 <= table.size() && le32(table.data() + at) == CentralHeader) {
        ZipEntry entry;
        const std::size_t entryBytes =
            readCentralHeader(table.data() + at, table.size() - at, entry);
        if (entryBytes == 0)
            return fail(QStringLiteral("the central directory is cut off"));
        members.push_back(std::move(entry));
        at += entryBytes;
    }
    // Only requires some entry when the count is not zero. A count of 5 with 3 entries parsed
    // passes, and a count of 0 with none parsed passes too.
    if (members.size() < std::min<std::uint64_t>(directory.count, 1))
        return fail(QStringLiteral("the central directory holds no entry where it should"));
    return true;
}

// Returns false so that callers can write `return fail(...)`.
bool ZipArchive::fail(const QString &why)
{
    error = why;
    return false;
}

struct ZipMemberReader::Inflater
{
    // A negative window size selects raw deflate with no zlib header or trailer, which is how zip
    // stores deflated data. The zeroed `stream` leaves zlib's default allocators in place.
    Inflater() { initialised = inflateInit2(&stream, -MAX_WBITS) == Z_OK; } // raw deflate
    ~Inflater()
    {
        // `inflateEnd` is called only after a successful `inflateInit2`.
        if (initialised)
            inflateEnd(&stream);
    }

    z_stream stream{};
    bool initialised = false;
    std::unique_ptr<unsigned char[]> input{new unsigned char[inputChunkBytes]};
};

// Nothing is read here. Header checks and the search for the data wait for the first `read()`.
ZipMemberReader::ZipMemberReader(RandomAccessBytes &file, const ZipEntry &entry)
    : file(file), entry(entry)
{
}

ZipMemberReader::~ZipMemberReader() = default;

std::ptrdiff_t ZipMemberReader::read(char *into, std::size_t capacity)
{
    // A failure is permanent: every later call returns -1 without touching the file.
    if (failed)
        return -1;
    if (!started && !start())
        return -1;
    if (finished)
        return 0;
    // zlib's `avail_out` is a `uInt`, so a larger request is cut down to what it can hold.
    capacity = std::min<std::size_t>(capacity, std::numeric_limits<uInt>::max());
    return entry.method == Stored ? readStored(into, capacity) : readDeflated(into, capacity);
}

bool ZipMemberReader::start()
{
    started = true;
    // All checks on the directory entry come before `findData`, so a refused member costs no reads
    // of the file.
    if (entry.isEncrypted())
        return refuse(QStringLiteral("the member is encrypted"));
    if (entry.method != Stored && entry.method != Deflated)
        return refuse(QStringLiteral("compression method %1 is not supported").arg(entry.method));
    if (entry.size > maxInflatedBytes)
        return refuse(QStringLiteral("the member declares %1 bytes").arg(entry.size));
    // Stored data is copied unchanged, so its two sizes must be equal for the size check in
    // `delivered` to hold.
    if (entry.method == Stored && entry.size != entry.compressedSize)
        return refuse(QStringLiteral("a stored member's two sizes differ"));
    if (!findData())
        return false;
    if (entry.method == Deflated) {
        inflater = std::make_unique<Inflater>();
        if (!inflater->initialised)
            return refuse(QStringLiteral("the inflater cannot start"));
    }
    return true;
}

// The member's data follows its local header, which must name the same member.
bool ZipMemberReader::findData()
{
    std::uint8_t header[localHeaderBytes];
    if (!file.readAt(entry.localHeaderOffset, header, sizeof header) || le32(header) != LocalHeader)
        return refuse(QStringLiteral("the member's local header is missing"));
    // The local header's name and extra lengths, at offsets 26 and 28, are used here because its
    // extra field may differ in length from the central one.
    const std::size_t nameBytes = le16(header + 26);
    std::string name(nameBytes, '\0');
    if (!file.readAt(entry.localHeaderOffset + localHeaderBytes, name.data(), nameBytes) ||
        name != entry.name)
        return refuse(QStringLiteral("the member's local header names another member"));
    dataOffset = entry.localHeaderOffset + localHeaderBytes + nameBytes + le16(header + 28);
    // Makes sure every compressed byte lies inside the file before any of them is read.
    if (!file.holds(dataOffset, entry.compressedSize))
        return refuse(QStringLiteral("the member runs past the end of the file"));
    return true;
}

std::ptrdiff_t ZipMemberReader::readStored(char *into, std::size_t capacity)
{
    // A zero-byte member reads no bytes, and `atEnd` is true at once, so the first call finishes
    // with 0.
    const std::size_t count = std::size_t(std::min<std::uint64_t>(capacity, entry.size - inflated));
    if (!file.readAt(dataOffset + inflated, into, count))
        return fail(QStringLiteral("the member cannot be read"));
    return delivered(into, count, inflated + count == entry.size);
}

// Inflates until some bytes come out or the deflate stream ends.
std::ptrdiff_t ZipMemberReader::readDeflated(char *into, std::size_t capacity)
{
    z_stream &stream = inflater->stream;
    stream.next_out = reinterpret_cast<Bytef *>(into);
    stream.avail_out = uInt(capacity);
    bool atEnd = false;
    for (;;) {
        // Input is topped up only when zlib has taken all it was given and compressed bytes
        // remain.
        if (stream.avail_in == 0 && compressedRead < entry.compressedSize && !refillInput())
            return -1;
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            atEnd = true;
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR)
            return fail(QStringLiteral("the compressed data is damaged"));
        // Returns as soon as any output exists, instead of waiting until `into` is full.
        if (stream.avail_out < capacity)
            break;
        // With no output, no input left and no stream end, the deflate stream stops before its
        // end.
        if (status == Z_BUF_ERROR) // nothing left to inflate, and no end
            return fail(QStringLiteral("the compressed data is cut short"));
    }
    return delivered(into, capacity - stream.avail_out, atEnd);
}

bool ZipMemberReader::refillInput()
{
    const std::size_t count = std::size_t(
        std::min<std::uint64_t>(entry.compressedSize - compressedRead, inputChunkBytes));
    // Uses `refuse`, whose false return leads `readDeflated` to return -1.
    if (!file.readAt(dataOffset + compressedRead, inflater->input.get(), count))
        return refuse(QStringLiteral("the member cannot be read"));
    compressedRead += count;
    inflater->stream.next_in = inflater->input.get();
    inflater->stream.avail_in = uInt(count);
    return true;
}

// Counts and checks the bytes on their way out; at the end of the member, its sizes and
// checksum must match what the directory says.
std::ptrdiff_t ZipMemberReader::delivered(const char *data, std::size_t count, bool atEnd)
{
    inflated += count;
    // Checked on each chunk, so a member inflating past its declared size fails at the first chunk
    // that goes over. With 10 declared bytes, a 16-byte chunk fails.
    if (inflated > entry.size)
        return fail(
            QStringLiteral("the member holds more than its declared %1 bytes").arg(entry.size));
    // The checksum runs over every delivered chunk in order and is compared only once the member
    // ends.
    crc = std::uint32_t(crc32_z(crc, reinterpret_cast<const Bytef *>(data), count));
    if (atEnd) {
        finished = true;
        if (inflated != entry.size)
            return fail(QStringLiteral("the member holds %1 of its declared %2 bytes")
                            .arg(inflated)
                            .arg(entry.size));
        // Outside fuzzing builds, a mismatch fails the last read, even though the bytes it wrote
        // are already in `into`.
        if (checksumsChecked && crc != entry.crc)
            return fail(QStringLiteral("the member's checksum does not match its data"));
    }
    return std::ptrdiff_t(count);
}

// Used where a bool is returned. It sets `failed`, so `read()` returns -1 from then on.
bool ZipMemberReader::refuse(const QString &why)
{
    failed = true;
    error = why;
    return false;
}

// The same failure, shaped as the -1 that `read()` returns.
std::ptrdiff_t ZipMemberReader::fail(const QString &why)
{
    refuse(why);
    return -1;
}
