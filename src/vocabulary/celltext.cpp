// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/celltext.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The shortest round-trip digits of a finite, non-zero magnitude, without the point,
// and the decimal exponent of the first digit.
struct ShortestDigits
{
    std::string digits;
    int exponent = 0;
};

ShortestDigits shortestDigits(double magnitude)
{
    char buffer[64];
    // Scientific format without a precision gives the shortest digits that read back, e.g.
    // "1.5e-05" for 0.000015.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    // Scientific form always has an 'e', so the digits before it and the exponent after it can be
    // split there.
    const auto e = text.find('e');
    ShortestDigits shortest;
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            shortest.digits += text[i];
    // atoi reads the signed exponent after 'e': "1.5e-05" gives digits "15" and exponent -5.
    shortest.exponent = std::atoi(text.c_str() + e + 1);
    return shortest;
}

std::string plainDecimal(const ShortestDigits &shortest)
{
    const int digitCount = static_cast<int>(shortest.digits.size());
    // The first digit's exponent plus one is how many digits come before the point.
    const int pointAfter = shortest.exponent + 1; // digits before the point
    if (pointAfter <= 0)
        return "0." + std::string(-pointAfter, '0') + shortest.digits;
    if (pointAfter >= digitCount)
        return shortest.digits + std::string(pointAfter - digitCount, '0') + ".0";
    // For 12.5: digits "125", pointAfter 2, split as "12" and "5".
    return shortest.digits.substr(0, pointAfter) + "." + shortest.digits.substr(pointAfter);
}

std::string exponentForm(const ShortestDigits &shortest)
{
    std::string text = shortest.digits.substr(0, 1);
    if (shortest.digits.size() > 1)
        text += "." + shortest.digits.substr(1);
    const int exponent = std::abs(shortest.exponent);
    text += shortest.exponent < 0 ? "e-" : "e+";
    // The exponent always has at least two digits: 1e-05 keeps the zero, 1e+16 needs none.
    if (exponent < 10)
        text += '0';
    text += std::to_string(exponent);
    return text;
}

} // namespace

QString numberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    // signbit, not a comparison with zero, so -0.0 also keeps its minus sign.
    const std::string sign = std::signbit(value) ? "-" : "";
    const double magnitude = std::fabs(value);
    if (std::isinf(magnitude))
        return QString::fromStdString(sign + "inf");
    if (magnitude == 0)
        return QString::fromStdString(sign + "0.0");
    const ShortestDigits shortest = shortestDigits(magnitude);
    // Exponents -4 through 15 cover magnitudes from 0.0001 up to just below 1e16, the
    // plain-decimal range.
    const bool plain = shortest.exponent >= -4 && shortest.exponent < 16;
    return QString::fromStdString(sign + (plain ? plainDecimal(shortest) : exponentForm(shortest)));
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString errorText(std::uint8_t code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    case 0x2B:
        return QStringLiteral("#GETTING_DATA");
    // Any code not listed above reads as the generic "#ERROR!".
    default:
        return QStringLiteral("#ERROR!");
    }
}
