#!/usr/bin/env python3
"""Reads workbooks as LibreOffice's own CSV export reads them.

The bundled example, every golden sheet and a generated galaxy's system
sheets are put into workbooks, one worksheet each: an .xlsx written by
openpyxl and the same workbook saved as .ods by LibreOffice, so that both
dialects are covered. LibreOffice then exports every worksheet as CSV (two
soffice runs in all: it is slow to start). mapbake, sheetgen and sheetlint
must give the same output bytes, messages and exit status from each
worksheet (--worksheet NAME) as from LibreOffice's CSV of it; sheetlint
names the cell ("Sheet!C7") where it names line and column for the CSV.

Exit status 77 (skipped) where LibreOffice or openpyxl is missing.
Usage: workbook_compare_test.py MAPBAKE SHEETGEN SHEETLINT MAKE_GALAXY SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

GENERATED_SYSTEMS = 200


def skip(why):
    print(why + ": skipped")
    sys.exit(77)


try:
    import openpyxl
except ImportError:
    skip("python3-openpyxl is not installed")
SOFFICE = shutil.which("soffice") or shutil.which("libreoffice")
if not SOFFICE:
    skip("LibreOffice (soffice) is not installed")

mapbake, sheetgen, sheetlint, make_galaxy, src = map(os.path.abspath, sys.argv[1:6])
work = tempfile.mkdtemp(prefix="workbook_compare.")
failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL: " + msg)


def run(cmd, cwd=None):
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return p.returncode, p.stdout


def golden_sheets():
    """(label, bytes) of every CSV sheet kept in the source tree as text."""
    dirs = ["examples", "mapbake/testdata", "mapdump/testdata", "sheetgen/testdata/sol",
            "sheetlint/testdata/design", "sheetlint/testdata/system",
            "sheetlint/testdata/routes"]
    out = []
    for d in dirs:
        for name in sorted(os.listdir(os.path.join(src, d))):
            if name.endswith(".csv"):
                with open(os.path.join(src, d, name), "rb") as f:
                    out.append((d + "/" + name, f.read()))
    return out


def generated_sheets():
    """A generated design sheet and the system sheets sheetgen makes of it."""
    gen = os.path.join(work, "generated")
    os.mkdir(gen)
    status, design = run([make_galaxy, str(GENERATED_SYSTEMS), "12"])
    assert status == 0, design
    with open(os.path.join(gen, "design.csv"), "wb") as f:
        f.write(design)
    status, output = run([sheetgen, "design.csv"], cwd=gen)
    assert status == 0, output
    sheets = [("generated design", design)]
    for name in sorted(os.listdir(gen)):
        if name.endswith(".csv") and name != "design.csv":
            with open(os.path.join(gen, name), "rb") as f:
                sheets.append(("generated " + name, f.read()))
    assert len(sheets) > GENERATED_SYSTEMS, len(sheets)
    return sheets


NUMBER = re.compile(r"-?[0-9]+(\.[0-9]+)?")
XML_UNSAFE = re.compile(r"[\x00-\x08\x0b\x0c\x0e-\x1f]")


def cells_of(text):
    """The rows of a CSV sheet as a designer's worksheet holds them: cut at
    every comma, plain decimal numbers as numbers, empty cells empty."""
    rows = []
    for line in text.split("\n"):
        line = line.rstrip("\r")
        rows.append([None if c == "" else float(c) if NUMBER.fullmatch(c) else c
                     for c in line.split(",")])
    while rows and all(c is None for c in rows[-1]):
        rows.pop()
    return rows


def build_workbook(path, sheets):
    """An .xlsx of one worksheet per sheet; the sheets it could hold."""
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    kept = []
    for i, (label, data) in enumerate(sheets):
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            continue  # a workbook holds Unicode text only
        if XML_UNSAFE.search(text) or text.startswith("\ufeff"):
            continue
        title = "S%03d" % i
        ws = wb.create_sheet(title)
        for row in cells_of(text):
            ws.append(row)
        kept.append((title, label))
    wb.save(path)
    return kept


def soffice(args):
    profile = "file://" + os.path.join(work, "profile")
    status, output = run([SOFFICE, "-env:UserInstallation=" + profile, "--headless"] + args,
                         cwd=work)
    assert status == 0, output


def letters(column):
    s = ""
    while column > 0:
        column, r = divmod(column - 1, 26)
        s = chr(ord("A") + r) + s
    return s


def as_cells(lint_output, csv_path, book, sheet):
    """sheetlint's findings on the CSV, with each place named as a cell."""
    text = lint_output.decode("utf-8", "replace")
    pattern = re.compile(re.escape(csv_path) + r":(\d+):(\d+):")
    return pattern.sub(lambda m: "%s:%s!%s%s:" % (book, sheet, letters(int(m.group(2))),
                                                   m.group(1)), text)


def same_files(dir_a, dir_b, what):
    a, b = sorted(os.listdir(dir_a)), sorted(os.listdir(dir_b))
    if a != b:
        fail("%s: files %s, from the CSV %s" % (what, a, b))
        return
    for name in a:
        with open(os.path.join(dir_a, name), "rb") as fa, open(os.path.join(dir_b, name), "rb") as fb:
            if fa.read() != fb.read():
                fail("%s: %s differs" % (what, name))


def compare_mapbake(book, sheet, csv, label):
    outs = []
    for i, sheet_args in enumerate([["--worksheet", sheet, book], [csv]]):
        d = os.path.join(work, "bake%d" % i)
        shutil.rmtree(d, ignore_errors=True)
        os.mkdir(d)
        status, output = run([mapbake] + sheet_args + [os.path.join(d, "m.map"),
                                                       os.path.join(d, "m.ini")])
        outs.append((status, output.replace(sheet_args[-1].encode(), b"SHEET")))
    if outs[0] != outs[1]:
        fail("mapbake on %s (%s): %r, from the CSV %r" % (label, book, outs[0][:300], outs[1][:300]))
    same_files(os.path.join(work, "bake0"), os.path.join(work, "bake1"), "mapbake on " + label)


def compare_sheetgen(book, sheet, csv, label):
    outs = []
    for i, sheet_args in enumerate([["--worksheet", sheet, book], [csv]]):
        d = os.path.join(work, "gen%d" % i)
        shutil.rmtree(d, ignore_errors=True)
        os.mkdir(d)
        status, output = run([sheetgen] + sheet_args, cwd=d)
        outs.append((status, output.replace(sheet_args[-1].encode(), b"SHEET")))
    if outs[0] != outs[1]:
        fail("sheetgen on %s (%s): %r, from the CSV %r" % (label, book, outs[0][:300], outs[1][:300]))
    same_files(os.path.join(work, "gen0"), os.path.join(work, "gen1"), "sheetgen on " + label)


def compare_sheetlint(book, sheet, csv, label):
    status_b, out_b = run([sheetlint, "--worksheet", sheet, book])
    status_c, out_c = run([sheetlint, csv])
    want = as_cells(out_c, csv, book, sheet)
    if (status_b, out_b.decode("utf-8", "replace")) != (status_c, want):
        fail("sheetlint on %s (%s):\n%s\nfrom the CSV:\n%s" % (label, book, out_b.decode(
            "utf-8", "replace")[:600], want[:600]))


def main():
    sets = {"golden": golden_sheets(), "generated": generated_sheets()}
    books = []
    for name, sheets in sets.items():
        path = os.path.join(work, name + ".xlsx")
        kept = build_workbook(path, sheets)
        books.append((path, kept))
    # LibreOffice's own dialect: the same workbooks saved by it as .ods.
    soffice(["--convert-to", "ods", "--outdir", work] + [b for b, _ in books])
    books += [(b[:-5] + ".ods", kept) for b, kept in books]
    # Every worksheet of every workbook as LibreOffice's CSV (UTF-8, commas,
    # quotes where a cell needs them, cells as shown), one file each.
    csv_dir = os.path.join(work, "csv")
    soffice(["--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,"
             "false,false,-1", "--outdir", csv_dir] + [b for b, _ in books])
    compared = 0
    for book, kept in books:
        stem = os.path.splitext(os.path.basename(book))[0]
        for sheet, label in kept:
            csv = os.path.join(csv_dir, "%s-%s.csv" % (stem, sheet))
            if not os.path.exists(csv):
                fail("LibreOffice wrote no %s" % csv)
                continue
            compare_mapbake(book, sheet, csv, label)
            compare_sheetlint(book, sheet, csv, label)
            if "design" in label or "generated design" == label:
                compare_sheetgen(book, sheet, csv, label)
            compared += 1
    print("%d worksheets compared, %d failures" % (compared, len(failures)))
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("kept in " + work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
