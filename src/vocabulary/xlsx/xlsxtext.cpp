// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/xlsx/xlsxtext.h"

#include "vocabulary/xlsx/xmlscanner.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char16_t replacementCharacter = 0xFFFD;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes the multi-byte sequence at `p` to `out`, refusing what UTF-8 forbids (overlong
// forms, surrogates, beyond U+10FFFF) with one U+FFFD per bad byte. Returns the bytes taken.
int decodeSequence(const unsigned char *p, const unsigned char *end, char16_t *&out)
{
    const unsigned char lead = p[0];
    int length;
    std::uint32_t c;
    std::uint32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        *out++ = replacementCharacter;
        return 1;
    }
    if (end - p < length) {
        *out++ = replacementCharacter;
        return 1;
    }
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(p[i])) {
            *out++ = replacementCharacter;
            return 1;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        *out++ = replacementCharacter;
        return 1;
    }
    if (c >= 0x10000) {
        *out++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
        *out++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        *out++ = char16_t(c);
    }
    return length;
}

// Decodes UTF-8 to `out`, which has room for as many units as there are bytes: one pass,
// no temporary string per text, which counts when a table of a quarter of a million strings
// is read. Plain ASCII goes eight bytes at a time. Returns the end of what was written.
char16_t *decodeUtf8(std::string_view utf8, char16_t *out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *const end = p + utf8.size();
    while (p < end) {
        std::uint64_t eight;
        if (end - p >= 8 && (std::memcpy(&eight, p, 8), (eight & 0x8080808080808080u) == 0)) {
            for (int i = 0; i < 8; ++i)
                out[i] = p[i];
            out += 8;
            p += 8;
        } else if (*p < 0x80) {
            *out++ = *p++;
        } else {
            p += decodeSequence(p, end, out);
        }
    }
    return out;
}

int hexDigit(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code unit of an escape _xHHHH_ starting at `at`, or -1.
int escapedUnit(const char16_t *at, const char16_t *end)
{
    if (end - at < 7 || at[1] != 'x' || at[6] != '_')
        return -1;
    int unit = 0;
    for (int i = 2; i < 6; ++i) {
        const int digit = hexDigit(at[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Resolves the escapes in place (each is longer than what it stands for); returns the new end.
char16_t *resolveEscapes(char16_t *begin, char16_t *end)
{
    char16_t *write = begin;
    for (const char16_t *read = begin; read < end;) {
        const int unit = *read == '_' ? escapedUnit(read, end) : -1;
        if (unit >= 0) {
            *write++ = char16_t(unit);
            read += 7;
        } else {
            *write++ = *read++;
        }
    }
    return write;
}

} // namespace

std::size_t decodeWorkbookText(std::string_view utf8, char16_t *out)
{
    char16_t *end = decodeUtf8(utf8, out);
    if (utf8.find("_x") != std::string_view::npos)
        end = resolveEscapes(out, end);
    return std::size_t(end - out);
}

void appendWorkbookText(QString &to, std::string_view utf8)
{
    const int from = to.size();
    to.resize(from + int(utf8.size()));
    char16_t *const begin = reinterpret_cast<char16_t *>(to.data()) + from;
    to.truncate(from + int(decodeWorkbookText(utf8, begin)));
}

void StringTextGatherer::clear()
{
    utf8.clear();
    textDepth = 0;
    phoneticDepth = 0;
}

void StringTextGatherer::onStart(const XmlScanner &scanner)
{
    if (phoneticDepth || textDepth)
        return;
    if (scanner.name() == "rPh")
        phoneticDepth = scanner.depth();
    else if (scanner.name() == "t")
        textDepth = scanner.depth();
}

void StringTextGatherer::onEnd(const XmlScanner &scanner)
{
    if (scanner.depth() == textDepth)
        textDepth = 0;
    else if (scanner.depth() == phoneticDepth)
        phoneticDepth = 0;
}

void StringTextGatherer::onText(const XmlScanner &scanner)
{
    if (textDepth)
        utf8 += scanner.text();
}
