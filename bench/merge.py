#!/usr/bin/env python3
"""The baseline of the installer's CONFIG.SYS update: the same update done
plainly in Python, with the same reads, writes and fsyncs.

    merge.py SETUP_SCRIPT CONFIG_SYS CONFIG_VOK DIRECTORY

The directives are those of the setup script (every line outside its first
two sections). CONFIG.SYS is read whole; its lines end at LF, a CR before
the LF belonging to the line end, and a final 0x1A ends the file. It is
written to CONFIG.VOK, the directives are merged ("N=text" adds a line,
"P=key=value" extends the first line that begins with the key, ignoring
the case of a to z), and CONFIG.SYS is written again. Each file is
replaced the way the installer replaces it: a new file beside it, written,
fsync'd and renamed over the old one, then an fsync of the folder.
"""
import os

import sys


def directives(script):
    section = 0
    with open(script, "rb") as f:
        for line in f.read().split(b"\r\n"):
            if line.startswith(b"["):
                section += 1
            elif section not in (1, 2) and line:
                yield line


def expand(text, directory):
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i : i + 1]
        if c != b"%":
            out += c
        elif i + 1 < len(text):
            i += 1
            code = text[i : i + 1]
            if code == b"i":
                out += directory
            elif code == b"I":
                out += directory.replace(b"\\", b"/")
        i += 1
    return bytes(out)


def load(path):
    with open(path, "rb") as f:
        data = f.read()
    if b"\0" in data:
        raise SystemExit("a zero byte in " + path)
    if data.endswith(b"\x1a"):
        data = data[:-1]
    parts = data.split(b"\n")
    rest = parts.pop()
    lines = [p[:-1] if p.endswith(b"\r") else p for p in parts]
    if rest:
        lines.append(rest)
    return lines


def replace(path, lines):
    data = b"".join(line + b"\r\n" for line in lines)
    folder = os.path.dirname(path) or "."
    old = os.stat(path) if os.path.exists(path) else None
    temporary = os.path.join(folder, "." + os.path.basename(path) + "." + os.urandom(4).hex())
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o664)
    try:
        if old:
            os.fchown(fd, old.st_uid, old.st_gid)
            os.fchmod(fd, old.st_mode & 0o7777)
        view = memoryview(data)
        while view:
            view = view[os.write(fd, view) :]
        os.fsync(fd)
    finally:
        os.close(fd)
    os.rename(temporary, path)
    dirfd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    try:
        os.fsync(dirfd)
    finally:
        os.close(dirfd)


def merge(lines, directive, directory):
    kind, _, rest = directive.partition(b"=")
    if kind.startswith(b"N") and rest:
        lines.append(expand(rest, directory))
    elif kind.startswith(b"P"):
        key, _, value = rest.partition(b"=")
        if not key or not value:
            return
        key = key.upper()
        for i, line in enumerate(lines):
            if line and line[: len(key)].upper() == key:
                lines[i] = (line if line.endswith(b";") else line + b";") + expand(value, directory)
                return


def main():
    script, config_sys, config_vok, directory = sys.argv[1:]
    directory = os.fsencode(directory)
    lines = load(config_sys)
    replace(config_vok, lines)
    for directive in directives(script):
        merge(lines, directive, directory)
    replace(config_sys, lines)


main()
