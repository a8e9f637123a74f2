#include <gsf/gsf.h> // before Qt: glib uses "signals" as a name

#include "fixtureworkbooks.h"
#include "zipbuilder.h"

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

// An OLE2 container written into memory; fill() adds the members.
template <typename Fill> QByteArray ole2Bytes(Fill fill)
{
    GsfOutput *memory = gsf_output_memory_new();
    GsfOutfile *container = gsf_outfile_msole_new(memory);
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

} // namespace

QByteArray xlsxWorkbook(const QVector<QVariantList> &rows)
{
    QVector<ZipMember> members = workbookMembers(false);
    members << ZipMember("xl/worksheets/sheet1.xml", sheetXml(rows));
    return zipArchive(members);
}

QByteArray ole2Container(const char *streamName, const QByteArray &stream)
{
    return ole2Bytes([&](GsfOutfile *ole) { addMember(ole, streamName, stream); });
}

QByteArray encryptedWorkbook()
{
    return ole2Bytes([](GsfOutfile *ole) {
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
