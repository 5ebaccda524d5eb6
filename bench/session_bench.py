"""A session in a window under Xvfb for the benchmark report: its first
program, the screen process that owns the window, and what all of them
together cost; and the bare SDL window they are set against.

A session's processes are its first program, that program's descendants
and the screen, found by its command line naming the session's folder.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import startup_bench
import xpixels

TITLE = "ROAMER"
BARE_TITLE = "bare SDL"
BAR_GREY = startup_bench.BAR_GREY
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def all_pids():
    return [int(name) for name in os.listdir("/proc") if name.isdigit()]


def parent_of(pid):
    stat = read("/proc/%d/stat" % pid).decode(errors="replace")
    return int(stat.rsplit(")", 1)[1].split()[1]) if stat else 0


def descendants(pid):
    children = {}
    for other in all_pids():
        children.setdefault(parent_of(other), []).append(other)
    found, todo = [], [pid]
    while todo:
        parent = todo.pop()
        found.append(parent)
        todo += children.get(parent, [])
    return found


def screen_pids(root):
    """The screen processes whose session folder lies under root."""
    found = []
    for pid in all_pids():
        words = read("/proc/%d/cmdline" % pid).split(b"\0")
        if words[0].endswith(b"roamer-screen") and any(w.startswith(root.encode()) for w in words):
            found.append(pid)
    return found


def cpu_ticks(pids):
    total = 0
    for pid in pids:
        stat = read("/proc/%d/stat" % pid).decode(errors="replace")
        if stat:
            fields = stat.rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime + stime, all threads
    return total


def threads_of(pids):
    """The /proc folders of every thread of the processes still there."""
    for pid in pids:
        try:
            threads = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for tid in threads:
            yield "/proc/%d/task/%s" % (pid, tid)


def run_ns(pids):
    """The run time in ns of every thread of the processes (schedstat): clock
    ticks of 10 ms are too coarse for a few per cent over seconds."""
    total = 0
    for thread in threads_of(pids):
        fields = read(thread + "/schedstat").split()
        if fields:
            total += int(fields[0])
    return total


def switches(pids):
    """Voluntary and involuntary context switches, summed over every thread."""
    total = 0
    for thread in threads_of(pids):
        for line in read(thread + "/status").decode().splitlines():
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
    return total


class Usage:
    """CPU share (from every thread's run time) and wakeups per second of
    some processes over a stretch."""

    def __init__(self, pids):
        self.pids = pids
        self.start = time.monotonic()
        self.ticks = cpu_ticks(pids)
        self.ns = run_ns(pids)
        self.switches = switches(pids)

    def end(self):
        took = time.monotonic() - self.start
        ticks = cpu_ticks(self.pids) - self.ticks
        return {"cpu": (run_ns(self.pids) - self.ns) / 1e9 / took, "ticks": ticks,
                "seconds": took, "wakeups": (switches(self.pids) - self.switches) / took}


def running(pid):
    stat = read("/proc/%d/stat" % pid).decode(errors="replace")
    return bool(stat) and stat.rsplit(")", 1)[1].split()[0] != "Z"


def stop(pid):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and running(pid):
        time.sleep(0.01)


class Session:
    """A session whose first program is ROAMERC.EXE or COMMAND.COM, in a window."""

    def __init__(self, roamer_dir, display, program="ROAMERC.EXE", scale=1, files=100,
                 preload=None, counts=None, video="", aspect="square"):
        startup_bench.ROAMER_DIR = roamer_dir
        self.scale = scale
        self.root = tempfile.mkdtemp(prefix="roamer-report-")
        os.chmod(self.root, 0o700)
        ini, cwd = startup_bench.machine(self.root, "window", files, scale, video=video,
                                         aspect=aspect)
        env = startup_bench.environment(self.root, ini, display)
        if preload:
            env.update(LD_PRELOAD=preload, ROAMER_PAUSE_COUNTS=counts)
        words = [os.path.join(cwd, "ROAMERC.EXE"), "-NOBATCH", "-NOBRIXOLAN"]
        if program == "COMMAND.COM":
            words = [os.path.join(self.root, "c", "COMMAND.COM")]
        self.x = xpixels.Display(display)
        self.started = time.monotonic()
        self.proc = subprocess.Popen(words, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = self.x.wait_window(TITLE)
        self.mapped = time.monotonic()
        if not self.window:
            self.close()
            sys.exit("the session showed no window in 30 s")

    def pids(self):
        return sorted(set(descendants(self.proc.pid) + screen_pids(self.root)))

    def wait_browser(self):
        """The time the browser's first frame was on view (its title bar)."""
        shown = self.x.wait_rgb(self.window, 200 * self.scale, 6 * self.scale, BAR_GREY)
        if shown is None:
            self.close()
            sys.exit("the browser showed no first frame in 30 s")
        return shown

    def key(self, name):
        self.x.focus(self.window)
        return self.x.key(name)

    def type(self, text):
        self.x.focus(self.window)
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True,
                       env=dict(os.environ, DISPLAY=self.x.x.get_display_name()))

    def close(self):
        # The programs it started first, the screen last: the screen ends with
        # the first program, and this waits for that.
        started = [pid for pid in descendants(self.proc.pid) if pid != self.proc.pid]
        screens = screen_pids(self.root)
        for pid in reversed(started):
            if pid not in screens:
                stop(pid)
        self.proc.terminate()
        self.proc.wait()
        for pid in screens:
            stop(pid)
        self.x.close()
        shutil.rmtree(self.root, ignore_errors=True)


class Bare:
    """bench/bare_sdl_wait: a window with the screen's hints and nothing else."""

    def __init__(self, build_dir, display, *flags):
        self.x = xpixels.Display(display)
        self.started = time.monotonic()
        self.proc = subprocess.Popen([os.path.join(build_dir, "bench", "bare_sdl_wait"), *flags],
                                     env=dict(os.environ, DISPLAY=display),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.window = self.x.wait_window(BARE_TITLE)
        self.mapped = time.monotonic()
        if not self.window:
            self.close()
            sys.exit("the bare SDL program showed no window in 30 s")

    def pids(self):
        return [self.proc.pid]

    def wait_first_frame(self):
        return self.x.wait_rgb(self.window, 200, 6, BAR_GREY)

    def close(self):
        self.proc.terminate()
        self.proc.wait()
        self.x.close()
