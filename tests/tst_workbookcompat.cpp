// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// Reads every workbook of the shared compatibility corpus and of the hand-made probe
// workbooks, and compares the first sheet with the expected import. The workbooks come
// from other projects and are never part of this repository: where the shared folder is
// absent the test reports itself skipped.

#include "vocabulary/celltext.h"
#include "vocabulary/workbook.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include <cstdlib>

namespace {

// Root of the shared workbooks, fixed at build time. main checks that its corpus and workbooks
// folders exist before any test runs.
const QString sharedDir = QStringLiteral(TARVENOLD_SHARED_DIR);

// What a reader may deliver for one sheet: accepted dimensions and, per cell, the
// accepted texts (an empty list means any text).
struct Expectation
{
    // When set, the only check is that reading fails; the other fields are ignored.
    bool unreadable = false;
    // These are sets because a reader may deliver either the main dimensions or an alternative
    // one.
    QSet<int> rows;
    QSet<int> columns;
    QHash<QPair<int, int>, QStringList> cells; // cells not listed must read ""
};

// A cell absent from the map yields a list holding one empty string, which accepts only "". An
// empty list, by contrast, accepts anything.
QStringList acceptedTexts(const Expectation &expected, int row, int column)
{
    return expected.cells.value({row, column}, QStringList{QString()});
}

// An "error" key makes this a workbook that must fail to read. Otherwise rows and cols, alt_rows
// and alt_cols, and each [rows, cols] pair of alt_dims add to the accepted counts. Rows and
// columns are kept as separate sets, so counts taken from different pairs may combine. A null cell
// in the cells grid accepts any text.
Expectation fromCorpusJson(const QJsonObject &json)
{
    Expectation expected;
    if (json.contains("error")) {
        expected.unreadable = true;
        return expected;
    }
    expected.rows << json["rows"].toInt();
    expected.columns << json["cols"].toInt();
    if (json.contains("alt_rows"))
        expected.rows << json["alt_rows"].toInt();
    if (json.contains("alt_cols"))
        expected.columns << json["alt_cols"].toInt();
    for (const QJsonValue &dims : json["alt_dims"].toArray()) {
        expected.rows << dims.toArray().at(0).toInt();
        expected.columns << dims.toArray().at(1).toInt();
    }
    const QJsonArray rows = json["cells"].toArray();
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows.at(r).toArray();
        for (int c = 0; c < row.size(); ++c)
            expected.cells[{r, c}] =
                row.at(c).isNull() ? QStringList() : QStringList{row.at(c).toString()};
    }
    // Keys of alt_cells are "row,column". Their texts are added to that cell's accepted list,
    // unless the list is already empty and so already accepts anything.
    const QJsonObject alternatives = json["alt_cells"].toObject();
    for (auto it = alternatives.begin(); it != alternatives.end(); ++it) {
        const QStringList place = it.key().split(',');
        QStringList &texts = expected.cells[{place[0].toInt(), place[1].toInt()}];
        if (texts.isEmpty())
            continue; // already any text
        for (const QJsonValue &text : it.value().toArray())
            texts << text.toString();
    }
    return expected;
}

// Undoes the dump's backslash escapes: n, r and t after a backslash become newline, carriage
// return and tab. Before any other character the backslash is dropped and the character kept, and
// a lone backslash at the very end stays.
QString unescapeDump(const QString &text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const QChar next = text[++i];
        plain += next == 'n'   ? QChar('\n')
                 : next == 'r' ? QChar('\r')
                 : next == 't' ? QChar('\t')
                               : next;
    }
    return plain;
}

// Excel's error literals. fromDump gives such cells an empty list, so any text is accepted there.
bool isErrorText(const QString &text)
{
    static const QStringList errors = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                       "#NAME?", "#NUM!",   "#N/A"};
    return errors.contains(text);
}

// The dump format of the probe workbooks: "rows=N cols=M", then
// "R<row> C<col> S <text>" | "N <double>" | "B <0|1>" per non-empty cell.
Expectation fromDump(const QByteArray &dump)
{
    Expectation expected;
    const QList<QByteArray> lines = dump.split('\n');
    int rows = 0, columns = 0;
    // If the first line does not match, both counts stay 0.
    std::sscanf(lines.value(0).constData(), "rows=%d cols=%d", &rows, &columns);
    expected.rows << rows;
    expected.columns << columns;
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        const int rowEnd = line.indexOf(' ');
        const int columnEnd = line.indexOf(' ', rowEnd + 1);
        if (!line.startsWith('R') || rowEnd < 0 || columnEnd < 0)
            continue;
        const int row = line.mid(1, rowEnd - 1).toInt() - 1;
        const int column = line.mid(rowEnd + 2, columnEnd - rowEnd - 2).toInt() - 1;
        const QChar kind = line[columnEnd + 1];
        const QString value = line.mid(columnEnd + 3);
        QStringList texts;
        if (kind == 'N')
            texts << numberText(std::strtod(value.toLatin1().constData(), nullptr));
        else if (kind == 'B')
            texts << value;
        else if (!isErrorText(unescapeDump(value)))
            texts << unescapeDump(value);
        expected.cells[{row, column}] = texts;
    }
    return expected;
}

// Fails at the first cell whose text is not among the accepted ones. Cells are checked only within
// the dimensions actually read, and only after those dimensions themselves pass.
void compareSheet(const QString &path, const Expectation &expected)
{
    SheetTable table;
    const WorkbookResult result = readFirstSheet(path, table);
    if (expected.unreadable) {
        QVERIFY2(!result.ok(), "an unreadable workbook was read");
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.detail));
    const int rows = table.rowCount();
    const int columns = table.columnCount();
    QVERIFY2(expected.rows.contains(rows), qPrintable(QString("rows %1").arg(rows)));
    QVERIFY2(expected.columns.contains(columns), qPrintable(QString("cols %1").arg(columns)));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QStringList accepted = acceptedTexts(expected, r, c);
            const QString actual = table.text(r, c);
            if (!accepted.isEmpty() && !accepted.contains(actual))
                QFAIL(qPrintable(QString("cell %1,%2: read \"%3\", expected \"%4\"")
                                     .arg(r)
                                     .arg(c)
                                     .arg(actual, accepted.join("\" or \""))));
        }
    }
}

// A workbook gets a row only if its expected file exists, named as the workbook plus the suffix:
// book.xls with ".json" gives book.xls.json. Rows come sorted by name.
void addRowsFor(const QString &folder, const QString &expectedFolder, const QString &suffix)
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expectedPath");
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        const QString expectedPath = expectedFolder + '/' + name + suffix;
        if (QFile::exists(expectedPath))
            QTest::newRow(qPrintable(name)) << dir.filePath(name) << expectedPath;
    }
}

// An unreadable file gives empty bytes: the JSON check then fails, and a dump reads as 0 rows by 0
// columns.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestWorkbookCompat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The three data functions differ only in folder and suffix: corpus workbooks are described in
    // JSON, probe workbooks in the text dump.
    void corpusXls_data()
    {
        addRowsFor(sharedDir + "/corpus/xls", sharedDir + "/corpus/expected", ".json");
    }
    void corpusXls() { compareWithCorpus(); }
    void corpusXlsx_data()
    {
        addRowsFor(sharedDir + "/corpus/xlsx", sharedDir + "/corpus/expected", ".json");
    }
    void corpusXlsx() { compareWithCorpus(); }
    void probeWorkbooks_data()
    {
        addRowsFor(sharedDir + "/workbooks", sharedDir + "/workbooks/expected", ".txt");
    }
    void probeWorkbooks();
    void damagedProbeWorkbooksFailCleanly_data();
    void damagedProbeWorkbooksFailCleanly();

private:
    void compareWithCorpus();
};

void TestWorkbookCompat::compareWithCorpus()
{
    QFETCH(QString, path);
    QFETCH(QString, expectedPath);
    const QJsonDocument json = QJsonDocument::fromJson(contents(expectedPath));
    QVERIFY(json.isObject());
    compareSheet(path, fromCorpusJson(json.object()));
}

void TestWorkbookCompat::probeWorkbooks()
{
    QFETCH(QString, path);
    QFETCH(QString, expectedPath);
    compareSheet(path, fromDump(contents(expectedPath)));
}

// Every damaged_* probe gets a row, whether or not it has an expected file.
void TestWorkbookCompat::damagedProbeWorkbooksFailCleanly_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(sharedDir + "/workbooks");
    for (const QString &name : dir.entryList({"damaged_*"}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestWorkbookCompat::damagedProbeWorkbooksFailCleanly()
{
    // Either outcome is sound; what matters is that the read ends, within its bounds.
    QFETCH(QString, path);
    SheetTable table;
    const WorkbookResult result = readFirstSheet(path, table);
    // A read that fails must at least say why.
    QVERIFY(result.ok() || !result.detail.isEmpty());
}

int main(int argc, char *argv[])
{
    // Both folders are needed. Without them the process ends with 77 before any test object is
    // made.
    if (!QDir(sharedDir + "/corpus").exists() || !QDir(sharedDir + "/workbooks").exists()) {
        std::printf("SKIP: no shared workbook folder at %s\n", qPrintable(sharedDir));
        return 77; // reported by CTest as skipped
    }
    TestWorkbookCompat test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workbookcompat.moc"
