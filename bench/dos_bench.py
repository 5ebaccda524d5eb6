#!/usr/bin/env python3
"""The benchmark report's rows for DOS programs in the session's window
under Xvfb, each side by side with its peer in the same run. A row is
(measure, ratio to its bound, figures, aim).

    bench/dos_bench.py [--build DIR] [--runs N] [--views | --start]

prints these rows alone, as a table to merge into docs/benchmarks.md
(--views: only the row of a drive shown as a view, --start: only the row of
a fresh DOSBox's start; both headless, with no X).

The peer of a program in our window is bare DOSBox in a window of its own,
started with `dosbox -conf` on the configuration the machine wrote for the
same program (its work folder and C: copied out of a session while the
program ran, their paths put in place of the session's), in the same
folder and with the same environment less the preloaded library.
"""
import argparse
import glob
import mmap
import os
import shutil
import signal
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
import xpixels  # noqa: E402
from session_bench import Session, Usage, descendants, read, screen_pids, stop  # noqa: E402

NO_AIM = "-"
SHOWN_WITHIN_S = 4  # a first line not on view by then is a fault
SETTLE_S = 3  # the first frames are over by then: CPU is measured after it
WAIT_SECONDS = 10
FRAMES_SECONDS = 8
TEXT_ROWS = 25
# COMMAND.COM starts its prompt on the second text row; the program's first
# line is printed on the row below it, the third.
FIRST_LINE_ROW = 2
PUBLISHED_OFFSET = 20  # guest_picture.published: after magic, version, answer, quit, sequence


def dos_programs(build_dir):
    return os.path.join(build_dir, "tests", "dos")


def find_window(x, starts, seconds=30):
    """The viewable window whose title starts so (DOSBox puts its speed after it)."""
    deadline = time.monotonic() + seconds
    while True:
        for window in x.client_windows():
            try:
                name = window.get_wm_name()
                if name and name.startswith(starts) and \
                        window.get_attributes().map_state == xpixels.X.IsViewable:
                    return window
            except xpixels.error.XError:
                continue
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.002)


def first_line_band(x, window):
    """The pixels of the window's band where the first line stands."""
    try:
        geometry = window.get_geometry()
    except xpixels.error.XError:
        return None
    top = geometry.height * FIRST_LINE_ROW // TEXT_ROWS
    bottom = geometry.height * (FIRST_LINE_ROW + 1) // TEXT_ROWS
    return x.pixels(window, 0, top, geometry.width, bottom - top)


def lit(band):
    return band is not None and any(band[i] or band[i + 1] or band[i + 2]
                                    for i in range(0, len(band), 4))


def line_shown_at(x, window_of, until):
    """When the band took its last look before `until`: the program prints its
    two lines and then only waits (its cursor hidden), so the band's last
    change is the first frame that shows the first line. window_of() gives
    the window, None while there is none yet."""
    shown, changed, window = None, None, None
    while time.monotonic() < until:
        window = window or window_of()
        band = first_line_band(x, window) if window else None
        if band != shown:
            shown, changed = band, time.monotonic()
        time.sleep(0.0005)
    return changed if lit(shown) else None


def cpu_of(pids, seconds):
    usage = Usage(pids)
    time.sleep(seconds)
    return usage.end()


# --- Our window: the program started at COMMAND.COM's prompt --------------------

def session_dir(session):
    found = glob.glob(os.path.join(session.root, "roamer-session-*"))
    return found[0] if found else None


def dosbox_pids(session):
    return [pid for pid in descendants(session.proc.pid)
            if os.path.basename(read("/proc/%d/cmdline" % pid).split(b"\0")[0]) == b"dosbox"]


def prompt_shown(session, scale):
    """Whether COMMAND.COM's prompt came on view: any lit pixel of the
    second text row (rows of 14 pixels at scale 1)."""
    while time.monotonic() - session.started < 30:
        if lit(session.x.pixels(session.window, 0, 14 * scale, 640 * scale, 14 * scale)):
            return True
        time.sleep(0.001)
    return False


def start_program(build_dir, roamer_dir, display, name, scale=1):
    """A session at COMMAND.COM's prompt in a window, the program NAME.COM
    typed and Enter pressed: the session and the time of the press."""
    session = Session(roamer_dir, display, program="COMMAND.COM", scale=scale)
    shutil.copy(os.path.join(dos_programs(build_dir), name + ".COM"),
                os.path.join(session.root, "c"))
    if not prompt_shown(session, scale):
        session.close()
        sys.exit("COMMAND.COM showed no prompt in 30 s")
    session.type(name.lower())
    return session, session.key("Return")


def copy_peer(session, peer):
    """The run's work folder and C: into peer, the configuration pointing at them."""
    work = glob.glob(os.path.join(session_dir(session), "dosbox-*"))[0]
    shutil.copytree(work, os.path.join(peer, "work"))
    shutil.copytree(os.path.join(session.root, "c"), os.path.join(peer, "c"))
    conf = os.path.join(peer, "work", "dosbox.conf")
    with open(conf) as f:
        text = f.read()
    text = text.replace(work, os.path.join(peer, "work"))
    text = text.replace(os.path.join(session.root, "c"), os.path.join(peer, "c"))
    with open(conf, "w") as f:
        f.write(text)
    for stale in ("SHOWN", "CODE.TXT", "AFTER.DAT"):
        path = os.path.join(peer, "work", "run", stale)
        if os.path.exists(path):
            os.remove(path)


def ours_round(build_dir, roamer_dir, display, peer):
    session, pressed = start_program(build_dir, roamer_dir, display, "TEXTKEYS")
    try:
        shown = line_shown_at(session.x, lambda: session.window, pressed + SHOWN_WITHIN_S)
        if shown is None:
            sys.exit("TEXTKEYS's first line was not on view in our window in %d s"
                     % SHOWN_WITHIN_S)
        if not os.path.exists(os.path.join(peer, "work")):
            copy_peer(session, peer)
        time.sleep(max(0, pressed + SETTLE_S - time.monotonic()))
        dosbox, screens = dosbox_pids(session), screen_pids(session.root)
        parts = [Usage(dosbox), Usage(screens), Usage([session.proc.pid])]
        everything = Usage(session.pids())
        time.sleep(WAIT_SECONDS)
        used = everything.end()
        used["parts"] = [part.end()["cpu"] for part in parts]
        return shown - pressed, used
    finally:
        session.close()


# --- The peer: bare DOSBox in its own window -------------------------------------

def bare_dosbox_round(peer, display):
    work = os.path.join(peer, "work")
    env = {k: v for k, v in os.environ.items()
           if k not in ("LD_PRELOAD", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY")}
    env.update(DISPLAY=display, HOME=os.path.join(work, "home"))
    x = xpixels.Display(display)
    started = time.monotonic()
    proc = subprocess.Popen(["dosbox", "-conf", os.path.join(work, "dosbox.conf")], cwd=work,
                            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        found = []

        def window_of():
            if not found:
                window = find_window(x, "DOSBox", seconds=0)
                if window:
                    found.append(window)
            return found[0] if found else None

        shown = line_shown_at(x, window_of, started + SHOWN_WITHIN_S)
        if shown is None:
            sys.exit("bare DOSBox showed no first line in %d s" % SHOWN_WITHIN_S)
        time.sleep(max(0, started + SETTLE_S - time.monotonic()))
        return shown - started, cpu_of([proc.pid], WAIT_SECONDS)
    finally:
        stop(proc.pid)
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        x.close()
        for stale in ("SHOWN", "CODE.TXT", "AFTER.DAT"):
            path = os.path.join(work, "run", stale)
            if os.path.exists(path):
                os.remove(path)


def first_line_rows(build_dir, roamer_dir, runs, display):
    ours, bare = [], []
    with tempfile.TemporaryDirectory(prefix="roamer-dosbox-peer-") as peer:
        for _ in range(runs):  # interleaved
            ours.append(ours_round(build_dir, roamer_dir, display, peer))
            bare.append(bare_dosbox_round(peer, display))
    shown = statistics.median(t for t, _ in ours)
    bare_shown = statistics.median(t for t, _ in bare)
    cpu = statistics.median(u["cpu"] for _, u in ours)
    bare_cpu = statistics.median(u["cpu"] for _, u in bare)
    parts = [statistics.median(u["parts"][i] for _, u in ours) for i in range(3)]
    return [
        ("a DOS program's first line on view: Enter at COMMAND.COM's prompt to TEXTKEYS.COM's "
         "first line in our window's pixels", "%.2f x bare DOSBox" % (shown / bare_shown),
         "%.0f ms (min %.0f, max %.0f), bare `dosbox -conf` on the same configuration from its "
         "start to the line in its own window %.0f ms (min %.0f, max %.0f)"
         % (1000 * shown, 1000 * min(t for t, _ in ours), 1000 * max(t for t, _ in ours),
            1000 * bare_shown, 1000 * min(t for t, _ in bare), 1000 * max(t for t, _ in bare)),
         "at most 1.2 x"),
        ("a DOS program waiting for a key %d s, from %d s after its start: DOSBox, the screen "
         "and COMMAND.COM" % (WAIT_SECONDS, SETTLE_S), "%.1f %% of a core" % (100 * cpu),
         "DOSBox %.1f %%, the screen %.1f %%, COMMAND.COM %.1f %%; bare DOSBox in its own "
         "window on the same configuration %.1f %% (cycles=auto; sound on, but Xvfb's "
         "machine has no audio device: both silent)"
         % (100 * parts[0], 100 * parts[1], 100 * parts[2], 100 * bare_cpu),
         "at most 10 %"),
    ]


# --- The screen's cost of a picture changing every frame -------------------------

def published(session):
    """guest_picture.published of the session's guest picture, None without one."""
    path = os.path.join(session_dir(session) or "", "guest")
    try:
        with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as m:
            return struct.unpack_from("<I", m, PUBLISHED_OFFSET)[0]
    except (OSError, ValueError):
        return None


def guest_frames_round(build_dir, roamer_dir, display):
    session, pressed = start_program(build_dir, roamer_dir, display, "FRAMES", scale=2)
    try:
        time.sleep(max(0, pressed + SETTLE_S - time.monotonic()))
        before = published(session)
        used = cpu_of(screen_pids(session.root), FRAMES_SECONDS)
        after = published(session)
        if before is None or after is None or after == before:
            sys.exit("FRAMES.COM published no frames")
        used["frames"] = (after - before) / used["seconds"]
        return used
    finally:
        session.close()


def saver_round(roamer_dir, display):
    session = Session(roamer_dir, display, scale=2)
    try:
        session.wait_browser()
        session.key("s")
        time.sleep(1)  # the saver under way
        return cpu_of(screen_pids(session.root), FRAMES_SECONDS)
    finally:
        session.close()


def frames_row(build_dir, roamer_dir, runs, display):
    guest, saver = [], []
    for _ in range(runs):  # interleaved
        guest.append(guest_frames_round(build_dir, roamer_dir, display))
        saver.append(saver_round(roamer_dir, display))
    cpu = statistics.median(u["cpu"] for u in guest)
    saver_cpu = statistics.median(u["cpu"] for u in saver)
    return [("the screen alone, a DOS picture changing every frame at scale 2 (FRAMES.COM: "
             "mode 13h filled anew at each retrace)", "%.2f x our own page changing" % (
                 cpu / saver_cpu),
             "%.1f %% of a core, %.0f pictures per s published; the screen under the screen "
             "saver at scale 2 %.1f %% (median of %d windows of %d s each)"
             % (100 * cpu, statistics.median(u["frames"] for u in guest), 100 * saver_cpu,
                runs, FRAMES_SECONDS), "at most 1.2 x")]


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
        open(os.path.join(root, "script.keys"), "w").close()
        ini = os.path.join(root, "machine.ini")
        with open(ini, "w") as f:
            f.write("[drives]\nC = %s\nD = %s\n[video]\nbackend = headless\n"
                    "[headless]\nkeys = script.keys\nsnapdir = .\n"
                    "[programs]\ndos_emulator = dosbox\n" % (c, home))
        env = startup_bench.environment(root, ini)
        env["XDG_STATE_HOME"] = os.path.join(root, "state")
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
        with open(os.path.join(root, "script.keys"), "w") as f:
            f.write("Esc\n")
        ini = os.path.join(root, "machine.ini")
        with open(ini, "w") as f:
            f.write("[drives]\nC = %s\n[video]\nbackend = headless\n"
                    "[headless]\nkeys = script.keys\nsnapdir = .\n"
                    "[programs]\ndos_emulator = dosbox\n" % c)
        env = startup_bench.environment(root, ini)
        env["XDG_STATE_HOME"] = os.path.join(root, "state")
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


def rows(build_dir, roamer_dir, runs, display):
    if not shutil.which("dosbox"):
        return [("DOS programs in the window", "skipped: dosbox is not installed", "", NO_AIM)]
    found = first_line_rows(build_dir, roamer_dir, runs, display)
    found += frames_row(build_dir, roamer_dir, runs, display)
    found += first_published_rows(build_dir, roamer_dir, runs)
    return found + view_rows(build_dir, roamer_dir, runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build", "dev"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--views", action="store_true", help="only the views' row, headless")
    parser.add_argument("--start", action="store_true",
                        help="only the row of a fresh DOSBox's start, headless")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build)
    if args.views or args.start:
        roamer_dir = os.path.join(build_dir, "ROAMER")
        found = view_rows(build_dir, roamer_dir, args.runs) if args.views else \
            first_published_rows(build_dir, roamer_dir, args.runs)
        print("| measure | against its bound | figures | aim |\n|---|---|---|---|")
        for row in found:
            print("| %s | %s | %s | %s |" % row)
        return
    xvfb, display = startup_bench.start_xvfb()
    try:
        found = rows(build_dir, os.path.join(build_dir, "ROAMER"), args.runs, display)
    finally:
        xvfb.terminate()
        xvfb.wait()
    print("| measure | against its bound | figures | aim |\n|---|---|---|---|")
    for row in found:
        print("| %s | %s | %s | %s |" % row)


if __name__ == "__main__":
    main()
