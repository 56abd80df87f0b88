"""Reading an strace -f -y log into the file-system operations of a folder.

Each operation names the inodes it acts on, so that it can be replayed on
any crash state whatever that state lost: a rename whose source was never
created there simply finds nothing to move.
"""

import os
import re
from dataclasses import dataclass, field

LINE = re.compile(r"^(\d+)\s+(.*)$")
CALL = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\d+|\?)(.*)$", re.S)
UNFINISHED = " <unfinished ...>"
RESUMED = re.compile(r"^<\.\.\. (\w+) resumed>(.*)$", re.S)
FD = re.compile(r"^(-?\d+|AT_FDCWD)<(.*)>(\(deleted\))?$", re.S)

# Calls that change a folder or a file without a descriptor or path form
# handled below: met on a file of the folder, they stop the check, since
# their effect would not be in the crash states.
UNMODELLED = {
    "rename", "link", "unlink", "mkdir", "rmdir", "creat", "open", "truncate", "symlink",
    "symlinkat", "mknod", "mknodat", "fallocate", "copy_file_range", "sendfile", "splice",
    "pwritev", "pwritev2", "mmap", "msync",
}


class TraceError(Exception):
    pass


@dataclass
class Op:
    """One operation on the folder, in the order the calls completed."""

    kind: str  # create mkdir link unlink rmdir rename write truncate fsync syncfs
    line: int
    inode: int = -1  # the file or folder acted on
    folder: int = -1  # create, mkdir, link, unlink, rmdir: the folder of the name
    name: str = ""
    to_folder: int = -1  # rename
    to_name: str = ""
    offset: int = 0  # write
    length: int = 0  # write, truncate
    folders: tuple = ()  # namespace operations: the folders whose sync makes them durable

    def describe(self, names):
        if self.kind in ("create", "mkdir", "link", "unlink", "rmdir"):
            return f"{self.kind} {names.get(self.folder, '?')}/{self.name}"
        if self.kind == "rename":
            return (f"rename {names.get(self.folder, '?')}/{self.name} -> "
                    f"{names.get(self.to_folder, '?')}/{self.to_name}")
        if self.kind == "write":
            return f"write {names.get(self.inode, '?')} [{self.offset}, +{self.length})"
        if self.kind in ("fsync", "truncate"):
            return f"{self.kind} {names.get(self.inode, '?')}"
        return self.kind


@dataclass
class Node:
    folder: bool
    entries: dict = field(default_factory=dict)  # folders: name -> inode
    data: bytes = b""  # initial files: their bytes
    link: str = ""  # initial symbolic links


class Tree:
    """Folders as tables of names, files as inode numbers."""

    def __init__(self):
        self.nodes = {}
        self.root = self.new(Node(True))

    def new(self, node):
        number = len(self.nodes)
        self.nodes[number] = node
        return number

    def lookup(self, parts):
        inode = self.root
        for part in parts:
            node = self.nodes[inode]
            if not node.folder or part not in node.entries:
                return None
            inode = node.entries[part]
        return inode


def snapshot(root):
    """The folder as it is now: its folders, files with their bytes, links."""
    tree = Tree()

    def walk(path, inode):
        for entry in sorted(os.scandir(path), key=lambda e: e.name):
            if entry.is_symlink():
                child = tree.new(Node(False, link=os.readlink(entry.path)))
            elif entry.is_dir():
                child = tree.new(Node(True))
                walk(entry.path, child)
            else:
                with open(entry.path, "rb") as f:
                    child = tree.new(Node(False, data=f.read()))
            tree.nodes[inode].entries[entry.name] = child

    walk(root, tree.root)
    return tree


def split_args(text):
    """Top-level arguments, commas inside quotes, brackets and <> left alone."""
    args, depth, quoted, start, i = [], 0, False, 0, 0
    while i < len(text):
        c = text[i]
        if quoted:
            if c == "\\":
                i += 1
            elif c == '"':
                quoted = False
        elif c == '"':
            quoted = True
        elif c in "[{(<":
            depth += 1
        elif c in "]})>":
            depth -= 1
        elif c == "," and depth == 0:
            args.append(text[start:i].strip())
            start = i + 1
        i += 1
    tail = text[start:].strip()
    if tail:
        args.append(tail)
    return args


def unquote(text):
    """A quoted C string of strace, as bytes decoded to a str."""
    if not (text.startswith('"') and text.endswith('"')):
        raise TraceError(f"not a string: {text}")
    body, out, i = text[1:-1], bytearray(), 0
    simple = {"n": 10, "t": 9, "r": 13, "v": 11, "f": 12, "\\": 92, '"': 34}
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode()
            i += 1
        elif body[i + 1] == "x":
            out.append(int(body[i + 2:i + 4], 16))
            i += 4
        elif body[i + 1] in simple:
            out.append(simple[body[i + 1]])
            i += 2
        else:
            digits = re.match(r"[0-7]{1,3}", body[i + 1:]).group(0)
            out.append(int(digits, 8))
            i += 1 + len(digits)
    return out.decode("utf-8", "surrogateescape")


def fd_arg(text):
    """(descriptor, host path, deleted) of an argument that strace -y annotated."""
    match = FD.match(text)
    if not match:
        return None
    return match.group(1), match.group(2), bool(match.group(3))


def completed_calls(lines):
    """(line number, pid, name, arguments, result, what follows the result) of
    every completed call; the result is None for a call that never returned."""
    pending = {}
    for number, raw in enumerate(lines, 1):
        match = LINE.match(raw.rstrip("\n"))
        if not match:
            continue
        pid, text = match.group(1), match.group(2)
        if text.startswith("+++") or text.startswith("---"):
            continue
        if text.endswith(UNFINISHED):
            pending[pid] = text[: -len(UNFINISHED)]
            continue
        resumed = RESUMED.match(text)
        if resumed:
            text = pending.pop(pid, resumed.group(1) + "(") + resumed.group(2)
        call = CALL.match(text)
        if not call:
            continue
        result = None if call.group(3) == "?" else int(call.group(3))
        yield number, pid, call.group(1), call.group(2), result, call.group(4).strip()


class Recorder:
    """Turns the calls into operations on the inodes of a tree of the folder."""

    def __init__(self, root, tree):
        self.root = os.path.realpath(root)
        self.tree = tree
        self.ops = []
        self.fds = {}  # (pid, fd) -> (inode, offset)
        self.unnamed = {}  # "#inode" of an O_TMPFILE file -> our inode
        self.returned = ""  # what strace shows after the result of the call

    def parts(self, path):
        """The components below the root, or None outside it."""
        path = os.path.normpath(path)
        if path == self.root:
            return []
        if not path.startswith(self.root + "/"):
            return None
        return path[len(self.root) + 1:].split("/")

    def path_of(self, dir_arg, name_arg):
        name = unquote(name_arg)
        if name.startswith("/"):
            return name
        fd = fd_arg(dir_arg)
        if not fd:
            raise TraceError(f"unannotated folder {dir_arg}")
        return os.path.join(fd[1], name)

    def inode_of_fd(self, pid, arg):
        fd = fd_arg(arg)
        if not fd:
            return None
        number, path, deleted = fd
        if (pid, number) in self.fds:
            return self.fds[(pid, number)][0]
        if deleted:
            return self.unnamed.get(os.path.basename(path))
        parts = self.parts(path)
        return None if parts is None else self.tree.lookup(parts)

    def add(self, op):
        self.ops.append(op)

    def namespace(self, kind, line, folder, name, inode, **more):
        self.add(Op(kind, line, inode=inode, folder=folder, name=name,
                    folders=more.pop("folders", (folder,)), **more))

    def call(self, line, pid, name, args_text, result, tail):
        if result is None or result < 0:
            return
        self.returned = tail
        handler = getattr(self, "on_" + name, None)
        args = split_args(args_text)
        if handler:
            handler(line, pid, args, result)
        elif name in UNMODELLED and self.touches(args):
            raise TraceError(f"line {line}: {name} on the folder is not modelled")

    def touches(self, args):
        for arg in args:
            fd = fd_arg(arg)
            if fd and self.parts(fd[1]) is not None:
                return True
            if arg.startswith('"') and self.parts(unquote(arg)) is not None:
                return True
        return False

    def opened(self, line, pid, dir_arg, name_arg, flags, result):
        path = self.path_of(dir_arg, name_arg)
        fd = str(result)
        self.fds.pop((pid, fd), None)
        if "O_TMPFILE" in flags:
            if self.parts(path) is None:
                return
            # The host names it "#INODE" in the folder, marked deleted.
            unnamed = re.match(r"^<(.*)>", self.returned)
            inode = self.tree.new(Node(False))
            self.unnamed[os.path.basename(unnamed.group(1))] = inode
            self.fds[(pid, fd)] = [inode, 0]
            return
        parts = self.parts(path)
        if parts is None:
            return
        inode = self.tree.lookup(parts)
        if inode is None and "O_CREAT" in flags:
            folder = self.tree.lookup(parts[:-1])
            inode = self.tree.new(Node(False))
            self.tree.nodes[folder].entries[parts[-1]] = inode
            self.namespace("create", line, folder, parts[-1], inode)
        elif inode is not None and "O_TRUNC" in flags and not self.tree.nodes[inode].folder:
            self.add(Op("truncate", line, inode=inode, length=0))
        if inode is not None:
            self.fds[(pid, fd)] = [inode, 0]

    def on_openat(self, line, pid, args, result):
        self.opened(line, pid, args[0], args[1], args[2], result)

    def on_openat2(self, line, pid, args, result):
        flags = re.search(r"flags=([\w|]+)", args[2]).group(1)
        self.opened(line, pid, args[0], args[1], flags, result)

    def on_close(self, line, pid, args, result):
        self.fds.pop((pid, args[0].split("<")[0]), None)

    def written(self, line, pid, fd_text, offset, length):
        inode = self.inode_of_fd(pid, fd_text)
        if inode is None:
            return
        if self.tree.nodes[inode].folder:
            raise TraceError(f"line {line}: a write to a folder")
        self.add(Op("write", line, inode=inode, offset=offset, length=length))

    def advance(self, pid, fd_text, length):
        key = (pid, fd_text.split("<")[0])
        if key not in self.fds:
            return None
        offset = self.fds[key][1]
        self.fds[key][1] += length
        return offset

    def on_write(self, line, pid, args, result):
        offset = self.advance(pid, args[0], result)
        if offset is not None:
            self.written(line, pid, args[0], offset, result)
        elif self.inode_of_fd(pid, args[0]) is not None:
            raise TraceError(f"line {line}: a write at an unknown offset")

    on_writev = on_write

    def on_pwrite64(self, line, pid, args, result):
        self.written(line, pid, args[0], int(args[3]), result)

    def on_ftruncate(self, line, pid, args, result):
        inode = self.inode_of_fd(pid, args[0])
        if inode is not None:
            self.add(Op("truncate", line, inode=inode, length=int(args[1])))

    def on_fsync(self, line, pid, args, result):
        inode = self.inode_of_fd(pid, args[0])
        if inode is not None:
            self.add(Op("fsync", line, inode=inode))

    on_fdatasync = on_fsync

    def on_sync_file_range(self, line, pid, args, result):
        # Only a wait for the whole range's data makes it durable, and even
        # then not the file's size: conservatively, nothing is.
        pass

    def on_syncfs(self, line, pid, args, result):
        fd = fd_arg(args[0])
        if fd and os.path.exists(fd[1]) and os.stat(fd[1]).st_dev != os.stat(self.root).st_dev:
            return
        self.add(Op("syncfs", line))

    def on_sync(self, line, pid, args, result):
        self.add(Op("syncfs", line))

    def on_mkdirat(self, line, pid, args, result):
        parts = self.parts(self.path_of(args[0], args[1]))
        if parts is None:
            return
        folder = self.tree.lookup(parts[:-1])
        inode = self.tree.new(Node(True))
        self.tree.nodes[folder].entries[parts[-1]] = inode
        self.namespace("mkdir", line, folder, parts[-1], inode)

    def on_unlinkat(self, line, pid, args, result):
        parts = self.parts(self.path_of(args[0], args[1]))
        if parts is None:
            return
        folder = self.tree.lookup(parts[:-1])
        inode = self.tree.nodes[folder].entries.pop(parts[-1])
        kind = "rmdir" if "AT_REMOVEDIR" in args[2] else "unlink"
        self.namespace(kind, line, folder, parts[-1], inode)

    def on_renameat2(self, line, pid, args, result):
        if len(args) > 4 and "RENAME_EXCHANGE" in args[4]:
            raise TraceError(f"line {line}: RENAME_EXCHANGE is not modelled")
        source = self.parts(self.path_of(args[0], args[1]))
        target = self.parts(self.path_of(args[2], args[3]))
        if source is None and target is None:
            return
        if source is None or target is None:
            raise TraceError(f"line {line}: a rename into or out of the folder")
        folder = self.tree.lookup(source[:-1])
        to_folder = self.tree.lookup(target[:-1])
        inode = self.tree.nodes[folder].entries.pop(source[-1])
        self.tree.nodes[to_folder].entries[target[-1]] = inode
        self.namespace("rename", line, folder, source[-1], inode, to_folder=to_folder,
                       to_name=target[-1], folders=tuple({folder, to_folder}))

    on_renameat = on_renameat2

    def on_linkat(self, line, pid, args, result):
        target = self.parts(self.path_of(args[2], args[3]))
        if target is None:
            return
        source = unquote(args[1])
        proc = re.match(r"^/proc/(?:self|\d+)/fd/(\d+)$", source)
        if proc:
            inode = self.fds.get((pid, proc.group(1)), [None])[0]
        else:
            inode = self.tree.lookup(self.parts(self.path_of(args[0], args[1])) or [])
        if inode is None:
            raise TraceError(f"line {line}: a link of a file outside the folder")
        folder = self.tree.lookup(target[:-1])
        self.tree.nodes[folder].entries[target[-1]] = inode
        self.namespace("link", line, folder, target[-1], inode)


def record(trace_lines, root, tree):
    """The operations of the trace on the folder root, whose tree is given."""
    recorder = Recorder(root, tree)
    for call in completed_calls(trace_lines):
        recorder.call(*call)
    return recorder.ops
