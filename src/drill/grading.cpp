#include "drill/grading.h"

#include "window/texts.h"

#include <QVector>

#include <algorithm>

double similarityRatio(const QString &typed, const QString &expected)
{
    // Code points, not UTF-16 units: two different characters outside the Basic
    // Multilingual Plane may share their first unit.
    QVector<uint> a = typed.toUcs4();
    QVector<uint> b = expected.toUcs4();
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
