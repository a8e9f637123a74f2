#pragma once

#include "vocabulary/gsfobject.h"
#include "vocabulary/workbook.h"

// Reads the first worksheet of an Office Open XML workbook (transitional or Strict) from
// its zip container.
WorkbookResult readXlsxWorkbook(GsfInfile *zip, SheetTable &table);
