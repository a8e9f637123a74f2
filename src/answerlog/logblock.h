// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

#include "drill/drillstate.h"

#include <QString>
#include <QVector>

// A moment of local time, to the microsecond (QDateTime stops at milliseconds).
struct LocalTime
{
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
};

LocalTime localTimeNow();

// "2023-11-02 08:05:09.004211"; the point and digits are left out at zero microseconds.
QString timestampText(const LocalTime &time);

// One block of the answer log, with "\n" line ends: the timestamp line, one line per
// record in grading order, and two empty lines.
QString logBlock(const QVector<AnswerRecord> &records, const LocalTime &time);
