// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/xls/compoundfile.h"

#include <algorithm>
#include <cstring>
#include <limits>

const unsigned char compoundFileMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

namespace {

// Sector numbers from here up mark the end of a chain, a free sector or a table's own
// sectors; none of them is a place in the file.
constexpr std::uint32_t firstSpecialSector = 0xFFFFFFFA;
constexpr std::uint32_t endOfChain = 0xFFFFFFFE;
constexpr std::uint32_t noEntry = 0xFFFFFFFF;
constexpr std::uint64_t wholeChain = std::numeric_limits<std::uint64_t>::max();

constexpr std::size_t directoryEntryBytes = 128;
constexpr std::size_t headerListedSectors = 109; // of the allocation table, in the header

enum EntryType : std::uint8_t { StreamEntry = 2, RootEntry = 5 };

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

std::uint64_t sectorsFor(std::uint64_t bytes, int shift)
{
    return (bytes >> shift) + ((bytes & ((std::uint64_t(1) << shift) - 1)) != 0);
}

// UTF-16, up to 31 characters and a NUL; the length field counts bytes with the NUL.
QString entryName(const std::uint8_t *entry)
{
    const std::size_t units = std::min<std::size_t>(le16(entry + 0x40) / 2, 32);
    QString name;
    for (std::size_t i = 0; i < units && le16(entry + 2 * i) != 0; ++i)
        name += QChar(char16_t(le16(entry + 2 * i)));
    return name;
}

// A stream laid out in a chain of equal sectors of other bytes: of the file, whose sector
// 0 follows the header, or of the mini stream.
class ChainedSectors : public RandomAccessBytes
{
public:
    ChainedSectors(RandomAccessBytes &container, std::uint64_t sectorZeroAt, int shift,
                   std::vector<std::uint32_t> chain, std::uint64_t declaredSize)
        : container(container), sectorZeroAt(sectorZeroAt), shift(shift), chain(std::move(chain)),
          streamSize(std::min(declaredSize, presentBytes()))
    {
    }

    std::uint64_t size() const override { return streamSize; }
    bool readAt(std::uint64_t offset, void *into, std::size_t count) override;

private:
    // The chain's bytes that are there: the file may end inside its last sector.
    std::uint64_t presentBytes() const
    {
        if (chain.empty())
            return 0;
        const std::uint64_t sectorBytes = std::uint64_t(1) << shift;
        const std::uint64_t lastAt = sectorZeroAt + (std::uint64_t(chain.back()) << shift);
        const std::uint64_t inLast =
            lastAt < container.size() ? std::min(sectorBytes, container.size() - lastAt) : 0;
        return ((std::uint64_t(chain.size()) - 1) << shift) + inLast;
    }

    RandomAccessBytes &container;
    std::uint64_t sectorZeroAt;
    int shift;
    std::vector<std::uint32_t> chain;
    std::uint64_t streamSize;
};

bool ChainedSectors::readAt(std::uint64_t offset, void *into, std::size_t count)
{
    if (!holds(offset, count))
        return false;
    const std::uint64_t sectorBytes = std::uint64_t(1) << shift;
    auto *out = static_cast<char *>(into);
    while (count > 0) {
        const std::size_t first = std::size_t(offset >> shift);
        const std::uint64_t within = offset & (sectorBytes - 1);
        // Writers put most chains in consecutive sectors: those are read in one go.
        std::size_t last = first;
        std::uint64_t run = sectorBytes - within;
        while (run < count && last + 1 < chain.size() && chain[last + 1] == chain[last] + 1) {
            ++last;
            run += sectorBytes;
        }
        const std::size_t piece = std::size_t(std::min<std::uint64_t>(run, count));
        const std::uint64_t at = sectorZeroAt + (std::uint64_t(chain[first]) << shift) + within;
        if (!container.readAt(at, out, piece))
            return false;
        out += piece;
        offset += piece;
        count -= piece;
    }
    return true;
}

} // namespace

bool CompoundFile::open(RandomAccessBytes &bytes)
{
    file = &bytes;
    return readHeader() && readAllocationTable() && readDirectory();
}

const CompoundFile::Stream *CompoundFile::findStream(std::string_view asciiName) const
{
    const QLatin1String wanted(asciiName.data(), int(asciiName.size()));
    for (const Stream &stream : topStreams) {
        if (stream.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &stream;
    }
    return nullptr;
}

std::unique_ptr<RandomAccessBytes> CompoundFile::openStream(const Stream &stream)
{
    std::vector<std::uint32_t> chain;
    if (stream.size >= miniStreamCutoff) {
        if (!chainOf(allocationTable, stream.firstSector, sectorsFor(stream.size, sectorShift),
                     sectorsInFile, chain))
            return nullptr;
        return std::make_unique<ChainedSectors>(*file, std::uint64_t(1) << sectorShift, sectorShift,
                                                std::move(chain), stream.size);
    }
    if (!openMiniStream() ||
        !chainOf(miniTable, stream.firstSector, sectorsFor(stream.size, miniSectorShift),
                 sectorsFor(miniStream->size(), miniSectorShift), chain))
        return nullptr;
    return std::make_unique<ChainedSectors>(*miniStream, 0, miniSectorShift, std::move(chain),
                                            stream.size);
}

bool CompoundFile::readHeader()
{
    if (!file->readAt(0, header, sizeof header))
        return fail(QStringLiteral("the file is shorter than its header"));
    if (std::memcmp(header, compoundFileMagic, sizeof compoundFileMagic) != 0)
        return fail(QStringLiteral("the file does not start with a compound file's signature"));
    sectorShift = int(le16(header + 0x1E));
    miniSectorShift = int(le16(header + 0x20));
    // Excel writes sectors of 512 bytes (version 3) or 4096 (version 4). Others up to 64 KiB
    // are read as they come; a sector smaller than the header would overlap it.
    if (sectorShift < 9 || sectorShift > 16)
        return fail(QStringLiteral("sectors of 2^%1 bytes").arg(sectorShift));
    if (miniSectorShift < 2 || miniSectorShift > sectorShift)
        return fail(QStringLiteral("mini sectors of 2^%1 bytes").arg(miniSectorShift));
    miniStreamCutoff = le32(header + 0x38);
    const std::uint64_t headerBytes = std::uint64_t(1) << sectorShift;
    const std::uint64_t bodyBytes = file->size() > headerBytes ? file->size() - headerBytes : 0;
    sectorsInFile = std::min<std::uint64_t>(sectorsFor(bodyBytes, sectorShift), firstSpecialSector);
    return true;
}

// The allocation table's own sectors are listed in the header, the first 109 of them, and
// in a chain of DIFAT sectors for the rest. Each may be listed once: so the table, read
// from sectors that are in the file, is never larger than the file.
bool CompoundFile::readAllocationTable()
{
    std::vector<std::uint32_t> tableSectors;
    if (!collectTableSectors(tableSectors))
        return false;
    for (const std::uint32_t sector : tableSectors) {
        if (!appendTableSector(sector, allocationTable))
            return false;
    }
    return true;
}

bool CompoundFile::collectTableSectors(std::vector<std::uint32_t> &tableSectors)
{
    std::vector<bool> listed(std::size_t(sectorsInFile), false);
    for (std::size_t i = 0; i < headerListedSectors; ++i) {
        const Listing listing = listTableSector(le32(header + 0x4C + 4 * i), tableSectors, listed);
        if (listing != Listing::Continue)
            return listing == Listing::Complete;
    }

    const std::size_t perSector = (std::size_t(1) << sectorShift) / 4;
    std::vector<std::uint8_t> difat(4 * perSector);
    std::vector<bool> visited(std::size_t(sectorsInFile), false);
    for (std::uint32_t sector = le32(header + 0x44); sector < sectorsInFile;
         sector = le32(difat.data() + difat.size() - 4)) {
        if (visited[sector])
            return fail(QStringLiteral("the chain of DIFAT sectors runs in a circle"));
        visited[sector] = true;
        if (!file->readAt((std::uint64_t(sector) + 1) << sectorShift, difat.data(), difat.size()))
            return fail(QStringLiteral("a DIFAT sector is cut off"));
        for (std::size_t i = 0; i + 1 < perSector; ++i) {
            const Listing listing =
                listTableSector(le32(difat.data() + 4 * i), tableSectors, listed);
            if (listing != Listing::Continue)
                return listing == Listing::Complete;
        }
    }
    return true; // the DIFAT chain ended, or the file did
}

// Takes one sector of the allocation table from a list; the list ends at the declared
// count, at a free sector, or where the file ends.
CompoundFile::Listing CompoundFile::listTableSector(std::uint32_t sector,
                                                    std::vector<std::uint32_t> &tableSectors,
                                                    std::vector<bool> &listed)
{
    if (tableSectors.size() >= le32(header + 0x2C) || sector >= sectorsInFile)
        return Listing::Complete;
    if (listed[sector]) {
        fail(QStringLiteral("the allocation table lists its sector %1 twice").arg(sector));
        return Listing::Failed;
    }
    listed[sector] = true;
    tableSectors.push_back(sector);
    return Listing::Continue;
}

bool CompoundFile::appendTableSector(std::uint32_t sector, std::vector<std::uint32_t> &table)
{
    const std::size_t sectorBytes = std::size_t(1) << sectorShift;
    std::vector<std::uint8_t> bytes(sectorBytes);
    if (sector >= sectorsInFile ||
        !file->readAt((std::uint64_t(sector) + 1) << sectorShift, bytes.data(), sectorBytes))
        return fail(
            QStringLiteral("an allocation table sector (%1) lies beyond the end of the file")
                .arg(sector));
    for (std::size_t i = 0; i < sectorBytes; i += 4)
        table.push_back(le32(bytes.data() + i));
    return true;
}

// The directory is a tree: the root storage's child, and from each entry its left and
// right siblings. Only that top level is walked; storages below it hold no workbook.
bool CompoundFile::readDirectory()
{
    std::vector<std::uint32_t> chain;
    bool cutByEnd = false;
    if (!chainOf(allocationTable, le32(header + 0x30), wholeChain, sectorsInFile, chain, &cutByEnd))
        return false;
    const std::uint64_t chainBytes = std::uint64_t(chain.size()) << sectorShift;
    ChainedSectors directory(*file, std::uint64_t(1) << sectorShift, sectorShift, std::move(chain),
                             wholeChain);
    directoryCut = cutByEnd || directory.size() < chainBytes;
    std::uint8_t root[directoryEntryBytes];
    if (!directory.readAt(0, root, sizeof root))
        return fail(QStringLiteral("the directory cannot be read"));
    if (root[0x42] != RootEntry)
        return fail(QStringLiteral("the directory does not start with the root storage"));
    rootFirstSector = le32(root + 0x74);
    rootSize = sectorShift == 9 ? le32(root + 0x78) : le64(root + 0x78); // version 3: 32 bits

    visitedEntries.assign(std::size_t(directory.size() / directoryEntryBytes), false);
    visitedEntries[0] = true;
    std::vector<std::uint32_t> pending{le32(root + 0x4C)};
    while (!pending.empty()) {
        const std::uint32_t index = pending.back();
        pending.pop_back();
        if (index == noEntry)
            continue;
        if (!visitDirectoryEntry(directory, index, pending))
            return false;
    }
    return true;
}

// Takes the entry's stream, if it is one, and puts its siblings on the pending list.
bool CompoundFile::visitDirectoryEntry(RandomAccessBytes &directory, std::uint32_t index,
                                       std::vector<std::uint32_t> &pending)
{
    // Entries lost with the end of a file cut short are passed over: the workbook's stream
    // may well be among those that are left.
    if (index >= visitedEntries.size() && directoryCut)
        return true;
    if (index >= visitedEntries.size())
        return fail(QStringLiteral("a directory entry links to entry %1 of %2")
                        .arg(index)
                        .arg(visitedEntries.size()));
    if (visitedEntries[index])
        return fail(QStringLiteral("the directory's entries link in a circle"));
    visitedEntries[index] = true;
    std::uint8_t entry[directoryEntryBytes];
    if (!directory.readAt(std::uint64_t(index) * directoryEntryBytes, entry, sizeof entry))
        return fail(QStringLiteral("the directory cannot be read"));
    pending.push_back(le32(entry + 0x48)); // right, then left: left comes first
    pending.push_back(le32(entry + 0x44));
    if (entry[0x42] != StreamEntry)
        return true;
    const std::uint64_t size = sectorShift == 9 ? le32(entry + 0x78) : le64(entry + 0x78);
    topStreams.push_back({entryName(entry), le32(entry + 0x74), size});
    return true;
}

// Small streams live in 64-byte sectors of the mini stream, which is the root entry's own
// stream, chained through a table of their own.
bool CompoundFile::openMiniStream()
{
    if (miniStream)
        return true;
    std::vector<std::uint32_t> chain;
    if (!chainOf(allocationTable, rootFirstSector, sectorsFor(rootSize, sectorShift), sectorsInFile,
                 chain))
        return false;
    auto stream = std::make_unique<ChainedSectors>(*file, std::uint64_t(1) << sectorShift,
                                                   sectorShift, std::move(chain), rootSize);
    if (!chainOf(allocationTable, le32(header + 0x3C), wholeChain, sectorsInFile, chain))
        return false;
    for (const std::uint32_t sector : chain) {
        if (!appendTableSector(sector, miniTable))
            return false;
    }
    miniStream = std::move(stream);
    return true;
}

// The chain from `first` through `table`, as far as the stream needs or to its end. A chain
// that runs on beyond the sectors present, into sectors the table still knows, was cut by
// the end of the file: the stream ends there, and its reader finds out whether it had all
// it needed. A link outside the table, to a special sector or in a circle is damage.
bool CompoundFile::chainOf(const std::vector<std::uint32_t> &table, std::uint32_t first,
                           std::uint64_t sectorsWanted, std::uint64_t sectorsPresent,
                           std::vector<std::uint32_t> &chain, bool *cutByEnd)
{
    chain.clear();
    std::vector<bool> visited(table.size(), false);
    for (std::uint32_t sector = first; chain.size() < sectorsWanted; sector = table[sector]) {
        if (sector == endOfChain)
            return true;
        if (sector >= firstSpecialSector)
            return fail(QStringLiteral("a sector chain breaks off at a sector marked 0x%1")
                            .arg(sector, 8, 16, QLatin1Char('0')));
        if (sector >= table.size())
            return fail(QStringLiteral("a sector chain leads to sector %1, outside its table of %2")
                            .arg(sector)
                            .arg(table.size()));
        if (sector >= sectorsPresent) {
            if (cutByEnd)
                *cutByEnd = true;
            return true;
        }
        if (visited[sector])
            return fail(QStringLiteral("a sector chain runs in a circle"));
        visited[sector] = true;
        chain.push_back(sector);
    }
    return true;
}

bool CompoundFile::fail(const QString &why)
{
    error = why;
    return false;
}
