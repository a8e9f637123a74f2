/*
 * Returns NotAWorkbook with its message for every input, leaving the table unchanged.
 */
#include "vocabulary/biffreader.h"

WorkbookResult readBiffWorkbook(GsfInput *, SheetTable &)
{
    return {WorkbookProblem::NotAWorkbook, QStringLiteral(".xls reading is not written yet")};
}
