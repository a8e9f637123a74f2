// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include "vocabulary/workbook.h"

#include <string_view>

class RandomAccessBytes;

// Reads the first worksheet of a BIFF workbook stream: the "Workbook" (BIFF8) or "Book"
// (BIFF5) stream of an OLE2 container, named so, or a bare BIFF2-4 file, with no name.
WorkbookResult readBiffWorkbook(RandomAccessBytes &stream, std::string_view streamName,
                                SheetTable &table);
