#pragma once

#include "vocabulary/gsfobject.h"
#include "vocabulary/workbook.h"

// Reads the first worksheet of a BIFF workbook stream: the "Workbook" (BIFF8) or "Book"
// (BIFF5) stream of an OLE2 container, or a bare BIFF2-4 file.
WorkbookResult readBiffWorkbook(GsfInput *stream, SheetTable &table);
