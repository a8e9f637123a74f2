// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include "vocabulary/randomaccessbytes.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The signature that a compound file starts with.
extern const unsigned char compoundFileMagic[8];

// The OLE2 compound file that holds an .xls workbook (and an encrypted .xlsx): a small
// file system of fixed-size sectors (512 or 4096 bytes) chained through an allocation
// table, small streams kept in 64-byte sectors of a mini stream with a table of its own,
// and a directory of named entries. Only the streams at the top of the directory are
// reached: that is where a workbook keeps its "Workbook" or "Book" stream.
//
// A damaged or hostile file is refused with a reason, never read outside its bytes: every
// sector chain is walked with a bound and a check for cycles, every sector number and
// offset is checked against the file, and every table grows only with sectors that are
// actually in the file, whatever the header declares. A file cut short is read as far as
// it goes: the workbook reader then finds whether its stream is whole.
class CompoundFile
{
public:
    struct Stream
    {
        QString name;
        std::uint32_t firstSector = 0;
        std::uint64_t size = 0; // as the directory declares it
    };

    // Reads the header, the sector allocation table and the directory; false when the
    // file is no sound compound file (errorText() says why). The file must outlive this.
    bool open(RandomAccessBytes &file);

    // The stream of this name, ignoring letter case (writers spell the workbook stream
    // "Workbook", "WORKBOOK" or "book"); null where there is none.
    const Stream *findStream(std::string_view asciiName) const;
    // The stream's bytes, read through its sector chain; null when the chain is broken
    // (errorText() says how). Valid while this compound file lives.
    std::unique_ptr<RandomAccessBytes> openStream(const Stream &stream);

    QString errorText() const { return error; }

private:
    bool readHeader();
    bool readAllocationTable();
    enum class Listing { Continue, Complete, Failed };

    bool collectTableSectors(std::vector<std::uint32_t> &tableSectors);
    Listing listTableSector(std::uint32_t sector, std::vector<std::uint32_t> &tableSectors,
                            std::vector<bool> &listed);
    bool appendTableSector(std::uint32_t sector, std::vector<std::uint32_t> &table);
    bool readMiniTable();
    bool readDirectory();
    bool visitDirectoryEntry(RandomAccessBytes &directory, std::uint32_t index,
                             std::vector<std::uint32_t> &pending);
    bool openMiniStream();
    bool chainOf(const std::vector<std::uint32_t> &table, std::uint32_t first,
                 std::uint64_t sectorsWanted, std::uint64_t sectorsPresent,
                 std::vector<std::uint32_t> &chain, bool *cutByEnd = nullptr);
    bool fail(const QString &why);

    RandomAccessBytes *file = nullptr;
    int sectorShift = 9;
    int miniSectorShift = 6;
    std::uint64_t miniStreamCutoff = 4096;
    std::uint64_t sectorsInFile = 0;
    std::uint8_t header[512] = {};

    std::vector<std::uint32_t> allocationTable; // the next sector of each sector's chain
    std::vector<std::uint32_t> miniTable;       // the same for the mini stream's sectors
    std::uint32_t rootFirstSector = 0;          // the mini stream's chain
    std::uint64_t rootSize = 0;
    std::unique_ptr<RandomAccessBytes> miniStream;
    std::vector<bool> visitedEntries;
    bool directoryCut = false; // by the end of the file
    std::vector<Stream> topStreams;
    QString error;
};
