// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/xls/biffrecords.h"

#include "vocabulary/randomaccessbytes.h"
#include "vocabulary/sheettable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace biff {

namespace {

// Room for two of the longest possible records, so that a refill always completes the
// current one and reads ahead a good stretch besides.
constexpr std::size_t chunkCapacity = 2 * (4 + 65535);

} // namespace

double f64(const std::uint8_t *p)
{
    const std::uint64_t bits = std::uint64_t(u32(p)) | (std::uint64_t(u32(p + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

RecordStream::RecordStream(RandomAccessBytes &input)
    : input(input), streamSize(input.size()), chunk(chunkCapacity)
{
}

bool RecordStream::next(Record &record)
{
    if (stopped != Stop::None || !ensureBuffered(4))
        return false;
    const std::uint16_t size = u16(chunk.data() + cursor + 2);
    if (!ensureBuffered(4 + std::size_t(size)))
        return false;
    const std::uint8_t *start = chunk.data() + cursor; // ensureBuffered() may have moved them
    record = {u16(start), size, start + 4};
    lastRecord = cursor;
    cursor += 4 + std::size_t(size);
    return true;
}

void RecordStream::unread()
{
    cursor = lastRecord;
}

bool RecordStream::seek(std::uint64_t offset)
{
    if (offset > streamSize)
        return false;
    stopped = Stop::None;
    if (offset >= chunkOffset && offset <= chunkOffset + chunkUsed) {
        cursor = std::size_t(offset - chunkOffset);
    } else {
        chunkOffset = offset;
        chunkUsed = 0;
        cursor = 0;
    }
    lastRecord = cursor;
    return true;
}

bool RecordStream::ensureBuffered(std::size_t bytes)
{
    if (chunkUsed - cursor >= bytes)
        return true;
    if (!refill())
        return false;
    if (chunkUsed - cursor >= bytes)
        return true;
    // refill() read up to the end of the stream: the record is cut short, or there is none.
    stopped = chunkUsed == cursor ? Stop::End : Stop::Truncated;
    return false;
}

// Drops the bytes before the cursor and reads on from the stream as far as the chunk or
// the stream allows.
bool RecordStream::refill()
{
    std::memmove(chunk.data(), chunk.data() + cursor, chunkUsed - cursor);
    chunkOffset += cursor;
    chunkUsed -= cursor;
    lastRecord = cursor = 0;

    const std::uint64_t position = chunkOffset + chunkUsed;
    const std::uint64_t left = position < streamSize ? streamSize - position : 0;
    const std::size_t wanted = std::size_t(std::min<std::uint64_t>(chunk.size() - chunkUsed, left));
    if (wanted == 0)
        return true;
    if (!input.readAt(position, chunk.data() + chunkUsed, wanted)) {
        stopped = Stop::ReadFailed;
        return false;
    }
    chunkUsed += wanted;
    return true;
}

char16_t *Utf16Buffer::extend(std::size_t count)
{
    if (!units || capacity - used < count) { // never arithmetic on a null pointer
        const std::size_t wanted = std::max({used + count, 2 * capacity, std::size_t(256)});
        void *grown = std::realloc(units.get(), wanted * sizeof(char16_t));
        if (!grown)
            throw std::bad_alloc();
        units.release();
        units.reset(static_cast<char16_t *>(grown));
        capacity = wanted;
    }
    char16_t *start = units.get() + used;
    used += count;
    return start;
}

void Utf16Buffer::Free::operator()(char16_t *units) const
{
    std::free(units);
}

Characters::Characters(std::uint32_t count, bool wide, Continuation continuation)
    : remaining(count), wide(wide), continuation(continuation)
{
}

std::size_t Characters::take(Utf16Buffer &out, const std::uint8_t *data, std::size_t size)
{
    if (!wide) {
        const std::size_t count = std::min<std::size_t>(remaining, size);
        std::copy(data, data + count, out.extend(count));
        remaining -= std::uint32_t(count);
        return count;
    }

    std::size_t used = 0;
    if (heldByte >= 0 && size > 0 && remaining > 0) {
        out.push_back(char16_t(heldByte | (data[0] << 8)));
        heldByte = -1;
        used = 1;
        --remaining;
    }
    const std::size_t count = std::min<std::size_t>(remaining, (size - used) / 2);
    char16_t *units = out.extend(count);
    for (std::size_t i = 0; i < count; ++i, used += 2)
        units[i] = char16_t(u16(data + used));
    remaining -= std::uint32_t(count);
    if (remaining > 0 && used < size)
        heldByte = data[used++]; // half a unit: the record ends inside it
    return used;
}

std::size_t Characters::takeContinued(Utf16Buffer &out, const std::uint8_t *data, std::size_t size)
{
    if (continuation == Continuation::Raw || remaining == 0 || size == 0)
        return take(out, data, size);
    // A fresh option byte; a byte held from the previous record was padding.
    wide = data[0] & 0x01;
    heldByte = -1;
    return 1 + take(out, data + 1, size - 1);
}

QStringView SharedStrings::at(std::size_t index) const
{
    const std::uint32_t start = index == 0 ? 0 : ends[index - 1];
    if (ends[index] == start)
        return QStringView(); // also where the pool has no characters at all
    return QStringView(pool.data() + start, qsizetype(ends[index] - start));
}

void SharedStrings::begin(const std::uint8_t *data, std::size_t size)
{
    *this = SharedStrings();
    // Two counts come first; neither is trusted: the table holds what its bytes hold.
    if (size > 8)
        consume(data + 8, size - 8, false);
}

void SharedStrings::resume(const std::uint8_t *data, std::size_t size)
{
    consume(data, size, true);
}

void SharedStrings::consume(const std::uint8_t *data, std::size_t size, bool continued)
{
    std::size_t at = 0;
    if (continued && part == Part::Characters) {
        at = characters->takeContinued(pool, data, size);
        if (characters->complete())
            afterCharacters();
    }
    while (at < size && !overflow) {
        switch (part) {
        case Part::Header:
            at += takeHeader(data + at, size - at);
            break;
        case Part::Characters:
            at += characters->take(pool, data + at, size - at);
            if (characters->complete())
                afterCharacters();
            break;
        case Part::Trailer: {
            const std::size_t skipped =
                std::size_t(std::min<std::uint64_t>(trailerLeft, size - at));
            at += skipped;
            trailerLeft -= skipped;
            if (trailerLeft == 0)
                endString();
            break;
        }
        }
    }
}

// A string's header: character count, option byte, then the run count if it is rich
// text and the phonetic block's size if it has one. Excel never splits a header over
// two records, but a byte-wise read costs nothing and makes no such assumption.
std::size_t SharedStrings::takeHeader(const std::uint8_t *data, std::size_t size)
{
    std::size_t used = 0;
    while (used < size && headerHave < headerNeed) {
        header[headerHave++] = data[used++];
        if (headerHave == 3)
            headerNeed = 3 + (header[2] & 0x08 ? 2 : 0) + (header[2] & 0x04 ? 4 : 0);
    }
    if (headerHave == headerNeed)
        startCharacters();
    return used;
}

void SharedStrings::startCharacters()
{
    const std::uint8_t options = header[2];
    std::size_t at = 3;
    std::uint64_t richRuns = 0;
    std::uint64_t phoneticSize = 0;
    if (options & 0x08) {
        richRuns = u16(header + at);
        at += 2;
    }
    if (options & 0x04)
        phoneticSize = u32(header + at);
    trailerLeft = 4 * richRuns + phoneticSize;

    part = Part::Characters;
    characters.emplace(u16(header), options & 0x01, Characters::Continuation::OptionByte);
    if (characters->complete())
        afterCharacters();
}

void SharedStrings::afterCharacters()
{
    characters.reset();
    part = Part::Trailer;
    if (trailerLeft == 0)
        endString();
}

void SharedStrings::endString()
{
    part = Part::Header;
    headerHave = 0;
    headerNeed = 3;
    if (pool.size() > std::size_t(SheetTable::maxPoolCharacters)) {
        overflow = true;
        return;
    }
    ends.push_back(std::uint32_t(pool.size()));
}

} // namespace biff
