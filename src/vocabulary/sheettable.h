// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <deque>

// The first sheet as the import sees it: its row and column counts, taken from the
// cells that hold a value, and the texts of the cells in the kept columns.
//
// Texts live in one character pool, cells are small fixed-size records, so a sheet of a
// million rows costs little more than its characters.
class SheetTable
{
public:
    // Excel's own limits; nothing a real workbook holds lies outside them.
    static constexpr int maxRows = 1048576;
    static constexpr int maxColumns = 16384;
    // Far beyond any word list (a million rows of 32,767-character cells would not fit
    // either), and short of where a QString stops growing.
    static constexpr int maxPoolCharacters = 1 << 28;

    // Columns 0 .. keptColumns-1 keep their text; cells further right only widen the
    // column count.
    explicit SheetTable(int keptColumns = maxColumns);

    // Records a cell that holds a value (0-based row and column). A later cell at the
    // same place replaces an earlier one. An empty text is no value: it neither widens
    // the counts nor is kept. Returns false, and records nothing, for a
    // place outside Excel's limits or when the kept texts outgrow maxPoolCharacters.
    bool addCell(int row, int column, QStringView text);

    // Rows from row 1 to the last row holding a value; columns likewise.
    int rowCount() const { return rows; }
    int columnCount() const { return columns; }

    // The text of a cell; "" where no value was recorded or the column is not kept.
    QString text(int row, int column) const;

    // Calls visit(row, column, text) for every kept cell that holds a value, in row and
    // column order: one pass over the sheet, where text() would search for each cell.
    template <typename Visit> void forEachCell(Visit visit) const
    {
        sortIfNeeded();
        for (auto cell = cells.cbegin(); cell != cells.cend(); ++cell) {
            const auto next = cell + 1;
            if (next != cells.cend() && next->row == cell->row && next->column == cell->column)
                continue; // replaced by a later cell at the same place
            visit(int(cell->row), int(cell->column),
                  QStringView(pool).mid(cell->textStart, cell->textLength));
        }
    }

    int keptColumns() const { return kept; }

private:
    struct Cell
    {
        std::uint32_t row;
        std::uint32_t column;
        std::uint32_t textStart;
        std::uint32_t textLength;
    };

    void sortIfNeeded() const;
    const Cell *find(int row, int column) const;

    int kept;
    int rows = 0;
    int columns = 0;
    QString pool;
    // A deque grows without copying what it holds: no doubling, fewer page faults.
    mutable std::deque<Cell> cells;
    mutable bool sorted = true;
};
