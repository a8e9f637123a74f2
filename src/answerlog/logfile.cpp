// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "answerlog/logfile.h"

#include "app/localeencoding.h"

#include <QFile>
#include <QTextCodec>

#include <cerrno>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif

namespace {

QString withNativeLineEnds(const QString &text)
{
#ifdef Q_OS_WIN
    // On Windows each \n becomes \r\n before encoding; elsewhere the text passes through
    // unchanged.
    QString native = text;
    return native.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
#else
    return text;
#endif
}

QString escapeUnencodable(const QString &text, const QTextCodec *codec)
{
    QString escaped;
    escaped.reserve(text.size());
    // Works per code point, so a surrogate pair is checked and escaped as one character: U+00E9,
    // padded to four hex digits, becomes [U+00E9], and U+1F600 becomes [U+1F600].
    for (const uint codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (codec->canEncode(character))
            escaped += character;
        else
            escaped += QStringLiteral("[U+%1]").arg(codePoint, 4, 16, QLatin1Char('0')).toUpper();
    }
    return escaped;
}

// Waits until the bytes are on the disk. Devices that cannot be synced (a terminal,
// /dev/null, NUL) have nothing to wait for.
bool syncToDisk(QFile &file)
{
#if defined(Q_OS_UNIX)
    // EINVAL and EROFS mean the handle cannot be synced, not that the write failed, so they count
    // as success.
    if (::fsync(file.handle()) == 0 || errno == EINVAL || errno == EROFS)
        return true;
    return false;
#elif defined(Q_OS_WIN)
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // A failed flush still passes for a handle that is not a disk file, such as a console or a
    // pipe.
    return ::FlushFileBuffers(handle) || ::GetFileType(handle) != FILE_TYPE_DISK;
#else
    return file.flush();
#endif
}

} // namespace

QTextCodec *logCodec()
{
    return localeEncoding();
}

QByteArray encodeLogText(const QString &text, QTextCodec *codec)
{
    const QString native = withNativeLineEnds(text);
    // IgnoreHeader keeps fromUnicode from putting a byte-order mark in front of the bytes.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    // MIB 106 is UTF-8, which can hold every code point, so the per-character check is skipped.
    const QString encodable = codec->mibEnum() == 106 ? native : escapeUnencodable(native, codec);
    return codec->fromUnicode(encodable.constData(), encodable.size(), &state);
}

bool appendWhole(const QString &path, const QByteArray &bytes, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        *problem = file.errorString();
        return false;
    }
    // Opened for appending, the file's size is still its length before this block: the point to
    // cut back to.
    const qint64 earlierLength = file.size();
    // The && chain stops at the first failing step, so a short write skips the flush and the sync.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && syncToDisk(file);
    if (!written)
        *problem = file.errorString();
    // The cut is tried only after a failure; if it fails too, both reasons end up in problem.
    if (!written && !file.resize(earlierLength))
        *problem += QStringLiteral("; could not cut the file back: ") + file.errorString();
    file.close();
    if (written && file.error() != QFileDevice::NoError) {
        // The close itself failed: take the block back out again.
        *problem = file.errorString();
        QFile again(path);
        // Reopened for read and write rather than append, so resize can shorten the file.
        if (again.open(QIODevice::ReadWrite))
            again.resize(earlierLength);
        return false;
    }
    return written;
}
