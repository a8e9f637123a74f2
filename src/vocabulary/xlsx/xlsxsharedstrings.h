// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include "vocabulary/workbook.h"

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class XmlByteSource;

// The shared string table of a workbook. A quarter of a million strings cost their
// characters and four bytes each, not a QString apiece, and nothing is ever copied as the
// table grows: characters are written once into blocks that never move, and so are the
// offsets. (A single pool grown by doubling is copied at every growth, each time to fresh
// memory that must be faulted in; on a large table that cost more than the decoding.)
class SharedStrings
{
public:
    // As many characters as the sheet itself may keep, and more strings than a sheet of a
    // million two-column rows needs several times over.
    static constexpr std::size_t maxCharacters = std::size_t(SheetTable::maxPoolCharacters);
    static constexpr std::size_t maxStrings = std::size_t(1) << 24;

    std::size_t size() const { return count; }
    QStringView at(std::size_t index) const;

    // Adds a string given as it stands in the part. False, adding nothing, when the table
    // would outgrow its limits.
    bool append(std::string_view utf8);

private:
    // Memory aligned to huge pages, and freed as such.
    struct FreeMemory
    {
        void operator()(void *memory) const;
    };
    template <typename Unit> using LargeArray = std::unique_ptr<Unit[], FreeMemory>;
    template <typename Unit> static LargeArray<Unit> allocateLarge(std::size_t units);

    // Each string is its length (one unit below 0x8000, else two) and its characters, within
    // one block. Offsets count through the blocks, each block spanning blockUnits of them; a
    // string longer than a block gets a block of its own size, spanning as many offsets as
    // it would take blocks.
    static constexpr int blockBits = 20;
    static constexpr std::uint32_t blockUnits = std::uint32_t(1) << blockBits;
    // The offsets go in runs of a fixed size: a sheet repeats strings from anywhere in the
    // table, and a lookup should cost one miss in the offsets, not a deque's two.
    static constexpr int startRunBits = 19;
    static constexpr std::size_t startRunSize = std::size_t(1) << startRunBits;

    std::uint32_t placeFor(std::size_t units);

    std::vector<LargeArray<char16_t>> blocks; // null where a long string's block spans
    std::uint32_t nextFree = 0;               // where the next string may start
    std::vector<LargeArray<std::uint32_t>> starts;
    std::size_t count = 0;
    std::size_t characters = 0;
};

// Reads the shared string table part (sharedStrings.xml).
WorkbookResult readSharedStrings(XmlByteSource &part, SharedStrings &strings);
