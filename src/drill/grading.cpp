// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "drill/grading.h"

#include "window/texts.h"

#include <QVector>

#include <algorithm>

namespace {

// Code points, not UTF-16 units: two different characters outside the Basic Multilingual
// Plane may share their first unit. An unpaired surrogate (workbook text can hold one)
// counts as itself, where toUcs4() would make every one of them U+FFFD.
QVector<uint> codePoints(const QString &text)
{
    QVector<uint> points;
    points.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.append(QChar::surrogateToUcs4(unit, text.at(i + 1)));
            ++i;
        } else {
            points.append(unit.unicode());
        }
    }
    return points;
}

} // namespace

double similarityRatio(const QString &typed, const QString &expected)
{
    QVector<uint> a = codePoints(typed);
    QVector<uint> b = codePoints(expected);
    if (a.isEmpty() && b.isEmpty())
        return 1.0;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());

    int common = 0;
    for (auto i = a.cbegin(), j = b.cbegin(); i != a.cend() && j != b.cend();) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++common;
            ++i;
            ++j;
        }
    }
    return 2.0 * common / double(a.size() + b.size());
}

bool isCorrectAnswer(const QString &kind, const QString &typed, const QString &expected)
{
    if (kind == texts::englishToChinese)
        return similarityRatio(typed, expected) > 0.9;
    return typed == expected;
}
