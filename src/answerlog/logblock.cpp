// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "answerlog/logblock.h"

#include "window/texts.h"

#include <QtGlobal>

#include <chrono>
#include <ctime>

LocalTime localTimeNow()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Zero-filled first, so any field the conversion does not set is 0.
    std::tm local{};
#ifdef Q_OS_WIN
    localtime_s(&local, &seconds); // the C runtime's thread-safe form, arguments swapped
#else
    localtime_r(&seconds, &local);
#endif
    // to_time_t may round; take the microseconds from the same second it settled on.
    const auto sinceSecond = now - system_clock::from_time_t(seconds);
    long long microseconds = duration_cast<std::chrono::microseconds>(sinceSecond).count();
    // A remainder outside one second would not fit six digits, so it is reset to 0.
    if (microseconds < 0 || microseconds > 999999)
        microseconds = 0;
    // tm counts years from 1900 and months from 0, so tm_year 123 and tm_mon 10 become 2023 and
    // 11.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,    local.tm_hour,
            local.tm_min,         local.tm_sec,     int(microseconds)};
}

QString timestampText(const LocalTime &time)
{
    QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                                     time.day, time.hour, time.minute, time.second);
    // %06d pads on the left: 4211 microseconds prints as .004211, not .4211.
    if (time.microsecond != 0)
        text += QString::asprintf(".%06d", time.microsecond);
    return text;
}

QString logBlock(const QVector<AnswerRecord> &records, const LocalTime &time)
{
    // Eight spaces separate the fields within a record's line.
    const QString gap(8, QLatin1Char(' '));
    QString block = timestampText(time) + '\n';
    for (const AnswerRecord &record : records) {
        block += texts::logQuestion + record.question + gap + texts::logTyped + record.typed + gap;
        // Only correct == 1 counts as right; any other value writes the wrong mark followed by the
        // expected answer.
        if (record.correct == 1)
            block += texts::logCorrect;
        else
            block += texts::logWrong + gap + texts::logExpected + record.expected;
        block += '\n';
    }
    // The block's last line end plus these two leave two empty lines before the next block; with
    // no records, the block is just the timestamp line and those empty lines.
    block += QStringLiteral("\n\n");
    return block;
}
