#!/usr/bin/env python3
"""The text lines of an ESC/POS job as the receipt renderer writes them (docs/printing.md): the
style commands (ESC @, ESC a n, ESC E n, GS ! n, GS V n) are dropped, the UTF-8 text is kept, one
line per LF. Usage: escpos_text.py JOB_FILE"""
import re
import sys

data = open(sys.argv[1], "rb").read()
data = re.sub(rb"\x1b@|\x1b[aE].|\x1d[!V].", b"", data, flags=re.S)
for line in data.split(b"\n"):
    print(line.decode("utf-8"))
