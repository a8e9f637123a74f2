/*
 * Answers every .xlsx file with NotAWorkbook and leaves the sheet table untouched.
 */
#include "vocabulary/xlsxreader.h"

WorkbookResult readXlsxWorkbook(GsfInfile *, SheetTable &)
{
    return {WorkbookProblem::NotAWorkbook, QStringLiteral(".xlsx reading is not written yet")};
}
