// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include "vocabulary/workbook.h"
#include "vocabulary/xlsx/isodate.h"

class SharedStrings;
class XmlByteSource;

// Reads the cells of a worksheet part into the table: every cell that holds a value, as
// its text (a number by numberText, a date cell as its serial day number in the workbook's
// date system, a truth value as "1"/"0", an error such as #N/A as it is written); a formula
// cell by its cached result. Reading stops at the end of <sheetData>: nothing after it
// holds a value.
WorkbookResult readWorksheet(XmlByteSource &part, const SharedStrings &strings, DateSystem dates,
                             SheetTable &table);
