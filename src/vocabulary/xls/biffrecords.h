// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

// The record layer of the .xls reader: records read in large chunks from the workbook
// stream, and the strings that run on from one record into CONTINUE records (the shared
// string table above all). Nothing here allocates from a size the file declares; every
// buffer grows only with bytes that are actually present.

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class RandomAccessBytes;

namespace biff {

enum RecordType : std::uint16_t {
    Formula = 0x0006, // BIFF2 and BIFF5-8; BIFF3 and BIFF4 have their own numbers below
    Eof = 0x000A,
    FilePass = 0x002F,
    Continue = 0x003C,
    CodePage = 0x0042,
    WsBool = 0x0081,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    RString = 0x00D6,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    Formula3 = 0x0206,
    String = 0x0207,
    Rk = 0x027E,
    Formula4 = 0x0406,
    // BIFF2 cells, which carry three attribute bytes instead of an XF index.
    Integer2 = 0x0002,
    Number2 = 0x0003,
    Label2 = 0x0004,
    BoolErr2 = 0x0005,
    String2 = 0x0007,
};

// Every BIFF version has its own BOF record number (BIFF2, 3, 4, 5-8).
inline bool isBof(std::uint16_t type)
{
    return type == 0x0009 || type == 0x0209 || type == 0x0409 || type == 0x0809;
}

inline std::uint16_t u16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

inline std::uint32_t u32(const std::uint8_t *p)
{
    return std::uint32_t(u16(p)) | (std::uint32_t(u16(p + 2)) << 16);
}

double f64(const std::uint8_t *p);

struct Record
{
    std::uint16_t type = 0;
    std::uint16_t size = 0;
    const std::uint8_t *data = nullptr; // valid until the next call to next() or seek()
};

// Reads records one after another through a buffer that always holds the whole current
// record (a record is at most 4 + 65535 bytes), refilled in large chunks.
class RecordStream
{
public:
    enum class Stop { None, End, Truncated, ReadFailed };

    explicit RecordStream(RandomAccessBytes &input);

    // The next record; false at the end of the stream, or when the stream ends inside
    // a record or cannot be read (stop() tells which).
    bool next(Record &record);
    // Makes the next call to next() deliver the record just read once more.
    void unread();
    // Goes to the record that starts at this stream offset; false beyond the stream.
    bool seek(std::uint64_t offset);

    Stop stop() const { return stopped; }

private:
    bool ensureBuffered(std::size_t bytes);
    bool refill();

    RandomAccessBytes &input;
    std::uint64_t streamSize;
    std::vector<std::uint8_t> chunk;
    std::uint64_t chunkOffset = 0; // stream offset of chunk[0]
    std::size_t chunkUsed = 0;     // bytes of chunk that hold stream data
    std::size_t cursor = 0;        // where the next record starts in chunk
    std::size_t lastRecord = 0;    // where the record just read starts in chunk
    Stop stopped = Stop::None;
};

// A growing run of UTF-16 units. It grows with realloc(), which glibc carries out for
// large blocks by remapping their pages: a pool of a few megabytes then grows without
// copying and without touching fresh memory twice, which std::u16string cannot do.
class Utf16Buffer
{
public:
    // Appends count units, left for the caller to write; returns where they start.
    char16_t *extend(std::size_t count);
    void push_back(char16_t unit) { *extend(1) = unit; }
    void clear() { used = 0; }

    const char16_t *data() const { return units.get(); }
    std::size_t size() const { return used; }

private:
    struct Free
    {
        void operator()(char16_t *units) const;
    };
    std::unique_ptr<char16_t, Free> units;
    std::size_t used = 0;
    std::size_t capacity = 0;
};

// The characters of one string, appended to a UTF-16 buffer as they arrive from a record
// and its CONTINUE records. 8-bit ("compressed") characters are taken as Latin-1; for
// the 8-bit code page strings of BIFF2-5 that is a byte-for-byte copy that the caller
// decodes afterwards.
class Characters
{
public:
    // How a string goes on in a CONTINUE record: Excel starts it with a fresh option
    // byte (8 or 16 bits per character from there on); Gnumeric just goes on with the
    // bytes, even in the middle of a UTF-16 unit.
    enum class Continuation { OptionByte, Raw };

    Characters(std::uint32_t count, bool wide, Continuation continuation);

    // Appends characters from the start of data to out; returns the bytes used.
    std::size_t take(Utf16Buffer &out, const std::uint8_t *data, std::size_t size);
    // The same from the payload of a CONTINUE record.
    std::size_t takeContinued(Utf16Buffer &out, const std::uint8_t *data, std::size_t size);

    bool complete() const { return remaining == 0; }

private:
    std::uint32_t remaining;
    bool wide;
    Continuation continuation;
    int heldByte = -1; // the low byte of a UTF-16 unit split by a record boundary
};

// The shared string table (SST) of a BIFF8 workbook: one character pool and the end of
// each string in it, so that 65,000 short strings cost little more than their text.
class SharedStrings
{
public:
    std::size_t count() const { return ends.size(); }
    QStringView at(std::size_t index) const;

    // Reading the table: the SST record, then each CONTINUE record that follows it.
    void begin(const std::uint8_t *data, std::size_t size);
    void resume(const std::uint8_t *data, std::size_t size);
    // False when the characters outgrew what a sheet table could ever keep.
    bool withinLimits() const { return !overflow; }

private:
    enum class Part { Header, Characters, Trailer };

    void consume(const std::uint8_t *data, std::size_t size, bool continued);
    std::size_t takeHeader(const std::uint8_t *data, std::size_t size);
    void startCharacters();
    void afterCharacters();
    void endString();

    Utf16Buffer pool;
    std::vector<std::uint32_t> ends;

    // Where the reading stands within the current string.
    Part part = Part::Header;
    std::uint8_t header[9] = {};
    std::size_t headerHave = 0;
    std::size_t headerNeed = 3;
    std::optional<Characters> characters; // of the string being read
    std::uint64_t trailerLeft = 0;        // rich-text runs and phonetic block to skip
    bool overflow = false;
};

} // namespace biff
