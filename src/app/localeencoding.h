// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

class QTextCodec;

// The locale's text encoding, as the C library knows it (GBK under zh_CN.GBK, CP936 on a
// Chinese Windows): the encoding of the answer log and of file names. Where the locale's
// encoding is plain ASCII (the C locale on servers), which could not even hold the log's
// own Chinese words, UTF-8 instead. Needs the locale set from the environment, as the
// application object does.
QTextCodec *localeEncoding();

// Makes Qt use that encoding wherever it turns text into the locale's bytes and back:
// file names (QFile::encodeName), the file dialog's listing, local 8-bit text. Call once,
// right after the application object is made.
void useLocaleEncoding();
