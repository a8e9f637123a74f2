// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

// Zip files built byte by byte: ordinary ones for small test workbooks, and containers no
// honest writer makes: members that inflate to gigabytes from a few megabytes, and
// headers whose sizes lie.

#include <QByteArray>
#include <QPair>
#include <QVector>

#include <cstdint>
#include <utility>

struct ZipMember
{
    ZipMember(QByteArray name, QByteArray head, QByteArray repeated = {}, std::int64_t times = 0,
              QByteArray tail = {})
        : name(std::move(name)), head(std::move(head)), repeated(std::move(repeated)), times(times),
          tail(std::move(tail))
    {
    }

    QByteArray name;
    QByteArray head;        // stored before the repeated part
    QByteArray repeated;    // deflated once, then repeated `times` times
    std::int64_t times = 0; // how often `repeated` follows `head`
    QByteArray tail;        // after the repeated part
    // Sizes written into the headers instead of the true ones, where set.
    std::int64_t declaredSize = -1;
    std::int64_t declaredCompressedSize = -1;
    std::int64_t declaredCrc = -1;
    bool stored = false;         // the bytes as they are instead of deflated
    bool dataDescriptor = false; // zeros in the local header, the true values after the data
    bool encrypted = false;      // flagged so; the bytes stay as they are
    QByteArray localName;        // the local header's name, where it differs
};

// A zip of the members; with zip64, every size and offset in a Zip64 field and the Zip64
// end records before the end record.
QByteArray zipArchive(const QVector<ZipMember> &members, bool zip64 = false);

// An ordinary zip of (name, bytes) members, each deflated.
QByteArray zipOf(const QVector<QPair<QByteArray, QByteArray>> &members);

// The parts of a workbook around its first sheet, as members of zipArchive.
QVector<ZipMember> workbookMembers(bool withSharedStrings);
