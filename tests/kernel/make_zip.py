"""Writes zip archives byte by byte, hostile ones included.

    make_zip.py OUT.zip SPEC.json
    make_zip.py OUT.zip file:NAME=TEXT link:NAME=TARGET ...

SPEC.json is an object:
  "entries"  the entries, each an object with
             "name"     the stored name, taken exactly (it may hold NUL, "..")
             "data"     the text it holds, or "zeros": N bytes of zeros
             "method"   0 stored, 8 deflated (default), 12 bzip2, 14 LZMA (with
                        an end marker), 95 XZ, 93 Zstandard (by the zstd
                        program), or any other number, stored as it is
             "stream"   HEX: the compressed bytes, in place of compressing
             "mode"     Unix mode with the file type (default 0o100644;
                        a name ending in "/" defaults to a folder)
             "attributes" the external attributes, in place of mode << 16
             "made_by"  the version made by (default Unix, 3 << 8 | 20)
             "dos_time" [TIME, DATE] in place of 2024-01-01 12:00
             "flags"    general purpose flags (bit 0: encrypted, bit 11: UTF-8)
             "extra"    [[ID, HEX], ...] extra fields of both headers
             "extra_raw" HEX: bytes after them, as they are
             "packed"   the compressed size to claim, if not the true one
             "zip64"    "all": sizes and offset in a zip64 extra field,
                        "packed": the compressed size alone there
  "count"    the entry count in the end record (default: the true count)
  "decoy"    entries of a second central directory which, with an end record
             of its own, is the first end record's comment: the archive reads
             two ways
  "zip64"    true: a zip64 end record and locator before the end record
  "locator"  the zip64 end record's offset the locator claims
  "directory_size"  the central directory's size the end records claim
  "prefix"   HEX bytes put before the archive, its offsets left as they are
  "cut"      the number of bytes to cut off the archive's end
The spec file may hold names that are not UTF-8 (read with surrogateescape).
The short form writes files and symbolic links the way Unix zip programs do.
"""
import bz2
import json
import lzma
import struct
import subprocess
import sys
import zlib

DOS_TIME = (12 << 11, ((2024 - 1980) << 9) | (1 << 5) | 1)  # 2024-01-01 12:00


def entry_bytes(entry):
    if "zeros" in entry:
        return bytes(entry["zeros"])
    if "bytes" in entry:  # from another program of the tests
        return entry["bytes"]
    return entry.get("data", "").encode("utf-8", "surrogateescape")


def compress(method, data):
    if method == 8:
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        return packer.compress(data) + packer.flush()
    if method == 12:
        return bz2.compress(data)
    if method == 14:
        filters = [{"id": lzma.FILTER_LZMA1, "dict_size": 1 << 16}]
        raw = lzma.compress(data, format=lzma.FORMAT_RAW, filters=filters)
        props = lzma._encode_filter_properties(filters[0])
        return bytes([9, 20]) + struct.pack("<H", len(props)) + props + raw
    if method == 95:
        return lzma.compress(data, format=lzma.FORMAT_XZ)
    if method == 93:
        return subprocess.run(["zstd", "-q", "-c", "-19"], input=data, check=True,
                              stdout=subprocess.PIPE).stdout
    return data


def extra_bytes(entry):
    out = b""
    for ident, payload in entry.get("extra", []):
        raw = bytes.fromhex(payload)
        out += struct.pack("<HH", ident, len(raw)) + raw
    return out + bytes.fromhex(entry.get("extra_raw", ""))


class Member:
    def __init__(self, entry, offset):
        self.name = entry["name"].encode("utf-8", "surrogateescape")
        folder = entry["name"].endswith("/")
        mode = entry.get("mode", 0o40755 if folder else 0o100644)
        self.attributes = entry.get("attributes", mode << 16)
        self.made_by = entry.get("made_by", (3 << 8) | 20)
        self.time = entry.get("dos_time", DOS_TIME)
        self.method = entry.get("method", 0 if folder else 8)
        self.flags = entry.get("flags", 0)
        self.extra = extra_bytes(entry)
        data = entry_bytes(entry)
        self.crc = zlib.crc32(data)
        self.size = len(data)
        if "stream" in entry:
            self.packed = bytes.fromhex(entry["stream"])
        else:
            self.packed = compress(self.method, data)
        self.claimed = entry.get("packed", len(self.packed))
        self.offset = offset
        self.zip64 = entry.get("zip64")

    def common(self, central):
        size, claimed = self.size, self.claimed
        extra = self.extra
        if self.zip64 == "all":
            size, claimed = 0xFFFFFFFF, 0xFFFFFFFF
            values = struct.pack("<QQ", self.size, self.claimed)
            if central:
                values += struct.pack("<Q", self.offset)
            extra = struct.pack("<HH", 1, len(values)) + values + extra
        elif self.zip64 == "packed":
            claimed = 0xFFFFFFFF
            extra = struct.pack("<HHQ", 1, 8, self.claimed) + extra
        fields = struct.pack("<HHHHHIIIHH", 20, self.flags, self.method, self.time[0],
                             self.time[1], self.crc, claimed, size, len(self.name), len(extra))
        return fields, extra

    def local(self):
        fields, extra = self.common(False)
        return b"PK\x03\x04" + fields + self.name + extra + self.packed

    def central(self):
        fields, extra = self.common(True)
        offset = 0xFFFFFFFF if self.zip64 == "all" else self.offset
        return (b"PK\x01\x02" + struct.pack("<H", self.made_by) + fields +
                struct.pack("<HHHII", 0, 0, 0, self.attributes, offset) + self.name + extra)


def end_record(count, size, offset, comment):
    return b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, count & 0xFFFF, count & 0xFFFF,
                                       size & 0xFFFFFFFF, offset & 0xFFFFFFFF,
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


def zip64_end(count, size, offset, locator_claims, at):
    record = b"PK\x06\x06" + struct.pack("<QHHIIQQQQ", 44, (3 << 8) | 45, 45, 0, 0, count,
                                           count, size, offset)
    claimed = at if locator_claims is None else locator_claims
    return record + b"PK\x06\x07" + struct.pack("<IQI", 0, claimed, 1)


def write(path, spec):
    out = bytearray()
    made = members(spec["entries"], out)
    decoys = members(spec.get("decoy", []), out)
    start, size = directory(made, out)
    size = spec.get("directory_size", size)
    count = spec.get("count", len(made))
    comment = b""
    if decoys:
        inner = bytearray(out)
        inner += bytes(22)  # the outer end record, before its comment
        decoy_start, decoy_size = directory(decoys, inner)
        comment = bytes(inner[decoy_start:]) + end_record(len(decoys), decoy_size, decoy_start, b"")
    if spec.get("zip64"):
        out += zip64_end(count, size, start, spec.get("locator"), len(out))
        out += end_record(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, comment)
    else:
        out += end_record(count, size, start, comment)
    out = bytes.fromhex(spec.get("prefix", "")) + out
    if spec.get("cut"):
        out = out[:-spec["cut"]]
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
        with open(sys.argv[2], encoding="utf-8", errors="surrogateescape") as text:
            spec = json.load(text)
    else:
        spec = short_form(sys.argv[2:])
    write(sys.argv[1], spec)


if __name__ == "__main__":
    main()
