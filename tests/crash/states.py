"""Crash states of a recorded run, under a conservative persistence model.

At a crash after the first k operations, an operation is durable when a
sync after it and before the crash covers it: fsync or fdatasync of the
same file for its writes and truncations, fsync of every folder it changed
for a create, link, unlink, rename or mkdir, and syncfs or sync for all.
Every operation that is not durable may be lost, in any combination; a
write that is kept may also be kept only in part (its first half, the
file's size already grown past it, zeros after). What is kept is applied in
program order, each to the inodes it named, so a rename whose source was
lost moves nothing.
"""

import itertools
import os
import random
from collections import defaultdict

NAMESPACE = ("create", "mkdir", "link", "unlink", "rmdir", "rename")
BARRIERS = ("fsync", "syncfs")
EXHAUSTIVE = 8  # up to this many lost operations, every combination
RANDOM_DENSE = 16
RANDOM_SPARSE = 2


def covering_barriers(ops):
    """For each operation, the index of the first sync that makes it durable
    (len(ops) when none does)."""
    never = len(ops)
    next_syncfs = never
    next_fsync = {}  # inode -> index of the next fsync of it
    cover = [never] * len(ops)
    for i in range(len(ops) - 1, -1, -1):
        op = ops[i]
        if op.kind == "syncfs":
            next_syncfs = i
        elif op.kind == "fsync":
            next_fsync[op.inode] = i
        elif op.kind in ("write", "truncate"):
            cover[i] = min(next_syncfs, next_fsync.get(op.inode, never))
        else:
            folders = max(next_fsync.get(f, never) for f in op.folders)
            cover[i] = min(next_syncfs, folders)
    return cover


class Model:
    """The run's operations with what each crash point may lose."""

    def __init__(self, initial, nodes, ops, final_bytes):
        self.initial = initial  # the tree before the run
        self.nodes = nodes  # every inode of the run: folder or not, link
        self.ops = ops
        self.final_bytes = final_bytes  # inode -> bytes, where known
        self.cover = covering_barriers(ops)
        self.writes_of = defaultdict(set)
        for i, op in enumerate(ops):
            if op.kind in ("write", "truncate"):
                self.writes_of[op.inode].add(i)

    def lost_at(self, k):
        """The operations before crash point k that a crash there may lose."""
        return [i for i in range(k) if self.ops[i].kind not in BARRIERS and self.cover[i] >= k]

    def durable_at(self, k):
        return [i for i in range(k) if self.ops[i].kind not in BARRIERS and self.cover[i] < k]

    def data(self, inode, offset, length):
        known = self.final_bytes.get(inode)
        if known is None:
            return b"\xee" * length  # bytes of a file gone by the end: never whole
        return known[offset:offset + length]

    def apply(self, kept, partial):
        """Folders (inode -> {name: inode}), file bytes (inode -> bytes or None
        for the final bytes) of a state that kept these operations."""
        folders = defaultdict(dict)
        for inode, node in self.initial.nodes.items():
            if node.folder:
                folders[inode] = dict(node.entries)
        contents = {}
        kept_writes = defaultdict(set)
        for i in sorted(kept):
            op = self.ops[i]
            if op.kind in ("create", "mkdir", "link"):
                folders[op.folder][op.name] = op.inode
            elif op.kind in ("unlink", "rmdir"):
                if folders[op.folder].get(op.name) == op.inode:
                    del folders[op.folder][op.name]
            elif op.kind == "rename":
                if folders[op.folder].get(op.name) == op.inode:
                    del folders[op.folder][op.name]
                    folders[op.to_folder][op.to_name] = op.inode
            elif op.kind in ("write", "truncate"):
                kept_writes[op.inode].add(i)
                data = contents.setdefault(op.inode, bytearray(self.start_bytes(op.inode)))
                self.apply_write(data, op, i in partial)
        whole = {inode for inode, done in kept_writes.items()
                 if done == self.writes_of[inode] and not done & partial
                 and inode in self.final_bytes}
        files = {inode: (None if inode in whole else bytes(data))
                 for inode, data in contents.items()}
        return folders, files

    def start_bytes(self, inode):
        node = self.initial.nodes.get(inode)
        return node.data if node is not None else b""

    def apply_write(self, data, op, partly):
        if op.kind == "truncate":
            del data[op.length:]
            data.extend(b"\0" * (op.length - len(data)))
            return
        end = op.offset + op.length
        if len(data) < end:
            data.extend(b"\0" * (end - len(data)))
        bytes_ = self.data(op.inode, op.offset, op.length)
        if partly:
            half = op.length // 2
            bytes_ = bytes_[:half] + b"\0" * (op.length - half)
        data[op.offset:end] = bytes_


def choices(model, k, dense):
    """The (kept, partly kept) sets of the lost operations sampled at crash
    point k: every combination when they are few, otherwise all and none,
    all but each one, all with each write kept in part, and random ones
    seeded by k, so that every run checks the same states."""
    lost = model.lost_at(k)
    writes = [i for i in lost if model.ops[i].kind == "write"]
    picked = []
    if dense and len(lost) <= EXHAUSTIVE:
        for n in range(len(lost) + 1):
            for kept in itertools.combinations(lost, n):
                picked.append((frozenset(kept), frozenset()))
        picked += [(frozenset(lost), frozenset([w])) for w in writes]
        return picked
    picked.append((frozenset(lost), frozenset()))
    picked.append((frozenset(), frozenset()))
    if dense:
        picked += [(frozenset(lost) - {i}, frozenset()) for i in lost]
        picked += [(frozenset(lost), frozenset([w])) for w in writes]
    chance = random.Random(k)
    for _ in range(RANDOM_DENSE if dense else RANDOM_SPARSE):
        kept = frozenset(i for i in lost if chance.random() < 0.5)
        partly = frozenset(i for i in kept if i in writes and chance.random() < 0.1)
        picked.append((kept, partly))
    return list(dict.fromkeys(picked))


def build(model, kept, partial, folder, cache):
    """Lays the state out in folder; whole files are hard links into cache."""
    folders, files = model.apply(kept, partial)
    made = {}

    def place(inode, path):
        node = model.nodes[inode]
        if node.folder:
            os.mkdir(path)
            for name, child in sorted(folders[inode].items()):
                place(child, os.path.join(path, name))
        elif node.link:
            os.symlink(node.link, path)
        elif inode in made:
            os.link(made[inode], path)
        elif files.get(inode) is not None:
            with open(path, "wb") as f:
                f.write(files[inode])
            made[inode] = path
        else:
            os.link(cache.whole(inode, inode in files), path)
            made[inode] = path

    os.makedirs(os.path.dirname(folder), exist_ok=True)
    place(model.initial.root, folder)


class Cache:
    """One copy of each file's final bytes, and of each untouched file."""

    def __init__(self, model, folder):
        self.model = model
        self.folder = folder
        os.makedirs(folder)

    def whole(self, inode, final):
        """A file of the inode's bytes: its final ones, or those before the run."""
        path = os.path.join(self.folder, f"{inode}.{'final' if final else 'before'}")
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(self.model.final_bytes[inode] if final else
                        self.model.start_bytes(inode))
        return path
