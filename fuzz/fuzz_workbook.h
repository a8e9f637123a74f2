// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

// Both workbook fuzzers feed bytes through the entry point the import uses; they differ
// only in the seeds they start from, and so in which reader they mostly exercise.

#include "vocabulary/workbook.h"

#include <cstddef>
#include <cstdint>

inline int readWorkbookBytes(const std::uint8_t *data, std::size_t size)
{
    SheetTable table;
    const WorkbookResult result = readFirstSheet(reinterpret_cast<const char *>(data), size, table);
    if (result.ok()) {
        // Touch every kept text, as the import and the tool do.
        for (int row = 0; row < table.rowCount() && row < 4096; ++row)
            for (int column = 0; column < table.columnCount() && column < 64; ++column)
                (void)table.text(row, column);
    }
    return 0;
}
