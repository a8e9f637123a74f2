// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "vocabulary/sheettable.h"

#include <algorithm>

namespace {

// Row-major order: (2,5) sorts before (3,0), and (2,1) before (2,5); equal places compare false
// both ways.
bool cellOrder(std::uint32_t rowA, std::uint32_t columnA, std::uint32_t rowB, std::uint32_t columnB)
{
    return rowA != rowB ? rowA < rowB : columnA < columnB;
}

} // namespace

// The kept count is clamped to 0..maxColumns: SheetTable(2) keeps columns 0 and 1, and a negative
// value keeps none.
SheetTable::SheetTable(int keptColumns) : kept(std::clamp(keptColumns, 0, maxColumns)) {}

bool SheetTable::addCell(int row, int column, QStringView text)
{
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns)
        return false;
    // Only kept columns add to the pool, so only they meet this limit; comparing against the
    // remaining room avoids overflow, and it comes before the counts widen, so a refused cell
    // changes nothing.
    if (column < kept && text.size() > maxPoolCharacters - pool.size())
        return false;
    if (text.isEmpty())
        return true;
    // Counts are one past the highest index holding a value: a value at row 4 makes rowCount() 5.
    rows = std::max(rows, row + 1);
    columns = std::max(columns, column + 1);
    if (column >= kept)
        return true;

    const Cell cell{std::uint32_t(row), std::uint32_t(column), std::uint32_t(pool.size()),
                    std::uint32_t(text.size())};
    pool.append(text);
    // Cells arriving in row-major order keep the table sorted; a cell before or at the same place
    // as the last one, such as a repeat, marks it for sorting.
    if (!cells.empty() && !cellOrder(cells.back().row, cells.back().column, cell.row, cell.column))
        sorted = false;
    cells.push_back(cell);
    return true;
}

void SheetTable::sortIfNeeded() const
{
    if (sorted)
        return;
    // Stable, so that of two cells at one place the later one ends up last and wins.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
        return cellOrder(a.row, a.column, b.row, b.column);
    });
    sorted = true;
}

const SheetTable::Cell *SheetTable::find(int row, int column) const
{
    sortIfNeeded();
    // upper_bound finds the first cell past the place; after the stable sort the cell just before
    // it is the latest one added there, so a repeated place yields its last text.
    const auto past =
        std::upper_bound(cells.begin(), cells.end(), std::make_pair(row, column),
                         [](const auto &place, const Cell &c) {
                             return cellOrder(std::uint32_t(place.first),
                                              std::uint32_t(place.second), c.row, c.column);
                         });
    if (past == cells.begin())
        return nullptr;
    const Cell &last = *(past - 1);
    if (last.row != std::uint32_t(row) || last.column != std::uint32_t(column))
        return nullptr;
    return &last;
}

QString SheetTable::text(int row, int column) const
{
    if (row < 0 || column < 0 || column >= kept)
        return QString();
    const Cell *cell = find(row, column);
    // The cell records where its text starts in the pool and how long it is.
    return cell ? pool.mid(int(cell->textStart), int(cell->textLength)) : QString();
}
