// tarvenold-import FILE: prints the first sheet of a workbook as the import sees it,
// {"rows": m, "cols": n, "cells": [[text, ...], ...]}, or says on stderr why it cannot
// be read and exits with status 1.

#include "vocabulary/workbook.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <string>

namespace {

// Appends `text` as a JSON string; the runs between characters that need escaping go in
// whole, since a byte at a time made printing slower than reading the workbook.
void appendJsonString(std::string &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    const char *run = utf8.constData();
    const char *const end = run + utf8.size();
    for (const char *p = run; p < end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(run, std::size_t(p - run));
        run = p + 1;
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += char(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        }
    }
    out.append(run, std::size_t(end - run));
    out += '"';
}

void printSheet(const SheetTable &table)
{
    const int rows = table.rowCount();
    const int columns = table.columnCount();
    std::printf("{\"rows\": %d, \"cols\": %d, \"cells\": [", rows, columns);
    std::string out;
    for (int row = 0; row < rows; ++row) {
        out += row == 0 ? "[" : ", [";
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                out += ", ";
            appendJsonString(out, table.text(row, column));
        }
        out += ']';
        if (out.size() >= 1 << 16) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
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
