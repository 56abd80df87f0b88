"""Writes a zip archive whose entry names are taken exactly as given.

    make_zip.py OUT.zip file:NAME=TEXT link:NAME=TARGET ...

A "file" entry holds the text; a "link" entry is a symbolic link to the
target, stored the way Unix zip programs store one.
"""
import stat
import sys
import zipfile


def add_entry(archive, spec):
    kind, _, rest = spec.partition(":")
    name, _, payload = rest.partition("=")
    info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 12, 0, 0))
    info.create_system = 3
    if kind == "link":
        info.external_attr = (stat.S_IFLNK | 0o777) << 16
    elif kind == "file":
        info.external_attr = (stat.S_IFREG | 0o644) << 16
    else:
        raise SystemExit(f"unknown entry kind in {spec!r}")
    archive.writestr(info, payload)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    with zipfile.ZipFile(sys.argv[1], "w") as archive:
        for spec in sys.argv[2:]:
            add_entry(archive, spec)


main()
