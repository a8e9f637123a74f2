// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/xlsx/isodate.h"

#include <cstdint>

namespace {

// Reads exactly `count` digits from the front of text.
bool takeDigits(std::string_view &text, int count, int &value)
{
    if (int(text.size()) < count)
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[std::size_t(i)] < '0' || text[std::size_t(i)] > '9')
            return false;
        value = value * 10 + (text[std::size_t(i)] - '0');
    }
    text.remove_prefix(std::size_t(count));
    return true;
}

bool take(std::string_view &text, char c)
{
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar (H. Hinnant's
// days_from_civil).
std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// "YYYY-MM-DD" at the front of text, as a serial day number.
std::optional<double> takeDate(std::string_view &text, DateSystem system)
{
    int year = 0, month = 0, day = 0;
    if (!takeDigits(text, 4, year) || !take(text, '-') || !takeDigits(text, 2, month) ||
        !take(text, '-') || !takeDigits(text, 2, day) || month < 1 || month > 12 || day < 1)
        return std::nullopt;
    if (system == DateSystem::From1904) {
        if (day > daysInMonth(year, month))
            return std::nullopt;
        return double(daysFromCivil(year, month, day) - daysFromCivil(1904, 1, 1));
    }
    if (year == 1900 && month == 2 && day == 29)
        return 60.0;
    if (day > daysInMonth(year, month))
        return std::nullopt;
    const std::int64_t days = daysFromCivil(year, month, day) - daysFromCivil(1899, 12, 31);
    return double(days >= 60 ? days + 1 : days);
}

// "hh:mm[:ss[.fraction]]" at the front of text, as a fraction of a day.
std::optional<double> takeTime(std::string_view &text)
{
    int hours = 0, minutes = 0, seconds = 0;
    if (!takeDigits(text, 2, hours) || !take(text, ':') || !takeDigits(text, 2, minutes))
        return std::nullopt;
    if (take(text, ':') && !takeDigits(text, 2, seconds))
        return std::nullopt;
    double fraction = 0;
    if (take(text, '.') || take(text, ',')) {
        double scale = 0.1;
        int digit = 0;
        bool any = false;
        while (takeDigits(text, 1, digit)) {
            fraction += digit * scale;
            scale /= 10;
            any = true;
        }
        if (!any)
            return std::nullopt;
    }
    // 24:00:00 is the end of a day, as ISO 8601 allows.
    if (hours > 24 || minutes > 59 || seconds > 59 ||
        (hours == 24 && (minutes || seconds || fraction > 0)))
        return std::nullopt;
    return ((hours * 60 + minutes) * 60 + seconds + fraction) / 86400.0;
}

} // namespace

std::optional<double> serialDayNumber(std::string_view iso, DateSystem system)
{
    std::optional<double> days = 0.0;
    std::optional<double> time = 0.0;
    if (iso.size() > 2 && iso[2] == ':') {
        time = takeTime(iso);
    } else {
        days = takeDate(iso, system);
        if (days && take(iso, 'T'))
            time = takeTime(iso);
    }
    // A date cell holds local time; a "Z" says no more than that.
    take(iso, 'Z');
    if (!days || !time || !iso.empty())
        return std::nullopt;
    return *days + *time;
}
