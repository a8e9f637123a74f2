// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// tarvenold-import FILE: prints the first sheet of a workbook as the import sees it,
// {"rows": m, "cols": n, "cells": [[text, ...], ...]}, or says on stderr why it cannot
// be read and exits with status 1.

#include "vocabulary/workbook.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <string>

namespace {

void appendUtf8(std::string &out, char32_t codePoint)
{
    if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
    }
    out += char(0x80 | (codePoint & 0x3F));
}

// Appends text as a JSON string in UTF-8, straight from the sheet's UTF-16 pool.
void appendJsonString(std::string &out, QStringView text)
{
    out += '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t unit = text[i].unicode();
        if (unit < 0x80) {
            if (unit == '"' || unit == '\\') {
                out += '\\';
                out += char(unit);
            } else if (unit < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(unit));
                out += escaped;
            } else {
                out += char(unit);
            }
            continue;
        }
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            unit = QChar::surrogateToUcs4(char16_t(unit), text[++i].unicode());
        else if (QChar::isSurrogate(unit))
            unit = 0xFFFD; // a lone half of a pair has no UTF-8 form
        appendUtf8(out, unit);
    }
    out += '"';
}

// Prints the sheet as a dense grid of rows x columns texts, "" where a cell holds nothing.
void printSheet(const SheetTable &table)
{
    const int rows = table.rowCount();
    const int columns = table.columnCount();
    std::printf("{\"rows\": %d, \"cols\": %d, \"cells\": [", rows, columns);
    std::string out;
    int row = 0;
    int column = 0; // where the next text goes
    const auto emptyCellsUpTo = [&](int toRow, int toColumn) {
        while (row < toRow || (row == toRow && column < toColumn)) {
            if (column == columns) {
                out += "], [";
                ++row;
                column = 0;
                continue;
            }
            out += column > 0 ? ", \"\"" : "\"\"";
            ++column;
        }
    };
    if (rows > 0)
        out += '[';
    table.forEachCell([&](int cellRow, int cellColumn, QStringView text) {
        emptyCellsUpTo(cellRow, cellColumn);
        if (column > 0)
            out += ", ";
        appendJsonString(out, text);
        ++column;
        if (out.size() >= 1 << 16) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    });
    if (rows > 0) {
        emptyCellsUpTo(rows - 1, columns);
        out += ']';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::printf("]}\n");
}

const char *problemName(WorkbookProblem problem)
{
    switch (problem) {
    case WorkbookProblem::CannotOpen:
        return "cannot open the file";
    case WorkbookProblem::NotAWorkbook:
        return "not an .xls or .xlsx workbook";
    case WorkbookProblem::Encrypted:
        return "the workbook is encrypted";
    case WorkbookProblem::Damaged:
        return "the workbook is damaged";
    case WorkbookProblem::TooLarge:
        return "the workbook exceeds Excel's limits";
    case WorkbookProblem::None:
        break;
    }
    return "no problem";
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvenold-import FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    SheetTable table;
    const WorkbookResult result = readFirstSheet(path, table);
    if (!result.ok()) {
        std::fprintf(stderr, "tarvenold-import: %s: %s (%s)\n", argv[1],
                     problemName(result.problem), result.detail.toLocal8Bit().constData());
        return 1;
    }
    printSheet(table);
    return 0;
}
