#!/usr/bin/env python3
"""The benchmark report's rows for the session's window on Wayland, beside
the same figures on X11 in the same run. A row is (measure, ratio to its
bound, figures, aim).

    bench/wayland_bench.py [--build DIR] [--runs N]

prints these rows alone, as a table to merge into docs/benchmarks.md.

The compositor is weston's headless backend (pixman, its kiosk shell
showing the window full screen) with the tests' seat module
(tests/support/weston_seat.c), which types keys and reads the output's
pixels; X11 is Xvfb, the window full screen there too. Both run the same
session: ROAMERC.EXE in the browser, idle and then in the screen saver.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import startup_bench  # noqa: E402
from session_bench import BAR_GREY, Session, Usage, descendants, screen_pids, stop  # noqa: E402

IDLE_SECONDS = 10
SAVER_WINDOW_SECONDS = 4
SAVER_WINDOWS = 3
KEY_S, KEY_ESC = 31, 1  # Linux input codes
HEADLESS_BACKEND = "/usr/lib/x86_64-linux-gnu/libweston-10/headless-backend.so"


def seat_module(build_dir):
    return os.path.join(build_dir, "tests", "weston-seat.so")


def missing(build_dir):
    if not shutil.which("weston") or not os.path.exists(HEADLESS_BACKEND):
        return "weston's headless backend"
    if not os.path.exists(seat_module(build_dir)):
        return "the tests' weston seat module (libweston-10-dev)"
    return None


class Compositor:
    """weston headless in a runtime folder of its own, up once its seat
    module reads its commands."""

    def __init__(self, build_dir):
        self.dir = tempfile.mkdtemp(prefix="roamer-weston-")
        os.chmod(self.dir, 0o700)
        self.commands = os.path.join(self.dir, "commands")
        os.mkfifo(self.commands, 0o600)
        with open(os.path.join(self.dir, "weston.ini"), "w") as f:
            f.write("[core]\nidle-time=0\n[keyboard]\nkeymap_layout=us\n")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(XDG_RUNTIME_DIR=self.dir, ROAMER_WESTON_COMMANDS=self.commands)
        self.proc = subprocess.Popen(
            ["weston", "--config=" + os.path.join(self.dir, "weston.ini"),
             "--backend=headless-backend.so", "--use-pixman", "--shell=kiosk-shell.so",
             "--socket=roamer-bench", "--width=1024", "--height=768",
             "--modules=" + seat_module(build_dir)],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.socket = os.path.join(self.dir, "roamer-bench")
        self.fifo = None
        deadline = time.monotonic() + 20
        while self.fifo is None and time.monotonic() < deadline:
            if os.path.exists(self.socket):
                try:  # opens only once the module holds the reading end
                    self.fifo = os.open(self.commands, os.O_WRONLY | os.O_NONBLOCK)
                except OSError:
                    pass
            time.sleep(0.02)
        if self.fifo is None:
            self.close()
            sys.exit("weston did not start in 20 s")

    def command(self, line):
        os.write(self.fifo, (line + "\n").encode())

    def key(self, code):
        self.command("key %d 1" % code)
        time.sleep(0.03)
        self.command("key %d 0" % code)

    def has_colour(self, wanted):
        """Whether the output shows the colour (r, g, b bytes) anywhere now."""
        path = os.path.join(self.dir, "snap.ppm")
        self.command("snap " + path)
        deadline = time.monotonic() + 5
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.02)
        try:
            with open(path, "rb") as f:
                data = f.read()
            os.remove(path)
        except OSError:
            return False
        pixels = data[data.index(b"255\n") + 4:]
        return any(pixels[i:i + 3] == wanted for i in range(0, len(pixels), 3 * 7))

    def close(self):
        if self.fifo is not None:
            os.close(self.fifo)
        stop(self.proc.pid)
        self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


class WaylandSession:
    """ROAMERC.EXE in a window on the compositor, with no X display."""

    def __init__(self, roamer_dir, compositor):
        startup_bench.ROAMER_DIR = roamer_dir
        self.compositor = compositor
        self.root = tempfile.mkdtemp(prefix="roamer-report-")
        os.chmod(self.root, 0o700)
        ini, cwd = startup_bench.machine(self.root, "window")
        env = startup_bench.environment(self.root, ini)
        env["WAYLAND_DISPLAY"] = compositor.socket  # a path: the runtime folder stays ours
        self.proc = subprocess.Popen([os.path.join(cwd, "ROAMERC.EXE"), "-NOBATCH",
                                      "-NOBRIXOLAN"], cwd=cwd, env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)

    def pids(self):
        return sorted(set(descendants(self.proc.pid) + screen_pids(self.root)))

    def wait_browser(self):
        """Until the browser's title bar grey is on the output."""
        deadline = time.monotonic() + 30
        while not self.compositor.has_colour(BAR_GREY):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                self.close()
                sys.exit("the browser showed nothing on Wayland in 30 s")
            time.sleep(0.1)

    def key(self, code):
        self.compositor.key(code)

    def close(self):
        screens = screen_pids(self.root)
        for pid in reversed(descendants(self.proc.pid)):
            if pid != self.proc.pid and pid not in screens:
                stop(pid)
        self.proc.terminate()
        self.proc.wait()
        for pid in screens:
            stop(pid)
        shutil.rmtree(self.root, ignore_errors=True)


def x_wait_browser(session):
    """Until the title bar grey is anywhere in the full-screen window."""
    deadline = time.monotonic() + 30
    wanted = bytes((BAR_GREY[2], BAR_GREY[1], BAR_GREY[0]))  # BGRX
    while time.monotonic() < deadline:
        data = session.x.pixels(session.window, 0, 0, 1024, 768) or b""
        if any(data[i:i + 3] == wanted for i in range(0, len(data), 4 * 7)):
            return
        time.sleep(0.1)
    session.close()
    sys.exit("the browser showed nothing on X11 in 30 s")


def idle(session, wait_browser):
    """CPU and wakeups in the browser, past its first frame."""
    wait_browser()
    time.sleep(1)
    usage = Usage(session.pids())
    time.sleep(IDLE_SECONDS)
    return usage.end()


def saver(session, press, escape):
    """CPU share in windows of the screen saver, a median."""
    shares = []
    for _ in range(SAVER_WINDOWS):
        press()
        time.sleep(0.5)
        usage = Usage(session.pids())
        time.sleep(SAVER_WINDOW_SECONDS)
        shares.append(usage.end()["cpu"])
        escape()
        time.sleep(1.1)  # the next start seeds from another second
    return statistics.median(shares)


def measured(session, wait_browser, press, escape):
    try:
        return idle(session, wait_browser), saver(session, press, escape)
    finally:
        session.close()


def median_of(values, key):
    return statistics.median(v[key] for v in values)


def rows(build_dir, roamer_dir, runs, display):
    """Idle and the saver on Wayland, each beside X11 (display) in the same run."""
    why = missing(build_dir)
    if why:
        return [("the window on Wayland", "skipped: %s is not installed" % why, "", "-")]
    wayland_idle, wayland_saver, x_idle, x_saver = [], [], [], []
    for _ in range(runs):
        compositor = Compositor(build_dir)
        try:
            session = WaylandSession(roamer_dir, compositor)
            used, share = measured(session, session.wait_browser, lambda: session.key(KEY_S),
                                   lambda: session.key(KEY_ESC))
        finally:
            compositor.close()
        wayland_idle.append(used)
        wayland_saver.append(share)
        # The same picture size: full screen on a 1024x768 display.
        x_session = Session(roamer_dir, display, video="fullscreen = yes\n")
        used, share = measured(x_session, lambda: x_wait_browser(x_session),
                               lambda: x_session.key("s"), lambda: x_session.key("Escape"))
        x_idle.append(used)
        x_saver.append(share)
    return [
        ("idle in the browser %d s on Wayland (weston headless), ROAMERC.EXE and the screen"
         % IDLE_SECONDS,
         "%.2f %% of a core, %.1f wakeups per s" % (100 * median_of(wayland_idle, "cpu"),
                                                  median_of(wayland_idle, "wakeups")),
         "on X11 (Xvfb) in the same run: %.2f %%, %.1f per s (CPU in ticks of 10 ms; median "
         "of %d)" % (100 * median_of(x_idle, "cpu"), median_of(x_idle, "wakeups"), runs),
         "under 0.1 % and 2 per s"),
        ("screen saver in the window on Wayland (weston headless, full screen 1024x768), "
         "ROAMERC.EXE and the screen",
         "%.2f x on X11" % (statistics.median(wayland_saver) / max(statistics.median(x_saver),
                                                                  1e-9)),
         "%.1f %% of a core; X11 (Xvfb, full screen 1024x768) %.1f %% (median of %d windows "
         "of %d s; Wayland's first renderer that works is OpenGL, here Mesa's software one)"
         % (100 * statistics.median(wayland_saver), 100 * statistics.median(x_saver),
            SAVER_WINDOWS * runs, SAVER_WINDOW_SECONDS), "-"),
    ]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(HERE), "build", "dev"))
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build)
    roamer_dir = os.path.join(build_dir, "ROAMER")
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    display = ":" + xvfb.stdout.readline().decode().strip()
    try:
        print("| measure | against its bound | figures | aim |\n|---|---|---|---|")
        for row in rows(build_dir, roamer_dir, args.runs, display):
            print("| %s | %s | %s | %s |" % row)
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
