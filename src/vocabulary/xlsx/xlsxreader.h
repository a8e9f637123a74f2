// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include "vocabulary/workbook.h"

class ZipArchive;

// Reads the first worksheet of an Office Open XML workbook (transitional or Strict) from
// its zip container.
WorkbookResult readXlsxWorkbook(const ZipArchive &zip, SheetTable &table);
