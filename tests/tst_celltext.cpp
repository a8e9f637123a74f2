// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// Cell values as vocabulary text: numbers in their shortest round-trip digits.

#include "vocabulary/celltext.h"

#include <QTest>

#include <cmath>
#include <limits>

// Checks the text form of cell values. Numbers appear in their shortest round-trip digits, in
// plain notation with a ".0" on whole values from 1e-4 up to below 1e16, and in exponent form
// outside that range. True and false appear as "1" and "0", and two error codes appear as their
// Excel names.
class TestCellText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbers_data();
    void numbers();
    void booleansAndErrors();
};

void TestCellText::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 3.0 << "3.0";
    QTest::newRow("zero") << 0.0 << "0.0";
    // The sign of negative zero is kept in the text.
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    QTest::newRow("half") << 2.5 << "2.5";
    QTest::newRow("negative") << -1.5 << "-1.5";
    QTest::newRow("lower bound stays plain") << 0.0001 << "0.0001";
    QTest::newRow("below lower bound") << 0.00001 << "1e-05";
    QTest::newRow("below with digits") << 0.000015 << "1.5e-05";
    // The next double below 0.0001 already takes exponent form, and it needs 16 significant digits
    // to read back exactly.
    QTest::newRow("just below 1e-4") << std::nextafter(0.0001, 0.0) << "9.999999999999999e-05";
    QTest::newRow("1e15 written out") << 1e15 << "1000000000000000.0";
    // This is the largest double below 1e16, since doubles there are spaced 2 apart, so it is the
    // last value written out in full.
    QTest::newRow("largest plain") << 9999999999999998.0 << "9999999999999998.0";
    QTest::newRow("1e16") << 1e16 << "1e+16";
    QTest::newRow("1.5e16") << 1.5e16 << "1.5e+16";
    QTest::newRow("big exponent") << 1e300 << "1e+300";
    // The smallest subnormal double needs only one digit to round-trip.
    QTest::newRow("tiny") << 5e-324 << "5e-324";
    QTest::newRow("0.1") << 0.1 << "0.1";
    // All 17 digits stay, because "0.3" would read back as a different double.
    QTest::newRow("not 0.3") << 0.30000000000000004 << "0.30000000000000004";
    QTest::newRow("date serial") << 45232.34097222222 << "45232.34097222222";
    QTest::newRow("123456789.125") << 123456789.125 << "123456789.125";
    QTest::newRow("negative whole") << -42.0 << "-42.0";
    QTest::newRow("max") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
}

void TestCellText::numbers()
{
    QFETCH(double, value);
    QTEST(numberText(value), "text");
}

void TestCellText::booleansAndErrors()
{
    QCOMPARE(booleanText(true), QStringLiteral("1"));
    QCOMPARE(booleanText(false), QStringLiteral("0"));
    QCOMPARE(errorText(0x07), QStringLiteral("#DIV/0!"));
    QCOMPARE(errorText(0x2A), QStringLiteral("#N/A"));
}

QTEST_APPLESS_MAIN(TestCellText)
#include "tst_celltext.moc"
