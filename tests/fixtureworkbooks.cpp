// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#include "fixtureworkbooks.h"
#include "ole2builder.h"
#include "zipbuilder.h"

#include <QFile>

namespace {

QString escapedXml(const QString &text)
{
    // toHtmlEscaped turns &, <, > and " into entities, which is enough for XML text content.
    return text.toHtmlEscaped();
}

// Turns a zero-based column into letters in bijective base 26. For example, 0 gives A and 25 gives
// Z. For 26, n=27 gives A, then n=1 gives another A, so the result is AA.
QString columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar('A' + (n - 1) % 26));
    return name;
}

QByteArray sheetXml(const QVector<QVariantList> &rows)
{
    QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                  "<sheetData>";
    // Rows and cell references are one-based, so cell (0,0) becomes A1.
    for (int r = 0; r < rows.size(); ++r) {
        xml += QString("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &value = rows[r][c];
            const QString place = columnName(c) + QString::number(r + 1);
            // A value that is neither String nor Double writes no cell, but the next cell keeps
            // its own column letter, so a gap stays a gap. Strings are written inline with
            // xml:space preserve so spaces at the edges survive. Doubles use 17 significant
            // digits, which is enough to read back the same double.
            if (value.type() == QVariant::String)
                xml +=
                    QString(
                        "<c r=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2</t></is></c>")
                        .arg(place, escapedXml(value.toString()));
            else if (value.type() == QVariant::Double)
                xml += QString("<c r=\"%1\"><v>%2</v></c>")
                           .arg(place)
                           .arg(value.toDouble(), 0, 'g', 17);
        }
        xml += "</row>";
    }
    xml += "</sheetData></worksheet>";
    return xml.toUtf8();
}

} // namespace

QByteArray xlsxWorkbook(const QVector<QVariantList> &rows)
{
    QVector<ZipMember> members = workbookMembers(false);
    // The sheet is added to the members that workbookMembers supplies, and then everything is
    // zipped.
    members << ZipMember("xl/worksheets/sheet1.xml", sheetXml(rows));
    return zipArchive(members);
}

QByteArray ole2Container(const char *streamName, const QByteArray &stream)
{
    return compoundFile({{streamName, stream}});
}

QByteArray encryptedWorkbook()
{
    // Only the stream names and sizes are chosen here; each stream's bytes are one repeated value.
    return compoundFile({{"EncryptionInfo", QByteArray(64, '\x04')},
                         {"EncryptedPackage", QByteArray(4096, '\x5a')}});
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Returns true only when the file opens and every byte is written. QFile closes the file when
    // it leaves scope.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
