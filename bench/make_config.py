#!/usr/bin/env python3
"""Writes a long CONFIG.SYS of generated lines for the benchmarks.

    make_config.py LINES FILE

Lines of 14 to 79 characters of the usual kinds, always the same for the
same count. The LIBPATH, SET PATH, SET DPATH and SET BOOKSHELF lines that
the built-in directives extend come last, and no other line begins with
their keys, so that every extension walks the whole file.
"""
import random
import sys

STEMS = [
    b"DEVICE=C:\\OS2\\BOOT\\",
    b"REM ",
    b"SET X_",
    b"RUN=C:\\OS2\\SYSTEM\\",
    b"BASEDEV=",
    b"IFS=C:\\OS2\\",
    b"CALL=C:\\TOOLS\\",
]
LAST = [
    b"LIBPATH=.;C:\\OS2\\DLL;C:\\OS2\\MDOS;C:\\;",
    b"SET PATH=C:\\OS2;C:\\OS2\\SYSTEM;C:\\OS2\\APPS;C:\\;",
    b"SET DPATH=C:\\OS2;C:\\OS2\\SYSTEM;C:\\OS2\\APPS;C:\\;",
    b"SET BOOKSHELF=C:\\OS2\\BOOK;",
]
LETTERS = b"ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def main():
    count, path = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(count)
    with open(path, "wb") as out:
        for _ in range(count - len(LAST)):
            stem = STEMS[rng.randrange(len(STEMS))]
            body = bytes(rng.choices(LETTERS, k=rng.randint(10, 60)))
            out.write(stem + body + b"\r\n")
        for line in LAST:
            out.write(line + b"\r\n")


main()
