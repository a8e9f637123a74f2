// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/randomaccessbytes.h"

#include <algorithm>
#include <cstring>
#include <limits>

bool FileBytes::open(const QString &path)
{
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // QFile::size() is signed, so a negative result is clamped to 0 rather than wrapping to a huge
    // unsigned size; the size is taken once here, and holds() never sees later growth of the file.
    fileSize = std::uint64_t(std::max<qint64>(file.size(), 0));
    return true;
}

bool FileBytes::readAt(std::uint64_t offset, void *into, std::size_t count)
{
    // holds() bounds the range first; the second test keeps the count castable to qint64 for seek
    // and read.
    if (!holds(offset, count) || count > std::size_t(std::numeric_limits<qint64>::max()))
        return false;
    if (count == 0)
        return true;
    if (!file.seek(qint64(offset)))
        return false;
    // A short read fails the call: asking 512 bytes and getting 300 returns false.
    return file.read(static_cast<char *>(into), qint64(count)) == qint64(count);
}

bool MemoryBytes::readAt(std::uint64_t offset, void *into, std::size_t count)
{
    if (!holds(offset, count))
        return false;
    // A zero count skips memcpy, so an empty buffer's pointer is never handed to it.
    if (count > 0)
        std::memcpy(into, data + offset, count);
    return true;
}
