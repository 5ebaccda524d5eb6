#!/usr/bin/env python3
"""The benchmark report's rows for DOS programs in the session's window,
each against bare DOSBox in the same run. A row is (measure, ratio to its
bound, figures, aim).

    bench/dos_bench.py [--build DIR] [--runs N]

prints these rows alone, as a table to merge into docs/benchmarks.md.

Both sides run under openbox on a 1280x1024 Xvfb display of their own, one
round of ours then one of bare DOSBox, and each row gives the median of
the rounds' ratios with their range. Each side is measured whole: ours is
the session's programs, the screen process and DOSBox; bare is DOSBox alone;
CPU is the run time of every thread of them in ns (schedstat), memory their
PSS summed. Bare DOSBox runs the same program from a C: of its own with our
video, sound and cycles settings (output=surface and those of the
configuration the machine wrote for our run) and nothing of our run
folder: no before or after program, no exit code ladder, no mapper file.
Its scaler sets its window's size, named in each row.

Each row is a function of ROWS; the rounds that several rows share are
measured once (Bench.series).
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

_own_arguments, sys.argv = sys.argv, sys.argv[:1]  # it reads its own at import
import startup_bench  # noqa: E402
sys.argv = _own_arguments
import window_bench  # noqa: E402
import xpixels  # noqa: E402
from session_bench import Session, read, run_ns, stop  # noqa: E402

NO_AIM = "-"
DISPLAY_SIZE = "1280x1024"
SHOWN_WITHIN_S = 10  # a first line not on view by then is a fault
SETTLE_S = 3  # the start's own work is over by then: CPU is measured after it
WAIT_SECONDS = 10
FRAMES_SECONDS = 8
BATCH_PROGRAMS = 50
BATCH_ROUNDS = 3  # at most: a round of ours takes most of a minute
BATCH_WITHIN_S = 300
# WAITKEY.COM's first line is white on blue; nothing else of either side's
# screen is that blue. It starts at the left edge: a strip of it is looked
# at (and only a strip: X reads no window that reaches past the display, as
# ours at scale 2 in its frame does).
LINE_BLUE = (0x00, 0x00, 0xAA)
STRIP_WIDTH = 80
TEXT_ROWS = 25
# Bare DOSBox's scalers and the window each gives (aspect=true: 320x200 and
# 640x400 alike are shown at 4:3).
BARE_640 = ("normal2x", "640x480")
BARE_TEXT = ("normal2x", "640x400: DOSBox shows text at 640x400 whatever its aspect")
BARE_960 = ("normal3x", "960x720")


def dos_programs(build_dir):
    return os.path.join(build_dir, "tests", "dos")


# --- Measuring a side ---------------------------------------------------------

def cpu_share(pids, seconds):
    """Their share of a core over the next seconds."""
    start, before = time.monotonic(), run_ns(pids)
    time.sleep(seconds)
    return (run_ns(pids) - before) / 1e9 / (time.monotonic() - start)


def pss_kb(pids):
    total = 0
    for pid in pids:
        for line in read("/proc/%d/smaps_rollup" % pid).decode().splitlines():
            if line.startswith("Pss:"):
                total += int(line.split()[1])
    return total


def has_blue(pixels):
    return pixels is not None and any(
        pixels[i + 2] == LINE_BLUE[0] and pixels[i + 1] == LINE_BLUE[1] and
        pixels[i] == LINE_BLUE[2] for i in range(0, len(pixels), 4))


def strip(x, window):
    try:
        height = window.get_geometry().height
    except xpixels.error.XError:
        return None
    return x.pixels(window, 0, 0, STRIP_WIDTH, height)


def blue_within(x, window_of, seconds, wanted=True):
    """When WAITKEY's line came on view (or, wanted False, went); None if
    not within the seconds. window_of() gives the window, None while there
    is none yet."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        window = window_of()
        if window and has_blue(strip(x, window)) == wanted:
            return time.monotonic()
        time.sleep(0.0005)
    return None


def text_row_lit(x, window, row, part=1.0):
    """Whether the strip of the text row (its top part, that much of it) has
    a lit pixel."""
    try:
        geometry = window.get_geometry()
    except xpixels.error.XError:
        return False
    top, bottom = (geometry.height * r // TEXT_ROWS for r in (row, row + 1))
    band = x.pixels(window, 0, top, STRIP_WIDTH, max(1, int((bottom - top) * part)))
    return band is not None and any(band[i] or band[i + 1] or band[i + 2]
                                    for i in range(0, len(band), 4))


def blue_row(x, window):
    """The text row of WAITKEY's line: the one its blue's middle falls in
    (its edges may be a scaled pixel off the row's)."""
    pixels = strip(x, window) or b""
    rows = [i // 4 // STRIP_WIDTH for i in range(0, len(pixels), 4)
            if (pixels[i + 2], pixels[i + 1], pixels[i]) == LINE_BLUE]
    if not rows:
        return None
    return (rows[0] + rows[-1]) // 2 * TEXT_ROWS // window.get_geometry().height


def prompt_below(side, row, seconds):
    """Whether the prompt came on view where it follows WAITKEY's line: the
    top half of its cells, where the blinking cursor never is, lit."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if text_row_lit(side.x, side.window_of(), row + side.prompt_rows_below, 0.5):
            return True
        time.sleep(0.005)
    return False


# --- Our side: the program typed at COMMAND.COM's prompt ------------------------

class Ours:
    """A session in our window at COMMAND.COM's prompt, with the DOS programs
    (and any files) in its C:."""
    name = "ours"
    prompt_rows_below = 2  # COMMAND.COM puts a blank line before its prompt

    def __init__(self, bench, scale=1, files=()):
        self.session = Session(bench.roamer_dir, bench.display, program="COMMAND.COM",
                               scale=scale, aspect="4:3")
        for name in ("WAITKEY", "FRAMES", "EXITCODE"):
            shutil.copy(os.path.join(dos_programs(bench.build_dir), name + ".COM"), self.c())
        for name, text in files:
            with open(os.path.join(self.c(), name), "w") as f:
                f.write(text)
        self.x = self.session.x
        # COMMAND.COM starts its prompt on the second text row.
        deadline = time.monotonic() + 30
        while not text_row_lit(self.x, self.session.window, 1):
            if time.monotonic() > deadline:
                self.close()
                sys.exit("COMMAND.COM showed no prompt in 30 s")
            time.sleep(0.001)

    def c(self):
        return os.path.join(self.session.root, "c")

    def window_of(self):
        return self.session.window

    def command(self, line):
        """Types the line; the time Enter was sent."""
        self.session.type(line)
        return self.session.key("Return")

    def key(self, name):
        return self.session.key(name)

    def pids(self):
        return self.session.pids()

    def settings(self):
        """Our cycles and sound settings from the configuration the machine
        wrote for the run under way."""
        for pid in self.pids():
            words = read("/proc/%d/cmdline" % pid).split(b"\0")
            if os.path.basename(words[0]) == b"dosbox" and b"-conf" in words:
                with open(words[words.index(b"-conf") + 1]) as f:
                    return our_settings(f.read())
        sys.exit("no DOSBox of ours under way")

    def close(self):
        self.session.close()


def our_settings(conf):
    """The configuration's [section] key=value lines that bare DOSBox shares."""
    wanted = {("cpu", "cycles"), ("mixer", "nosound"), ("speaker", "pcspeaker")}
    found, section = {}, None
    for line in conf.splitlines():
        heading = re.fullmatch(r"\[(\w+)\]", line.strip())
        if heading:
            section = heading.group(1)
        elif "=" in line and (section, line.split("=")[0].strip()) in wanted:
            found.setdefault(section, []).append(line.strip())
    return found


# --- The peer: bare DOSBox in its own window -------------------------------------

class Bare:
    """Bare DOSBox on a C: of its own, its autoexec running the lines given."""
    name = "bare DOSBox"
    prompt_rows_below = 1

    def __init__(self, bench, scaler, lines, files=()):
        self.folder = tempfile.mkdtemp(prefix="roamer-bare-dosbox-")
        c = os.path.join(self.folder, "c")
        os.makedirs(c)
        os.makedirs(os.path.join(self.folder, "home"))
        for name in ("WAITKEY", "FRAMES", "EXITCODE"):
            shutil.copy(os.path.join(dos_programs(bench.build_dir), name + ".COM"), c)
        for name, text in files:
            with open(os.path.join(c, name), "w") as f:
                f.write(text)
        self.c = c
        conf = os.path.join(self.folder, "bare.conf")
        with open(conf, "w") as f:
            f.write(bare_conf(bench.settings, scaler, c, lines))
        env = {k: v for k, v in os.environ.items()
               if k not in ("LD_PRELOAD", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY")}
        env.update(DISPLAY=bench.display, HOME=os.path.join(self.folder, "home"))
        self.x = xpixels.Display(bench.display)
        self.window = None
        self.started = time.monotonic()
        self.proc = subprocess.Popen(["dosbox", "-conf", conf], cwd=self.folder, env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)

    def window_of(self):
        if not self.window:
            for window in self.x.client_windows():
                try:
                    name = window.get_wm_name()
                    if name and name.startswith("DOSBox") and \
                            window.get_attributes().map_state == xpixels.X.IsViewable:
                        self.window = window
                        break
                except xpixels.error.XError:
                    continue
        return self.window

    def command(self, line):
        self.x.focus(self.window_of())
        subprocess.run(["xdotool", "type", "--delay", "20", line], check=True,
                       env=dict(os.environ, DISPLAY=self.x.x.get_display_name()))
        return self.x.key("Return")

    def key(self, name):
        self.x.focus(self.window_of())
        return self.x.key(name)

    def pids(self):
        return [self.proc.pid]

    def close(self):
        stop(self.proc.pid)
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.wait()
        self.x.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def bare_conf(settings, scaler, c, lines):
    text = "[sdl]\noutput=surface\nautolock=false\n"
    text += "[render]\nscaler=%s\naspect=true\nframeskip=0\n" % scaler
    for section in ("cpu", "mixer", "speaker"):
        text += "[%s]\n%s\n" % (section, "\n".join(settings.get(section, [])))
    text += "[autoexec]\n@echo off\nmount c \"%s\" > nul\nc:\ncls\n" % c
    return text + "".join(line + "\n" for line in lines)


# --- Rounds ------------------------------------------------------------------------

def first_line(side, since):
    shown = blue_within(side.x, side.window_of, SHOWN_WITHIN_S)
    if shown is None:
        side.close()
        sys.exit("WAITKEY's first line was not on view in %d s" % SHOWN_WITHIN_S)
    return shown - since


def waiting_round(side, since):
    """Enter (or the start) to the first line, then CPU and PSS as it waits."""
    taken = {"first_line": first_line(side, since)}
    time.sleep(max(0, since + SETTLE_S - time.monotonic()))
    pids = side.pids()
    taken["cpu"] = cpu_share(pids, WAIT_SECONDS)
    taken["pss"] = pss_kb(side.pids())
    return taken


def ours_waiting(bench):
    ours = Ours(bench)
    try:
        pressed = ours.command("waitkey")
        taken = waiting_round(ours, pressed)
        if bench.settings is None:
            bench.settings = ours.settings()
        return taken
    finally:
        ours.close()


def bare_waiting(bench):
    bare = Bare(bench, BARE_TEXT[0], ["WAITKEY"])
    try:
        return waiting_round(bare, bare.started)
    finally:
        bare.close()


def frames_round(side, since):
    time.sleep(max(0, since + SETTLE_S - time.monotonic()))
    return {"cpu": cpu_share(side.pids(), FRAMES_SECONDS)}


def ours_frames(scale):
    def measure(bench):
        ours = Ours(bench, scale=scale)
        try:
            return frames_round(ours, ours.command("frames"))
        finally:
            ours.close()
    return measure


def bare_frames(scaler):
    def measure(bench):
        bare = Bare(bench, scaler, ["FRAMES"])
        try:
            return frames_round(bare, bare.started)
        finally:
            bare.close()
    return measure


def second_program(side):
    """The first WAITKEY ended by a key, the screen cleared, then Enter on
    the second: the time to its first line."""
    if blue_within(side.x, side.window_of, SHOWN_WITHIN_S) is None:
        sys.exit("the first WAITKEY showed no line")
    row = blue_row(side.x, side.window_of())
    side.key("space")
    # Keys typed before the prompt would go to the DOSBox that is ending.
    if not prompt_below(side, row, SHOWN_WITHIN_S):
        sys.exit("no prompt after the first WAITKEY (%s)" % side.name)
    side.command("cls")
    if blue_within(side.x, side.window_of, SHOWN_WITHIN_S, wanted=False) is None:
        sys.exit("CLS left WAITKEY's line on view (%s)" % side.name)
    return first_line(side, side.command("waitkey"))


def ours_second(bench):
    ours = Ours(bench)
    try:
        ours.command("waitkey")
        return {"first_line": second_program(ours)}
    finally:
        ours.close()


def bare_second(bench):
    bare = Bare(bench, BARE_TEXT[0], ["WAITKEY"])
    try:
        return {"first_line": second_program(bare)}
    finally:
        bare.close()


BATCH = ("RUN50.BAT", "@echo off\r\n" + "EXITCODE 0\r\n" * BATCH_PROGRAMS +
         "echo done> C:\\DONE.TXT\r\n")


def batch_done(c, since):
    done = os.path.join(c, "DONE.TXT")
    while not os.path.exists(done):
        if time.monotonic() - since > BATCH_WITHIN_S:
            sys.exit("the batch of %d programs was not done in %d s"
                     % (BATCH_PROGRAMS, BATCH_WITHIN_S))
        time.sleep(0.005)
    return {"took": time.monotonic() - since}


def ours_batch(bench):
    ours = Ours(bench, files=[BATCH])
    try:
        return batch_done(ours.c(), ours.command("run50"))
    finally:
        ours.close()


def bare_batch(bench):
    bare = Bare(bench, BARE_TEXT[0], ["call RUN50.BAT"], files=[BATCH])
    try:
        return batch_done(bare.c, bare.started)
    finally:
        bare.close()


# --- The bench and its rows ------------------------------------------------------

class Bench:
    def __init__(self, build_dir, roamer_dir, runs, display):
        self.build_dir, self.roamer_dir, self.runs, self.display = (
            build_dir, roamer_dir, runs, display)
        self.settings = None  # ours, read from our first run
        self.measured = {}

    def series(self, name, ours, bare, rounds=None):
        """Rounds of ours then bare, measured once for all the rows that
        ask: a list of (ours, bare) dictionaries."""
        if name not in self.measured:
            if self.settings is None:
                ours_waiting(self)  # a round not counted: our settings, for bare DOSBox
            self.measured[name] = [(ours(self), bare(self)) for _ in range(rounds or self.runs)]
        return self.measured[name]


def ratios(series, key):
    return [o[key] / b[key] for o, b in series if b[key] > 0]


def median_of(series, side, key):
    return statistics.median(pair[side][key] for pair in series)


def ratio_text(series, key):
    found = ratios(series, key)
    return "%.2f x bare DOSBox (%.2f-%.2f)" % (statistics.median(found), min(found), max(found))


def waiting(bench):
    return bench.series("waiting", ours_waiting, bare_waiting)


def first_line_row(bench):
    found = waiting(bench)
    return ("a DOS program's first line on view: Enter at COMMAND.COM's prompt to WAITKEY.COM's "
            "first line in our window's pixels (640x480), bare DOSBox from its start (%s, %s)"
            % BARE_TEXT, ratio_text(found, "first_line"),
            "%.0f ms, bare %.0f ms (medians of %d rounds)"
            % (1000 * median_of(found, 0, "first_line"), 1000 * median_of(found, 1, "first_line"),
               len(found)), "at most 1.2 x")


def waiting_row(bench):
    found = waiting(bench)
    return ("a DOS program waiting for a key %d s with the cursor visible (WAITKEY.COM), from "
            "%d s after its start, 640x480: DOSBox, the screen and COMMAND.COM against bare "
            "DOSBox (%s, %s)" % ((WAIT_SECONDS, SETTLE_S) + BARE_TEXT),
            ratio_text(found, "cpu"), "%.2f %% of a core, bare %.2f %%"
            % (100 * median_of(found, 0, "cpu"), 100 * median_of(found, 1, "cpu")),
            "at most 1.05 x")


def memory_row(bench):
    found = waiting(bench)
    return ("memory of a DOS program waiting for a key (PSS of DOSBox, the screen and "
            "COMMAND.COM) against bare DOSBox's", ratio_text(found, "pss"),
            "%.1f MiB, bare %.1f MiB" % (median_of(found, 0, "pss") / 1024,
                                         median_of(found, 1, "pss") / 1024), "at most 1.3 x")


def frames_row_at(name, scale, bare_size, aim):
    def row(bench):
        found = bench.series(name, ours_frames(scale), bare_frames(bare_size[0]))
        ours_size = "%dx%d" % (640 * scale, 480 * scale)
        return ("a mode 13h picture changing every frame (FRAMES.COM) %d s, from %d s after its "
                "start: ours at scale %d (%s) against bare DOSBox (%s, %s)"
                % ((FRAMES_SECONDS, SETTLE_S, scale, ours_size) + bare_size),
                ratio_text(found, "cpu"), "%.1f %% of a core, bare %.1f %%"
                % (100 * median_of(found, 0, "cpu"), 100 * median_of(found, 1, "cpu")), aim)
    return row


def batch_row(bench):
    found = bench.series("batch", ours_batch, bare_batch, min(bench.runs, BATCH_ROUNDS))
    return ("%d short programs (EXITCODE.COM) from one batch, Enter to its end, against bare "
            "DOSBox running the batch from its start" % BATCH_PROGRAMS, ratio_text(found, "took"),
            "%.2f s, bare %.2f s (one DOSBox kept for the whole batch on our side)"
            % (median_of(found, 0, "took"), median_of(found, 1, "took")), "at most 3 x")


def second_program_row(bench):
    found = bench.series("second", ours_second, bare_second)
    return ("the second DOS program of a session: Enter at COMMAND.COM's prompt to WAITKEY.COM's "
            "first line after a first WAITKEY has run, against bare DOSBox's second program "
            "typed at its own prompt (%s, %s)" % BARE_TEXT, ratio_text(found, "first_line"),
            "%.0f ms, bare %.0f ms" % (1000 * median_of(found, 0, "first_line"),
                                       1000 * median_of(found, 1, "first_line")),
            "at most 100 ms")


ROWS = [
    first_line_row,
    waiting_row,
    frames_row_at("frames 640", 1, BARE_640, "at most 1.05 x"),
    frames_row_at("frames 1280", 2, BARE_960, "at most 1.2 x"),
    memory_row,
    batch_row,
    second_program_row,
]


def rows(build_dir, roamer_dir, runs, only=None):
    """The rows (those whose function names contain `only`, if given), on a
    display of their own under openbox."""
    if not shutil.which("dosbox") or not shutil.which("openbox"):
        return [("DOS programs in the window", "skipped: dosbox and openbox are needed", "",
                 NO_AIM)]
    xvfb, display = startup_bench.start_xvfb(DISPLAY_SIZE)
    openbox = window_bench.start_openbox(display)
    try:
        bench = Bench(build_dir, roamer_dir, runs, display)
        return [row(bench) for row in ROWS if not only or only in row_name(row)]
    finally:
        openbox.terminate()
        openbox.wait()
        xvfb.terminate()
        xvfb.wait()


def row_name(row):
    return getattr(row, "__qualname__", "")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build", "dev"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", help="the rows whose function names hold this")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build)
    found = rows(build_dir, os.path.join(build_dir, "ROAMER"), args.runs, args.only)
    print("| measure | against its bound | figures | aim |\n|---|---|---|---|")
    for row in found:
        print("| %s | %s | %s | %s |" % row)


if __name__ == "__main__":
    main()
