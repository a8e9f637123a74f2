#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarvenold developers

"""gen_xls.py ROWS OUT.xls [SEED]: writes a BIFF8 word list of ROWS rows with python3-xlwt.

Column A holds an English word and column B a Chinese meaning, every text distinct, so
that the shared string table holds 2 * ROWS strings over many CONTINUE records. A second
sheet of the same length follows, which the import must not pay for beyond its share of
the shared strings. xlwt writes at most 65,536 rows to a sheet.

    python3 bench/gen_xls.py 65536 /tmp/words65536.xls
"""

import os
import random
import sys

try:
    import xlwt
except ImportError:
    # Debian's python3-xlwt belongs to Debian's own interpreter; a python3 found earlier on
    # PATH (pyenv, a virtual environment) lacks it.
    debian = "/usr/bin/python3"
    if os.path.exists(debian) and os.path.realpath(sys.executable) != os.path.realpath(debian):
        os.execv(debian, [debian] + sys.argv)
    raise

rows = int(sys.argv[1]) if len(sys.argv) > 1 else 65536
out = sys.argv[2] if len(sys.argv) > 2 else "words.xls"
random.seed(int(sys.argv[3]) if len(sys.argv) > 3 else 2024)
if not 0 < rows <= 65536:
    sys.exit("ROWS must lie between 1 and 65536 (xlwt's limit for one sheet)")

letters = "abcdefghijklmnopqrstuvwxyz"
hanzi = [chr(c) for c in range(0x4E00, 0x4E00 + 3000)]

book = xlwt.Workbook(encoding="utf-8")
words = book.add_sheet("words")
second = book.add_sheet("second")
for row in range(rows):
    english = "".join(random.choice(letters) for _ in range(random.randint(3, 12))) + " %d" % row
    chinese = "".join(random.choice(hanzi) for _ in range(random.randint(1, 6))) + "%d" % row
    words.write(row, 0, english)
    words.write(row, 1, chinese)
    second.write(row, 0, row)
    second.write(row, 1, english.upper())
book.save(out)
