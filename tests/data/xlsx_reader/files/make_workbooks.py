#!/usr/bin/python3
"""Writes the workbooks that tst_real_workbooks reads, once; they are committed, so tests need none
of the programs below. Run it from anywhere with Debian's python3 and these Debian packages:
python3-xlsxwriter, python3-openpyxl, libreoffice-calc-nogui (soffice) and gnumeric (ssconvert).

Every workbook holds the same list, as each program writes it: a first sheet "Notes" of two rows
and a second sheet "List" with the header row and five accounts, the third of them an empty sheet
row. tst_real_workbooks.cpp holds the cell texts a reader must give for it.
"""

import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

NOTES = [["Notes"], ["Endorsed by the client on 15 January"]]
HEADER = ["Customer Name", "Account No", "Outstanding", "Due Date", "Aging", "Remarks", "Active"]
ROWS = [
    ["Juan Dela Cruz", "ACC-0001", 1234.5, datetime.date(2024, 1, 15), 45, "Niña & Sons <Peñafrancia>", True],
    ["María Clara", "00123", -15, datetime.date(2023, 12, 31), 0, None, False],
    None,
    ["José Rizal", "ACC-0003", 0.1, None, 151, "first line\nsecond line", None],
    ["Andrés Bonifacio", None, 99999999.99, datetime.date(2024, 2, 29), None, "last", None],
]


def with_xlsxwriter(path, **options):
    import xlsxwriter

    book = xlsxwriter.Workbook(path, options)
    date_format = book.add_format({"num_format": "yyyy-mm-dd"})
    notes = book.add_worksheet("Notes")
    for r, row in enumerate(NOTES):
        notes.write_row(r, 0, row)
    sheet = book.add_worksheet("List")
    sheet.write_row(0, 0, HEADER)
    for r, row in enumerate(ROWS, start=1):
        for c, value in enumerate(row or []):
            if value is None:
                continue
            if isinstance(value, datetime.date):
                sheet.write_datetime(r, c, value, date_format)
            else:
                sheet.write(r, c, value)
    book.close()


def with_openpyxl(path):
    import openpyxl

    book = openpyxl.Workbook()
    notes = book.active
    notes.title = "Notes"
    for row in NOTES:
        notes.append(row)
    sheet = book.create_sheet("List")
    sheet.append(HEADER)
    for r, row in enumerate(ROWS, start=2):
        for c, value in enumerate(row or [], start=1):
            if value is not None:
                sheet.cell(row=r, column=c, value=value)
                if isinstance(value, datetime.date):
                    sheet.cell(row=r, column=c).number_format = "yyyy-mm-dd"
    book.save(path)


def with_libreoffice(source, path):
    with tempfile.TemporaryDirectory() as work:
        profile = "file://" + os.path.join(work, "profile")
        out = os.path.join(work, "out")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                        "xlsx:Calc MS Excel 2007 XML", "--outdir", out, source], check=True,
                       stdout=subprocess.DEVNULL)
        shutil.move(os.path.join(out, os.path.basename(source)), path)


def with_gnumeric(source, path):
    subprocess.run(["ssconvert", "--export-type=Gnumeric_Excel:xlsx2", source, path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# ---------------------------------------------------------------- hand-made variants

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def serial(date):
    return (date - datetime.date(1899, 12, 30)).days


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


def handmade(path, cell, shared_strings, p="", references=True):
    """A workbook of the two sheets, its parts written by hand. cell(value, reference) gives the
    XML of one cell and may add to shared_strings (the XML inside each "si"); p is the element
    prefix bound to the spreadsheet namespace ("x:" or "")."""
    ns = 'xmlns%s="%s"' % (":" + p[:-1] if p else "", MAIN)

    def sheet_xml(rows):
        out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n',
               "<%sworksheet %s><%ssheetData>" % (p, ns, p)]
        for r, row in enumerate(rows, start=1):
            if row is None:
                continue
            out.append('<%srow r="%d">' % (p, r) if references else "<%srow>" % p)
            while row and row[-1] is None:
                row = row[:-1]
            for c, value in enumerate(row):
                reference = "%s%d" % (column_name(c), r)
                if value is None:
                    # Without references an empty cell must still hold its column.
                    out.append("" if references else "<%sc/>" % p)
                else:
                    out.append(cell(value, reference if references else None))
            out.append("</%srow>" % p)
        out.append("</%ssheetData></%sworksheet>" % (p, p))
        return "".join(out)

    # The sheets first: writing their cells may add shared strings.
    sheets = [sheet_xml(NOTES), sheet_xml([HEADER] + ROWS)]
    strings = "".join("<%ssi>%s</%ssi>" % (p, text, p) for text in shared_strings)
    parts = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
            'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
            'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/'
            'workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '</Types>',
        "_rels/.rels":
            '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
            '2006/relationships"><Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/>'
            '</Relationships>' % RELS,
        "xl/workbook.xml":
            '<?xml version="1.0" encoding="UTF-8"?><%sworkbook %s xmlns:r="%s"><%ssheets>'
            '<%ssheet name="Notes" sheetId="1" r:id="rId1"/><%ssheet name="List" sheetId="2" r:id="rId2"/>'
            '</%ssheets></%sworkbook>' % (p, ns, RELS, p, p, p, p, p),
        "xl/_rels/workbook.xml.rels":
            '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
            '2006/relationships"><Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="%s/worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId3" '
            'Type="%s/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId4" Type="%s/styles" '
            'Target="styles.xml"/></Relationships>' % (RELS, RELS, RELS, RELS),
        "xl/styles.xml":
            '<?xml version="1.0" encoding="UTF-8"?><%sstyleSheet %s><%snumFmts count="1"><%snumFmt numFmtId="164" '
            'formatCode="yyyy\\-mm\\-dd"/></%snumFmts><%sfonts count="1"><%sfont/></%sfonts><%sfills count="1">'
            '<%sfill/></%sfills><%sborders count="1"><%sborder/></%sborders><%scellXfs count="3"><%sxf/>'
            '<%sxf numFmtId="164" applyNumberFormat="1"/><%sxf numFmtId="14" applyNumberFormat="1"/></%scellXfs>'
            '</%sstyleSheet>' % ((p, ns) + (p,) * 18),
        "xl/worksheets/sheet1.xml": sheets[0],
        "xl/worksheets/sheet2.xml": sheets[1],
        "xl/sharedStrings.xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><%ssst %s count="%d" uniqueCount="%d">%s</%ssst>'
            % (p, ns, len(shared_strings), len(shared_strings), strings, p),
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in parts.items():
            archive.writestr(name, text.encode("utf-8"))


def typed_cell(p, text_cell):
    """Cells by value type: text through text_cell, the rest as the programs store them."""

    def cell(value, reference):
        r = ' r="%s"' % reference if reference else ""
        if isinstance(value, bool):
            return '<%sc%s t="b"><%sv>%d</%sv></%sc>' % (p, r, p, int(value), p, p)
        if isinstance(value, datetime.date):
            return '<%sc%s s="1"><%sv>%d</%sv></%sc>' % (p, r, p, serial(value), p, p)
        if isinstance(value, (int, float)):
            return "<%sc%s><%sv>%s</%sv></%sc>" % (p, r, p, repr(value), p, p)
        return text_cell(value, r)

    return cell


def prefixed(path):
    """Every element under the prefix x:, as some generators write; text in shared strings."""
    p = "x:"
    texts = []

    def text_cell(value, r):
        texts.append("<x:t>%s</x:t>" % escape(value))
        return '<x:c%s t="s"><x:v>%d</x:v></x:c>' % (r, len(texts) - 1)

    handmade(path, typed_cell(p, text_cell), texts, p)


def without_references(path):
    """No r attribute on rows or cells: each cell takes the column after the one before it."""
    texts = []

    def text_cell(value, r):
        texts.append("<t>%s</t>" % escape(value))
        return '<c t="s"><v>%d</v></c>' % (len(texts) - 1)

    handmade(path, typed_cell("", text_cell), texts, references=False)


def inline_and_rich(path):
    """The header row in shared strings written as rich-text runs, the other text as inline strings
    (runs again where the text has a blank), and dates under the built-in date format 14."""
    texts = []

    def runs(value):
        first, _, rest = value.partition(" ")
        if not rest:
            return "<t>%s</t>" % escape(value)
        return ('<r><rPr><b/></rPr><t xml:space="preserve">%s </t></r><r><t>%s</t></r>'
                % (escape(first), escape(rest)))

    def text_cell(value, r):
        if value in HEADER:
            texts.append(runs(value))
            return '<c%s t="s"><v>%d</v></c>' % (r, len(texts) - 1)
        return '<c%s t="inlineStr"><is>%s</is></c>' % (r, runs(value))

    def cell(value, reference):
        if isinstance(value, datetime.date):
            return '<c r="%s" s="2"><v>%d</v></c>' % (reference, serial(value))
        return typed_cell("", text_cell)(value, reference)

    handmade(path, cell, texts)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    with_xlsxwriter(os.path.join(out, "xlsxwriter.xlsx"))
    with_xlsxwriter(os.path.join(out, "xlsxwriter-constant-memory.xlsx"), constant_memory=True)
    with_openpyxl(os.path.join(out, "openpyxl.xlsx"))
    with_libreoffice(os.path.join(out, "xlsxwriter.xlsx"), os.path.join(out, "libreoffice.xlsx"))
    with_gnumeric(os.path.join(out, "xlsxwriter.xlsx"), os.path.join(out, "gnumeric.xlsx"))
    prefixed(os.path.join(out, "handmade-prefixed.xlsx"))
    without_references(os.path.join(out, "handmade-no-references.xlsx"))
    inline_and_rich(os.path.join(out, "handmade-inline-rich.xlsx"))


if __name__ == "__main__":
    main()
