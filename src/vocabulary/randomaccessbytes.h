// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

// Bytes read from anywhere by offset: a workbook file, a workbook in memory, or a stream
// inside a workbook's container. Both readers reach their containers through this and
// nothing else, so that they read a file the same way on every system.
class RandomAccessBytes
{
public:
    virtual ~RandomAccessBytes() = default;

    virtual std::uint64_t size() const = 0;
    // Copies the `count` bytes from `offset` to `into`; false, with nothing promised about
    // `into`, when they are not all there or cannot be read.
    virtual bool readAt(std::uint64_t offset, void *into, std::size_t count) = 0;

    // Whether `count` bytes from `offset` lie within size(), without overflowing.
    bool holds(std::uint64_t offset, std::uint64_t count) const
    {
        return offset <= size() && count <= size() - offset;
    }
};

// A file, read where asked. Reads go straight to the file, unbuffered: the readers ask
// for large chunks and keep their own buffers, and a mapping would count the whole file
// into the program's memory.
class FileBytes : public RandomAccessBytes
{
public:
    // False when the file cannot be opened for reading (errorString() says why).
    bool open(const QString &path);
    QString errorString() const { return file.errorString(); }

    std::uint64_t size() const override { return fileSize; }
    bool readAt(std::uint64_t offset, void *into, std::size_t count) override;

private:
    QFile file;
    std::uint64_t fileSize = 0;
};

// Bytes that are already in memory, owned by the caller.
class MemoryBytes : public RandomAccessBytes
{
public:
    MemoryBytes(const char *data, std::size_t size) : data(data), byteCount(size) {}

    std::uint64_t size() const override { return byteCount; }
    bool readAt(std::uint64_t offset, void *into, std::size_t count) override;

private:
    const char *data;
    std::size_t byteCount;
};
