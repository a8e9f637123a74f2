// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include <QString>
#include <QVector>

// One row of an imported word list: column A and column B, as the import read them.
struct VocabEntry
{
    QString english;
    QString chinese;
};

// One graded answer. The answer log writes the fields in this order.
struct AnswerRecord
{
    QString question;
    QString typed;
    int correct = 0; // 1 or 0
    QString expected;
};

// Everything the drill knows. One instance lives for the whole run; the handlers
// read and write its members directly.
struct DrillState
{
    QVector<VocabEntry> sto;    // the vocabulary, in import order
    QString question;           // the question most recently drawn
    QString answer;             // its expected answer
    QString kind;               // the direction it was drawn in: a direction label
    QVector<AnswerRecord> note; // graded answers, in grading order
    int sp = -1;                // index into note of the record on screen; -1 for none

    DrillState();

    // 清零: back to the start-up values, vocabulary included.
    void reset();
    // After a successful export: a new list of records; vocabulary and draw stay.
    void exportReset();
};
