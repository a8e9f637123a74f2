// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

// How every handler writes to the result box: one colour for the whole box, set
// through its style sheet, and messages inserted as plain text at the text cursor,
// so that two messages without a clear between them read as one run of text.

class QString;
class QTextEdit;

enum class BoxColour { Red, Black };

void setBoxColour(QTextEdit *box, BoxColour colour);
void clearBox(QTextEdit *box);
void insertIntoBox(QTextEdit *box, const QString &message);
QString boxText(const QTextEdit *box);
