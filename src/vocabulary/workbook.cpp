#include "vocabulary/gsfobject.h" // before Qt: see gsfobject.h

#include "vocabulary/workbook.h"
#include "vocabulary/xls/biffreader.h"
#include "vocabulary/xlsx/xlsxreader.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

const unsigned char ole2Magic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

QString gErrorText(const GErrorPtr &error)
{
    return error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
}

// A child of an OLE2 container by name, ignoring letter case: some writers spell the
// workbook stream "WORKBOOK" or "book".
GsfPtr<GsfInput> childByNameIgnoringCase(GsfInfile *container, const char *name)
{
    const int count = gsf_infile_num_children(container);
    for (int i = 0; i < count; ++i) {
        const char *childName = gsf_infile_name_by_index(container, i);
        if (childName && g_ascii_strcasecmp(childName, name) == 0)
            return GsfPtr<GsfInput>(gsf_infile_child_by_index(container, i));
    }
    return nullptr;
}

WorkbookResult readOle2(GsfInput *input, SheetTable &table)
{
    GError *rawError = nullptr;
    GsfPtr<GsfInfile> ole(gsf_infile_msole_new(input, &rawError));
    GErrorPtr error(rawError);
    if (!ole)
        return {WorkbookProblem::Damaged, "broken OLE2 container: " + gErrorText(error)};

    // An encrypted .xlsx is an OLE2 container holding the encrypted zip.
    if (childByNameIgnoringCase(ole.get(), "EncryptedPackage"))
        return {WorkbookProblem::Encrypted, QStringLiteral("encrypted Office Open XML workbook")};

    for (const char *name : {"Workbook", "Book"}) {
        if (GsfPtr<GsfInput> stream = childByNameIgnoringCase(ole.get(), name))
            return readBiffWorkbook(stream.get(), table);
    }
    return {WorkbookProblem::NotAWorkbook,
            QStringLiteral("OLE2 file without a Workbook or Book stream (not an Excel workbook)")};
}

WorkbookResult readZip(GsfInput *input, SheetTable &table)
{
    GError *rawError = nullptr;
    GsfPtr<GsfInfile> zip(gsf_infile_zip_new(input, &rawError));
    GErrorPtr error(rawError);
    if (!zip)
        return {WorkbookProblem::Damaged, "broken zip container: " + gErrorText(error)};
    return readXlsxWorkbook(zip.get(), table);
}

// BIFF2-4 workbooks are bare record streams that start with a BOF record.
bool startsWithBiffBof(const unsigned char *head, std::size_t size)
{
    if (size < 4)
        return false;
    const unsigned recordType = head[0] | (head[1] << 8);
    return head[1] <= 0x08 && (recordType & 0xFF) == 0x09 &&
           (recordType == 0x0009 || recordType == 0x0209 || recordType == 0x0409 ||
            recordType == 0x0809);
}

// libgsf describes every oddity of a broken container on stderr, through its own log
// domains, the default one and g_printerr; the import reports a broken workbook in the
// result box instead. Nothing else in the program logs through glib.
void silenceLibgsfWarnings()
{
    static const bool silenced = [] {
        const auto levels = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL |
                                           G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO);
        const auto drop = [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {};
        for (const char *domain : {"libgsf", "libgsf:msole", "libgsf:zip"})
            g_log_set_handler(domain, levels, drop, nullptr);
        g_log_set_handler(nullptr, levels, drop, nullptr);
        g_set_printerr_handler([](const gchar *) {});
        return true;
    }();
    Q_UNUSED(silenced);
}

WorkbookResult readInput(GsfInput *input, SheetTable &table)
{
    silenceLibgsfWarnings();
    unsigned char head[8] = {};
    const gsf_off_t size = gsf_input_size(input);
    const std::size_t headSize = size < gsf_off_t(sizeof head) ? std::size_t(size) : sizeof head;
    if (headSize > 0 && !gsf_input_read(input, headSize, head))
        return {WorkbookProblem::CannotOpen, QStringLiteral("the file cannot be read")};
    gsf_input_seek(input, 0, G_SEEK_SET);

    if (headSize == sizeof head && std::memcmp(head, ole2Magic, sizeof head) == 0)
        return readOle2(input, table);
    if (headSize >= 4 && head[0] == 'P' && head[1] == 'K')
        return readZip(input, table);
    if (startsWithBiffBof(head, headSize))
        return readBiffWorkbook(input, table);
    return {WorkbookProblem::NotAWorkbook,
            QStringLiteral("neither an OLE2 nor a zip container nor a BIFF stream")};
}

} // namespace

WorkbookResult readFirstSheet(const QString &path, SheetTable &table)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {WorkbookProblem::CannotOpen, QStringLiteral("no such file")};
    if (info.isDir())
        return {WorkbookProblem::CannotOpen, QStringLiteral("a folder, not a file")};

    GError *rawError = nullptr;
    GsfPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &rawError));
    GErrorPtr error(rawError);
    if (!input)
        return {WorkbookProblem::CannotOpen, gErrorText(error)};
    return readInput(input.get(), table);
}

WorkbookResult readFirstSheet(const char *data, std::size_t size, SheetTable &table)
{
    GsfPtr<GsfInput> input(
        gsf_input_memory_new(reinterpret_cast<const guint8 *>(data), gsf_off_t(size), FALSE));
    if (!input)
        return {WorkbookProblem::CannotOpen, QStringLiteral("cannot read from memory")};
    return readInput(input.get(), table);
}
