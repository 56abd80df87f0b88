"""Writes the archives the extraction is timed on:

    make_stress.py many OUT.zip     10,000 small files (100 B to 4 KiB) in
                                    100 folders, deflated, as a kit's
                                    headers and small tools are
    make_stress.py big OUT.zip      some 24 MiB of the system's own files
                                    (shared libraries, documentation,
                                    program data), deflated: real data, which
                                    compresses as a kit does, not 1000:1

Both are the same on every run on one machine; the big one takes what the
machine holds, in name order.
"""
import os
import random
import sys
import zipfile

SOURCES = ["/usr/lib/x86_64-linux-gnu", "/usr/share/doc", "/usr/share/perl"]
BIG = 24 << 20


def small_file(rng, i):
    words = [b"LIBPATH", b"SET", b"PATH=", b"C:\\VOK\\BIN;", b"#define", b"int", b"return",
             b"struct", b"0x%08lx", b"\r\n", b"    "]
    size = rng.randint(100, 4096)
    data = bytearray()
    while len(data) < size:
        if rng.random() < 0.2:
            data += rng.randbytes(rng.randint(1, 16))
        else:
            data += rng.choice(words) + b" "
    return bytes(data[:size])


def many(out):
    rng = random.Random(10000)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as archive:
        for i in range(10000):
            archive.writestr(f"vok/part{i % 100:02d}/file{i:05d}.txt", small_file(rng, i))


def big(out):
    taken = 0
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as archive:
        for source in SOURCES:
            for folder, folders, files in os.walk(source):
                folders.sort()
                for name in sorted(files):
                    path = os.path.join(folder, name)
                    if taken >= BIG or os.path.islink(path) or not os.path.isfile(path):
                        continue
                    size = os.path.getsize(path)
                    if size > 4 << 20:
                        continue
                    archive.write(path, "data" + path)
                    taken += size


if __name__ == "__main__":
    {"many": many, "big": big}[sys.argv[1]](sys.argv[2])
