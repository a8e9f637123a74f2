// tarvenold-import FILE: prints the first sheet of a workbook as the import sees it,
// {"rows": m, "cols": n, "cells": [[text, ...], ...]}, or says on stderr why it cannot
// be read and exits with status 1.

#include "vocabulary/workbook.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace {

void appendJsonString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

void printSheet(const SheetTable &table)
{
    const int rows = table.rowCount();
    const int columns = table.columnCount();
    std::printf("{\"rows\": %d, \"cols\": %d, \"cells\": [", rows, columns);
    QByteArray line;
    for (int row = 0; row < rows; ++row) {
        line = row == 0 ? "[" : ", [";
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                line += ", ";
            appendJsonString(line, table.text(row, column));
        }
        line += ']';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    }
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
