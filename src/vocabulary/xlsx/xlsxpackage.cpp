#include "vocabulary/xlsx/xlsxpackage.h"

#include <algorithm>
#include <cstring>

namespace {

bool isFolder(GsfInput *input)
{
    return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0;
}

// The member with this name, else one whose name differs only in letter case. It is opened
// once: libgsf complains on stderr about every broken member it is asked to open.
GsfPtr<GsfInput> childIgnoringCase(GsfInfile *folder, const std::string &name)
{
    int match = -1;
    const int count = gsf_infile_num_children(folder);
    for (int i = 0; i < count; ++i) {
        const char *childName = gsf_infile_name_by_index(folder, i);
        if (!childName)
            continue;
        if (name == childName) {
            match = i;
            break;
        }
        if (match < 0 && g_ascii_strcasecmp(childName, name.c_str()) == 0)
            match = i;
    }
    return match < 0 ? nullptr : GsfPtr<GsfInput>(gsf_infile_child_by_index(folder, match));
}

GsfPtr<GsfInput> openPartByFolders(GsfInfile *zip, std::string_view partName)
{
    GsfPtr<GsfInput> folder;
    GsfInfile *current = zip;
    for (;;) {
        const auto slash = partName.find('/');
        const std::string segment(partName.substr(0, slash));
        GsfPtr<GsfInput> child = childIgnoringCase(current, segment);
        if (!child)
            return nullptr;
        if (slash == std::string_view::npos)
            return isFolder(child.get()) ? nullptr : std::move(child);
        if (!isFolder(child.get()))
            return nullptr;
        folder = std::move(child);
        current = GSF_INFILE(folder.get());
        partName.remove_prefix(slash + 1);
    }
}

// A member named "xl\worksheets\sheet1.xml" sits whole at the top of libgsf's tree.
GsfPtr<GsfInput> openPartWithBackslashes(GsfInfile *zip, std::string_view partName)
{
    std::string wanted(partName);
    std::replace(wanted.begin(), wanted.end(), '/', '\\');
    return childIgnoringCase(zip, wanted);
}

std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = i + 2 < text.size() ? g_ascii_xdigit_value(text[i + 1]) : -1;
        const int low = high >= 0 ? g_ascii_xdigit_value(text[i + 2]) : -1;
        if (text[i] == '%' && low >= 0) {
            decoded += char(high * 16 + low);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string_view lastSegment(std::string_view uri)
{
    const auto slash = uri.rfind('/');
    return slash == std::string_view::npos ? uri : uri.substr(slash + 1);
}

std::string folderOf(std::string_view partName)
{
    const auto slash = partName.rfind('/');
    return slash == std::string_view::npos ? std::string()
                                           : std::string(partName.substr(0, slash + 1));
}

// Thousands of pivot tables and drawings would still stay below this.
constexpr std::size_t maxRelationships = 100000;

} // namespace

GsfPtr<GsfInput> openPart(GsfInfile *zip, std::string_view partName)
{
    if (partName.empty())
        return nullptr;
    if (GsfPtr<GsfInput> part = openPartByFolders(zip, partName))
        return part;
    if (GsfPtr<GsfInput> part = openPartWithBackslashes(zip, partName))
        return part;
    // Targets are URIs: "sheet%201.xml" names the member "sheet 1.xml".
    if (partName.find('%') != std::string_view::npos)
        return openPartByFolders(zip, percentDecoded(partName));
    return nullptr;
}

std::ptrdiff_t ZipPartSource::read(char *into, std::size_t capacity)
{
    const gsf_off_t remaining = gsf_input_remaining(member);
    if (remaining <= 0)
        return 0;
    const std::size_t count = std::size_t(std::min(remaining, gsf_off_t(capacity)));
    // On a corrupt deflate stream libgsf can report success without filling the buffer:
    // what it leaves must be NUL bytes, which the scanner refuses, not stale memory.
    std::memset(into, 0, count);
    if (!gsf_input_read(member, count, reinterpret_cast<guint8 *>(into)))
        return -1;
    return std::ptrdiff_t(count);
}

QString ZipPartSource::failure() const
{
    return QStringLiteral("the compressed data is damaged or cut short");
}

std::string relationshipsPartName(std::string_view partName)
{
    const auto slash = partName.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : partName.substr(0, slash + 1);
    const std::string_view name =
        slash == std::string_view::npos ? partName : partName.substr(slash + 1);
    return std::string(folder) + "_rels/" + std::string(name) + ".rels";
}

std::string resolveTarget(std::string_view sourcePart, std::string_view target)
{
    // Some writers put Windows folder separators into targets.
    std::string uri(target);
    std::replace(uri.begin(), uri.end(), '\\', '/');
    std::string path = uri.substr(0, 1) == "/" ? uri.substr(1) : folderOf(sourcePart) + uri;
    std::vector<std::string_view> segments;
    std::string_view rest(path);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (segment == "..") {
            if (segments.empty())
                return std::string();
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    std::string resolved;
    for (const std::string_view segment : segments) {
        if (!resolved.empty())
            resolved += '/';
        resolved += segment;
    }
    return resolved;
}

WorkbookResult readRelationships(XmlByteSource &part, std::string_view sourcePart,
                                 std::vector<Relationship> &relationships)
{
    XmlScanner scanner(part, 16 * 1024);
    for (;;) {
        switch (scanner.next()) {
        case XmlScanner::Token::StartElement:
            if (scanner.depth() == 2 && scanner.name() == "Relationship") {
                if (relationships.size() >= maxRelationships)
                    return {WorkbookProblem::TooLarge,
                            QStringLiteral("more relationships than any workbook has")};
                const bool external = scanner.attribute("TargetMode").value_or("") == "External";
                relationships.push_back(
                    {std::string(scanner.attribute("Id").value_or("")),
                     std::string(lastSegment(scanner.attribute("Type").value_or(""))),
                     external
                         ? std::string()
                         : resolveTarget(sourcePart, scanner.attribute("Target").value_or(""))});
            }
            break;
        case XmlScanner::Token::EndElement:
        case XmlScanner::Token::Text:
            break;
        case XmlScanner::Token::EndOfDocument:
            return {};
        case XmlScanner::Token::Error:
            return {WorkbookProblem::Damaged, scanner.errorText()};
        }
    }
}

const Relationship *findRelationship(const std::vector<Relationship> &relationships,
                                     std::string_view id)
{
    for (const Relationship &relationship : relationships) {
        if (relationship.id == id)
            return &relationship;
    }
    return nullptr;
}

const Relationship *findRelationshipOfType(const std::vector<Relationship> &relationships,
                                           std::string_view type)
{
    for (const Relationship &relationship : relationships) {
        if (relationship.type == type && !relationship.target.empty())
            return &relationship;
    }
    return nullptr;
}
