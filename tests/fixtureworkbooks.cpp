#include <gsf/gsf.h> // before Qt: glib uses "signals" as a name

#include "fixtureworkbooks.h"

#include <QFile>

namespace {

void addMember(GsfOutfile *container, const char *name, const QByteArray &bytes)
{
    GsfOutput *member = gsf_outfile_new_child(container, name, FALSE);
    gsf_output_write(member, gsize(bytes.size()),
                     reinterpret_cast<const guint8 *>(bytes.constData()));
    gsf_output_close(member);
    g_object_unref(member);
}

// A zip or OLE2 container written into memory; fill() adds the members.
template <typename Open, typename Fill> QByteArray containerBytes(Open open, Fill fill)
{
    GsfOutput *memory = gsf_output_memory_new();
    GsfOutfile *container = open(memory);
    fill(container);
    gsf_output_close(GSF_OUTPUT(container));
    g_object_unref(container);
    const QByteArray bytes(
        reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
        int(gsf_output_size(memory)));
    g_object_unref(memory);
    return bytes;
}

QString escapedXml(const QString &text)
{
    return text.toHtmlEscaped();
}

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
    for (int r = 0; r < rows.size(); ++r) {
        xml += QString("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &value = rows[r][c];
            const QString place = columnName(c) + QString::number(r + 1);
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

const char contentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "</Types>";

const char packageRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

const char workbookXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Words\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

const char workbookRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/></Relationships>";

} // namespace

QByteArray xlsxWorkbook(const QVector<QVariantList> &rows)
{
    const auto openZip = [](GsfOutput *sink) { return gsf_outfile_zip_new(sink, nullptr); };
    return containerBytes(openZip, [&](GsfOutfile *zip) {
        addMember(zip, "[Content_Types].xml", contentTypes);
        GsfOutfile *rels = GSF_OUTFILE(gsf_outfile_new_child(zip, "_rels", TRUE));
        addMember(rels, ".rels", packageRels);
        gsf_output_close(GSF_OUTPUT(rels));
        g_object_unref(rels);
        GsfOutfile *xl = GSF_OUTFILE(gsf_outfile_new_child(zip, "xl", TRUE));
        addMember(xl, "workbook.xml", workbookXml);
        GsfOutfile *xlRels = GSF_OUTFILE(gsf_outfile_new_child(xl, "_rels", TRUE));
        addMember(xlRels, "workbook.xml.rels", workbookRels);
        gsf_output_close(GSF_OUTPUT(xlRels));
        g_object_unref(xlRels);
        GsfOutfile *sheets = GSF_OUTFILE(gsf_outfile_new_child(xl, "worksheets", TRUE));
        addMember(sheets, "sheet1.xml", sheetXml(rows));
        gsf_output_close(GSF_OUTPUT(sheets));
        g_object_unref(sheets);
        gsf_output_close(GSF_OUTPUT(xl));
        g_object_unref(xl);
    });
}

QByteArray encryptedWorkbook()
{
    return containerBytes(gsf_outfile_msole_new, [](GsfOutfile *ole) {
        addMember(ole, "EncryptionInfo", QByteArray(64, '\x04'));
        addMember(ole, "EncryptedPackage", QByteArray(4096, '\x5a'));
    });
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
