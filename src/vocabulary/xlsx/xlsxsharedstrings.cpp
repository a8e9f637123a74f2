// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/xlsx/xlsxsharedstrings.h"

#include "vocabulary/xlsx/xlsxtext.h"
#include "vocabulary/xlsx/xmlscanner.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif
#ifdef _WIN32
#include <malloc.h>
#endif

namespace {

// The length prefix of a string: one unit for the lengths of real cells, two beyond.
constexpr std::uint32_t longLength = 0x8000;

std::uint32_t blockStartAfter(std::uint32_t offset, std::uint32_t blockUnits)
{
    return (offset + blockUnits - 1) & ~(blockUnits - 1);
}

// A huge page on x86-64 and on most arm64 systems.
constexpr std::size_t largePageBytes = std::size_t(2) << 20;

// Windows' C library has no aligned_alloc(), but a pair of its own.
void *allocateAligned(std::size_t alignment, std::size_t bytes)
{
#ifdef _WIN32
    return _aligned_malloc(bytes, alignment);
#else
    return std::aligned_alloc(alignment, bytes);
#endif
}

} // namespace

void SharedStrings::FreeMemory::operator()(void *memory) const
{
#ifdef _WIN32
    _aligned_free(memory);
#else
    std::free(memory);
#endif
}

// A table of a million strings is read once and then looked up in an order all over it:
// in pages of 4 KiB each first touch is a page fault and each lookup a likely TLB miss,
// together a fifth of an import. Where the system lends huge pages on request, we ask.
template <typename Unit>
SharedStrings::LargeArray<Unit> SharedStrings::allocateLarge(std::size_t units)
{
    const std::size_t pages = (units * sizeof(Unit) + largePageBytes - 1) / largePageBytes;
    const std::size_t bytes = pages * largePageBytes;
    void *memory = allocateAligned(largePageBytes, bytes);
    if (!memory)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(memory, bytes, MADV_HUGEPAGE); // only a hint: without it the pages are small
#endif
    return LargeArray<Unit>(static_cast<Unit *>(memory));
}

QStringView SharedStrings::at(std::size_t index) const
{
    const std::uint32_t start = starts[index >> startRunBits][index & (startRunSize - 1)];
    const char16_t *p = blocks[start >> blockBits].get() + (start & (blockUnits - 1));
    if (*p < longLength)
        return QStringView(p + 1, *p);
    const std::uint32_t length = (std::uint32_t(p[0] & 0x7FFF) << 16) | p[1];
    return QStringView(p + 2, qsizetype(length));
}

// A string that no longer fits its block starts the next one.
std::uint32_t SharedStrings::placeFor(std::size_t units)
{
    const std::uint32_t inBlock = nextFree & (blockUnits - 1);
    if (inBlock != 0 && units <= blockUnits - inBlock)
        return nextFree;
    const std::uint32_t start = blockStartAfter(nextFree, blockUnits);
    const std::size_t spanned = (units + blockUnits - 1) / blockUnits;
    blocks.push_back(allocateLarge<char16_t>(std::max<std::size_t>(units, blockUnits)));
    blocks.resize(blocks.size() + spanned - 1);
    return start;
}

bool SharedStrings::append(std::string_view utf8)
{
    // A UTF-8 text never has fewer bytes than UTF-16 units; the limits keep every offset
    // far below 2^32.
    if (count >= maxStrings || utf8.size() > maxCharacters - characters)
        return false;
    const std::size_t room = 2 + utf8.size();
    const std::uint32_t start = placeFor(room);
    char16_t *const prefix = blocks[start >> blockBits].get() + (start & (blockUnits - 1));
    const bool longText = utf8.size() >= longLength;
    const std::size_t length = decodeWorkbookText(utf8, prefix + (longText ? 2 : 1));
    if (longText) {
        prefix[0] = char16_t(0x8000 | (length >> 16));
        prefix[1] = char16_t(length & 0xFFFF);
    } else {
        prefix[0] = char16_t(length);
    }
    if (count % startRunSize == 0)
        starts.push_back(allocateLarge<std::uint32_t>(startRunSize));
    starts.back()[count % startRunSize] = start;
    ++count;
    characters += length;
    nextFree = room > blockUnits ? blockStartAfter(std::uint32_t(start + room), blockUnits)
                                 : std::uint32_t(start + (longText ? 2 : 1) + length);
    return true;
}

namespace {

// <sst> holds one <si> per string; what lies inside an <si> is for the gatherer.
class SharedStringsReader
{
public:
    SharedStringsReader(XmlByteSource &part, SharedStrings &strings)
        : scanner(part), strings(strings)
    {
    }

    WorkbookResult read();

private:
    WorkbookResult endString();

    XmlScanner scanner;
    SharedStrings &strings;
    StringTextGatherer gatherer;
    bool inString = false;
};

WorkbookResult SharedStringsReader::read()
{
    for (;;) {
        switch (scanner.next()) {
        case XmlScanner::Token::StartElement:
            if (inString)
                gatherer.onStart(scanner);
            else if (scanner.depth() == 2 && scanner.name() == "si")
                inString = true;
            break;
        case XmlScanner::Token::EndElement:
            if (inString && scanner.depth() == 2) {
                const WorkbookResult result = endString();
                if (!result.ok())
                    return result;
            } else if (inString) {
                gatherer.onEnd(scanner);
            }
            break;
        case XmlScanner::Token::Text:
            if (inString) {
                gatherer.onText(scanner);
                if (gatherer.text().size() > maxWorkbookTextBytes)
                    return {WorkbookProblem::TooLarge,
                            QStringLiteral("a shared string of more than %1 bytes")
                                .arg(maxWorkbookTextBytes)};
            }
            break;
        case XmlScanner::Token::EndOfDocument:
            return {};
        case XmlScanner::Token::Error:
            return {WorkbookProblem::Damaged, scanner.errorText()};
        }
    }
}

WorkbookResult SharedStringsReader::endString()
{
    inString = false;
    if (!strings.append(gatherer.text()))
        return {WorkbookProblem::TooLarge,
                QStringLiteral("more shared strings than any workbook holds")};
    gatherer.clear();
    return {};
}

} // namespace

WorkbookResult readSharedStrings(XmlByteSource &part, SharedStrings &strings)
{
    return SharedStringsReader(part, strings).read();
}
