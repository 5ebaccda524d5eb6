"""The benchmark report's rows for the session's window under Xvfb and for
peak memory. A row is (measure, ratio to its bound, figures, aim).

The window is the screen process's, so what a session costs is its
programs and the screen together.
"""
import fcntl
import os
import random
import select
import shutil
import stat
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

import startup_bench
import xpixels
from session_bench import Bare, Session, Usage

IDLE_SECONDS = 10
KEY_PRESSES = 20
SCREEN_FRAME_MS = 16  # Xvfb has no refresh rate: the screen's own frame
GRAPHICS_PAUSE_S = 0.2  # the pause after initgraph before the first drawing
MEMORY_FILES = 50
LARGE_FOLDER = 100000
# The large folders' names, with a name nnn draws on its first page: names
# that are 8.3 already and keep themselves, and long mixed-case names that
# each need an alias.
LARGE_NAMES = (("short", "8.3 names", "f%05d", b"f00010"),
               ("long", "names that need aliases", "A Long File Name %05d.Text", b"00010.Text"))


def median_of(values, key):
    return statistics.median(v[key] for v in values)


# --- Idle ---------------------------------------------------------------------

def idle_usage(opened, wait_shown):
    try:
        wait_shown()
        time.sleep(1)  # past the first frame's own work
        usage = Usage(opened.pids())
        time.sleep(IDLE_SECONDS)
        return usage.end()
    finally:
        opened.close()


def idle_rows(build_dir, roamer_dir, runs, display):
    sessions, bares = [], []
    for _ in range(runs):
        session = Session(roamer_dir, display)
        sessions.append(idle_usage(session, session.wait_browser))
        bare = Bare(build_dir, display)
        bares.append(idle_usage(bare, bare.wait_first_frame))
    cpu, wakeups = median_of(sessions, "cpu"), median_of(sessions, "wakeups")
    return [("idle in the browser %d s, ROAMERC.EXE and the screen" % IDLE_SECONDS,
             "%.2f %% of a core, %.1f wakeups per s" % (100 * cpu, wakeups),
             "bare SDL_WaitEvent window: %.2f %%, %.1f per s (CPU from each thread's run "
             "time; median of %d)" % (100 * median_of(bares, "cpu"), median_of(bares, "wakeups"), runs),
             "under 0.1 % and 2 per s")]


# --- The screen saver ----------------------------------------------------------

SAVER_WINDOW_SECONDS = 4
SAVER_SAMPLES = 12
# The saver's pause after each piece, in ms, and the counter of each kind.
SAVER_KINDS = [("diamond line", 14, 0), ("cross piece", 3, 1), ("star piece", 1, 2)]
COUNTERS = 5  # pauses of 14, 3, 1 ms, other sleeps, ns asked (bench/preload)


def read_counts(path):
    with open(path, "rb") as f:
        data = f.read(8 * COUNTERS)
    return [int.from_bytes(data[i * 8:i * 8 + 8], "little") for i in range(COUNTERS)]


def saver_samples(roamer_dir, display, preload):
    """Pieces drawn per second in windows of the saver, by the kind that ran,
    and what the program and the screen used in each window."""
    samples = {kind: [] for kind, _, _ in SAVER_KINDS}
    usages = []
    with tempfile.NamedTemporaryFile(prefix="roamer-pauses-") as counts:
        counts.write(bytes(8 * COUNTERS))
        counts.flush()
        session = Session(roamer_dir, display, scale=2, preload=preload, counts=counts.name)
        try:
            session.wait_browser()
            for _ in range(SAVER_SAMPLES):
                session.key("s")
                time.sleep(0.5)
                before, usage = read_counts(counts.name), Usage(session.pids())
                time.sleep(SAVER_WINDOW_SECONDS)
                after, used = read_counts(counts.name), usage.end()
                session.key("Escape")  # any key ends the saver
                drawn = [after[i] - before[i] for i in range(3)]
                usages.append(used)
                if any(drawn):  # else no pause was counted: no kind to credit
                    kind, _, index = SAVER_KINDS[max(range(3), key=lambda i: drawn[i])]
                    samples[kind].append(drawn[index] / used["seconds"])
                time.sleep(1.1)  # the next start seeds from another second
        finally:
            session.close()
    return samples, usages


def bare_present_usage(build_dir, display):
    bare = Bare(build_dir, display, "--present-60hz")
    try:
        time.sleep(1)
        usage = Usage(bare.pids())
        time.sleep(SAVER_WINDOW_SECONDS)
        return usage.end()
    finally:
        bare.close()


def saver_rows(build_dir, roamer_dir, display, preload):
    samples, usages = saver_samples(roamer_dir, display, preload)
    bare = bare_present_usage(build_dir, display)
    cpu = statistics.median(u["cpu"] for u in usages)
    rows = [("screen saver in the window at scale 2, ROAMERC.EXE and the screen",
             "%.2f x a bare SDL program" % (cpu / bare["cpu"]),
             "%.1f %% of a core; bare SDL presenting 640x350 at scale 2, 60 Hz: %.1f %% "
             "(median of %d windows of %d s)"
             % (100 * cpu, 100 * bare["cpu"], len(usages), SAVER_WINDOW_SECONDS),
             "at most 1.2 x, under 20 %")]
    for kind, pause_ms, _ in SAVER_KINDS:
        name = "screen saver at scale 2, %s (%d ms pause)" % (kind, pause_ms)
        if not samples[kind]:
            rows.append((name, "not drawn in this run", "", "at least 0.95 x"))
            continue
        rate = statistics.median(samples[kind])
        bound = 1000.0 / pause_ms
        rows.append((name, "%.2f x what the pauses allow" % (rate / bound),
                     "%.0f per s (bound %.0f), %d windows of %d s"
                     % (rate, bound, len(samples[kind]), SAVER_WINDOW_SECONDS),
                     "at least 0.95 x"))
    return rows


# --- A key to the picture -------------------------------------------------------

def changed_column(session):
    """A column of pixels that Down changes in the browser (the highlight's)."""
    geometry = session.window.get_geometry()
    width, height = geometry.width, geometry.height
    before = session.x.pixels(session.window, 0, 0, width, height)
    session.key("Down")
    time.sleep(0.3)
    after = session.x.pixels(session.window, 0, 0, width, height)
    columns = [(i // 4) % width for i in range(0, len(before), 4) if before[i:i + 4] != after[i:i + 4]]
    return (min(columns) + max(columns)) // 2, height


def key_latency_ms(session, key, column, height):
    shown = session.x.pixels(session.window, column, 0, 1, height)
    sent = session.key(key)
    while session.x.pixels(session.window, column, 0, 1, height) == shown:
        if time.monotonic() - sent > 2:
            return None
    return 1000 * (time.monotonic() - sent)


def key_row(roamer_dir, display):
    session = Session(roamer_dir, display)
    try:
        session.wait_browser()
        time.sleep(0.5)
        column, height = changed_column(session)
        taken = []
        for press in range(KEY_PRESSES):
            taken.append(key_latency_ms(session, "Up" if press % 2 == 0 else "Down", column,
                                        height))
            time.sleep(0.1 + random.random() * SCREEN_FRAME_MS / 1000)  # any phase of a frame
    finally:
        session.close()
    seen = [t for t in taken if t is not None]
    if not seen:
        return [("a key to the changed picture on view", "not seen in 2 s", "", "one frame")]
    latency = statistics.median(seen)
    return [("a key to the changed picture on view (Down/Up in the browser)",
             "%.2f x a frame" % (latency / SCREEN_FRAME_MS),
             "%.1f ms median of %d (max %.1f), frame %d ms (the screen's; Xvfb has no "
             "refresh)" % (latency, len(seen), max(seen), SCREEN_FRAME_MS), "one frame")]


# --- Start-up with the screen open, the first window ---------------------------

def start_on_open_screen(roamer_dir, display):
    """From Enter at COMMAND.COM's prompt to the browser's first frame."""
    session = Session(roamer_dir, display, program="COMMAND.COM")
    try:
        prompt_time(session)
        session.type("ROAMERC.EXE -NOBATCH -NOBRIXOLAN")
        sent = session.key("Return")
        return session.wait_browser() - sent
    finally:
        session.close()


def start_rows(roamer_dir, runs, display):
    startup_bench.ROAMER_DIR = roamer_dir
    headless = statistics.median(startup_bench.headless_run()[0] for _ in range(runs))
    took = statistics.median(start_on_open_screen(roamer_dir, display) for _ in range(runs))
    less_pause = took - GRAPHICS_PAUSE_S
    return [("ROAMERC.EXE started at the open screen's prompt to its first frame, less the "
             "200 ms graphics pause", "%.2f x headless" % (less_pause / headless),
             "%.0f ms (%.0f less the pause), headless %.0f ms" % (
                 took * 1000, less_pause * 1000, headless * 1000), "at most 1.3 x")]


def prompt_time(session):
    """When the prompt is on view: COMMAND.COM starts it on the second text row,
    after a blank line, so any lit pixel in rows 14 to 27 is its text."""
    while True:
        top = session.x.pixels(session.window, 0, 14, 640, 14)
        if top and any(top[i] for i in range(0, len(top), 4)):
            return time.monotonic()
        if time.monotonic() - session.started > 30:
            return None


def first_window(roamer_dir, display):
    session = Session(roamer_dir, display, program="COMMAND.COM")
    try:
        return session.mapped - session.started, prompt_time(session) - session.started
    finally:
        session.close()


def bare_window(build_dir, display):
    bare = Bare(build_dir, display)
    try:
        return bare.mapped - bare.started, bare.wait_first_frame() - bare.started
    finally:
        bare.close()


def start_openbox(display):
    """openbox managing the display, once it has announced itself."""
    proc = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=display),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    x = xpixels.Display(display)
    try:
        deadline = time.monotonic() + 10
        while not x.window_manager_running() and time.monotonic() < deadline:
            time.sleep(0.01)
    finally:
        x.close()
    return proc


def first_window_row(build_dir, roamer_dir, runs, display, where):
    ours, bare = [], []
    for _ in range(runs):  # interleaved, under the same window manager
        ours.append(first_window(roamer_dir, display))
        bare.append(bare_window(build_dir, display))
    mapped, shown = (statistics.median(t[i] for t in ours) for i in (0, 1))
    bare_mapped, bare_shown = (statistics.median(t[i] for t in bare) for i in (0, 1))
    return ("first window of a session%s, COMMAND.COM started to its prompt on view" % where,
            "%.2f x a bare SDL window" % (shown / bare_shown),
            "%.0f ms (mapped at %.0f), bare SDL window %.0f ms (mapped at %.0f)" % (
                shown * 1000, mapped * 1000, bare_shown * 1000, bare_mapped * 1000),
            "at most 1.3 x")


def first_window_rows(build_dir, roamer_dir, runs, display):
    rows = [first_window_row(build_dir, roamer_dir, runs, display, "")]
    if shutil.which("openbox"):
        openbox = start_openbox(display)
        try:
            rows.append(first_window_row(build_dir, roamer_dir, runs, display, " under openbox"))
        finally:
            openbox.terminate()
            openbox.wait()
    return rows


# --- Peak memory -----------------------------------------------------------------

def nnn_peak_kb(folder, drawn=b"f005"):
    """nnn on a pseudo-terminal of 80x25, its VmHWM once the listing is up
    (once the bytes `drawn`, a name on its first page, have been written)."""
    leader, follower = os.openpty()
    fcntl.ioctl(leader, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, TERM="xterm", XDG_CONFIG_HOME=home)
        proc = subprocess.Popen(["nnn", folder], stdin=follower, stdout=follower,
                                stderr=follower, env=env, start_new_session=True)
        os.close(follower)
        seen, deadline = b"", time.monotonic() + 10
        while drawn not in seen and time.monotonic() < deadline:
            if select.select([leader], [], [], 0.1)[0]:
                seen += os.read(leader, 65536)
        if drawn not in seen:
            sys.exit("nnn drew no %r on %s in 10 s" % (drawn, folder))
        time.sleep(0.3)
        peak = startup_bench.peak_kb(proc.pid)
        os.write(leader, b"q")
        proc.wait(timeout=10)
        os.close(leader)
    return peak


def memory_row(what, ours, theirs):
    return ("peak memory, headless ROAMERC.EXE on a folder of %s" % what,
            "%.2f x nnn on the same folder" % (ours / theirs),
            "%.1f MiB, nnn %.1f MiB" % (ours / 1024, theirs / 1024), "at most 1.5 x")


def bench_cache():
    """$ROAMER_BENCH_CACHE, or this user's own directory in the temp directory."""
    root = os.environ.get("ROAMER_BENCH_CACHE") or os.path.join(
        tempfile.gettempdir(), "roamer-bench-memory-%d" % os.getuid())
    os.makedirs(root, exist_ok=True)
    st = os.lstat(root)
    if not stat.S_ISDIR(st.st_mode) or st.st_uid != os.getuid():
        sys.exit("%s is not a directory of this user" % root)
    return root


def large_drive(kind, name_format):
    """A C: whose ROAMER folder holds LARGE_FOLDER empty files, made once and
    kept: making them takes far longer than a run."""
    drive = os.path.join(bench_cache(), "memory-" + kind)
    done = drive + ".complete"
    if not os.path.exists(done):
        shutil.rmtree(drive, ignore_errors=True)
        folder = os.path.join(drive, "ROAMER")
        os.makedirs(folder)
        # The program's files too: a run then only writes over them, and
        # the folder keeps its time stamp.
        for name in ["ROAMERC.EXE", "EGAVGA.BGI"] + [name_format % i for i in range(LARGE_FOLDER)]:
            open(os.path.join(folder, name), "w").close()
        # A listing is trusted only once the folder's time stamp is older
        # than its granularity; a folder just filled must age first.
        time.sleep(2.2)
        with open(done, "w") as f:
            f.write("%d\n" % LARGE_FOLDER)
    return drive


def memory_rows(roamer_dir, runs):
    startup_bench.ROAMER_DIR = roamer_dir
    ours = statistics.median(startup_bench.headless_run(MEMORY_FILES, snap=False)[1] for _ in range(runs))
    with tempfile.TemporaryDirectory() as root:
        folder = os.path.join(root, "ROAMER")
        os.makedirs(folder)
        for name in ("ROAMERC.EXE", "EGAVGA.BGI"):
            open(os.path.join(folder, name), "w").close()
        for i in range(MEMORY_FILES):
            open(os.path.join(folder, "f%03d" % i), "w").close()
        theirs = statistics.median(nnn_peak_kb(folder) for _ in range(runs))
    rows = [memory_row("%d files" % MEMORY_FILES, ours, theirs)]
    for kind, what, name_format, drawn in LARGE_NAMES:
        drive = large_drive(kind, name_format)
        ours = statistics.median(startup_bench.headless_run(snap=False, drive=drive)[1]
                                 for _ in range(runs))
        theirs = statistics.median(nnn_peak_kb(os.path.join(drive, "ROAMER"), drawn)
                                   for _ in range(runs))
        rows.append(memory_row("%s files, %s" % (format(LARGE_FOLDER, ","), what), ours, theirs))
    return rows
