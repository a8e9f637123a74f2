// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "app/localeencoding.h"

#include <QTextCodec>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <langinfo.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

bool isPlainAscii(const QTextCodec *codec)
{
    const QByteArray name = codec->name().toUpper();
    return codec->mibEnum() == 3 || name == "US-ASCII" || name == "ANSI_X3.4-1968" ||
           name == "ASCII";
}

// Qt built with ICU takes its locale codec from ICU, which on Linux answers UTF-8 under
// every locale, GBK and Big5 ones included; the C library reads the locale's own
// character set. On Windows Qt's answer converts through the ANSI code page but cannot
// tell which characters the code page lacks (they would become "?"), so Qt's own codec
// of that code page instead: CP936 is GBK, CP950 Big5, CP1252 windows-1252.
QTextCodec *systemLocaleCodec()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (QTextCodec *codec = QTextCodec::codecForName(nl_langinfo(CODESET)))
        return codec;
#elif defined(Q_OS_WIN)
    const UINT codePage = ::GetACP();
    if (codePage == CP_UTF8)
        return QTextCodec::codecForMib(106);
    if (QTextCodec *codec = QTextCodec::codecForName("CP" + QByteArray::number(uint(codePage))))
        return codec;
#endif
    return QTextCodec::codecForLocale();
}

} // namespace

QTextCodec *localeEncoding()
{
    QTextCodec *codec = systemLocaleCodec();
    if (!codec || isPlainAscii(codec))
        return QTextCodec::codecForMib(106); // UTF-8
    return codec;
}

void useLocaleEncoding()
{
    QTextCodec::setCodecForLocale(localeEncoding());
}
