"""Writes a kit's archives again, each with one of the compression methods
unzip.exe decodes, in turn:

    method_kit.py [--repack PROGRAM] KIT METHOD...

METHOD is a zip method number: 0, 8, 12, 14, 93 and 95 are written here
(make_zip.py's encoders), 9 (Deflate64) and 98 (PPMd) by 7-Zip, which
stores files it cannot make smaller, and 1 to 6 (shrink, reduce, implode)
by PROGRAM, the tests' method_repack. Each archive keeps its name, entries
and data.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "kernel"))
import make_zip  # noqa: E402

BY_7ZIP = {9: "Deflate64", 98: "PPMd"}


def by_7zip(path, method):
    with tempfile.TemporaryDirectory() as folder:
        with zipfile.ZipFile(path) as archive:
            archive.extractall(folder)
        os.remove(path)
        subprocess.run(["7z", "a", "-tzip", "-mm=" + BY_7ZIP[method], "-bd", "-bso0",
                        os.path.abspath(path), "."], cwd=folder, check=True)


def by_repack(program):
    def write(path, method):
        by_make_zip(path, 0)
        subprocess.run([program, path, path + ".new", str(method)], check=True)
        os.replace(path + ".new", path)
    return write


def by_make_zip(path, method):
    entries = []
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            if info.is_dir():
                entries.append({"name": info.filename})
            else:
                entries.append({"name": info.filename, "bytes": archive.read(info),
                                "method": method})
    make_zip.write(path, {"entries": entries})


def main():
    args = sys.argv[1:]
    repack = None
    if args[0] == "--repack":
        repack, args = by_repack(args[1]), args[2:]
    kit, methods = args[0], [int(m) for m in args[1:]]
    archives = sorted(a for a in os.listdir(kit) if a.endswith(".zip"))
    for i, name in enumerate(archives):
        method = methods[i % len(methods)]
        path = os.path.join(kit, name)
        if method in BY_7ZIP:
            by_7zip(path, method)
        elif 1 <= method <= 6:
            repack(path, method)
        else:
            by_make_zip(path, method)
        with zipfile.ZipFile(path) as archive:
            used = {info.compress_type for info in archive.infolist() if not info.is_dir()}
        # 7-Zip stores what it cannot make smaller.
        if method not in used or not used <= {method, 0}:
            raise SystemExit(f"{name}: methods {sorted(used)}, not {method}")


if __name__ == "__main__":
    main()
