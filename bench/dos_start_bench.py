#!/usr/bin/env python3
"""The benchmark report's headless rows of a DOS run's start: a fresh
DOSBox's start to its first frame, and a run whose drive is shown as a view
against the same run on a drive mounted as it is. A row is (measure, ratio
to its bound, figures, aim).

    bench/dos_start_bench.py [--build DIR] [--runs N] [--views | --start]

prints these rows (or one of them) alone, as a table to merge into
docs/benchmarks.md. No display is needed.
"""
import argparse
import glob
import mmap
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

_own_arguments, sys.argv = sys.argv, sys.argv[:1]  # startup_bench reads its own at import
import startup_bench  # noqa: E402
sys.argv = _own_arguments

NO_AIM = "-"
PUBLISHED_OFFSET = 24  # guest_picture.published: after magic, version, answer, quit, run, sequence


def dos_programs(build_dir):
    return os.path.join(build_dir, "tests", "dos")


def headless_dos_machine(root, drives, keys="", programs=""):
    """A headless machine in root: its drives ("C = ...\nD = ...\n"), the
    key script, DOSBox for DOS programs (more [programs] lines given); the
    machine file and the environment to start its COMMAND.COM in."""
    with open(os.path.join(root, "script.keys"), "w") as f:
        f.write(keys)
    ini = os.path.join(root, "machine.ini")
    with open(ini, "w") as f:
        f.write("[drives]\n%s[video]\nbackend = headless\n"
                "[headless]\nkeys = script.keys\nsnapdir = .\n"
                "[programs]\ndos_emulator = dosbox\n%s" % (drives, programs))
    env = startup_bench.environment(root, ini)
    env["XDG_STATE_HOME"] = os.path.join(root, "state")
    return ini, env


# --- A drive shown as a view ------------------------------------------------------

HOME_ENTRIES = 2000
LONG_NAMES = 200  # of them, each needing an alias
HOME_FOLDERS = 100  # of them, a fifth empty


def home_folder(path, long_names):
    """A home of HOME_ENTRIES entries: files and folders, LONG_NAMES of the
    files with names that need aliases when long_names, else 8.3 names."""
    os.makedirs(path)
    for i in range(HOME_FOLDERS):
        os.makedirs(os.path.join(path, "DIR%04d" % i, *([] if i % 5 == 0 else ["SUB"])))
    for i in range(HOME_ENTRIES - HOME_FOLDERS):
        long = long_names and i < LONG_NAMES
        name = "a long file name %d.txt" % i if long else "F%05d.TXT" % i
        open(os.path.join(path, name), "w").close()


def dos_run_once(build_dir, roamer_dir, long_names):
    """COMMAND.COM /C C:\\WAYS MC:\\STARTED.TXT started in the home folder,
    which is drive D:, headless: the time to the program's first act (the
    file it makes appearing on C:, a drive mounted as it is), and to the
    run's end, the views (if any) carried back and removed."""
    with tempfile.TemporaryDirectory(prefix="roamer-view-bench-") as root:
        os.chmod(root, 0o700)
        c, home = os.path.join(root, "c"), os.path.join(root, "home")
        os.makedirs(c)
        shutil.copy(os.path.join(roamer_dir, "COMMAND.COM"), c)
        shutil.copy(os.path.join(dos_programs(build_dir), "WAYS.COM"), c)
        home_folder(home, long_names)
        _, env = headless_dos_machine(root, "C = %s\nD = %s\n" % (c, home))
        marker = os.path.join(c, "STARTED.TXT")
        start = time.monotonic()
        proc = subprocess.Popen([os.path.join(c, "COMMAND.COM"), "/C", "C:\\WAYS",
                                 "MC:\\STARTED.TXT"], cwd=home, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        started = None
        while started is None and proc.poll() is None:
            if os.path.exists(marker):
                started = time.monotonic() - start
            time.sleep(0.0005)
        proc.wait()
        ended = time.monotonic() - start
        if proc.returncode != 0 or started is None:
            sys.exit("WAYS.COM in DOSBox did not make its file (exit %d)" % proc.returncode)
        return started, ended


def view_rows(build_dir, roamer_dir, runs):
    view, plain = [], []
    for _ in range(runs):  # interleaved
        view.append(dos_run_once(build_dir, roamer_dir, True))
        plain.append(dos_run_once(build_dir, roamer_dir, False))
    start = statistics.median(s for s, _ in view)
    plain_start = statistics.median(s for s, _ in plain)
    end = statistics.median(e for _, e in view)
    plain_end = statistics.median(e for _, e in plain)
    return [("a DOS run's start with its drive shown as a view: COMMAND.COM /C in a home "
             "folder of %d entries (%d needing aliases) to the program's first act in DOSBox, "
             "headless" % (HOME_ENTRIES, LONG_NAMES),
             "%.2f x the plain mount" % (start / plain_start),
             "%.0f ms (min %.0f, max %.0f); the same run in a home of as many 8.3 names, "
             "mounted as it is, %.0f ms (min %.0f, max %.0f); to the run's end, the view "
             "carried back and removed, %.0f ms against %.0f ms"
             % (1000 * start, 1000 * min(s for s, _ in view), 1000 * max(s for s, _ in view),
                1000 * plain_start, 1000 * min(s for s, _ in plain),
                1000 * max(s for s, _ in plain), 1000 * end, 1000 * plain_end),
             "at most 1.1 x")]


# --- A fresh DOSBox's start, headless -----------------------------------------------

def first_published_once(build_dir, roamer_dir):
    """COMMAND.COM /C C:\\TEXTKEYS started headless, Esc in its key script:
    the time to the first guest frame published (the library publishes
    nothing before our before program has run) and to the run's end."""
    with tempfile.TemporaryDirectory(prefix="roamer-start-bench-") as root:
        os.chmod(root, 0o700)
        c = os.path.join(root, "c")
        os.makedirs(c)
        shutil.copy(os.path.join(roamer_dir, "COMMAND.COM"), c)
        shutil.copy(os.path.join(dos_programs(build_dir), "TEXTKEYS.COM"), c)
        _, env = headless_dos_machine(root, "C = %s\n" % c, keys="Esc\n")
        start = time.monotonic()
        proc = subprocess.Popen([os.path.join(c, "COMMAND.COM"), "/C", "C:\\TEXTKEYS"], cwd=c,
                                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        shown, picture = None, None
        while shown is None and proc.poll() is None:
            if picture is None:
                picture = guest_picture_of(root)
            if picture is not None and struct.unpack_from("<I", picture, PUBLISHED_OFFSET)[0]:
                shown = time.monotonic() - start
            time.sleep(0.0002)
        proc.wait()
        ended = time.monotonic() - start
        if picture is not None:
            picture.close()
        if proc.returncode != 0 or shown is None:
            sys.exit("TEXTKEYS.COM in DOSBox published no frame (exit %d)" % proc.returncode)
        return shown, ended


def guest_picture_of(root):
    """The session's guest picture mapped, None until the run has made it."""
    for path in glob.glob(os.path.join(root, "roamer-session-*", "guest")):
        try:
            with open(path, "rb") as f:
                return mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        except (OSError, ValueError):
            pass
    return None


def first_published_rows(build_dir, roamer_dir, runs):
    found = [first_published_once(build_dir, roamer_dir) for _ in range(runs)]
    shown = [s for s, _ in found]
    ended = [e for _, e in found]
    return [("a fresh DOSBox's start, headless: COMMAND.COM /C TEXTKEYS.COM to the first guest "
             "frame published", "%.0f ms" % (1000 * statistics.median(shown)),
             "median of %d, min %.0f, max %.0f; to the run's end (Esc, the after screen "
             "taken) %.0f ms (min %.0f, max %.0f)"
             % (runs, 1000 * min(shown), 1000 * max(shown), 1000 * statistics.median(ended),
                1000 * min(ended), 1000 * max(ended)), NO_AIM)]


def rows(build_dir, roamer_dir, runs):
    if not shutil.which("dosbox"):
        return [("a DOS run's start", "skipped: dosbox is not installed", "", NO_AIM)]
    return first_published_rows(build_dir, roamer_dir, runs) + \
        view_rows(build_dir, roamer_dir, runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build", "dev"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--views", action="store_true", help="only the views' row")
    parser.add_argument("--start", action="store_true", help="only the row of a fresh start")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build)
    roamer_dir = os.path.join(build_dir, "ROAMER")
    if args.views:
        found = view_rows(build_dir, roamer_dir, args.runs)
    elif args.start:
        found = first_published_rows(build_dir, roamer_dir, args.runs)
    else:
        found = rows(build_dir, roamer_dir, args.runs)
    print("| measure | against its bound | figures | aim |\n|---|---|---|---|")
    for row in found:
        print("| %s | %s | %s | %s |" % row)


if __name__ == "__main__":
    main()
