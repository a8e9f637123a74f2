// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

// Small workbooks written on the fly, so that tests need no files from elsewhere.

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVector>

// An .xlsx whose first sheet holds the given rows from A1: a QString becomes an inline
// text cell, a double a number cell, a null QVariant no cell at all.
QByteArray xlsxWorkbook(const QVector<QVariantList> &rows);

// An OLE2 container holding one stream, as Excel stores a workbook ("Workbook", "Book").
QByteArray ole2Container(const char *streamName, const QByteArray &stream);

// An OLE2 container laid out like a password-protected Office workbook.
QByteArray encryptedWorkbook();

bool writeBytes(const QString &path, const QByteArray &bytes);
