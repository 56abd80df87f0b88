"""Writes zip archives byte by byte, hostile ones included.

    make_zip.py OUT.zip SPEC.json
    make_zip.py OUT.zip file:NAME=TEXT link:NAME=TARGET ...

SPEC.json is an object:
  "entries"  the entries, each an object with
             "name"     the stored name, taken exactly (it may hold NUL, "..")
             "data"     the text it holds, or "zeros": N bytes of zeros
             "method"   0 stored, 8 deflated (default), or any other number
             "mode"     Unix mode with the file type (default 0o100644;
                        a name ending in "/" defaults to a folder)
             "flags"    general purpose flags (bit 0: encrypted)
             "extra"    [[ID, HEX], ...] extra fields of both headers
             "packed"   the compressed size to claim, if not the true one
  "count"    the entry count in the end record (default: the true count)
  "decoy"    entries of a second central directory which, with an end record
             of its own, is the first end record's comment: the archive reads
             two ways
The short form writes files and symbolic links the way Unix zip programs do.
"""
import json
import struct
import sys
import zlib

DOS_TIME = (12 << 11, ((2024 - 1980) << 9) | (1 << 5) | 1)  # 2024-01-01 12:00


def entry_bytes(entry):
    if "zeros" in entry:
        return bytes(entry["zeros"])
    return entry.get("data", "").encode("utf-8", "surrogateescape")


def compress(method, data):
    if method == 8:
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        return packer.compress(data) + packer.flush()
    return data


def extra_bytes(entry):
    out = b""
    for ident, payload in entry.get("extra", []):
        raw = bytes.fromhex(payload)
        out += struct.pack("<HH", ident, len(raw)) + raw
    return out


class Member:
    def __init__(self, entry, offset):
        self.name = entry["name"].encode("utf-8", "surrogateescape")
        folder = entry["name"].endswith("/")
        self.mode = entry.get("mode", 0o40755 if folder else 0o100644)
        self.method = entry.get("method", 0 if folder else 8)
        self.flags = entry.get("flags", 0)
        self.extra = extra_bytes(entry)
        data = entry_bytes(entry)
        self.crc = zlib.crc32(data)
        self.size = len(data)
        self.packed = compress(self.method, data)
        self.claimed = entry.get("packed", len(self.packed))
        self.offset = offset

    def common(self):
        return struct.pack("<HHHHHIIIHH", 20, self.flags, self.method, DOS_TIME[0], DOS_TIME[1],
                           self.crc, self.claimed, self.size, len(self.name), len(self.extra))

    def local(self):
        return b"PK\x03\x04" + self.common() + self.name + self.extra + self.packed

    def central(self):
        return (b"PK\x01\x02" + struct.pack("<H", (3 << 8) | 20) + self.common() +
                struct.pack("<HHHII", 0, 0, 0, self.mode << 16, self.offset) + self.name +
                self.extra)


def end_record(count, size, offset, comment):
    return b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, count, count, size, offset,
                                       len(comment)) + comment


def members(entries, out):
    made = []
    for entry in entries:
        member = Member(entry, len(out))
        out += member.local()
        made.append(member)
    return made


def directory(made, out):
    start = len(out)
    for member in made:
        out += member.central()
    return start, len(out) - start


def write(path, spec):
    out = bytearray()
    made = members(spec["entries"], out)
    decoys = members(spec.get("decoy", []), out)
    start, size = directory(made, out)
    comment = b""
    if decoys:
        inner = bytearray(out)
        inner += bytes(22)  # the outer end record, before its comment
        decoy_start, decoy_size = directory(decoys, inner)
        comment = bytes(inner[decoy_start:]) + end_record(len(decoys), decoy_size, decoy_start, b"")
    out += end_record(spec.get("count", len(made)), size, start, comment)
    with open(path, "wb") as archive:
        archive.write(out)


def short_form(args):
    entries = []
    for arg in args:
        kind, _, rest = arg.partition(":")
        name, _, payload = rest.partition("=")
        if kind not in ("file", "link"):
            raise SystemExit(f"unknown entry kind in {arg!r}")
        mode = 0o120777 if kind == "link" else 0o100644
        entries.append({"name": name, "data": payload, "mode": mode})
    return {"entries": entries}


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    if sys.argv[2].endswith(".json"):
        with open(sys.argv[2]) as text:
            spec = json.load(text)
    else:
        spec = short_form(sys.argv[2:])
    write(sys.argv[1], spec)


main()
