// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include <QByteArray>
#include <QString>

class QTextCodec;

// The encoding the log is written in: the locale's (see localeEncoding()).
QTextCodec *logCodec();

// Log text as bytes: native line ends, no byte-order mark. A character the encoding
// cannot hold is written as "[U+XXXX]" rather than silently lost.
QByteArray encodeLogText(const QString &text, QTextCodec *codec);

// Appends all of bytes to the file, flushed to the disk, or nothing at all: after any
// failure the file is cut back to its earlier length. On failure returns false and
// says why in problem.
bool appendWhole(const QString &path, const QByteArray &bytes, QString *problem);
