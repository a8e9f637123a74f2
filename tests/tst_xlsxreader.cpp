// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

// The .xlsx reader from the bottom up: the XML scanner on small documents fed in pieces of
// every size (so that each token is also cut at every place a chunk may end), the text
// decoding, and whole workbooks zipped in memory.

#include "zipbuilder.h"

#include "vocabulary/workbook.h"
#include "vocabulary/xlsx/xlsxtext.h"
#include "vocabulary/xlsx/xmlscanner.h"

#include <QTest>

#include <algorithm>
#include <cstring>

namespace {

// Hands out its bytes a few at a time.
class PiecewiseSource : public XmlByteSource
{
public:
    // Each read returns at most piece bytes, and 0 once all of them are handed out, so the scanner
    // sees the document in short, uneven reads.
    PiecewiseSource(const QByteArray &bytes, int piece) : bytes(bytes), piece(piece) {}

    std::ptrdiff_t read(char *into, std::size_t capacity) override
    {
        // E.g. 10 bytes, piece 3, capacity 4: reads of 3, 3, 3 and 1 bytes, then 0.
        const int count = std::min({int(capacity), piece, bytes.size() - offset});
        std::memcpy(into, bytes.constData() + offset, std::size_t(count));
        offset += count;
        return count;
    }

private:
    QByteArray bytes;
    int piece;
    int offset = 0;
};

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

// The tokens as one line: "<name a=v>" (only the attributes asked for), "text", "</name>";
// adjacent texts joined, since a long text may come in several tokens. "!error" at the end
// when the scanner failed.
QString tokenDump(const QByteArray &xml, const QStringList &attributes, int piece, int chunk)
{
    PiecewiseSource source(xml, piece);
    XmlScanner scanner(source, std::size_t(chunk));
    QString dump;
    QString text;
    for (int guard = 0; guard < 10000; ++guard) {
        const XmlScanner::Token token = scanner.next();
        // A start tag's attributes die with it: the buffer they lay in may have been freed.
        if (token != XmlScanner::Token::StartElement && !attributes.isEmpty() &&
            scanner.attribute(attributes.first().toStdString()))
            return dump + "!stale attribute";
        if (token == XmlScanner::Token::Text) {
            text += fromView(scanner.text());
            continue;
        }
        if (!text.isEmpty())
            dump += '"' + text + '"';
        text.clear();
        switch (token) {
        case XmlScanner::Token::StartElement:
            dump += '<' + fromView(scanner.name());
            for (const QString &name : attributes) {
                if (const auto value = scanner.attribute(name.toStdString()))
                    dump += ' ' + name + '=' + fromView(*value);
            }
            dump += '>';
            break;
        case XmlScanner::Token::EndElement:
            dump += "</" + fromView(scanner.name()) + '>';
            break;
        case XmlScanner::Token::EndOfDocument:
            return dump;
        case XmlScanner::Token::Error:
            // Once failed, the scanner must stay failed rather than read on.
            if (scanner.next() != XmlScanner::Token::Error)
                return dump + "!error, then read on";
            // The error text follows the '!', where scannerRefusesDamage looks for its reason.
            return dump + "!" + scanner.errorText();
        case XmlScanner::Token::Text:
            break;
        }
    }
    return dump + "!no end";
}

// Every way of cutting the document: one byte at a time through a tiny buffer that must
// grow for each tag, odd pieces, and all at once.
const QVector<QPair<int, int>> piecesAndChunks = {
    {1, 4}, {2, 4}, {3, 7}, {5, 16}, {1 << 20, 1 << 16}};

// Relationship type bases of the Transitional and Strict forms of Office Open XML. A Type
// attribute is the base, a slash and the kind, such as worksheet.
const QByteArray transitional =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray strict = "http://purl.oclc.org/ooxml/officeDocument/relationships";

// Builds one relationships part. Each tuple is Id, kind and Target, and the kind is appended to
// typeBase.
QByteArray relationships(const QByteArray &typeBase,
                         const QVector<std::tuple<QByteArray, QByteArray, QByteArray>> &list)
{
    QByteArray xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                     "relationships\">";
    for (const auto &[id, type, target] : list)
        xml += "<Relationship Id=\"" + id + "\" Type=\"" + typeBase + '/' + type + "\" Target=\"" +
               target + "\"/>";
    return xml + "</Relationships>";
}

// The parts of a one-sheet workbook as Excel lays them out; sheet and string table given.
QVector<QPair<QByteArray, QByteArray>> workbookParts(const QByteArray &sheet,
                                                     const QByteArray &sharedStrings = {})
{
    // The part order matters to callers: index 0 is _rels/.rels and index 1 is xl/workbook.xml,
    // which tests replace in place. The workbook relationships come last so that they can include
    // the string table.
    QVector<std::tuple<QByteArray, QByteArray, QByteArray>> workbookRelationships = {
        {"rId1", "worksheet", "worksheets/sheet1.xml"}};
    QVector<QPair<QByteArray, QByteArray>> parts = {
        {"_rels/.rels",
         relationships(transitional, {{"rId1", "officeDocument", "xl/workbook.xml"}})},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"" + transitional +
             "\"><sheets><sheet name=\"Words\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", sheet}};
    // A defaulted argument is a null array, so only an explicitly passed string table, even an
    // empty one, adds the part and its relationship rId2.
    if (!sharedStrings.isNull()) {
        workbookRelationships.append({"rId2", "sharedStrings", "sharedStrings.xml"});
        parts.append({"xl/sharedStrings.xml", sharedStrings});
    }
    parts.append(
        {"xl/_rels/workbook.xml.rels", relationships(transitional, workbookRelationships)});
    return parts;
}

// Content types as Excel writes them, the workbook's among them.
const QByteArray workbookContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types xmlns=\"http://"
    "schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
    "ContentType=\"application/xml\"/><Override PartName=\"/docProps/app.xml\" ContentType="
    "\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/><Override "
    "PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-"
    "officedocument.spreadsheetml.sheet.main+xml\"/></Types>";

QByteArray sheetOf(const QByteArray &sheetData)
{
    return "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>";
}

// Turns a zero-based column into letters in base 26 with no zero digit. Column 27 gives n 28 and
// the letter B, then n 1 and the letter A, so "AB".
QString columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar('A' + (n - 1) % 26));
    return name;
}

// "rows x columns" and every non-empty cell as "B3=text".
QString tableDump(const SheetTable &table)
{
    // Empty cells are left out, so a cell read as "" and a cell never written look alike here; a
    // dump reads e.g. "2x2 B2=word".
    QString dump = QString("%1x%2").arg(table.rowCount()).arg(table.columnCount());
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column) {
            const QString text = table.text(row, column);
            if (!text.isEmpty())
                dump += QString(" %1%2=%3").arg(columnName(column)).arg(row + 1).arg(text);
        }
    }
    return dump;
}

// Reads from memory. A refusal becomes "problem", the enum's number and the detail, so a failing
// row shows why in the comparison.
QString readDump(const QByteArray &zip)
{
    SheetTable table;
    const WorkbookResult result = readFirstSheet(zip.constData(), std::size_t(zip.size()), table);
    if (!result.ok())
        return "problem " + QString::number(int(result.problem)) + ": " + result.detail;
    return tableDump(table);
}

} // namespace

// No application object is needed (QTEST_APPLESS_MAIN), because every test works on bytes in
// memory.
class TestXlsxReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scannerTokens_data();
    void scannerTokens();
    void scannerRefusesDamage_data();
    void scannerRefusesDamage();
    void workbookText_data();
    void workbookText();
    void workbooks_data();
    void workbooks();
    void refusedWorkbooks_data();
    void refusedWorkbooks();
    void dateCells_data();
    void dateCells();
};

void TestXlsxReader::scannerTokens_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("attributes");
    QTest::addColumn<QString>("tokens");

    // The five predefined entities all expand, as do a decimal reference, a hex one with
    // mixed-case digits and one beyond the Basic Multilingual Plane; the text comes out as one
    // run.
    QTest::newRow("entities and character references")
        << QByteArray(
               "<t>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; &#65;&#x4e2D;&#128512;</t>")
        << QStringList() << QString::fromUtf8("<t>\"a & b <c> \"d\" 'e' A中😀\"</t>");
    // A self-closing element yields a start token and an end token, and white space around '=' is
    // allowed.
    QTest::newRow("attributes in either quote, with the other quote inside")
        << QByteArray("<c r='A1' t=\"s\" q='say \"hi\"' w = \"it's\"/>")
        << QStringList{"r", "t", "q", "w"} << QString("<c r=A1 t=s q=say \"hi\" w=it's></c>");
    QTest::newRow("attributes of an element with text, text longer than the buffer")
        << QByteArray("<c r=\"A1\" t=\"str\">a long text that makes the buffer grow</c>")
        << QStringList{"r", "t"}
        << QString("<c r=A1 t=str>\"a long text that makes the buffer grow\"</c>");
    // References are expanded inside values, and a tab or a CR LF pair each become one space, so
    // the value of w reads as "1 2 3".
    QTest::newRow("references and white space in attribute values")
        << QByteArray("<a v=\"x&amp;y&#x41;\" w=\"1\t2\r\n3\"/>") << QStringList{"v", "w"}
        << QString("<a v=x&yA w=1 2 3></a>");
    // Only the local name is kept: asking for "id" finds r:id, and prefixes are not resolved to
    // namespaces.
    QTest::newRow("prefixes stripped from elements and attributes")
        << QByteArray("<x:worksheet xmlns:x=\"u\" xmlns:r=\"v\"><x:sheet r:id=\"rId3\"/>"
                      "</x:worksheet>")
        << QStringList{"id"} << QString("<worksheet><sheet id=rId3></sheet></worksheet>");
    // A byte order mark, the declaration, comments (even ones holding '>') and processing
    // instructions give no tokens; the comment after the root is never reached.
    QTest::newRow("declaration, comments and processing instructions passed over")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- a > b -->"
                      "<r><!-- <c>x</c> --><?pi x?>t<?q?></r><!-- after -->")
        << QStringList() << QString("<r>\"t\"</r>");
    // Nothing inside CDATA is expanded, and of "]]]>" the first ']' belongs to the text.
    QTest::newRow("CDATA kept as it stands") << QByteArray("<t><![CDATA[a<b>&amp;]]]></t>")
                                             << QStringList() << QString("<t>\"a<b>&amp;]\"</t>");
    // CR LF and a lone CR both become LF in text and in CDATA, but a CR written as &#13; stays a
    // CR.
    QTest::newRow("line ends normalised in text and CDATA, not from references")
        << QByteArray("<t>a\r\nb\rc&#13;d<![CDATA[e\r\nf]]></t>") << QStringList()
        << QString("<t>\"a\nb\nc\rde\nf\"</t>");
    QTest::newRow("end tags with prefixes and white space before '>'")
        << QByteArray("<x:a><b>t</b ></x:a\r\n>") << QStringList()
        << QString("<a><b>\"t\"</b></a>");
    // Scanning ends when the root element closes, so the bytes after it cannot cause an error.
    QTest::newRow("nothing read after the root element")
        << QByteArray("<a/>this is no XML <<<") << QStringList() << QString("<a></a>");
}

// Every row must give the same dump under every way of cutting it.
void TestXlsxReader::scannerTokens()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, attributes);
    QFETCH(QString, tokens);
    for (const auto &[piece, chunk] : piecesAndChunks)
        QCOMPARE(tokenDump(xml, attributes, piece, chunk), tokens);
}

void TestXlsxReader::scannerRefusesDamage_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("tokensBefore");
    QTest::addColumn<QString>("why");

    // tokensBefore must start the dump, and why must appear after the '!' that marks the failure.
    QTest::newRow("cut in the middle of a tag")
        << QByteArray("<sheetData><c r=\"A1") << QString("<sheetData>") << "ends inside a tag";
    QTest::newRow("cut inside an element")
        << QByteArray("<a><b>text</b>") << QString("<a><b>\"text\"</b>") << "ends inside <a>";
    QTest::newRow("cut inside CDATA")
        << QByteArray("<a><![CDATA[abc") << QString("<a>") << "ends inside CDATA";
    QTest::newRow("cut inside a comment")
        << QByteArray("<a><!-- abc") << QString("<a>") << "ends inside a comment";
    QTest::newRow("mismatched end tag")
        << QByteArray("<a><b></a></b>") << QString("<a><b>") << "</a> where </b> belongs";
    // The end tag's name must match the open name whole, not merely start with it.
    QTest::newRow("end tag that runs on past the open name")
        << QByteArray("<a><b></bc></a>") << QString("<a><b>") << "</bc> where </b> belongs";
    // Prefixes are stripped from the tokens but still compared between start and end tag.
    QTest::newRow("end tag without the open name's prefix")
        << QByteArray("<a><x:c></c></a>") << QString("<a><c>") << "</c> where </x:c> belongs";
    QTest::newRow("unknown entity")
        << QByteArray("<a>x &nbsp; y</a>") << QString("<a>") << "unknown reference &nbsp;";
    QTest::newRow("character reference to NUL")
        << QByteArray("<a>&#0;</a>") << QString("<a>") << "unknown reference &#0;";
    QTest::newRow("bare ampersand") << QByteArray("<a>fish & chips and more text</a>")
                                    << QString("<a>") << "starts no reference";
    QTest::newRow("text before the root element")
        << QByteArray("<?xml version=\"1.0\"?>\nfoo\n<a/>") << QString() << "outside the root";
    // The whole declaration is refused, so its entity is never expanded.
    QTest::newRow("document type declaration")
        << QByteArray("<!DOCTYPE a [<!ENTITY e \"xxxx\">]><a>&e;</a>") << QString()
        << "document type declaration";
    QTest::newRow("UTF-16 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>") << QString()
        << "encoded as UTF-16";
    QTest::newRow("UTF-16 with a byte order mark")
        << QByteArray("\xFF\xFE<\0a\0/\0>\0", 10) << QString() << "UTF-16";
    // The explicit length keeps the NUL bytes in the array; without it, the C string would end at
    // the first one.
    QTest::newRow("NUL byte left by a broken deflate stream")
        << QByteArray("<a>abc\0\0\0\0</a>", 15) << QString() << "NUL byte";
    QTest::newRow("attribute value without quotes")
        << QByteArray("<a b=1/>") << QString() << "without quotes";
    QTest::newRow("'<' inside an attribute value")
        << QByteArray("<a b=\"<\"/>") << QString() << "'<' inside an attribute value";
    QTest::newRow("attributes run together")
        << QByteArray("<a b=\"1\"c=\"2\"/>") << QString() << "without white space";
    // White space alone and an empty part fail alike, with no tokens before the failure.
    QTest::newRow("no element at all") << QByteArray("  \r\n ") << QString() << "no element";
    QTest::newRow("empty part") << QByteArray() << QString() << "no element";
}

void TestXlsxReader::scannerRefusesDamage()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, tokensBefore);
    QFETCH(QString, why);
    for (const auto &[piece, chunk] : piecesAndChunks) {
        // Text before the fault may come out first, in pieces as long as the chunks.
        const QString dump = tokenDump(xml, {}, piece, chunk);
        // contains('!' + QString()) checks that a '!' occurs at all; the reason is then looked for
        // from the first '!' on.
        QVERIFY2(dump.startsWith(tokensBefore) && dump.contains('!' + QString()) &&
                     dump.mid(dump.indexOf('!')).contains(why),
                 qPrintable(dump));
    }
}

void TestXlsxReader::workbookText_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("text");

    // Escapes of the form _xHHHH_ stand for the code unit HHHH and need exactly four hex digits, a
    // lower-case x and the closing underscore.
    QTest::newRow("escaped carriage return") << QByteArray("a_x000D_b") << QString("a\rb");
    // _x005F_ is an underscore, and the text after it is not read as an escape again, so
    // "_x005F_x000D_" keeps "_x000D_" literally.
    QTest::newRow("escaped underscore keeps an escape literal")
        << QByteArray("_x005F_x000D_") << QString("_x000D_");
    QTest::newRow("lower-case hex digits, escapes side by side")
        << QByteArray("_x00e9__x0041_") << QString::fromUtf8("éA");
    QTest::newRow("no escape: short, bad digit, capital X")
        << QByteArray("_x00D_ _x00G0_ _X000D_ _x000D") << QString("_x00D_ _x00G0_ _X000D_ _x000D");
    // Seventeen bytes: two full eight-byte steps and one byte left over.
    QTest::newRow("ASCII longer than the eight-byte stride")
        << QByteArray("abcdefghijklmnopq") << QString("abcdefghijklmnopq");
    QTest::newRow("two, three and four bytes")
        << QByteArray("\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z") << QString::fromUtf8("é中😀z");
    // Cut short, surrogate, overlong (two and three bytes), beyond U+10FFFF, cut at the end.
    QTest::newRow("malformed bytes become U+FFFD")
        << QByteArray("a\xC3(b\xE4\xB8\xED\xA0\x80\xC0\xAF\xE0\x80\xAF\xF5\x80\x80\x80\xE4\xB8")
        << QString("a\uFFFD(b") + QString(16, QChar(0xFFFD));
}

void TestXlsxReader::workbookText()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, text);
    // Starting from "x" checks that the text is appended rather than replacing what was there.
    QString appended = "x";
    appendWorkbookText(appended, std::string_view(utf8.constData(), std::size_t(utf8.size())));
    QCOMPARE(appended, 'x' + text);
}

void TestXlsxReader::workbooks_data()
{
    QTest::addColumn<QByteArray>("zip");
    QTest::addColumn<QString>("cells");

    // Rich runs join into "rich bold" and the rPh phonetic run is dropped. The empty third entry
    // leaves C1 empty, so C1 is absent from the dump. The index " 3 " is read despite its spaces,
    // and in that entry _x000D_ gives CR and &#10; gives LF.
    QTest::newRow("shared strings: rich runs joined, phonetic runs left out, empty entry")
        << zipOf(workbookParts(
               sheetOf(
                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v>"
                   "</c><c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v> 3 </v></c></row>"),
               "<sst><si><r><t>rich </t></r><r><rPr><b/></rPr><t>bold</t></r></si>"
               "<si><t>\xE6\xBC\xA2\xE5\xAD\x97</t><rPh sb=\"0\" "
               "eb=\"2\"><t>\xE3\x82\xAB\xE3\x83\xB3"
               "</t></rPh><phoneticPr fontId=\"1\"/></si><si><t/></si>"
               "<si><t>cr_x000D_lf&#10;x</t></si></sst>"))
        << QString::fromUtf8("1x4 A1=rich bold B1=漢字 D1=cr\rlf\nx");
    // A cell with no reference follows the one before it, and a row with none follows the previous
    // row: A1 and B1, then C4 and D4 in row 4, then A5. That makes 5 rows by 4 columns.
    QTest::newRow("cells and rows without a reference count on")
        << zipOf(workbookParts(sheetOf("<row><c><v>1</v></c><c><v>2</v></c></row>"
                                       "<row r=\"4\"><c r=\"C4\"><v>3</v></c><c><v>4</v></c></row>"
                                       "<row><c><v>5</v></c></row>")))
        << QString("5x4 A1=1.0 B1=2.0 C4=3.0 D4=4.0 A5=5.0");
    // Booleans read as 1 and 0, and an error value as its text. A formula's string result has
    // _x005F_ unescaped, inline runs are joined without the phonetic one, numbers take their
    // shortest form, and the date becomes its serial day. I1 has only a style and J1 a formula
    // with no value, so both stay empty and the width ends at H, 8 columns.
    QTest::newRow("every kind of cell value")
        << zipOf(workbookParts(sheetOf(
               "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><f>1>2</f><v>0</v>"
               "</c><c r=\"C1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"D1\" t=\"str\"><f>A1</f>"
               "<v>a_x005F_b</v></c><c r=\"E1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t>"
               "</r><rPh><t>x</t></rPh></is></c><c r=\"F1\"><v>+1E-5</v></c><c r=\"G1\" t=\"n\">"
               "<v>45232.340972222219</v></c><c r=\"H1\" t=\"d\"><v>2023-11-03</v></c>"
               "<c r=\"I1\" s=\"3\"/><c r=\"J1\"><f>A1</f></c></row>")))
        << QString("1x8 A1=1 B1=0 C1=#DIV/0! D1=a_b E1=inline F1=1e-05 G1=45232.34097222222 "
                   "H1=45233.0");
    // Targets that start with '/' are taken from the package root, and others from the folder of
    // their source part, with '.' and '..' resolved: "./strings/../sst.xml" from xl/book.xml gives
    // xl/sst.xml.
    QTest::newRow("prefixed elements of a Strict workbook, absolute and '..' targets")
        << zipOf({{"_rels/.rels",
                   relationships(strict, {{"rId1", "officeDocument", "/xl/book.xml"}})},
                  {"xl/book.xml", "<s:workbook xmlns:s=\"x\" xmlns:q=\"" + strict +
                                      "\"><s:sheets><s:sheet q:id=\"rId9\"/></s:sheets>"
                                      "</s:workbook>"},
                  {"xl/_rels/book.xml.rels",
                   relationships(strict, {{"rId9", "worksheet", "/xl/ws/../worksheets/one.xml"},
                                          {"rId2", "sharedStrings", "./strings/../sst.xml"}})},
                  {"xl/worksheets/one.xml", "<s:worksheet xmlns:s=\"x\"><s:sheetData><s:row "
                                            "s:r=\"2\"><s:c s:r=\"B2\" s:t=\"s\"><s:v>0</s:v>"
                                            "</s:c></s:row></s:sheetData></s:worksheet>"},
                  {"xl/sst.xml", "<x:sst xmlns:x=\"x\"><x:si><x:t>word</x:t></x:si></x:sst>"}})
        << QString("2x2 B2=word");
    // Sheets are taken in tab order. rId4 is a chart sheet and is skipped, so rId3 (sheet2.xml,
    // holding 2) is read rather than rId1.
    QTest::newRow("first tab leads to the second part; chart sheet before it passed over")
        << zipOf({{"_rels/.rels",
                   relationships(transitional, {{"rId1", "officeDocument", "xl/workbook.xml"}})},
                  {"xl/workbook.xml", "<workbook xmlns:r=\"" + transitional +
                                          "\"><sheets><sheet r:id=\"rId4\"/><sheet r:id=\"rId3\"/>"
                                          "<sheet r:id=\"rId1\"/></sheets></workbook>"},
                  {"xl/_rels/workbook.xml.rels",
                   relationships(transitional, {{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                                {"rId3", "worksheet", "worksheets/sheet2.xml"},
                                                {"rId4", "chartsheet", "chartsheets/sheet1.xml"}})},
                  {"xl/worksheets/sheet1.xml", sheetOf("<row><c><v>1</v></c></row>")},
                  {"xl/worksheets/sheet2.xml", sheetOf("<row><c><v>2</v></c></row>")}})
        << QString("1x1 A1=2.0");
    // The target resolves to XL/worksheets/sheet1.xml, which matches the member
    // XL/Worksheets/Sheet1.xml only when letter case is ignored.
    QTest::newRow("member names in another letter case")
        << zipOf({{"_RELS/.rels",
                   relationships(transitional, {{"rId1", "officeDocument", "xl/workbook.xml"}})},
                  {"XL/Workbook.xml", "<workbook><sheets><sheet xmlns:r=\"r\" r:id=\"rId1\"/>"
                                      "</sheets></workbook>"},
                  {"XL/_rels/Workbook.xml.rels",
                   relationships(transitional, {{"rId1", "worksheet", "worksheets/sheet1.xml"}})},
                  {"XL/Worksheets/Sheet1.xml", sheetOf("<row><c t=\"inlineStr\"><is><t>ok</t>"
                                                       "</is></c></row>")}})
        << QString("1x1 A1=ok");
    // The root relationships part broken or missing: the content types lead to the workbook.
    auto brokenRoot = workbookParts(sheetOf("<row><c><v>1</v></c></row>"));
    // brokenRoot[0] is _rels/.rels; the content types added next name /xl/workbook.xml in an
    // Override.
    brokenRoot[0].second = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\nCORRUPTED";
    brokenRoot.append(qMakePair(QByteArray("[Content_Types].xml"), workbookContentTypes));
    QTest::newRow("root relationships not XML: found through the content types")
        << zipOf(brokenRoot) << QString("1x1 A1=1.0");
    // Built on brokenRoot, so the content types remain while the root part is dropped.
    auto noRoot = brokenRoot;
    noRoot.removeFirst();
    QTest::newRow("no root relationships: found through the content types")
        << zipOf(noRoot) << QString("1x1 A1=1.0");
    // A valid root part, but one that names only the core properties, not the workbook.
    auto noOfficeDocument = brokenRoot;
    noOfficeDocument[0].second =
        relationships(transitional, {{"rId1", "core-properties", "docProps/core.xml"}});
    QTest::newRow("root relationships without the workbook: found through the content types")
        << zipOf(noOfficeDocument) << QString("1x1 A1=1.0");
    // The part ends in unclosed XML after sheetData; reading stops there, so the cell still comes
    // through.
    QTest::newRow("nothing after the sheet data is read")
        << zipOf(workbookParts("<worksheet><sheetData><row><c><v>1</v></c></row></sheetData>"
                               "<mergeCells><mergeCell ref=\"A1:B2\"/> <<< cut"))
        << QString("1x1 A1=1.0");
}

void TestXlsxReader::workbooks()
{
    QFETCH(QByteArray, zip);
    QFETCH(QString, cells);
    QCOMPARE(readDump(zip), cells);
}

void TestXlsxReader::refusedWorkbooks_data()
{
    QTest::addColumn<QByteArray>("zip");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("why");

    const int damaged = int(WorkbookProblem::Damaged);
    const int notAWorkbook = int(WorkbookProblem::NotAWorkbook);
    // left(40) cuts the sheet after its 40th byte: 11 bytes for <worksheet>, 11 for <sheetData>,
    // 11 for the row tag and 7 for <c r="A. It therefore ends inside a cell tag, and the detail
    // names the part.
    QTest::newRow("worksheet cut in the middle of a tag")
        << zipOf(workbookParts(sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").left(40)))
        << damaged << "xl/worksheets/sheet1.xml: the part ends inside a tag";
    // Index 1 in a table of one entry; the detail reports the table's size.
    QTest::newRow("shared string number beyond the table")
        << zipOf(workbookParts(sheetOf("<row><c t=\"s\"><v>1</v></c></row>"), "<sst><si><t>a</t>"
                                                                              "</si></sst>"))
        << damaged << "shared string number \"1\" (the table holds 1)";
    // Digits followed by letters are refused whole rather than read as 12.
    QTest::newRow("number that is none")
        << zipOf(workbookParts(sheetOf("<row><c><v>12abc</v></c></row>"))) << damaged
        << "the number \"12abc\"";
    QTest::newRow("cell reference that is none")
        << zipOf(workbookParts(sheetOf("<row><c r=\"1A\"><v>1</v></c></row>"))) << damaged
        << "the cell reference \"1A\"";
    // XFD is Excel's last column, so XFE is one past it and is refused as TooLarge rather than
    // Damaged.
    QTest::newRow("beyond Excel's last column")
        << zipOf(workbookParts(sheetOf("<row><c r=\"XFE1\"><v>1</v></c></row>")))
        << int(WorkbookProblem::TooLarge) << "beyond Excel's last row or column";
    // parts[1] is xl/workbook.xml. Its only sheet points at rId7, while the workbook relationships
    // hold only rId1.
    auto unresolvedSheet = workbookParts(sheetOf(""));
    unresolvedSheet[1].second = "<workbook><sheets><sheet id=\"rId7\"/></sheets></workbook>";
    QTest::newRow("sheet relationship missing")
        << zipOf(unresolvedSheet) << damaged << "sheet \"rId7\" leads to no part";
    // A zip without _rels/.rels is treated as some other kind of file, not as a damaged workbook.
    QTest::newRow("no package relationships: some other zip")
        << zipOf({{"content.xml", "<office:document-content/>"}}) << notAWorkbook
        << "no part _rels/.rels";
    // Like the content-types rows among the readable workbooks, but these content types name no
    // workbook, so the broken root part is the reason given.
    auto brokenRootOnly = workbookParts(sheetOf(""));
    brokenRootOnly[0].second = "<?xml version=\"1.0\"?>\nCORRUPTED";
    brokenRootOnly.append(qMakePair(QByteArray("[Content_Types].xml"),
                                    QByteArray("<Types><Default Extension=\"xml\" "
                                               "ContentType=\"application/xml\"/></Types>")));
    QTest::newRow("root relationships not XML, no workbook among the content types")
        << zipOf(brokenRootOnly) << damaged << "_rels/.rels";
    // The main part exists but is a word-processing document, so the result is NotAWorkbook.
    QTest::newRow("main part of a word-processing document")
        << zipOf({{"_rels/.rels",
                   relationships(transitional, {{"rId1", "officeDocument", "word/document.xml"}})},
                  {"word/document.xml", "<w:document xmlns:w=\"w\"/>"}})
        << notAWorkbook << "no workbook";
}

void TestXlsxReader::refusedWorkbooks()
{
    QFETCH(QByteArray, zip);
    QFETCH(int, problem);
    QFETCH(QString, why);
    SheetTable table;
    const WorkbookResult result = readFirstSheet(zip.constData(), std::size_t(zip.size()), table);
    QCOMPARE(int(result.problem), problem);
    QVERIFY2(result.detail.contains(why), qPrintable(result.detail));
}

// Worked values in the 1900 system: 1900-01-01 is day 1, 1900-02-29 counts as day 60 and
// 1900-03-01 as 61. The 1904 system starts at 0 on 1904-01-01, 1462 days lower (45233 − 43771). A
// time adds its fraction of a day: 08:30 is 8.5 / 24 ≈ 0.354166, 06:00 is 0.25, and half a second
// is 0.5 / 86400. Values that are no valid date, that carry an offset other than Z, or that are no
// date at all are kept as written.
void TestXlsxReader::dateCells_data()
{
    QTest::addColumn<QByteArray>("iso");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("text");

    QTest::newRow("a date") << QByteArray("2023-11-03") << false << "45233.0";
    QTest::newRow("the same date, 1904 system") << QByteArray("2023-11-03") << true << "43771.0";
    QTest::newRow("with the time of day")
        << QByteArray("2023-11-03T08:30:00") << false << "45233.354166666664";
    // Spaces around the value are accepted, and so is a trailing Z.
    QTest::newRow("fractional seconds, Z")
        << QByteArray(" 2023-11-03T00:00:00.5Z ") << false << "45233.000005787035";
    QTest::newRow("a time of day alone") << QByteArray("06:00:00") << false << "0.25";
    QTest::newRow("the first day") << QByteArray("1900-01-01") << false << "1.0";
    QTest::newRow("the last day before Excel's leap day")
        << QByteArray("1900-02-28") << false << "59.0";
    QTest::newRow("Excel's leap day, which never was")
        << QByteArray("1900-02-29") << false << "60.0";
    QTest::newRow("the day after it") << QByteArray("1900-03-01") << false << "61.0";
    QTest::newRow("the 1904 system's first day") << QByteArray("1904-01-01") << true << "0.0";
    QTest::newRow("a leap day") << QByteArray("2024-02-29T12:00") << false << "45351.5";
    QTest::newRow("no such day: as written") << QByteArray("2023-02-30") << false << "2023-02-30";
    QTest::newRow("a time zone offset: as written")
        << QByteArray("2023-11-03T08:30:00+08:00") << false << "2023-11-03T08:30:00+08:00";
    QTest::newRow("no date at all: as written") << QByteArray("soon") << false << "soon";
}

// A date cell (type "d") reads as the serial day number that other writers store for the
// same date, in the workbook's date system, laid out as any number.
void TestXlsxReader::dateCells()
{
    QFETCH(QByteArray, iso);
    QFETCH(bool, date1904);
    QFETCH(QString, text);
    auto parts = workbookParts(sheetOf("<row><c t=\"d\"><v>" + iso + "</v></c></row>"));
    // parts[1] is xl/workbook.xml; workbookPr goes in before sheets to turn on the 1904 date
    // system.
    if (date1904)
        parts[1].second.replace("<sheets>", "<workbookPr date1904=\"1\"/><sheets>");
    QCOMPARE(readDump(zipOf(parts)), "1x1 A1=" + text);
}

QTEST_APPLESS_MAIN(TestXlsxReader)

#include "tst_xlsxreader.moc"
