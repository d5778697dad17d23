#!/usr/bin/env python3
"""A network thermal printer for the printing tests: accepts TCP connections on 127.0.0.1 and
keeps every connection's bytes as one job file, job-1.bin, job-2.bin, … in OUT_DIR (written under
a temporary name and renamed when the connection ends, so a job file is always complete).
Picks a free port itself and writes it to OUT_DIR/port. Usage: fake_printer.py OUT_DIR"""
import os
import socket
import sys

out = sys.argv[1]
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.bind(("127.0.0.1", 0))
server.listen(8)
with open(os.path.join(out, "port.tmp"), "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(os.path.join(out, "port.tmp"), os.path.join(out, "port"))
count = 0
while True:
    conn, _ = server.accept()
    data = bytearray()
    while True:
        chunk = conn.recv(65536)
        if not chunk:
            break
        data += chunk
    conn.close()
    count += 1
    tmp = os.path.join(out, "job.tmp")
    with open(tmp, "wb") as f:
        f.write(data)
    os.rename(tmp, os.path.join(out, "job-%d.bin" % count))
