// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include "vocabulary/randomaccessbytes.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The zip container of an .xlsx workbook: the central directory at the end of the file
// (Zip64 where a writer used it), the members it lists, and their contents, stored or
// deflated, streamed a chunk at a time.
//
// Nothing is allocated from a size the file declares: the directory is read only where it
// lies within the file, and a member is inflated through fixed buffers. A member's
// declared size, itself capped, bounds how much is inflated: data that runs past it, falls
// short of it or does not match the checksum makes a damaged member.

struct ZipEntry
{
    std::string name; // as stored: "xl/workbook.xml", now and then with "\" between folders
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localHeaderOffset = 0;

    bool isEncrypted() const { return flags & 0x0001; }
    bool isFolder() const { return !name.empty() && name.back() == '/'; }
};

class ZipArchive
{
public:
    // Reads the central directory; false when the file is no sound zip (errorText() says
    // why). The file must outlive this.
    bool open(RandomAccessBytes &file);

    const std::vector<ZipEntry> &entries() const { return members; }
    RandomAccessBytes &file() const { return *bytes; }
    QString errorText() const { return error; }

private:
    struct Directory
    {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
        std::uint64_t count = 0;
    };

    bool findEndRecord(std::uint64_t &at);
    bool readEndRecord(std::uint64_t at, Directory &directory);
    bool readZip64EndRecord(const std::uint8_t *locator, Directory &directory);
    bool readDirectory(const Directory &directory);
    bool fail(const QString &why);

    RandomAccessBytes *bytes = nullptr;
    std::vector<ZipEntry> members;
    QString error;
};

// The contents of one member, inflated as they are read.
class ZipMemberReader
{
public:
    // Inflating more than this is refused, whatever the member declares: it is as much as
    // a zip without Zip64 can hold, and more than any workbook part.
    static constexpr std::uint64_t maxInflatedBytes = std::uint64_t(4) << 30;

    ZipMemberReader(RandomAccessBytes &file, const ZipEntry &entry);
    ~ZipMemberReader();
    ZipMemberReader(const ZipMemberReader &) = delete;
    ZipMemberReader &operator=(const ZipMemberReader &) = delete;

    // Puts up to `capacity` bytes at `into` and returns how many; 0 at the end of the
    // member, -1 when it is damaged (errorText() says how). The end is checked as soon as
    // it is reached: the call that delivers the last bytes fails instead if their sizes or
    // checksum do not match.
    std::ptrdiff_t read(char *into, std::size_t capacity);
    QString errorText() const { return error; }

private:
    struct Inflater;

    bool start();
    bool findData();
    std::ptrdiff_t readStored(char *into, std::size_t capacity);
    std::ptrdiff_t readDeflated(char *into, std::size_t capacity);
    bool refillInput();
    std::ptrdiff_t delivered(const char *data, std::size_t count, bool atEnd);
    bool refuse(const QString &why);
    std::ptrdiff_t fail(const QString &why);

    RandomAccessBytes &file;
    ZipEntry entry;
    std::uint64_t dataOffset = 0;
    std::uint64_t compressedRead = 0; // of the member's data, from dataOffset
    std::uint64_t inflated = 0;
    std::uint32_t crc = 0;
    bool started = false;
    bool finished = false;
    bool failed = false;
    std::unique_ptr<Inflater> inflater;
    QString error;
};
