// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// "excel文件": importing a workbook through the chooser seam, as the learner does.

#include "fixtureworkbooks.h"
#include "windowfixture.h"

#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Every outcome checked below, whether success, refusal, cancel or an unreadable file, leaves the
// message box with this style.
const QString black = QStringLiteral("color:black");
const QString formatError = QStringLiteral("excel文件格式错误!");

// Each import's message is appended to the box without a separator, so two imports show two of
// these strings back to back.
QString success(int rows)
{
    return QStringLiteral("excel文件导入成功!共计%1条词汇信息").arg(rows);
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void importsRowsWithCount();
    void sheetsWithoutTwoColumnsAreRefused_data();
    void sheetsWithoutTwoColumnsAreRefused();
    void twoImportsAppendAndTheirMessagesRunTogether();
    void cancelLeavesPathEmptyAndTurnsBoxBlack();
    void unreadableFilesKeepTheVocabulary_data();
    void unreadableFilesKeepTheVocabulary();
    void importDuringDrillLeavesQuestionInPlace();

private:
    QString workbook(const QString &name, const QVector<QVariantList> &rows);
    void importFile(const QString &path);

    // A single folder serves the whole test object; rows of a data-driven test reuse one file
    // name, and each row rewrites that file.
    QTemporaryDir dir;
    // A fresh window and drill state for every test function, made in init and dropped in cleanup.
    std::unique_ptr<WindowFixture> f;
};

void TestImport::init()
{
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->show());
}

void TestImport::cleanup()
{
    f.reset();
}

QString TestImport::workbook(const QString &name, const QVector<QVariantList> &rows)
{
    const QString path = dir.filePath(name);
    // Each QVariantList is one sheet row whose entries fill columns from A; an empty list leaves
    // that row blank.
    writeBytes(path, xlsxWorkbook(rows));
    return path;
}

void TestImport::importFile(const QString &path)
{
    // The chooser returns the fixed path instead of asking, and clicking jb1 starts the import as
    // the learner's button does; an empty path acts as a cancelled choice.
    f->window->setWorkbookChooser([path](QWidget *) { return path; });
    QTest::mouseClick(f->w.jb1, Qt::LeftButton);
}

void TestImport::importsRowsWithCount()
{
    // Word pairs from row 3: the two empty rows above them are entries too.
    const QString path =
        workbook("words.xlsx", {{}, {}, {"apple", "苹果"}, {7.0, "七"}, {QVariant(), "只有中文"}});
    // The field's own text is overwritten by the chosen path and is never read as the file to
    // import.
    f->w.jtf1->setText("/typed/by/hand.xlsx"); // never opened
    importFile(path);

    // Five entries: the two blank leading rows count, and so does the row that has only a Chinese
    // cell.
    QCOMPARE(f->box(), success(5));
    QCOMPARE(f->boxStyle(), black);
    QCOMPARE(f->w.jtf1->text(), path);
    QCOMPARE(f->state->sto.size(), 5);
    QCOMPARE(f->state->sto[0].english, QString());
    QCOMPARE(f->state->sto[1].chinese, QString());
    QCOMPARE(f->state->sto[2].english, QStringLiteral("apple"));
    QCOMPARE(f->state->sto[2].chinese, QStringLiteral("苹果"));
    // The numeric cell 7.0 arrives as the text 7.0, so in 汉译英 a typed 7 is judged wrong.
    QCOMPARE(f->state->sto[3].english, QStringLiteral("7.0"));
    QCOMPARE(f->state->sto[4].english, QString());
    QCOMPARE(f->state->sto[4].chinese, QStringLiteral("只有中文"));
}

void TestImport::sheetsWithoutTwoColumnsAreRefused_data()
{
    QTest::addColumn<QVector<QVariantList>>("rows");
    // A third column, a lone first column and a sheet with no cells are all refused as the wrong
    // format.
    QTest::newRow("a note in C1") << QVector<QVariantList>{{"a", "甲", "note"}, {"b", "乙"}};
    QTest::newRow("only column A") << QVector<QVariantList>{{"a"}, {"b"}};
    QTest::newRow("empty sheet") << QVector<QVariantList>{};
}

void TestImport::sheetsWithoutTwoColumnsAreRefused()
{
    QFETCH(QVector<QVariantList>, rows);
    // A one-entry list that must survive the refusal unchanged.
    f->state->sto = {{"kept", "保留"}};
    const QString path = workbook("misfit.xlsx", rows);
    importFile(path);

    QCOMPARE(f->box(), formatError);
    QCOMPARE(f->boxStyle(), black);
    // The path field still shows the refused file.
    QCOMPARE(f->w.jtf1->text(), path);
    QCOMPARE(f->state->sto.size(), 1);
}

void TestImport::twoImportsAppendAndTheirMessagesRunTogether()
{
    importFile(workbook("first.xlsx", {{"a", "甲"}, {"b", "乙"}}));
    importFile(workbook("second.xlsx", {{QVariant(), "丙"}}));

    QCOMPARE(f->box(), success(2) + success(1));
    // The second import appends to the first: 2 + 1 = 3 entries, and its row lands at index 2.
    QCOMPARE(f->state->sto.size(), 3);
    QCOMPARE(f->state->sto[2].chinese, QStringLiteral("丙"));
}

void TestImport::cancelLeavesPathEmptyAndTurnsBoxBlack()
{
    f->w.jtf1->setText("earlier.xlsx");
    // The box already holds a message, so the test shows that cancelling keeps its text and only
    // recolours it.
    insertIntoBox(f->w.jtf4, "回答正确!");
    f->state->sto = {{"kept", "保留"}};
    importFile(QString());

    QCOMPARE(f->w.jtf1->text(), QString());
    QCOMPARE(f->box(), QStringLiteral("回答正确!"));
    QCOMPARE(f->boxStyle(), black);
    QCOMPARE(f->state->sto.size(), 1);
}

void TestImport::unreadableFilesKeepTheVocabulary_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("plain text") << QByteArray("apple,苹果\n") << "";
    // Only the first 300 bytes of a valid workbook, so the file cannot be read in full.
    QTest::newRow("truncated workbook") << xlsxWorkbook({{"a", "甲"}}).left(300) << "";
    // For the encrypted workbook the message must contain 加密.
    QTest::newRow("encrypted") << encryptedWorkbook() << "加密";
    QTest::newRow("empty file") << QByteArray() << "";
}

void TestImport::unreadableFilesKeepTheVocabulary()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, mentions);
    const QString path = dir.filePath("unreadable.xlsx");
    QVERIFY(writeBytes(path, bytes));
    f->state->sto = {{"kept", "保留"}};
    importFile(path);

    QVERIFY(!f->box().isEmpty());
    // The message differs from the format error, so a file that cannot be read is told apart from
    // a misshapen sheet.
    QVERIFY(f->box() != formatError);
    QVERIFY2(f->box().contains(mentions), qPrintable(f->box()));
    QCOMPARE(f->boxStyle(), black);
    QCOMPARE(f->w.jtf1->text(), path);
    QCOMPARE(f->state->sto.size(), 1);
}

void TestImport::importDuringDrillLeavesQuestionInPlace()
{
    f->state->sto = {{"apple", "苹果"}};
    f->w.jtf3->setFocus();
    // Down in the answer field brings up the one question, and the answer is typed before the
    // import runs mid-drill.
    f->press(Qt::Key_Down);
    f->type("apple");
    importFile(workbook("more.xlsx", {{"pear", "梨"}}));

    // The import changes neither the question shown nor the typed answer, though the list has
    // grown.
    QCOMPARE(f->w.jtf2->text(), QStringLiteral("苹果"));
    QCOMPARE(f->w.jtf3->text(), QStringLiteral("apple"));
    QCOMPARE(f->state->question, QStringLiteral("苹果"));
    QCOMPARE(f->state->sto.size(), 2);

    f->w.jtf3->setFocus();
    f->press(Qt::Key_Return); // the import message blocks grading and turns red
    // The note stays empty, which is how this test sees that no grading took place.
    QVERIFY(f->state->note.isEmpty());
    QCOMPARE(f->boxStyle(), QStringLiteral("color:red"));

    f->eraseAnswer();
    // While a question is pending, Down asks for it to be answered instead of moving on.
    f->press(Qt::Key_Down);
    QCOMPARE(f->box(), QStringLiteral("请回答当前问题!"));
    f->type("apple");
    f->press(Qt::Key_Return);
    // Once retyped, the same question grades as usual.
    QCOMPARE(f->box(), QStringLiteral("回答正确!"));
}

// QTEST_MAIN makes the application object the window needs.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
