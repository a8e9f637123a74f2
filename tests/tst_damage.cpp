// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// Damaged workbooks: truncated and byte-flipped copies of every shared workbook, and the
// inputs the fuzzers once broke the readers with. Each read must end, in data or in a
// clean error; the sanitizer build of this test catches any read outside memory.

#include "vocabulary/workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

namespace {

const QString sharedDir = QStringLiteral(TARVENOLD_SHARED_DIR);
const QString regressionsDir = QStringLiteral(TARVENOLD_REGRESSIONS_DIR);

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads bytes as a workbook; returns how long the read took.
qint64 readMilliseconds(const QByteArray &bytes)
{
    QElapsedTimer timer;
    timer.start();
    SheetTable table;
    const WorkbookResult result = readFirstSheet(bytes.constData(), size_t(bytes.size()), table);
    if (result.ok())
        (void)table.text(table.rowCount() - 1, 0);
    return timer.elapsed();
}

// Every cut near the container structures that readers trip over, and some at random.
QVector<int> truncationPoints(int size, QRandomGenerator &random)
{
    QVector<int> points = {0, 1, 4, 8, 100, 511, 512, 513, 1024, 1536, 2048, 4096};
    for (int i = 0; i < 12; ++i)
        points << int(random.bounded(quint32(size)));
    points << size - 1 << size - 22 << size - 100;
    QVector<int> inside;
    for (int point : points)
        if (point >= 0 && point < size)
            inside << point;
    return inside;
}

} // namespace

class TestDamage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void damagedCopiesEndCleanly_data();
    void damagedCopiesEndCleanly();
    void fuzzerFindingsEndCleanly_data();
    void fuzzerFindingsEndCleanly();
};

void TestDamage::damagedCopiesEndCleanly_data()
{
    QTest::addColumn<QString>("path");
    if (!QDir(sharedDir).exists())
        QSKIP("no shared workbook folder beside the repository");
    for (const char *folder : {"/corpus/xls", "/corpus/xlsx", "/workbooks"}) {
        const QDir dir(sharedDir + QLatin1String(folder));
        for (const QString &name :
             dir.entryList({"*.xls", "*.XLS", "*.xlsx"}, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }
}

void TestDamage::damagedCopiesEndCleanly()
{
    QFETCH(QString, path);
    const QByteArray original = contents(path);
    QVERIFY(!original.isEmpty());
    // The same damage on every run, so that a failure can be repeated.
    QRandomGenerator random(qHash(QFileInfo(path).fileName()));
    qint64 slowest = 0;

    for (int cut : truncationPoints(original.size(), random))
        slowest = qMax(slowest, readMilliseconds(original.left(cut)));

    for (int copy = 0; copy < 16; ++copy) {
        QByteArray damaged = original;
        const int flips = copy % 3 == 0 ? 1 : copy % 3 == 1 ? 4 : 16;
        for (int i = 0; i < flips; ++i)
            damaged[int(random.bounded(quint32(damaged.size())))] = char(random.bounded(256));
        slowest = qMax(slowest, readMilliseconds(damaged));
    }
    if (slowest > 1000)
        qInfo("slowest damaged read of %s: %lld ms", qPrintable(path), slowest);
}

void TestDamage::fuzzerFindingsEndCleanly_data()
{
    QTest::addColumn<QString>("path");
    // Our own findings, and those made from the shared workbooks, which stay beside the
    // repository with them. Hidden files (the folder's .keep) are left out by QDir::Files.
    int findings = 0;
    for (const QString &folder : {regressionsDir, sharedDir + QStringLiteral("/findings")}) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
            ++findings;
        }
    }
    if (findings == 0)
        QTest::newRow("none yet") << QString();
}

void TestDamage::fuzzerFindingsEndCleanly()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        return;
    readMilliseconds(contents(path));
}

QTEST_APPLESS_MAIN(TestDamage)
#include "tst_damage.moc"
