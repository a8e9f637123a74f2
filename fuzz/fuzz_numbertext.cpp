// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// libFuzzer target: any double as cell text must read back as the same double and follow
// the layout: plain decimal with a point from 0.0001 up to 1e16, exponent form outside.

#include "vocabulary/celltext.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkLayout(double value, const std::string &text)
{
    const double magnitude = std::fabs(value);
    check(std::signbit(value) == (text[0] == '-'));
    const std::size_t e = text.find('e');
    const bool plain = magnitude == 0 || (magnitude >= 0.0001 && magnitude < 1e16);
    if (plain) {
        check(e == std::string::npos);
        const std::size_t point = text.find('.');
        check(point != std::string::npos && point + 1 < text.size());
        return;
    }
    check(e != std::string::npos);
    check(text[e + 1] == '+' || text[e + 1] == '-');
    check(text.size() - (e + 2) >= 2);
    // No trailing zeros in the digits: the fewest that read back.
    const std::string digits = text.substr(0, e);
    check(digits.back() != '0' || digits.size() == 1 || digits.size() == 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < sizeof(double))
        return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    const std::string text = numberText(value).toStdString();
    if (std::isnan(value)) {
        check(text == "nan");
        return 0;
    }
    if (std::isinf(value)) {
        check(text == (value > 0 ? "inf" : "-inf"));
        return 0;
    }
    const double readBack = std::strtod(text.c_str(), nullptr);
    check(std::memcmp(&readBack, &value, sizeof value) == 0);
    checkLayout(value, text);
    return 0;
}
