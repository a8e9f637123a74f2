// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

class XmlScanner;

// Excel holds at most 32,767 characters in a cell; a text of more than a few megabytes is
// a damaged or hostile part, and reading on would only fill the memory.
constexpr std::size_t maxWorkbookTextBytes = std::size_t(1) << 22;

// Decodes a text as it stands in a workbook part (UTF-8, entities already decoded) to
// UTF-16 at `out`, which has room for utf8.size() units, and returns the units written.
// Malformed UTF-8 becomes U+FFFD. Excel's _xHHHH_ escapes are resolved: Excel writes
// characters that XML cannot carry, or would normalise away (the \r of a line end), as
// _x000D_, and a literal "_x" sequence with an escaped underscore, _x005F_x.
std::size_t decodeWorkbookText(std::string_view utf8, char16_t *out);

// The same, appended to `to`.
void appendWorkbookText(QString &to, std::string_view utf8);

// Gathers the text of a shared string (<si>) or an inline string (<is>) from the tokens
// inside it: the <t> elements, rich-text runs joined, but none inside <rPh>, which holds
// the phonetic reading that Chinese and Japanese Excel and WPS add.
class StringTextGatherer
{
public:
    void clear();
    void onStart(const XmlScanner &scanner);
    void onEnd(const XmlScanner &scanner);
    void onText(const XmlScanner &scanner);

    // UTF-8, as in the part.
    const std::string &text() const { return utf8; }

private:
    std::string utf8;
    int textDepth = 0;     // of the open <t>, 0 outside
    int phoneticDepth = 0; // of the open <rPh>, 0 outside
};
