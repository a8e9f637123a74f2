// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// Grading rules: the similarity ratio over code points and the two directions' verdicts.

#include "drill/grading.h"

#include <QTest>

namespace {

// n distinct characters outside the Basic Multilingual Plane that all share their first
// UTF-16 unit (U+20000 .. U+203FF lie behind the same high surrogate).
QString astral(int first, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        // With first counted from U+20000, astral(0, 10) yields U+20000 through U+20009, and
        // astral(100, 1) yields U+20064, which is outside that run.
        const uint codePoint = 0x20000 + uint(first + i);
        // A code point above U+FFFF is stored as a surrogate pair, so each character here adds two
        // QChars to the string.
        text += QString::fromUcs4(&codePoint, 1);
    }
    return text;
}

} // namespace

class TestGrading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void similarity_data();
    void similarity();
    void verdict_data();
    void verdict();
};

void TestGrading::similarity_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("correct"); // in 英译汉

    // Two empty strings count as identical, so their ratio is 1 rather than zero over zero.
    QTest::newRow("both empty") << ""
                                << "" << 1.0 << true;
    QTest::newRow("empty expected") << "苹果"
                                    << "" << 0.0 << false;
    QTest::newRow("reordered") << "果苹"
                               << "苹果" << 1.0 << true;
    // The ratio is twice the shared code points over both lengths combined, so 2*9/(9+10) = 18/19,
    // about 0.947, which is accepted.
    QTest::newRow("9 of 10") << "一二三四五六七八九"
                             << "一二三四五六七八九十" << 18.0 / 19 << true;
    // A ratio of 0.9 is rejected while 10/11, about 0.909, is accepted in the rows below, so the
    // pass mark lies between the two.
    QTest::newRow("10 typed, 9 match") << "一二三四五六七八九零"
                                       << "一二三四五六七八九十" << 0.9 << false;
    QTest::newRow("4 of 5") << "一二三四"
                            << "一二三四五" << 8.0 / 9 << false;
    QTest::newRow("5 plus one extra") << "一二三四五六"
                                      << "一二三四五" << 10.0 / 11 << true;
    // The repeated 五 matches nothing a second time: 2*5/(6+5) = 10/11, the same as an unrelated
    // extra character.
    QTest::newRow("5 plus a repeated one") << "一二三四五五"
                                           << "一二三四五" << 10.0 / 11 << true;
    QTest::newRow("4 plus one extra") << "一二三四五"
                                      << "一二三四" << 8.0 / 9 << false;
    QTest::newRow("6 with one missing") << "一二三四五"
                                        << "一二三四五六" << 10.0 / 11 << true;
    QTest::newRow("5 with one missing") << "一二三四"
                                        << "一二三四五" << 8.0 / 9 << false;
    QTest::newRow("11 with one replaced") << "一二三四五六七八九十零"
                                          << "一二三四五六七八九十百" << 20.0 / 22 << true;
    QTest::newRow("1 exact") << "猫"
                             << "猫" << 1.0 << true;
    // 猫 matches once and the second 猫 finds no partner, so the ratio is 2*1/(2+2) = 0.5.
    QTest::newRow("repeats count once each") << "猫猫"
                                             << "猫狗" << 0.5 << false;
    // The count is over code points: 9 matches out of 10+10 gives 0.9. A count over UTF-16 units
    // would also let the replaced character's leading unit match.
    QTest::newRow("astral 10, one replaced, same first unit")
        << astral(0, 9) + astral(100, 1) << astral(0, 10) << 0.9 << false;
    QTest::newRow("astral reordered") << astral(5, 1) + astral(4, 1) << astral(4, 2) << 1.0 << true;
    // Workbook text can hold lone surrogates ("_xD800_"); each counts as itself.
    QTest::newRow("unpaired surrogates, each itself")
        << QChar(0xD800) + QStringLiteral("果") + QChar(0xDC00)
        << QChar(0xD801) + QStringLiteral("果") + QChar(0xDC00) << 4.0 / 6 << false;
}

void TestGrading::similarity()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(double, ratio);
    // QCOMPARE compares doubles fuzzily, so 18.0/19 need not equal the computed ratio bit for bit.
    QCOMPARE(similarityRatio(typed, expected), ratio);
    // The verdict is checked against the row's correct column.
    QTEST(isCorrectAnswer(QStringLiteral("英译汉"), typed, expected), "correct");
}

void TestGrading::verdict_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("correct"); // in 汉译英

    QTest::newRow("exact") << "apple"
                           << "apple" << true;
    // In 汉译英 the typed text must equal the expected text exactly. A change of case, a trailing
    // space or a reordering each fails.
    QTest::newRow("letter case") << "Apple"
                                 << "apple" << false;
    QTest::newRow("trailing space") << "apple "
                                    << "apple" << false;
    QTest::newRow("reordered") << "elppa"
                               << "apple" << false;
    // The cell's text is compared as it stands, so the typed 7 does not match 7.0.
    QTest::newRow("number cell") << "7"
                                 << "7.0" << false;
    QTest::newRow("empty expected") << "apple"
                                    << "" << false;
}

void TestGrading::verdict()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QTEST(isCorrectAnswer(QStringLiteral("汉译英"), typed, expected), "correct");
}

// No application object is made, because grading works on strings alone.
QTEST_APPLESS_MAIN(TestGrading)
#include "tst_grading.moc"
