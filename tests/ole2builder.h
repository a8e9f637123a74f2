// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

// OLE2 compound files (the container of .xls workbooks) built byte by byte, laid out as
// the readers expect to find them and easy to damage at a known place:
//
//   header | allocation table | DIFAT | directory | mini table | mini stream | streams
//
// each part starting at a sector boundary, in that order. Streams of fewer than 4096 bytes
// go into the mini stream, the others into sectors of their own, in the order given. The
// header lists the first 109 sectors of the allocation table, DIFAT sectors the rest.

#include <QByteArray>
#include <QVector>

struct Ole2Stream
{
    QByteArray name; // ASCII
    QByteArray bytes;
};

// A compound file holding these streams at the top of its directory, with sectors of
// 2^sectorShift bytes: 9 (512 bytes, version 3) or 12 (4096 bytes, version 4).
QByteArray compoundFile(const QVector<Ole2Stream> &streams, int sectorShift = 9);
