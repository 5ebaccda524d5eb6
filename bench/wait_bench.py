"""Where a user waits, each set beside its peer in the same run: a headless
start on a large folder against `ls -f`, nnn and the least system calls of a
listing; COPY against `cp`; TYPE to NUL against `tr -d '\\r'`.

The folders and files are made on tmpfs (/dev/shm) when there is one, else
in the temp directory ($ROAMER_BENCH_FAST chooses), and removed afterwards.
"""
import fcntl
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

import startup_bench

LISTING_SIZES = (1000, 10000, 100000, 1000000)
# name of the i-th entry, or None for a directory; what each folder holds.
KINDS = (
    ("names without an extension", lambda i: "f%07d" % i),
    ("names with .txt", lambda i: "f%07d.txt" % i),
    ("a tenth directories, hidden, system and dot-files among them", None),
)
AIM_LISTING = "at most 2 x ls -f and 1.3 x least syscalls"
COPY_SIZE = 1 << 30
TYPE_SIZE = 50_000_000


def fast_root():
    chosen = os.environ.get("ROAMER_BENCH_FAST")
    base = chosen or ("/dev/shm" if os.path.isdir("/dev/shm") else tempfile.gettempdir())
    root = tempfile.mkdtemp(prefix="roamer-bench-wait-", dir=base)
    os.chmod(root, 0o700)
    return root


def on_tmpfs(path):
    with open("/proc/mounts") as f:
        mounts = [line.split() for line in f]
    best = max((m for m in mounts if path.startswith(m[1])), key=lambda m: len(m[1]))
    return best[2] == "tmpfs"


def set_dos_attributes(path, bits):
    try:
        os.setxattr(path, "user.DOSATTRIB", b"0x%x" % bits)
    except OSError:
        pass  # a file system without user attributes keeps none


def mixed_entry(folder, i):
    if i % 10 == 0:
        os.mkdir(os.path.join(folder, "d%07d" % i))
        return
    name = (".f%07d" if i % 13 == 0 else "f%07d.dat" if i % 2 else "f%07d") % i
    path = os.path.join(folder, name)
    open(path, "w").close()
    if i % 7 == 0:
        set_dos_attributes(path, 0x02)  # hidden
    elif i % 11 == 0:
        set_dos_attributes(path, 0x04)  # system


def make_drive(root, kind, size):
    drive = os.path.join(root, "%s-%d" % (kind[1] and kind[1](0)[-4:] or "mixed", size))
    folder = os.path.join(drive, "ROAMER")
    os.makedirs(folder)
    for name in ("ROAMERC.EXE", "EGAVGA.BGI"):
        open(os.path.join(folder, name), "w").close()
    for i in range(size):
        if kind[1]:
            open(os.path.join(folder, kind[1](i)), "w").close()
        else:
            mixed_entry(folder, i)
    return drive, folder


def seconds(words, **kwargs):
    start = time.monotonic()
    subprocess.run(words, check=True, stdout=subprocess.DEVNULL, **kwargs)
    return time.monotonic() - start


def nnn_seconds(folder, drawn):
    """nnn on an 80x25 pseudo-terminal until it has drawn `drawn`."""
    leader, follower = os.openpty()
    fcntl.ioctl(leader, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, TERM="xterm", XDG_CONFIG_HOME=home)
        start = time.monotonic()
        proc = subprocess.Popen(["nnn", folder], stdin=follower, stdout=follower,
                                stderr=follower, env=env, start_new_session=True)
        os.close(follower)
        seen, deadline = b"", start + 60
        while drawn not in seen and time.monotonic() < deadline:
            if select.select([leader], [], [], 0.1)[0]:
                seen = seen[-4096:] + os.read(leader, 65536)
        took = time.monotonic() - start
        os.write(leader, b"q")
        proc.wait(timeout=10)
        os.close(leader)
    if drawn not in seen:
        sys.exit("nnn drew no %r on %s in 60 s" % (drawn, folder))
    return took


def listing_rows(build_dir, roamer_dir, runs):
    startup_bench.ROAMER_DIR = roamer_dir
    least = os.path.join(build_dir, "bench", "least_listing")
    root = fast_root()
    where = "tmpfs" if on_tmpfs(root) else "not tmpfs"
    rows = []
    try:
        for kind in KINDS:
            for size in LISTING_SIZES:
                if size == 1000000 and kind[1] is None:
                    continue  # the mixed folder stops at 100,000
                drive, folder = make_drive(root, kind, size)
                time.sleep(2.2)  # aged past the time stamps' granularity, as a folder in use
                with_nnn = size == 1000000
                ours, ls, floor, nnn = [], [], [], []
                for _ in range(runs):  # interleaved, so a busy moment hits all alike
                    ours.append(startup_bench.headless_run(drive=drive)[0])
                    ls.append(seconds(["ls", "-f", folder]))
                    floor.append(seconds([least, folder]))
                    if with_nnn:
                        nnn.append(nnn_seconds(folder, b"ROAMERC.EXE"))
                o, l, f = (statistics.median(x) for x in (ours, ls, floor))
                against = "%.2f x ls -f, %.2f x least syscalls" % (o / l, o / f)
                figures = "%.0f ms, ls -f %.0f ms, least %.0f ms" % (o * 1e3, l * 1e3, f * 1e3)
                if with_nnn:
                    n = statistics.median(nnn)
                    against += ", %.2f x nnn" % (o / n)
                    figures += ", nnn %.0f ms" % (n * 1e3)
                rows.append(("headless start to the first snap, %s %s (%s)"
                             % (format(size, ","), kind[0], where), against, figures,
                             AIM_LISTING + (", at most 1 x nnn" if with_nnn else "")))
                shutil.rmtree(drive)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return rows


def command_machine(root, c, roamer_dir):
    shutil.copy(os.path.join(roamer_dir, "COMMAND.COM"), c)
    open(os.path.join(root, "script.keys"), "w").close()
    ini = os.path.join(root, "machine.ini")
    with open(ini, "w") as f:
        f.write("[drives]\nC = %s\n[video]\nbackend = headless\n"
                "[headless]\nkeys = script.keys\n" % c)
    return startup_bench.environment(root, ini)


def copy_rows(roamer_dir, runs):
    root = fast_root()
    where = "tmpfs" if on_tmpfs(root) else "not tmpfs"
    try:
        c = os.path.join(root, "c")
        os.makedirs(c)
        env = command_machine(root, c, roamer_dir)
        big, text = os.path.join(c, "BIG.BIN"), os.path.join(c, "BIG.TXT")
        with open(big, "wb") as f:
            block = os.urandom(1 << 20)
            for _ in range(COPY_SIZE >> 20):
                f.write(block)
        line = b"The quick brown fox jumps over the lazy dog, again and again.\r\n"
        with open(text, "wb") as f:
            f.write(line * (TYPE_SIZE // len(line)))
        command = os.path.join(c, "COMMAND.COM")

        def ours(line):
            return seconds([command, "/C", line], env=env, cwd=c, stdin=subprocess.DEVNULL)

        def tr():
            with open(text, "rb") as i, open(os.devnull, "wb") as o:
                start = time.monotonic()
                subprocess.run(["tr", "-d", "\r"], stdin=i, stdout=o, check=True)
                return time.monotonic() - start

        copies, cps, types, trs = [], [], [], []
        for _ in range(runs):
            copies.append(ours("COPY BIG.BIN OUT.BIN"))
            os.unlink(os.path.join(c, "OUT.BIN"))
            cps.append(seconds(["cp", big, os.path.join(c, "cp.bin")]))
            os.unlink(os.path.join(c, "cp.bin"))
            types.append(ours("TYPE BIG.TXT > NUL"))
            trs.append(tr())
        rows = []
        for what, us, peer, name, aim in (
                ("COPY of a 1 GiB file (%s)" % where, copies, cps, "cp", "at most 1.2 x"),
                ("TYPE of a 50 MB text to NUL (%s)" % where, types, trs, "tr -d '\\r'",
                 "at most 2 x")):
            o, p = statistics.median(us), statistics.median(peer)
            rows.append((what, "%.2f x %s" % (o / p, name),
                         "%.0f ms, %s %.0f ms" % (o * 1e3, name, p * 1e3), aim))
        return rows
    finally:
        shutil.rmtree(root, ignore_errors=True)
