// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// A drill through the real window under whatever locale this process was started in (the
// locale test starts it under locales it generates). In the working folder: imports the
// one workbook there, found by listing the folder as the file dialog does; in 汉译英,
// grades "question" (right) and "questio" (wrong) for its one entry; exports. Prints, as
// UTF-8, one per line: the path field, the result box after the import, the result box
// after the export.

#include "app/localeencoding.h"
#include "windowfixture.h"

#include <QDir>
#include <QPushButton>

#include <cstdio>

namespace {

QString theWorkbookInTheWorkingFolder(QWidget *)
{
    const QStringList names = QDir::current().entryList({"*.xlsx"}, QDir::Files);
    return names.size() == 1 ? QDir::current().absoluteFilePath(names.first()) : QString();
}

void printLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    useLocaleEncoding();

    WindowFixture f;
    f.window->setWorkbookChooser(theWorkbookInTheWorkingFolder);
    if (!f.show())
        return 2;

    QTest::mouseClick(f.w.jb1, Qt::LeftButton);
    printLine(f.w.jtf1->text());
    printLine(f.box());

    f.w.jtf3->setFocus();
    f.press(Qt::Key_Down);
    f.type(QStringLiteral("question"));
    f.press(Qt::Key_Return);
    f.eraseAnswer();
    f.press(Qt::Key_Down);
    f.type(QStringLiteral("questio"));
    f.press(Qt::Key_Return);

    QTest::mouseClick(f.w.jb2, Qt::LeftButton);
    printLine(f.box());
    return 0;
}
