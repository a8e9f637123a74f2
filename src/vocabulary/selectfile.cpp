// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/selectfile.h"

#include "drill/drillstate.h"
#include "vocabulary/workbook.h"
#include "window/resultbox.h"
#include "window/texts.h"
#include "window/widgets.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTextEdit>

namespace {

// Shows the busy cursor while a (possibly huge) workbook is read.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

QString problemMessage(WorkbookProblem problem)
{
    switch (problem) {
    case WorkbookProblem::CannotOpen:
        return texts::importCannotOpen;
    case WorkbookProblem::Encrypted:
        return texts::importEncrypted;
    case WorkbookProblem::NotAWorkbook:
        return texts::importNotAWorkbook;
    case WorkbookProblem::TooLarge:
        return texts::importTooLarge;
    case WorkbookProblem::Damaged:
    case WorkbookProblem::None:
        break;
    }
    return texts::importDamaged;
}

} // namespace

QString chooseWorkbookInDialog(QWidget *parent)
{
    // Qt splits a filter's name patterns at blanks only, so the two patterns are
    // handed over blank-separated for both endings to be listed.
    return QFileDialog::getOpenFileName(parent, texts::importDialogCaption, QStringLiteral("."),
                                        texts::importDialogFilter);
}

void selectfile(DrillState &state, const Widgets &w, const std::function<QString()> &choosePath)
{
    w.jtf1->clear();
    const QString path = choosePath();
    setBoxColour(w.jtf4, BoxColour::Black);
    if (path.isEmpty())
        return;
    w.jtf1->setText(path);

    // Only columns A and B are kept; further columns only make the sheet a misfit.
    SheetTable sheet(2);
    WorkbookResult result;
    {
        BusyCursor busy;
        result = readFirstSheet(path, sheet);
    }
    if (!result.ok()) {
        insertIntoBox(w.jtf4, problemMessage(result.problem));
        return;
    }
    if (sheet.columnCount() != 2) {
        insertIntoBox(w.jtf4, texts::importFormatError);
        return;
    }
    const int rows = sheet.rowCount();
    const int first = state.sto.size();
    state.sto.resize(first + rows); // rows without values stay two empty texts
    sheet.forEachCell([&](int row, int column, QStringView text) {
        VocabEntry &entry = state.sto[first + row];
        (column == 0 ? entry.english : entry.chinese) = text.toString();
    });
    insertIntoBox(w.jtf4, texts::importSucceededBefore + QString::number(rows) +
                              texts::importSucceededAfter);
}
