#!/usr/bin/env python3
"""Measures the installer's speed and memory against its peers and floors,
prints one table and rewrites bench/RESULTS.md.

    bench/bench.py [--rounds N] [--idle-rounds N] [--only GROUP,...]
                   [--cpus LIST] [--no-results]

What is compared with what is the table FIGURES below, one row a figure;
the programs it times are the table RUNS. bench/README.md says how the
figures are taken and how to add a row.
"""
import argparse
import ctypes
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TARGET = "D:\\"
TITLE = "VOK Installer - Beta 1"
WELCOME = "Welcome to the VOK software installer"
# The script lines that open Install Parameters, pick D: and start.
START_INSTALLATION = f"""wait "{TITLE}"
key Alt+F
key i
wait "Install Parameters"
pick "d" in 105
check 101 on
click 102
"""
HELPERS = ["vok_core_bench", "vok-xstart", "vok-run", "vok-floor-x", "vok-floor-xcb",
           "vok-floor-sdl", "vok-installing", "vok-merge", "vok-nosync", "vok-methods",
           "unzip_exe", "vok-extract-floor"]
DEPS = ["libbenchmark-dev", "libxdamage-dev", "yad", "zenity", "xvfb", "x11-utils", "unzip",
        "valgrind", "strace", "dpkg-dev", "p7zip-full"]


def log(text):
    print(text, file=sys.stderr, flush=True)


def sh(argv, **kw):
    return subprocess.run(argv, check=True, **kw)


# ---- Builds ------------------------------------------------------------------


def debian_flags():
    """The compiler and linker flags scripts/package builds with."""
    env = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")

    def get(name):
        return subprocess.run(["dpkg-buildflags", "--get", name], env=env, check=True,
                              capture_output=True, text=True).stdout.strip()

    return [f"-DCMAKE_C_FLAGS={get('CFLAGS')} {get('CPPFLAGS')}",
            f"-DCMAKE_CXX_FLAGS={get('CXXFLAGS')} {get('CPPFLAGS')}",
            f"-DCMAKE_EXE_LINKER_FLAGS={get('LDFLAGS')}"]


def build_package(work):
    """The programs the Debian package ships, unpacked: what a user runs."""
    build = os.path.join(ROOT, "build-bench-package")
    out = subprocess.run([os.path.join(ROOT, "scripts", "package"), build],
                         env=dict(os.environ, BUILD_DIR=build), check=True,
                         capture_output=True, text=True).stdout.split()[-1]
    tree = os.path.join(work, "package")
    sh(["dpkg-deb", "-x", out, tree])
    return tree


def build_runtime_variant(bench_tree, work):
    """vokinst with the C++ runtime linked the other way than the project's
    default (PM_STATIC_RUNTIME), built and stripped as the package's is; its
    name says which."""
    cache = open(os.path.join(bench_tree, "CMakeCache.txt")).read()
    static = re.search(r"^PM_STATIC_RUNTIME:BOOL=(ON|TRUE|1)$", cache, re.M) is not None
    build = os.path.join(ROOT, "build-bench-runtime")
    sh(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DVOK_TESTS=OFF",
        "-DPM_STATIC_ARCHIVE=OFF", f"-DPM_STATIC_RUNTIME={'OFF' if static else 'ON'}"]
       + debian_flags(), stdout=subprocess.DEVNULL)
    sh(["cmake", "--build", build, f"-j{min(os.cpu_count(), 6)}", "--target", "vokinst"],
       stdout=subprocess.DEVNULL)
    program = os.path.join(work, "vokinst-" + ("shared-runtime" if static else "static-runtime"))
    shutil.copy(os.path.join(build, "bin", "vokinst"), program)
    sh(["strip", program])
    return program


def build_bench_tree():
    """The bench's own programs, built as the package is built."""
    build = os.path.join(ROOT, "build-bench")
    sh(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DVOK_BENCH=ON",
        "-DVOK_TESTS=OFF", "-DPM_STATIC_ARCHIVE=OFF"] + debian_flags(), stdout=subprocess.DEVNULL)
    sh(["cmake", "--build", build, f"-j{min(os.cpu_count(), 6)}", "--target"] + HELPERS,
       stdout=subprocess.DEVNULL)
    return build


def build_static_tree():
    """unzip.exe as the build makes it by default: one static program with
    its libraries and the C library in it, the one the package is held
    against."""
    build = os.path.join(ROOT, "build-bench-static")
    sh(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DVOK_TESTS=OFF"],
       stdout=subprocess.DEVNULL)
    sh(["cmake", "--build", build, f"-j{min(os.cpu_count(), 6)}", "--target", "unzip_exe"],
       stdout=subprocess.DEVNULL)
    return os.path.join(build, "bin", "unzip.exe")


# ---- The machine ---------------------------------------------------------------


def cpu_times():
    """(busy, total) jiffies of each processor."""
    times = {}
    with open("/proc/stat") as f:
        for line in f:
            m = re.match(r"cpu(\d+) (.*)", line)
            if m:
                v = [int(x) for x in m.group(2).split()]
                idle = v[3] + v[4]
                times[int(m.group(1))] = (sum(v[:8]) - idle, sum(v[:8]))
    return times


def busy_share(before, after, cpus):
    busy = sum(after[c][0] - before[c][0] for c in cpus)
    total = sum(after[c][1] - before[c][1] for c in cpus)
    return busy / total if total else 0


def quietest_cpus(count):
    before = cpu_times()
    time.sleep(1)
    after = cpu_times()
    usable = os.sched_getaffinity(0)
    ranked = sorted((c for c in after if c in usable),
                    key=lambda c: busy_share(before, after, [c]))
    return sorted(ranked[:count])


def start_xvfb(work):
    """A server never reset, as a desktop session's is not, with its built-in
    core fonts alone, so that xmessage is timed the same whichever font
    packages the machine has."""
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
         "-noreset", "-fp", "built-ins"], pass_fds=[write],
        stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "xvfb.log"), "w"))
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        raise SystemExit("Xvfb did not start")
    return server, ":" + number


# ---- Fixtures ------------------------------------------------------------------


def small_script(n):
    """A setup script of n required packages of a few KB each."""
    lines = [f"[required={n}]"]
    lines += [f"{4096 + (i * 2731) % 20480}=kit{i:04d}.zip=Small package {i} of the kit;y"
              for i in range(1, n + 1)]
    lines += ["[optional=0]", "[config.sys=0]", ""]
    return "\r\n".join(lines)


def archives_of(script):
    """The archives a setup script installs by default, in order."""
    section, names = 0, []
    for line in open(script, newline="").read().split("\r\n"):
        if line.startswith("["):
            section += 1
        elif section == 1 and "=" in line:
            names.append(line.split("=")[1])
        elif section == 2 and re.search(r";[yY]$", line):
            names.append(line.split("=")[1])
    return names


class Fixtures:
    """What the runs work on, each made once, the first time it is asked for."""

    def __init__(self, bench):
        self.bench = bench
        self.made = {}

    def __getattr__(self, name):
        if name not in self.made:
            self.made[name] = getattr(self, "make_" + name)()
        return self.made[name]

    def kit(self, n):
        """A demo kit: n=12 the built-in script's, otherwise n small archives."""
        key = f"kit{n}"
        if key not in self.made:
            folder = os.path.join(self.bench.work, key)
            script = folder + ".scr"
            if n == 12:
                shutil.copy(os.path.join(ROOT, "resources", "setup.scr"), script)
            else:
                open(script, "w", newline="").write(small_script(n))
            sh([os.path.join(ROOT, "scripts", "demo-kit"), folder],
               env=dict(os.environ, SETUP_SCRIPT=script), stdout=subprocess.DEVNULL)
            listing = folder + ".list"
            open(listing, "w").write("\n".join(archives_of(script)) + "\n")
            self.made[key] = {"folder": folder, "script": script, "list": listing,
                              "archives": archives_of(script)}
        return self.made[key]

    def stress(self, kind):
        """An archive of bench/make_stress.py ("many" or "big") in a folder of
        its own, which is drive D: of the runs on it."""
        key = f"stress-{kind}"
        if key not in self.made:
            folder = os.path.join(self.bench.work, key)
            os.makedirs(folder)
            archive = os.path.join(folder, kind + ".zip")
            sh([sys.executable, os.path.join(ROOT, "bench", "make_stress.py"), kind, archive])
            unpacked = os.path.join(folder, "unpacked")
            with zipfile.ZipFile(archive) as z:
                z.extractall(unpacked)
                files = sum(1 for i in z.infolist() if not i.is_dir())
            self.made[key] = {"folder": folder, "archive": archive, "name": kind + ".zip",
                              "unpacked": unpacked, "files": files}
        return self.made[key]

    def config(self, lines):
        key = f"config{lines}"
        if key not in self.made:
            path = os.path.join(self.bench.work, f"config-{lines}.sys")
            sh([sys.executable, os.path.join(ROOT, "bench", "make_config.py"), str(lines), path])
            self.made[key] = path
        return self.made[key]

    def make_install_script(self):
        return self.script("install", START_INSTALLATION + """waitgone "Installing ..." 120
click 2
waitgone "Install Parameters"
key Alt+F
key e
""")

    # The screenshot marks the moment the step that waits begins.
    def make_waiting_script(self):
        return self.script("waiting", f"""wait "{TITLE}"
screenshot {self.bench.work}/waiting.png
wait "A window that never comes" 3
""")

    # Ends with the click that starts the installation, so that no step is
    # pending while the extractor works.
    def make_extracting_script(self):
        return self.script("extracting", START_INSTALLATION)

    def script(self, name, text):
        path = os.path.join(self.bench.work, name + ".txt")
        open(path, "w").write(text)
        return path

    def make_vokinst_cache(self):
        """A cache folder where an untimed start kept fontconfig's answer."""
        folder = os.path.join(self.bench.work, "vokinst-cache")
        box = sandbox(self.bench, self.kit(12), "warm-up")
        env = dict(self.bench.env, XDG_CACHE_HOME=folder, **drive_env(box))
        sh([self.bench.tree("vok-xstart"), "--", self.bench.package("vokinst")], env=env,
           cwd=os.path.join(box, "kit"), stdout=subprocess.DEVNULL)
        return folder

    def make_gtk_steady(self):
        """A cache folder that untimed runs of each GTK peer have filled."""
        folder = os.path.join(self.bench.work, "gtk-steady")
        os.makedirs(folder)
        for peer in ("yad", "zenity"):
            subprocess.run([self.bench.tree("vok-xstart"), "--", peer, "--progress"],
                           env=dict(self.bench.env, XDG_CACHE_HOME=folder),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return folder


def sandbox(bench, kit, name):
    """A fresh copy of a kit and its drives."""
    box = os.path.join(bench.work, "boxes", name)
    shutil.rmtree(box, ignore_errors=True)
    os.makedirs(box)
    for part in ("kit", "drives"):
        shutil.copytree(os.path.join(kit["folder"], part), os.path.join(box, part), symlinks=True)
    return box


def drive_env(box):
    d = os.path.join(box, "drives")
    return {"PM_DRIVES": f"c={d}/c;d={d}/d;e={d}/e", "PM_BOOTDRIVE": "c"}


def extracted(folder, kit):
    """A run counts only when every archive's three files are there."""
    files = sum(len(f) for _, _, f in os.walk(folder))
    expected = 3 * len(kit["archives"])
    if files != expected:
        raise SystemExit(f"extraction incomplete: {files} files in {folder}, {expected} expected")


def boot_drive(bench, name, lines):
    """A boot drive holding a fresh copy of a CONFIG.SYS, and no CONFIG.VOK."""
    c = os.path.join(bench.work, "boxes", name, "c")
    shutil.rmtree(os.path.dirname(c), ignore_errors=True)
    os.makedirs(c)
    shutil.copy(bench.fixtures.config(lines), os.path.join(c, "CONFIG.SYS"))
    return c


def slow_extractor(bench, box):
    """An unzip.exe that takes 3 s over the first archive and writes "start"
    and "end" to a FIFO around that; it lingers after "end", so that the
    thread waiting for it wakes outside the span. It lies beside a copy of
    the program, where the program looks for it; the copy is returned."""
    os.makedirs(os.path.join(box, "bin"), exist_ok=True)
    program = os.path.join(box, "bin", "vokinst")
    shutil.copy(bench.package("vokinst"), program)
    path = os.path.join(box, "bin", "unzip.exe")
    marks = os.path.join(box, "marks")
    open(path, "w").write(f"""#!/bin/sh
if [ "$1" = vokrtlib.zip ]; then
  echo start >{marks}
  sleep 3
  echo end >{marks}
  sleep 0.2
fi
exit 0
""")
    os.chmod(path, 0o755)
    os.mkfifo(marks)
    return marks, program


# ---- Runs ------------------------------------------------------------------------


class Cmd:
    """One run's command line: helper, its options, the program; and a check
    of what the run left."""

    def __init__(self, argv, env=None, cwd=None, check=None, statuses=(0, 143)):
        self.argv, self.env, self.cwd, self.check = argv, env or {}, cwd, check
        self.statuses = statuses


class Run:
    """A program timed the same way in every round. spec(bench) prepares a
    fresh run and returns its Cmd. build names the build of the program timed.
    A run with once=True is run a single time and its output is parsed by
    parse into the values of every round it reports."""

    def __init__(self, name, group, build, spec, once=False, parse=None):
        self.name, self.group, self.build, self.spec = name, group, build, spec
        self.once, self.parse = once, parse


def values_of(text):
    return {k: float(v) for k, v in re.findall(r"(\w+)=(-?[0-9.]+)", text)}


def xstart(bench, program, *options, env=None, cwd=None):
    return Cmd([bench.tree("vok-xstart"), *options, "--"] + program, env=env, cwd=cwd)


def timed(bench, program, *options, env=None, cwd=None, check=None, statuses=(0, 143)):
    return Cmd([bench.tree("vok-run"), *options, "--"] + program, env=env, cwd=cwd, check=check,
               statuses=statuses)


def driver_env(driver, extra=None):
    """headless, default (what the program picks with a display) or sdl."""
    env = dict(extra or {})
    drop = {"headless": ["DISPLAY", "PM_SCRIPT"], "default": ["PM_DRIVER", "PM_SCRIPT"],
            "sdl": ["PM_SCRIPT"]}[driver]
    env.update({k: None for k in drop})
    if driver != "default":
        env["PM_DRIVER"] = driver
    return env


def vokinst_start(driver, program=None, cold=False, accessibility=None):
    """The installer on the demo kit. Steady, it finds the font fontconfig
    chose kept from an earlier start in its cache folder; cold, its cache
    folder is empty and it asks fontconfig. accessibility: PM_ACCESSIBILITY
    for the run. "1" loads the bridge right after the first frame, which is
    what is timed (memory and libraries are sampled just after it, so they
    would count the bridge's loading); its bus is not there, so it loads and
    gives up."""
    def spec(b):
        box = sandbox(b, b.fixtures.kit(12), "startup")
        env = driver_env(driver, drive_env(box))
        if cold:
            env["XDG_CACHE_HOME"] = os.path.join(box, "cache")
        else:
            env["XDG_CACHE_HOME"] = b.fixtures.vokinst_cache
        if accessibility:
            env.update({"PM_ACCESSIBILITY": accessibility,
                        "AT_SPI_BUS_ADDRESS": "unix:path=" + os.path.join(box, "no-bus")})
        return xstart(b, [program(b) if program else b.package("vokinst")], env=env,
                      cwd=os.path.join(box, "kit"))
    return spec


def gtk_start(peer, cold):
    """GTK keeps the outcome of its GL probe on the root window
    (GDK_VISUALS): a steady start finds it there and a filled cache folder,
    a cold one neither."""
    def spec(b):
        if cold:
            subprocess.run(["xprop", "-root", "-remove", "GDK_VISUALS"], env=b.env)
            cache = os.path.join(b.work, "gtk-cold")
            shutil.rmtree(cache, ignore_errors=True)
            os.makedirs(cache)
        else:
            cache = b.fixtures.gtk_steady
        return xstart(b, [peer, "--progress"], env={"XDG_CACHE_HOME": cache})
    return spec


def scripted_install(b, synced=True):
    kit = b.fixtures.kit(12)
    box = sandbox(b, kit, "scripted")

    def check():
        extracted(os.path.join(box, "drives", "d"), kit)
        if "VOK_HOME=d:/vok" not in open(os.path.join(box, "drives", "c", "CONFIG.SYS")).read():
            raise SystemExit("CONFIG.SYS not merged")

    env = driver_env("headless", drive_env(box))
    env["PM_SCRIPT"] = b.fixtures.install_script
    if not synced:
        env["LD_PRELOAD"] = b.tree("vok-nosync.so")
    return timed(b, [b.package("vokinst")], env=env, cwd=os.path.join(box, "kit"), check=check)


def installing_dialog(n):
    def spec(b):
        kit = b.fixtures.kit(n)
        box = sandbox(b, kit, "installing")
        return timed(b, [b.tree("vok-installing"), kit["script"], TARGET],
                     env=driver_env("headless", drive_env(box)), cwd=os.path.join(box, "kit"),
                     check=lambda: extracted(os.path.join(box, "drives", "d"), kit))
    return spec


def unzip_loop(n):
    def spec(b):
        kit = b.fixtures.kit(n)
        box = sandbox(b, kit, "loop")
        fresh = os.path.join(box, "fresh")
        return timed(b, ["unzip", "-qq", "-o", "{}", "-d", fresh], "--each", kit["list"],
                     cwd=os.path.join(box, "kit"), check=lambda: extracted(fresh, kit))
    return spec


def extractor_loop(n):
    def spec(b):
        kit = b.fixtures.kit(n)
        box = sandbox(b, kit, "extractor")
        return timed(b, [b.package("unzip.exe"), "{}", "-d", TARGET], "--each", kit["list"],
                     env=drive_env(box), cwd=os.path.join(box, "kit"),
                     check=lambda: extracted(os.path.join(box, "drives", "d"), kit))
    return spec


def fresh_folder(bench, name):
    folder = os.path.join(bench.work, "fresh", name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def files_in(folder, stress):
    files = sum(len(f) for _, _, f in os.walk(folder))
    if files != stress["files"]:
        raise SystemExit(f"extraction incomplete: {files} files in {folder}, "
                         f"{stress['files']} expected")


def stress_extraction(kind, how):
    """One extraction of a stress archive into a fresh folder: by unzip.exe
    (the package's or the static one), by the floor, by Info-ZIP, or cp -r
    of the unpacked tree."""
    def spec(b):
        stress = b.fixtures.stress(kind)
        fresh = fresh_folder(b, f"{how}-{kind}")
        drives = {"PM_DRIVES": f"d={stress['folder']};e={fresh}", "PM_BOOTDRIVE": "d"}
        argv = {
            "package": [b.package("unzip.exe"), stress["name"], "-d", "e:\\"],
            "static": [b.static_unzip, stress["name"], "-d", "e:\\"],
            "floor": [b.tree("vok-extract-floor"), stress["archive"], fresh],
            "infozip": ["unzip", "-qq", "-o", stress["archive"], "-d", fresh],
            "cp": ["cp", "-r", stress["unpacked"], fresh],
        }[how]
        return timed(b, argv, env=drives, cwd=stress["folder"], check=lambda: files_in(fresh, stress))
    return spec


def static_extractor_loop(n):
    def spec(b):
        kit = b.fixtures.kit(n)
        box = sandbox(b, kit, "static-extractor")
        return timed(b, [b.static_unzip, "{}", "-d", TARGET], "--each", kit["list"],
                     env=drive_env(box), cwd=os.path.join(box, "kit"),
                     check=lambda: extracted(os.path.join(box, "drives", "d"), kit))
    return spec


def waiting(driver):
    """A script step waits for a window that never comes: 2 s of that wait."""
    def spec(b):
        box = sandbox(b, b.fixtures.kit(12), "waiting")
        shot = os.path.join(b.work, "waiting.png")
        if os.path.exists(shot):
            os.remove(shot)
        env = driver_env(driver, drive_env(box))
        env["PM_SCRIPT"] = b.fixtures.waiting_script
        # The wait fails in the end, as it should: status 3.
        return timed(b, [b.package("vokinst")], "--file", shot, "--settle", "300", "--idle",
                     "2000", env=env, cwd=os.path.join(box, "kit"), statuses=(3,))
    return spec


def resting(driver):
    """No script: 2 s of the main window alone on the display."""
    def spec(b):
        box = sandbox(b, b.fixtures.kit(12), "resting")
        return xstart(b, [b.package("vokinst")], "--settle", "500", "--idle", "2000",
                      env=driver_env(driver, drive_env(box)), cwd=os.path.join(box, "kit"))
    return spec


def extracting(driver):
    """The script is done and the Installing dialog waits for an extractor."""
    def spec(b):
        box = sandbox(b, b.fixtures.kit(12), "extracting")
        marks, program = slow_extractor(b, box)
        env = driver_env(driver, drive_env(box))
        env["PM_SCRIPT"] = b.fixtures.extracting_script
        return timed(b, [program], "--marks", marks, "--settle", "300", "--file",
                     os.path.join(box, "drives", "c", "CONFIG.SYS"), "--stop-after", "200",
                     env=env, cwd=os.path.join(box, "kit"))
    return spec


def merge(lines):
    def spec(b):
        c = boot_drive(b, "merge", lines)
        return timed(b, [b.tree("vok-merge"), TARGET], env={"PM_DRIVES": f"c={c}",
                                                              "PM_BOOTDRIVE": "c"})
    return spec


def python_merge(lines):
    def spec(b):
        c = boot_drive(b, "baseline", lines)
        return timed(b, [b.python, "-I", "-S", os.path.join(ROOT, "bench", "merge.py"),
                         os.path.join(ROOT, "resources", "setup.scr"),
                         os.path.join(c, "CONFIG.SYS"), os.path.join(c, "config.vok"), TARGET])
    return spec


def python_start(b):
    return timed(b, [b.python, "-I", "-S", "-c", "pass"])


def core_bench(b):
    files = ";".join(f"{n}={b.fixtures.config(n)}" for n in CONFIG_LINES)
    out = os.path.join(b.work, "core")
    os.makedirs(out, exist_ok=True)
    report = os.path.join(b.work, "core.json")
    return Cmd([b.tree("vok_core_bench"), f"--benchmark_repetitions={b.rounds}",
                "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.2",
                f"--benchmark_out={report}", "--benchmark_out_format=json"],
               env={"VOK_BENCH_FILES": files, "VOK_BENCH_OUT": out})


def core_rounds(b, _output):
    """Google Benchmark's repetitions, each a round: times in ms."""
    rounds = {}
    for r in json.load(open(os.path.join(b.work, "core.json")))["benchmarks"]:
        if r["run_type"] == "iteration" and r["time_unit"] == "ns":
            name = r["run_name"].replace("/real_time", "")
            rounds.setdefault(r["repetition_index"], {})[name] = r["real_time"] / 1e6
    return [rounds[i] for i in sorted(rounds)]


def callgrind(argv, drives=False):
    """Instructions of one extraction of a small archive, every process it
    becomes included: a count that does not depend on the machine's load."""
    def spec(b):
        kit = b.fixtures.kit(400)
        box = sandbox(b, kit, "callgrind")
        out = os.path.join(box, "callgrind")
        os.makedirs(out)
        return Cmd(["valgrind", "--tool=callgrind", "--trace-children=yes",
                    "--dump-before=execv*", f"--callgrind-out-file={out}/cg.%p"]
                   + argv(b, kit["archives"][0], os.path.join(box, "fresh")),
                   env=drive_env(box) if drives else {}, cwd=os.path.join(box, "kit"))
    return spec


def instructions(b, output):
    """The summary lines of every callgrind file the run left."""
    folder = os.path.join(b.work, "boxes", "callgrind", "callgrind")
    total = 0
    for name in os.listdir(folder):
        for line in open(os.path.join(folder, name)):
            if line.startswith("summary:"):
                total += int(line.split()[1])
    return [{"instructions": total}]


def fsyncs_of(spec_of):
    def spec(b):
        cmd = spec_of(b)
        program = cmd.argv[cmd.argv.index("--") + 1:]
        cmd.argv = ["strace", "-f", "-qq", "-e", "trace=fsync,fdatasync,sync_file_range", "-e",
                    "signal=none", "-o", os.path.join(b.work, "strace.out")] + program
        return cmd
    return spec


def count_fsyncs(b, _output):
    return [{"fsyncs": sum("sync" in line for line in open(os.path.join(b.work, "strace.out")))}]


def methods_bench(b):
    return Cmd([b.tree("vok-methods"), "--rounds", str(b.rounds), "--json",
                os.path.join(b.work, "methods.json")])


def methods_rounds(b, _output):
    """vok-methods interleaves its own rounds: every round's figures."""
    return json.load(open(os.path.join(b.work, "methods.json")))


PACKAGE, TREE, DEBIAN, PYTHON = "package", "bench tree", "Debian", "Python"
STATIC = "static unzip.exe"
CONFIG_LINES = [10000, 100000, 1000000]

RUNS = [
    Run("vokinst", "startup", PACKAGE, vokinst_start("default")),
    Run("vokinst-sdl", "startup", PACKAGE, vokinst_start("sdl")),
    Run("vokinst-a11y", "startup", PACKAGE, vokinst_start("default", accessibility="1")),
    Run("vokinst-cold", "startup", PACKAGE, vokinst_start("default", cold=True)),
    Run("vokinst-runtime", "startup", "bench tree, the other C++ runtime linkage",
        vokinst_start("default", program=lambda b: b.runtime_variant)),
    Run("floor-xcb", "startup", TREE,
        lambda b: xstart(b, [b.tree("vok-floor-xcb")])),
    Run("floor-x", "startup", TREE, lambda b: xstart(b, [b.tree("vok-floor-x")])),
    Run("floor-sdl", "startup", TREE, lambda b: xstart(b, [b.tree("vok-floor-sdl")])),
    Run("xmessage", "startup", DEBIAN, lambda b: xstart(b, ["xmessage", WELCOME])),
    Run("yad", "startup", DEBIAN, gtk_start("yad", False)),
    Run("zenity", "startup", DEBIAN, gtk_start("zenity", False)),
    Run("yad-cold", "startup", DEBIAN, gtk_start("yad", True)),
    Run("zenity-cold", "startup", DEBIAN, gtk_start("zenity", True)),

    Run("scripted", "install", PACKAGE, scripted_install),
    Run("scripted-nosync", "install", PACKAGE, lambda b: scripted_install(b, synced=False)),
    Run("installing12", "install", TREE, installing_dialog(12)),
    Run("installing100", "install", TREE, installing_dialog(100)),
    Run("installing400", "install", TREE, installing_dialog(400)),
    Run("loop12", "install", DEBIAN, unzip_loop(12)),
    Run("loop100", "install", DEBIAN, unzip_loop(100)),
    Run("loop400", "install", DEBIAN, unzip_loop(400)),
    Run("extractor12", "install", PACKAGE, extractor_loop(12)),
    Run("extractor400", "install", PACKAGE, extractor_loop(400)),
    Run("extractor100", "extract", PACKAGE, extractor_loop(100)),
    Run("extractor100-static", "extract", STATIC, static_extractor_loop(100)),
    *[Run(f"{how}-{kind}", "extract", build, stress_extraction(kind, how))
      for kind in ("many", "big")
      for how, build in (("package", PACKAGE), ("static", STATIC), ("floor", TREE),
                         ("infozip", DEBIAN), ("cp", DEBIAN))],
    Run("ir-unzip", "counts", DEBIAN,
        callgrind(lambda b, archive, fresh: ["unzip", "-qq", "-o", archive, "-d", fresh]),
        once=True, parse=instructions),
    Run("ir-extractor", "counts", PACKAGE,
        callgrind(lambda b, archive, _: [b.package("unzip.exe"), archive, "-d", TARGET],
                  drives=True), once=True, parse=instructions),

    *[Run(f"{kind}-{driver}", "idle", PACKAGE, how(driver))
      for kind, how, drivers in [("waiting", waiting, ["headless", "default", "sdl"]),
                                 ("resting", resting, ["default", "sdl"]),
                                 ("extracting", extracting, ["headless", "default", "sdl"])]
      for driver in drivers],

    *[Run(f"merge{n}", "config", TREE, merge(n)) for n in CONFIG_LINES],
    *[Run(f"python{n}", "config", PYTHON, python_merge(n)) for n in CONFIG_LINES],
    Run("python-start", "config", PYTHON, python_start),
    Run("fsyncs-merge", "counts", TREE, fsyncs_of(merge(10000)), once=True, parse=count_fsyncs),
    Run("fsyncs-python", "counts", PYTHON, fsyncs_of(python_merge(10000)), once=True,
        parse=count_fsyncs),
    Run("core", "core", TREE, core_bench, once=True, parse=core_rounds),
    Run("methods", "methods", TREE, methods_bench, once=True, parse=methods_rounds),
]


# ---- Figures ---------------------------------------------------------------------


class Value:
    """One value of a run, scaled."""

    def __init__(self, run, key, scale=1.0):
        self.run, self.key, self.scale, self.runs = run, key, scale, [run]

    def of(self, rnd):
        v = rnd.get(self.run, {}).get(self.key)
        return None if v is None or v < 0 else v * self.scale


class Expr:
    """A value worked out from the values of one round."""

    def __init__(self, how, *parts):
        self.how, self.parts = how, parts
        self.runs = [r for p in parts for r in p.runs]

    def of(self, rnd):
        values = [p.of(rnd) for p in self.parts]
        return None if None in values else self.how(*values)


def ratio(a, b):
    return Expr(lambda x, y: x / y if y else None, a, b)


def per(a, n):
    return Expr(lambda x: x / n, a)


def slope(a, b, n):
    return Expr(lambda x, y: (x - y) / n, a, b)


def core_share(run):
    return Expr(lambda cpu, ms: 100 * cpu / (ms / 1000), Value(run, "idle_cpu_s"),
                Value(run, "idle_ms"))


def wakeups(run):
    return Expr(lambda n, ms: n / (ms / 1000), Value(run, "idle_switches"), Value(run, "idle_ms"))


class Figure:
    """A row: label, what it measures and its unit; against, the figure it
    is held against (named by label); goal, the largest value that meets it."""

    def __init__(self, section, label, measure, unit, against=None, goal=None):
        self.section, self.label, self.measure, self.unit = section, label, measure, unit
        self.against, self.goal = against, goal


def frame(run):
    return Value(run, "frame_ms")


def rss(run):
    return Value(run, "frame_rss_kb", 1 / 1024)


def wall(run):
    return Value(run, "wall_ms")


def startup_figures():
    s = "Start-up under Xvfb: exec to the first visible frame"
    m = "Start-up under Xvfb: peak RSS at the first visible frame"
    lib = "Start-up under Xvfb: shared libraries mapped"
    floors = [("floor-xcb", "Floor: bare xcb window"), ("floor-x", "Floor: plain Xlib window"),
              ("floor-sdl", "Floor: bare SDL2 software window"), ("xmessage", "Peer: xmessage")]
    peers = [(p, f"Peer: {p.replace('-cold', '')} --progress, {'cold' if 'cold' in p else 'steady'}")
             for p in ("yad", "zenity", "yad-cold", "zenity-cold")]
    return [
        Figure(s, "vokinst, default driver", frame("vokinst"), "ms", "Floor: bare xcb window"),
        Figure(s, "  vokinst / bare xcb window", ratio(frame("vokinst"), frame("floor-xcb")), "×",
               goal=2.0),
        Figure(s, "  vokinst / xmessage", ratio(frame("vokinst"), frame("xmessage")), "×"),
        Figure(s, "vokinst, PM_ACCESSIBILITY=1", frame("vokinst-a11y"), "ms",
               "vokinst, default driver"),
        Figure(s, "  with the accessibility bridge / without",
               ratio(frame("vokinst-a11y"), frame("vokinst")), "×", goal=1.05),
        Figure(s, "vokinst, no font kept from an earlier start", frame("vokinst-cold"), "ms",
               "vokinst, default driver"),
        Figure(s, "vokinst, the other C++ runtime linkage", frame("vokinst-runtime"), "ms",
               "vokinst, default driver"),
        Figure(s, "  the other linkage / the default",
               ratio(frame("vokinst-runtime"), frame("vokinst")), "×"),
        Figure(s, "vokinst, PM_DRIVER=sdl", frame("vokinst-sdl"), "ms",
               "Floor: bare SDL2 software window"),
        Figure(s, "  vokinst (sdl) / bare SDL2 window",
               ratio(frame("vokinst-sdl"), frame("floor-sdl")), "×", goal=1.25),
        *[Figure(s, label, frame(run), "ms") for run, label in floors + peers],
        Figure(m, "vokinst, default driver", rss("vokinst"), "MiB", "Peer: xmessage"),
        Figure(m, "  vokinst / xmessage", ratio(rss("vokinst"), rss("xmessage")), "×", goal=1.15),
        Figure(m, "vokinst, no font kept from an earlier start", rss("vokinst-cold"), "MiB",
               "vokinst, default driver"),
        Figure(m, "vokinst, the other C++ runtime linkage", rss("vokinst-runtime"), "MiB",
               "vokinst, default driver"),
        Figure(m, "vokinst, PM_DRIVER=sdl", rss("vokinst-sdl"), "MiB",
               "Floor: bare SDL2 software window"),
        *[Figure(m, label, rss(run), "MiB") for run, label in floors + peers],
        Figure(lib, "vokinst, default driver", Value("vokinst", "libs"), "libraries",
               "Floor: bare xcb window"),
        Figure(lib, "vokinst, PM_DRIVER=sdl", Value("vokinst-sdl", "libs"), "libraries",
               "Floor: bare SDL2 software window"),
        *[Figure(lib, label, Value(run, "libs"), "libraries") for run, label in floors[:3]],
    ]


def install_figures():
    s = "Installation, demo kit (12 archives, default selection)"
    loop12 = "Loop of unzip -qq -o, same archives"
    rows = [
        Figure(s, "Scripted installation, the whole program (headless)", wall("scripted"), "ms",
               loop12),
        Figure(s, "  scripted installation / unzip loop", ratio(wall("scripted"), wall("loop12")),
               "×", goal=0.7),
        Figure(s, "  the same without its syncfs", wall("scripted-nosync"), "ms"),
        Figure(s, "  with / without its syncfs", ratio(wall("scripted"), wall("scripted-nosync")),
               "×"),
        Figure(s, "Installing dialog alone (headless)", wall("installing12"), "ms", loop12),
        Figure(s, "  Installing dialog / unzip loop",
               ratio(wall("installing12"), wall("loop12")), "×", goal=1.0),
        Figure(s, loop12, wall("loop12"), "ms"),
        Figure(s, "Loop of the installer's unzip.exe, same archives", wall("extractor12"), "ms"),
    ]
    for n in (100, 400):
        s = f"Installation, {n} small archives"
        loop = f"Loop of unzip -qq -o, {n} archives"
        rows += [
            Figure(s, f"Installing dialog, {n} archives (headless)", wall(f"installing{n}"),
                   "ms", loop),
            Figure(s, "  Installing dialog / unzip loop",
                   ratio(wall(f"installing{n}"), wall(f"loop{n}")), "×",
                   goal=1.0 if n == 400 else None),
            Figure(s, "  per archive", per(wall(f"installing{n}"), n), "ms",
                   f"  per archive, unzip loop of {n}"),
            Figure(s, loop, wall(f"loop{n}"), "ms"),
            Figure(s, f"  per archive, unzip loop of {n}", per(wall(f"loop{n}"), n), "ms"),
        ]
    s = "Installation: the cost of one more archive (100 to 400 archives)"
    rows += [
        Figure(s, "Loop of the installer's unzip.exe, 400 archives", wall("extractor400"), "ms"),
        Figure(s, "Installing dialog", slope(wall("installing400"), wall("installing100"), 300),
               "ms", "Loop of unzip -qq -o"),
        Figure(s, "Loop of unzip -qq -o", slope(wall("loop400"), wall("loop100"), 300), "ms"),
        Figure(s, "unzip.exe, one small archive (callgrind)",
               Value("ir-extractor", "instructions", 1e-6), "M instr.", "Info-ZIP unzip (callgrind)"),
        Figure(s, "Info-ZIP unzip (callgrind)", Value("ir-unzip", "instructions", 1e-6),
               "M instr."),
    ]
    return rows


def extract_figures():
    s = "Extraction: the package's unzip.exe and the static one, 100 small archives"
    rows = [
        Figure(s, "Loop of the package's unzip.exe", wall("extractor100"), "ms",
               "Loop of the static unzip.exe"),
        Figure(s, "  package / static, per small archive",
               ratio(wall("extractor100"), wall("extractor100-static")), "×", goal=1.1),
        Figure(s, "Loop of the static unzip.exe", wall("extractor100-static"), "ms"),
    ]
    for kind, title in (("many", "10,000 small files (10.3 MiB deflated)"),
                        ("big", "24 MiB of the system's files, deflated")):
        s = f"Extraction of one archive: {title}"
        floor = "Floor: zlib inflate + write + CRC, one process"
        rows += [
            Figure(s, "unzip.exe, the package's", wall(f"package-{kind}"), "ms", floor),
            Figure(s, "  unzip.exe / floor", ratio(wall(f"package-{kind}"), wall(f"floor-{kind}")),
                   "×", goal=1.2 if kind == "many" else 1.1),
            Figure(s, "unzip.exe, static", wall(f"static-{kind}"), "ms", floor),
            Figure(s, floor, wall(f"floor-{kind}"), "ms"),
            Figure(s, "Info-ZIP unzip -qq -o", wall(f"infozip-{kind}"), "ms", floor),
            Figure(s, "cp -r of the unpacked tree", wall(f"cp-{kind}"), "ms"),
        ]
    return rows


def idle_figures():
    labels = {"headless": "headless", "default": "Xvfb, default driver",
              "sdl": "Xvfb, PM_DRIVER=sdl"}
    rows = []
    for kind, section, drivers in [
            ("waiting", "CPU while a script step waits (2 s of a 3 s wait for a window)",
             ["headless", "default", "sdl"]),
            ("resting", "CPU between events, no script (2 s of the main window alone)",
             ["default", "sdl"]),
            ("extracting", "CPU between events, the script done, while unzip.exe works 3 s",
             ["headless", "default", "sdl"])]:
        for d in drivers:
            rows += [Figure(section, f"{labels[d]}: CPU", core_share(f"{kind}-{d}"), "% core",
                            goal=0),
                     Figure(section, f"{labels[d]}: wake-ups", wakeups(f"{kind}-{d}"), "/s",
                            goal=0)]
    return rows


def config_figures():
    rows = []
    for n in CONFIG_LINES:
        s = f"CONFIG.SYS update, {n} lines, update mode"
        py = f"Python, {n} lines: same reads, writes and fsyncs"
        rows += [
            Figure(s, f"Installer, {n} lines: Load, backup, Modify, Save", wall(f"merge{n}"),
                   "ms", py),
            Figure(s, "  installer / Python", ratio(wall(f"merge{n}"), wall(f"python{n}")), "×",
                   goal=0.5),
            Figure(s, py, wall(f"python{n}"), "ms"),
            Figure(s, f"Installer, {n} lines: peak RSS", Value(f"merge{n}", "maxrss_kb", 1 / 1024),
                   "MiB", f"Python, {n} lines: peak RSS"),
            Figure(s, f"Python, {n} lines: peak RSS", Value(f"python{n}", "maxrss_kb", 1 / 1024),
                   "MiB"),
        ]
    s = "CONFIG.SYS update: the yardstick"
    rows += [
        Figure(s, "Python's own start-up (-I -S, nothing run)", wall("python-start"), "ms"),
        Figure(s, "fsyncs of one update: installer", Value("fsyncs-merge", "fsyncs"), "fsyncs",
               "fsyncs of one update: Python"),
        Figure(s, "fsyncs of one update: Python", Value("fsyncs-python", "fsyncs"), "fsyncs"),
    ]
    s = "Where the CONFIG.SYS update's time goes (Google Benchmark)"
    rows.append(Figure(s, "LoadPackages, built-in script", Value("core", "LoadPackages", 1e3),
                       "µs"))
    for n in CONFIG_LINES:
        rows += [Figure(s, f"Load, {n} lines", Value("core", f"Load/{n}"), "ms"),
                 Figure(s, f"Modify, {n} lines", Value("core", f"Modify/{n}"), "ms"),
                 Figure(s, f"Save (one file, with its fsyncs), {n} lines",
                        Value("core", f"Save/{n}"), "ms")]
    return rows


# Each case of vok-methods, and whether Info-ZIP's unzip and 7-Zip read it.
METHOD_CASES = [("shrink", True), ("reduce1", False), ("reduce2", False), ("reduce3", False),
                ("reduce4", False), ("implode-4k-2trees", True), ("implode-8k-2trees", True),
                ("implode-4k-3trees", True), ("implode-8k-3trees", True),
                ("deflate64-7zip", True), ("deflate64-fixed", True)]


def methods_figures():
    s = ("unzip.exe's own decoders: 4 MB of mixed data, decoded, written and CRC-checked; "
         "peers extract the same archive")
    rows = []
    for case, peers in METHOD_CASES:
        ours = Value("methods", f"{case}-ours_mbps")
        if not peers:
            rows.append(Figure(s, f"{case}: ours", ours, "MB/s"))
            continue
        faster = Expr(lambda mine, unzip, seven: mine / min(unzip, seven),
                      Value("methods", f"{case}-ours_ms"), Value("methods", f"{case}-unzip_ms"),
                      Value("methods", f"{case}-7z_ms"))
        rows += [Figure(s, f"{case}: ours", ours, "MB/s", f"{case}: Info-ZIP unzip"),
                 Figure(s, f"  {case}: our time / the faster peer's", faster, "×", goal=1.0),
                 Figure(s, f"{case}: Info-ZIP unzip", Value("methods", f"{case}-unzip_mbps"),
                        "MB/s"),
                 Figure(s, f"{case}: 7-Zip", Value("methods", f"{case}-7z_mbps"), "MB/s")]
    return rows


FIGURES = (startup_figures() + install_figures() + extract_figures() + idle_figures() +
           config_figures() + methods_figures())


# ---- Running ---------------------------------------------------------------------


class Bench:
    def __init__(self, args):
        self.rounds, self.idle_rounds = args.rounds, args.idle_rounds
        self.work = tempfile.mkdtemp(prefix="bench-work.", dir=os.path.join(ROOT, "build-bench"))
        self.fixtures = Fixtures(self)
        self.env = dict(os.environ)
        self.python = real_python()

    def tree(self, program):
        return os.path.join(self.build, "bin", program)

    def package(self, program):
        folder = "bin" if program == "vokinst" else os.path.join("libexec", "vokinst")
        return os.path.join(self.pkg, "usr", folder, program)

    def run(self, run):
        cmd = run.spec(self)
        # What the run's set-up copied and removed is written out first, so
        # that an installation's sync of the drive pays for its own files
        # alone, not for the sandbox the bench made for it.
        flush_file_system(self.work)
        env = dict(self.env)
        for k, v in cmd.env.items():
            if v is None:
                env.pop(k, None)
            else:
                env[k] = v
        done = subprocess.run(cmd.argv, env=env, cwd=cmd.cwd, capture_output=True, text=True)
        if run.once:
            if done.returncode != 0:
                raise SystemExit(f"{run.name} failed:\n{done.stderr}")
            return run.parse(self, done.stdout)
        found = values_of(done.stdout)
        if done.returncode != 0 or found.get("status", 0) not in cmd.statuses:
            raise SystemExit(f"{run.name}: {done.stdout}{done.stderr}")
        if cmd.check:
            cmd.check()
        return found


def flush_file_system(folder):
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        if ctypes.CDLL(None, use_errno=True).syncfs(fd) != 0:
            raise SystemExit(f"syncfs {folder}: {os.strerror(ctypes.get_errno())}")
    finally:
        os.close(fd)


def real_python():
    """The interpreter python3 names on PATH, by its own path, not through a
    wrapper a version manager may have put there."""
    return subprocess.run(["python3", "-c", "import os, sys; print(os.path.realpath(sys.executable))"],
                          check=True, capture_output=True, text=True).stdout.strip()


def same_update(b):
    """The installer and the baseline must write the same bytes."""
    for n in CONFIG_LINES:
        b.run(next(r for r in RUNS if r.name == f"merge{n}"))
        b.run(next(r for r in RUNS if r.name == f"python{n}"))
        ours, theirs = (os.path.join(b.work, "boxes", x, "c") for x in ("merge", "baseline"))
        vok = next(f for f in os.listdir(ours) if f.lower() == "config.vok")
        for a, c in ((os.path.join(ours, "CONFIG.SYS"), os.path.join(theirs, "CONFIG.SYS")),
                     (os.path.join(ours, vok), os.path.join(theirs, "config.vok"))):
            if open(a, "rb").read() != open(c, "rb").read():
                raise SystemExit("CONFIG.SYS: the installer and the baseline wrote different files")


def rounds_of(b, runs):
    """Every run of a group once a round, in an order that turns from round
    to round, so that each round's runs meet the same state of the machine."""
    results = []
    group = runs[0].group
    count = b.idle_rounds if group == "idle" else b.rounds
    if all(r.once for r in runs):
        merged = {}
        for run in runs:
            for i, values in enumerate(b.run(run)):
                merged.setdefault(i, {})[run.name] = values
        return [merged[i] for i in sorted(merged)]
    for i in range(count):
        rnd = {}
        for run in runs[i % len(runs):] + runs[:i % len(runs)]:
            rnd[run.name] = b.run(run)
        results.append(rnd)
    return results


def spread(values):
    values = sorted(v for v in values if v is not None)
    if not values:
        return None
    return statistics.median(values), values[0], values[-1]


def num(v):
    if v is None:
        return "-"
    return f"{v:.3g}" if abs(v) < 10 else f"{v:.1f}"


def build_of(fig, runs):
    builds = []
    for name in fig.measure.runs:
        build = runs[name].build
        if build not in builds:
            builds.append(build)
    return " / ".join(builds)


def table(rounds, runs):
    """The rows of the figures whose runs were made, and the goals not met."""
    shown = [f for f in FIGURES if all(r in rounds for r in f.measure.runs)]
    stats = {(f.section, f.label): spread(f.measure.of(rnd) for rnd in rounds[f.measure.runs[0]])
             for f in shown}
    lines = ["| Figure | Median | Min | Max | Unit | Held against | Goal | Met | Build |",
             "|---|--:|--:|--:|---|---|---|---|---|"]
    missed, section = [], None
    for fig in shown:
        s = stats[(fig.section, fig.label)]
        if fig.section != section:
            section = fig.section
            lines.append(f"| **{section}** |  |  |  |  |  |  |  |  |")
        against = "-"
        if stats.get((section, fig.against)):
            against = f"{fig.against.strip()}: {num(stats[(section, fig.against)][0])} {fig.unit}"
        goal, met = "-", ""
        if fig.goal is not None and s:
            goal = f"≤ {fig.goal:g} {fig.unit}"
            met = "met" if s[0] <= fig.goal else "NOT met"
            if met != "met":
                missed.append(f"{section}: {fig.label.strip()}, {num(s[0])} {fig.unit} ({goal})")
        m = s or (None, None, None)
        lines.append(f"| {fig.label} | {num(m[0])} | {num(m[1])} | {num(m[2])} | {fig.unit} | "
                     f"{against} | {goal} | {met} | {build_of(fig, runs)} |")
    return "\n".join(lines), missed


def group_rounds(b, runs):
    """Each group's rounds, the values of all its runs by round."""
    by_group = {}
    for run in runs:
        by_group.setdefault(run.group, []).append(run)
    per_run = {}
    for group, members in by_group.items():
        log(f"{group}: {', '.join(r.name for r in members)}")
        if group == "config":
            same_update(b)
        results = rounds_of(b, members)
        for run in members:
            per_run[run.name] = [rnd for rnd in results if run.name in rnd]
    return per_run


def wanted_runs(only):
    needed = {r for f in FIGURES for r in f.measure.runs}
    runs = [r for r in RUNS if r.name in needed]
    if only:
        runs = [r for r in runs if r.group in only]
    return runs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=int(os.environ.get("BENCH_ROUNDS", 20)))
    parser.add_argument("--idle-rounds", type=int,
                        default=int(os.environ.get("BENCH_IDLE_ROUNDS", 5)))
    parser.add_argument("--only", default="", help="groups to run: " + ", ".join(
        sorted({r.group for r in RUNS})))
    parser.add_argument("--cpus", default=os.environ.get("BENCH_CPUS", ""),
                        help="processors to pin everything to (default: the two quietest)")
    parser.add_argument("--no-results", action="store_true", help="leave bench/RESULTS.md")
    args = parser.parse_args()

    sh([os.path.join(ROOT, "scripts", "deps")] + DEPS)
    os.makedirs(os.path.join(ROOT, "build-bench"), exist_ok=True)
    b = Bench(args)
    try:
        log("builds: the Debian package and the bench tree")
        b.build = build_bench_tree()
        b.pkg = build_package(b.work)
        b.runtime_variant = build_runtime_variant(b.build, b.work)
        b.static_unzip = build_static_tree()
        cpus = [int(c) for c in args.cpus.split(",")] if args.cpus else quietest_cpus(2)
        os.sched_setaffinity(0, cpus)
        server, display = start_xvfb(b.work)
        b.env["DISPLAY"] = display
        try:
            before, load_before, started = cpu_times(), os.getloadavg(), time.time()
            runs = wanted_runs(set(filter(None, args.only.split(","))))
            rounds = group_rounds(b, runs)
            after, load_after = cpu_times(), os.getloadavg()
        finally:
            server.terminate()
            server.wait()
        text, missed = table(rounds, {r.name: r for r in RUNS})
        print(text)
        machine = {
            "cpus": cpus, "minutes": (time.time() - started) / 60,
            "load": (load_before[0], load_after[0]),
            "busy_all": busy_share(before, after, list(after)),
            "busy_pinned": busy_share(before, after, cpus)}
        if not args.no_results:
            write_results(b, text, missed, machine)
    finally:
        shutil.rmtree(b.work, ignore_errors=True)


def write_results(b, text, missed, machine):
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo")
                if l.startswith("model name")), "unknown")
    commit = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%h %s"],
                            capture_output=True, text=True).stdout.strip()
    version = subprocess.run([b.python, "--version"], capture_output=True,
                             text=True).stdout.strip()
    missed_text = "\n".join(f"- {m}" for m in missed) or "- none"
    with open(os.path.join(ROOT, "bench", "RESULTS.md"), "w") as f:
        f.write(f"""# Benchmark results

The last run of `scripts/bench`, on {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}: \
{os.cpu_count()} processors, {cpu}, {os.uname().sysname} {os.uname().release}; commit {commit}.
Everything ran pinned to processors {",".join(map(str, machine["cpus"]))}, \
{b.rounds} rounds ({b.idle_rounds} for the CPU while idle) in {machine["minutes"]:.0f} minutes.
The machine is shared: over the run its processors were {100 * machine["busy_all"]:.0f} % busy \
on average (the pinned ones {100 * machine["busy_pinned"]:.0f} %, the bench's own work included), \
load average {machine["load"][0]:.1f} at the start and {machine["load"][1]:.1f} at the end.

Medians with min and max over the rounds; a ratio is taken round by round, of two runs of the
same round. "Build" is what was timed: "package" the programs of the Debian package that
`scripts/package` builds, unpacked; "bench tree" the bench's programs built with the same
flags; "Debian" Debian's own programs; "Python" {version} at {b.python}. "The other C++ runtime
linkage" is vokinst built as the package's is but with libstdc++ and libgcc \
{"shared" if "shared" in os.path.basename(b.runtime_variant) else "static"}, the other way than \
the project's default (PM_STATIC_RUNTIME). How each figure is taken: bench/README.md.

{text}

## Goals not met

{missed_text}
""")
    log("bench/RESULTS.md rewritten")


if __name__ == "__main__":
    main()
