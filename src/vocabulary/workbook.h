// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include "vocabulary/sheettable.h"

#include <QString>

#include <cstddef>

// Reads the first worksheet (in tab order) of an .xls or .xlsx workbook. The reader is
// chosen by the file's content: an OLE2 container (.xls, BIFF5/8; also an encrypted
// .xlsx), a zip container (.xlsx), or a bare BIFF2-4 stream. Nothing but the first
// worksheet is parsed, and nothing is allocated from sizes the file declares.

enum class WorkbookProblem {
    None,
    CannotOpen,   // missing, unreadable, a folder, ...
    NotAWorkbook, // some other kind of file
    Encrypted,    // protected by a password
    Damaged,      // a workbook, but broken or truncated
    TooLarge,     // beyond what any real workbook holds
};

struct WorkbookResult
{
    WorkbookProblem problem = WorkbookProblem::None;
    QString detail; // for the developer's eye: what exactly went wrong, in English

    bool ok() const { return problem == WorkbookProblem::None; }
};

// On failure the table holds whatever was read before the fault; callers drop it.
WorkbookResult readFirstSheet(const QString &path, SheetTable &table);
WorkbookResult readFirstSheet(const char *data, std::size_t size, SheetTable &table);
