// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include <optional>
#include <string_view>

// Which day a workbook counts its dates from: day 1 is 1900-01-01 in the 1900 date system,
// day 0 is 1904-01-01 in the 1904 one (workbookPr date1904, old Mac workbooks).
enum class DateSystem { From1900, From1904 };

// The serial day number of an ISO 8601 date, date-time or time of day, as a cell of type
// "d" holds one ("2023-11-03", "2023-11-03T08:30:00", "2023-11-03T08:30:00.5Z",
// "08:30:00"): whole days since the epoch and the time of day as the fraction, so that a
// date reads the same as the number other writers store for it. In the 1900 system the
// days from 1900-03-01 on count Excel's 1900-02-29, which never was; "1900-02-29" itself is
// day 60. Nothing where the text is no such date.
std::optional<double> serialDayNumber(std::string_view iso, DateSystem system);
