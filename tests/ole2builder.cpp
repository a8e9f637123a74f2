// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "ole2builder.h"

namespace {

// Special values for allocation table entries: endOfChain closes a chain, while tableSector and
// difatSector mark the sectors holding the table itself and the DIFAT.
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 freeSector = 0xFFFFFFFF; // also "no entry" in the directory's links
constexpr quint32 tableSector = 0xFFFFFFFD;
constexpr quint32 difatSector = 0xFFFFFFFC;
// Streams strictly shorter than this go into the mini stream, so a stream of exactly 4096 bytes
// gets sectors of its own.
constexpr int miniStreamCutoff = 4096;
constexpr int miniSectorBytes = 64;
constexpr int entryBytes = 128;
// The header has slots for this many allocation table sectors; any further ones are listed in
// DIFAT sectors.
constexpr int headerListedSectors = 109;

// Writes the low size bytes of value at offset at, least significant first: value 0x0102 with size
// 2 gives bytes 02 01. The array must already reach at + size.
void put(QByteArray &bytes, int at, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Pads up to the next multiple: 100 bytes with multiple 64 leave rest 36 and grow by 28 to 128. An
// empty array stays empty.
QByteArray padded(QByteArray bytes, int multiple, char filler = '\0')
{
    const int rest = bytes.size() % multiple;
    if (rest != 0)
        bytes.append(multiple - rest, filler);
    return bytes;
}

// Each value becomes four little-endian bytes, and the 0xFF padding makes every unused four-byte
// entry read as freeSector.
QByteArray words(const QVector<quint32> &values, int multiple)
{
    QByteArray bytes(values.size() * 4, '\0');
    for (int i = 0; i < values.size(); ++i)
        put(bytes, 4 * i, values[i], 4);
    return padded(bytes, multiple, '\xFF'); // unused entries are free sectors
}

// Rounds up: 4096 bytes in 512-byte sectors take 8, 4097 take 9, and 0 take none.
int sectorsFor(int bytes, int sectorBytes)
{
    return (bytes + sectorBytes - 1) / sectorBytes;
}

// An allocation table filled chain by chain, each chain in consecutive sectors.
struct Chains
{
    QVector<quint32> next;

    // Appends one chain at the end of the table and returns its first index. Each entry points to
    // the next index, and the last holds endOfChain. With three entries present, add(2) writes 4
    // and endOfChain at indexes 3 and 4 and returns 3. add(0) writes nothing and returns
    // endOfChain, which callers store as the start of an empty chain.
    quint32 add(int count)
    {
        const quint32 first = quint32(next.size());
        for (int i = 0; i < count; ++i)
            next << (i + 1 < count ? quint32(next.size() + 1) : endOfChain);
        return count > 0 ? first : endOfChain;
    }
};

// Widens each ASCII byte of the name to a UTF-16LE unit. The stored name length counts the
// terminator, so "Book" gives 10. The left sibling is always empty.
QByteArray directoryEntry(const QByteArray &name, int type, quint32 right, quint32 child,
                          quint32 firstSector, quint64 size)
{
    QByteArray entry(entryBytes, '\0');
    for (int i = 0; i < name.size(); ++i)
        put(entry, 2 * i, quint8(name[i]), 2);
    put(entry, 0x40, quint64(2 * (name.size() + 1)), 2);
    entry[0x42] = char(type);
    entry[0x43] = 1; // black: the siblings form a chain to the right, not a balanced tree
    put(entry, 0x44, freeSector, 4);
    put(entry, 0x48, right, 4);
    put(entry, 0x4C, child, 4);
    put(entry, 0x74, firstSector, 4);
    put(entry, 0x78, size, 8);
    return entry;
}

struct Layout
{
    int sectorBytes;
    int tableSectors = 1;
    int difatSectors = 0;
    int contentSectors = 0;

    int perSector() const { return sectorBytes / 4; }
    // The table must cover its own sectors and the DIFAT's too.
    void fit()
    {
        // Grows the table one sector at a time until its entries cover every sector. With 128
        // entries per 512-byte sector and 200 content sectors, one table sector fails (128 < 201)
        // and two hold (256 >= 202). DIFAT sectors appear only past 109 table sectors, and each
        // one lists perSector - 1 of them.
        for (;;) {
            const int beyondHeader = qMax(0, tableSectors - headerListedSectors);
            difatSectors = sectorsFor(beyondHeader, perSector() - 1);
            if (tableSectors * perSector() >= tableSectors + difatSectors + contentSectors)
                return;
            ++tableSectors;
        }
    }
};

QByteArray header(const Layout &layout, int sectorShift, quint32 firstDirectorySector,
                  int directorySectors, quint32 firstMiniTableSector, int miniTableSectors)
{
    QByteArray bytes(layout.sectorBytes, '\0');
    bytes.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put(bytes, 0x18, 0x3E, 2);
    // Version 3 goes with 512-byte sectors and 4 with 4096-byte ones, matching the sector shift
    // written next.
    put(bytes, 0x1A, sectorShift == 9 ? 3 : 4, 2);
    put(bytes, 0x1C, 0xFFFE, 2); // little-endian
    put(bytes, 0x1E, quint64(sectorShift), 2);
    put(bytes, 0x20, 6, 2); // mini sectors of 64 bytes
    // The directory sector count is written only for 4096-byte sectors and left zero for 512-byte
    // ones.
    put(bytes, 0x28, sectorShift == 9 ? 0 : quint64(directorySectors), 4);
    put(bytes, 0x2C, quint64(layout.tableSectors), 4);
    put(bytes, 0x30, firstDirectorySector, 4);
    put(bytes, 0x38, miniStreamCutoff, 4);
    put(bytes, 0x3C, firstMiniTableSector, 4);
    put(bytes, 0x40, quint64(miniTableSectors), 4);
    // The first DIFAT sector sits right after the table's sectors, which is where compoundFile
    // places it.
    put(bytes, 0x44, layout.difatSectors > 0 ? quint32(layout.tableSectors) : endOfChain, 4);
    put(bytes, 0x48, quint64(layout.difatSectors), 4);
    // The table starts at sector 0, so the header lists sectors 0 up to 108 at most and marks its
    // remaining slots free.
    for (int i = 0; i < headerListedSectors; ++i)
        put(bytes, 0x4C + 4 * i, i < layout.tableSectors ? quint32(i) : freeSector, 4);
    return bytes;
}

// The table's sectors beyond the header's 109, each DIFAT sector ending in the next one.
QByteArray difat(const Layout &layout)
{
    QVector<quint32> entries;
    for (int sector = headerListedSectors; sector < layout.tableSectors; ++sector) {
        entries << quint32(sector);
        // The last slot of each DIFAT sector links to the next one. DIFAT sector k sits at
        // tableSectors + k, so its successor is tableSectors + k + 1, and the final one holds
        // endOfChain.
        if (entries.size() % layout.perSector() == layout.perSector() - 1) {
            const int difatIndex = entries.size() / layout.perSector();
            entries << (difatIndex + 1 < layout.difatSectors
                            ? quint32(layout.tableSectors + difatIndex + 1)
                            : endOfChain);
        }
    }
    // Fills the last DIFAT sector with free entries but keeps its final slot as the end of the
    // chain.
    while (entries.size() % layout.perSector() != 0)
        entries << (entries.size() % layout.perSector() == layout.perSector() - 1 ? endOfChain
                                                                                  : freeSector);
    return layout.difatSectors > 0 ? words(entries, layout.sectorBytes) : QByteArray();
}

} // namespace

QByteArray compoundFile(const QVector<Ole2Stream> &streams, int sectorShift)
{
    const int sectorBytes = 1 << sectorShift;
    QByteArray miniStream;
    Chains miniChains;
    QVector<quint32> firstSectors;
    QByteArray largeStreams;
    for (const Ole2Stream &stream : streams) {
        // Mini streams are chained in 64-byte units and stored back to back. Each is padded to 64
        // bytes so that its chain matches its place in the mini stream.
        if (stream.bytes.size() < miniStreamCutoff) {
            firstSectors << miniChains.add(sectorsFor(stream.bytes.size(), miniSectorBytes));
            miniStream += padded(stream.bytes, miniSectorBytes);
        } else {
            firstSectors << 0; // placed below, once the sectors before them are known
        }
    }
    const QByteArray miniTable =
        miniChains.next.isEmpty() ? QByteArray() : words(miniChains.next, sectorBytes);
    // Counts the root entry plus one entry per stream; two streams take 384 bytes, which is one
    // 512-byte sector.
    const int directorySectors = sectorsFor(entryBytes * (1 + streams.size()), sectorBytes);

    Layout layout{sectorBytes};
    // Every sector after the DIFAT must be counted before fit() runs, since the table's size
    // depends on the total.
    layout.contentSectors = directorySectors + miniTable.size() / sectorBytes +
                            sectorsFor(miniStream.size(), sectorBytes);
    for (const Ole2Stream &stream : streams)
        if (stream.bytes.size() >= miniStreamCutoff)
            layout.contentSectors += sectorsFor(stream.bytes.size(), sectorBytes);
    layout.fit();

    Chains table;
    // Table indexes equal the file's sector numbers after the header: the table's own sectors come
    // first, then the DIFAT's, then the chains.
    table.next.fill(tableSector, layout.tableSectors);
    for (int i = 0; i < layout.difatSectors; ++i)
        table.next << difatSector;
    // These add calls must follow the order in which the parts are concatenated in the return
    // statement, because each chain takes the next free indexes.
    const quint32 firstDirectorySector = table.add(directorySectors);
    const quint32 firstMiniTableSector = table.add(miniTable.size() / sectorBytes);
    // The root entry points at this chain; with no mini streams it is endOfChain and the mini
    // stream size is 0.
    const quint32 miniStreamSector = table.add(sectorsFor(miniStream.size(), sectorBytes));
    for (int i = 0; i < streams.size(); ++i) {
        if (streams[i].bytes.size() >= miniStreamCutoff) {
            firstSectors[i] = table.add(sectorsFor(streams[i].bytes.size(), sectorBytes));
            largeStreams += padded(streams[i].bytes, sectorBytes);
        }
    }

    // Entry 0 is the root and its child is entry 1. Each stream entry's right sibling is the next
    // entry, so the streams form a single chain.
    QByteArray directory =
        directoryEntry("Root Entry", 5, freeSector, streams.isEmpty() ? freeSector : 1,
                       miniStreamSector, quint64(miniStream.size()));
    for (int i = 0; i < streams.size(); ++i) {
        const quint32 right = i + 1 < streams.size() ? quint32(i + 2) : freeSector;
        directory += directoryEntry(streams[i].name, 2, right, freeSector, firstSectors[i],
                                    quint64(streams[i].bytes.size()));
    }

    // The table bytes fill exactly tableSectors sectors because fit() made its entries fit, and
    // words() already padded the mini table to whole sectors.
    return header(layout, sectorShift, firstDirectorySector, directorySectors, firstMiniTableSector,
                  miniTable.size() / sectorBytes) +
           words(table.next, sectorBytes) + difat(layout) + padded(directory, sectorBytes) +
           miniTable + padded(miniStream, sectorBytes) + largeStreams;
}
