#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarvenold developers

"""gen_xlsx.py ROWS OUT.xlsx [SEED]: writes a word list of ROWS rows as Excel does.

Column A holds an English word or phrase, column B a Chinese meaning; every text is a
shared string (numbered in order of first use, as Excel numbers them), each row carries
Excel's spans and dyDescent attributes, and the package has the parts Excel writes.
Deflated with Python's zipfile at its default level. Only the standard library is used.

    python3 bench/gen_xlsx.py 200000 /tmp/words200k.xlsx
    python3 bench/gen_xlsx.py 1048576 /tmp/words1m.xlsx
"""

import random
import sys
import zipfile
from xml.sax.saxutils import escape

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
DECLARATION = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'

SYLLABLES = ["ab", "ac", "ad", "al", "an", "ar", "be", "bi", "bo", "ca", "ce", "co", "de", "di",
             "do", "ed", "el", "en", "er", "ex", "fa", "fi", "fo", "ga", "ge", "go", "ha", "he",
             "hi", "im", "in", "ir", "is", "ja", "ka", "la", "le", "li", "lo", "ma", "me", "mi",
             "mo", "na", "ne", "ni", "no", "ob", "on", "or", "pa", "pe", "pi", "po", "qu", "ra",
             "re", "ri", "ro", "sa", "se", "si", "so", "ta", "te", "ti", "to", "tu", "un", "up",
             "va", "ve", "vi", "wa", "we", "wi", "ya", "ze", "tion", "ment", "ness", "ly", "ing",
             "able", "ous", "ful", "ive", "ism"]


def english_word(rng):
    return "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 4)))


def english_entry(rng):
    words = [english_word(rng) for _ in range(rng.choice([1, 1, 1, 1, 2, 3]))]
    return " ".join(words)


def chinese_entry(rng):
    # Common CJK ideographs; a few meanings list two senses, as dictionaries do.
    def sense():
        return "".join(chr(rng.randint(0x4E00, 0x9FA5)) for _ in range(rng.randint(1, 4)))
    return "；".join(sense() for _ in range(rng.choice([1, 1, 1, 2])))


def column_letter(index):
    return "AB"[index]


def worksheet(rows, string_numbers):
    yield (DECLARATION +
           f'<worksheet xmlns="{MAIN_NS}" xmlns:r="{REL_NS}" '
           'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
           'mc:Ignorable="x14ac xr xr2 xr3" '
           'xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac" '
           'xmlns:xr="http://schemas.microsoft.com/office/spreadsheetml/2014/revision" '
           'xmlns:xr2="http://schemas.microsoft.com/office/spreadsheetml/2015/revision2" '
           'xmlns:xr3="http://schemas.microsoft.com/office/spreadsheetml/2016/revision3" '
           'xr:uid="{00000000-0001-0000-0000-000000000000}">'
           f'<dimension ref="A1:B{len(rows)}"/>'
           '<sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>'
           '<sheetFormatPr defaultRowHeight="15" x14ac:dyDescent="0.25"/>'
           '<cols><col min="1" max="1" width="24.7109375" customWidth="1"/>'
           '<col min="2" max="2" width="30.7109375" customWidth="1"/></cols><sheetData>')
    chunk = []
    for number, row in enumerate(rows, start=1):
        cells = "".join(f'<c r="{column_letter(i)}{number}" t="s"><v>{string_numbers[text]}</v></c>'
                        for i, text in enumerate(row))
        chunk.append(f'<row r="{number}" spans="1:2" x14ac:dyDescent="0.25">{cells}</row>')
        if len(chunk) == 10000:
            yield "".join(chunk)
            chunk = []
    yield "".join(chunk)
    yield ('</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" '
           'header="0.3" footer="0.3"/></worksheet>')


def shared_strings(strings, references):
    yield (DECLARATION + f'<sst xmlns="{MAIN_NS}" count="{references}" '
           f'uniqueCount="{len(strings)}">')
    for start in range(0, len(strings), 10000):
        yield "".join(f"<si><t>{escape(text)}</t></si>" for text in strings[start:start + 10000])
    yield "</sst>"


CONTENT_TYPES = (
    DECLARATION +
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '<Override PartName="/xl/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>'
    '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
    '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
    '<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>'
    '<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>'
    '</Types>')

PACKAGE_RELS = (
    DECLARATION + f'<Relationships xmlns="{PKG_REL_NS}">'
    f'<Relationship Id="rId3" Type="{REL_NS}/extended-properties" Target="docProps/app.xml"/>'
    '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>'
    f'<Relationship Id="rId1" Type="{REL_NS}/officeDocument" Target="xl/workbook.xml"/>'
    '</Relationships>')

WORKBOOK = (
    DECLARATION + f'<workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">'
    '<fileVersion appName="xl" lastEdited="7" lowestEdited="7" rupBuild="27425"/>'
    '<workbookPr defaultThemeVersion="166925"/>'
    '<bookViews><workbookView xWindow="-120" yWindow="-120" windowWidth="29040" windowHeight="15840"/></bookViews>'
    '<sheets><sheet name="Words" sheetId="1" r:id="rId1"/></sheets><calcPr calcId="191029"/></workbook>')

WORKBOOK_RELS = (
    DECLARATION + f'<Relationships xmlns="{PKG_REL_NS}">'
    f'<Relationship Id="rId3" Type="{REL_NS}/styles" Target="styles.xml"/>'
    f'<Relationship Id="rId2" Type="{REL_NS}/theme" Target="theme/theme1.xml"/>'
    f'<Relationship Id="rId1" Type="{REL_NS}/worksheet" Target="worksheets/sheet1.xml"/>'
    f'<Relationship Id="rId4" Type="{REL_NS}/sharedStrings" Target="sharedStrings.xml"/>'
    '</Relationships>')

THEME = (
    DECLARATION +
    '<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office Theme">'
    '<a:themeElements><a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>'
    '<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="44546A"/></a:dk2>'
    '<a:lt2><a:srgbClr val="E7E6E6"/></a:lt2><a:accent1><a:srgbClr val="4472C4"/></a:accent1>'
    '<a:accent2><a:srgbClr val="ED7D31"/></a:accent2><a:accent3><a:srgbClr val="A5A5A5"/></a:accent3>'
    '<a:accent4><a:srgbClr val="FFC000"/></a:accent4><a:accent5><a:srgbClr val="5B9BD5"/></a:accent5>'
    '<a:accent6><a:srgbClr val="70AD47"/></a:accent6><a:hlink><a:srgbClr val="0563C1"/></a:hlink>'
    '<a:folHlink><a:srgbClr val="954F72"/></a:folHlink></a:clrScheme>'
    '<a:fontScheme name="Office"><a:majorFont><a:latin typeface="Calibri Light"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont>'
    '<a:minorFont><a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont></a:fontScheme>'
    '<a:fmtScheme name="Office"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:fillStyleLst>'
    '<a:lnStyleLst><a:ln w="6350"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln></a:lnStyleLst>'
    '<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>'
    '<a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme>'
    '</a:themeElements></a:theme>')

STYLES = (
    DECLARATION + f'<styleSheet xmlns="{MAIN_NS}">'
    '<fonts count="1"><font><sz val="11"/><color theme="1"/><name val="Calibri"/><family val="2"/><scheme val="minor"/></font></fonts>'
    '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>'
    '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
    '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>'
    '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
    '<dxfs count="0"/><tableStyles count="0" defaultTableStyle="TableStyleMedium2" defaultPivotStyle="PivotStyleLight16"/>'
    '</styleSheet>')

CORE = (
    DECLARATION +
    '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
    'xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
    '<dc:creator>Tarvenold</dc:creator><cp:lastModifiedBy>Tarvenold</cp:lastModifiedBy>'
    '<dcterms:created xsi:type="dcterms:W3CDTF">2024-01-01T00:00:00Z</dcterms:created>'
    '<dcterms:modified xsi:type="dcterms:W3CDTF">2024-01-01T00:00:00Z</dcterms:modified>'
    '</cp:coreProperties>')

APP = (
    DECLARATION +
    '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" '
    'xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
    '<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>'
    '<Company></Company><LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>'
    '<HyperlinksChanged>false</HyperlinksChanged><AppVersion>16.0300</AppVersion></Properties>')


def write_streamed(archive, name, pieces):
    info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    with archive.open(info, "w") as member:
        for piece in pieces:
            member.write(piece.encode("utf-8"))


def write_workbook(path, rows):
    """Writes ROWS, a list of (English, Chinese) pairs, as the first sheet of an .xlsx."""
    string_numbers = {}
    for row in rows:
        for text in row:
            string_numbers.setdefault(text, len(string_numbers))
    strings = list(string_numbers)  # dicts keep the order of first use

    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", PACKAGE_RELS),
                           ("xl/workbook.xml", WORKBOOK), ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)]:
            write_streamed(archive, name, [text])
        write_streamed(archive, "xl/worksheets/sheet1.xml", worksheet(rows, string_numbers))
        write_streamed(archive, "xl/theme/theme1.xml", [THEME])
        write_streamed(archive, "xl/styles.xml", [STYLES])
        write_streamed(archive, "xl/sharedStrings.xml", shared_strings(strings, 2 * len(rows)))
        write_streamed(archive, "docProps/core.xml", [CORE])
        write_streamed(archive, "docProps/app.xml", [APP])


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    row_count, path = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) == 4 else 20240101)
    write_workbook(path, [(english_entry(rng), chinese_entry(rng)) for _ in range(row_count)])


if __name__ == "__main__":
    main()
