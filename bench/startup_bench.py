#!/usr/bin/env python3
"""Start-up of ROAMERC.EXE to its first shown frame, headless and in a window
under Xvfb, with the peak memory of each: the median of several runs.

    bench/startup_bench.py [ROAMER directory] [runs]

The ROAMER directory is the build's (default build/dev/ROAMER). Headless, a
run ends at the first key poll after the first frame (its key script holds
one snap), so its wall time is the start-up. In a window, the time is taken
when the session's window (its screen process's) first shows the title
bar in its colour; the peak memory is the program's alone.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROAMER_DIR = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "dev", "ROAMER")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7
BAR_GREY = b"\x55\x55\x55"  # colour 8, the install bar colour


def machine(root, backend, files=100, scale=1, drive=None, video="", aspect="square"):
    """A C: with COMMAND.COM, ROAMER installed in C:\\ROAMER and that many
    files beside it; or, given a drive whose ROAMER folder already holds its
    files, that drive with ROAMER installed (over the last run's copy).
    video: more lines of the [video] section."""
    c = drive or os.path.join(root, "c")
    os.makedirs(os.path.join(c, "ROAMER"), exist_ok=drive is not None)
    for name in ("ROAMERC.EXE", "EGAVGA.BGI"):
        shutil.copy(os.path.join(ROAMER_DIR, name), os.path.join(c, "ROAMER"))
    shutil.copy(os.path.join(ROAMER_DIR, "COMMAND.COM"), c)
    with open(os.path.join(c, "roamer.cfg"), "wb") as f:
        f.write(b"\x0a\x08\x00*.*  \x00C:\\ROAMER")
    for i in range(0 if drive else files):
        open(os.path.join(c, "ROAMER", "f%03d" % i), "w").close()
    with open(os.path.join(root, "script.keys"), "w") as f:
        f.write("snap first.png\n")
    ini = os.path.join(root, "machine.ini")
    with open(ini, "w") as f:
        f.write("[drives]\nC = %s\n[video]\nbackend = %s\nscale = %d\naspect = %s\n%s"
                % (c, backend, scale, aspect, video))
        f.write("[headless]\nkeys = script.keys\nsnapdir = .\n")
    return ini, os.path.join(c, "ROAMER")


def environment(root, ini, display=None):
    env = {k: v for k, v in os.environ.items()
           if k not in ("ROAMER_SESSION", "ROAMER_MACHINE", "DISPLAY", "WAYLAND_DISPLAY")}
    env.update(ROAMER_MACHINE=ini, XDG_RUNTIME_DIR=root)
    if display:
        env["DISPLAY"] = display
    return env


def headless_run(files=100, snap=True, drive=None):
    """Wall time and peak memory in KiB. The peak is GNU time's: the rusage of
    a child of this Python would count Python's own pages from before exec.
    A drive given is used as machine() uses it, in place of a new one."""
    with tempfile.TemporaryDirectory() as root:
        os.chmod(root, 0o700)
        ini, cwd = machine(root, "headless", files, drive=drive)
        if not snap:  # the first frame alone, without writing a PNG of it
            open(os.path.join(root, "script.keys"), "w").close()
        peak_file = os.path.join(root, "peak")
        start = time.monotonic()
        proc = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", peak_file,
                               os.path.join(cwd, "ROAMERC.EXE"), "-NOBATCH", "-NOBRIXOLAN"],
                              cwd=cwd, env=environment(root, ini), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        took = time.monotonic() - start
        if proc.returncode != 3:
            sys.exit("headless run ended with %d, not 3 (key script ended)" % proc.returncode)
        with open(peak_file) as f:
            return took, int(f.read().split()[-1])


def x_output(display, *words):
    return subprocess.run(list(words), env=dict(os.environ, DISPLAY=display),
                          capture_output=True).stdout


def peak_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def window_run(display):
    with tempfile.TemporaryDirectory() as root:
        os.chmod(root, 0o700)
        ini, cwd = machine(root, "window")
        start = time.monotonic()
        proc = subprocess.Popen([os.path.join(cwd, "ROAMERC.EXE"), "-NOBATCH", "-NOBRIXOLAN"],
                                cwd=cwd, env=environment(root, ini, display),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            while time.monotonic() - start < 30:
                # The window is the session's screen process's, named ROAMER.
                window = x_output(display, "xdotool", "search", "--onlyvisible", "--name",
                                  "^ROAMER$").split()
                if window:
                    rgb = x_output(display, "import", "-window", window[0], "-depth", "8",
                                   "-crop", "1x1+200+6", "rgb:-")
                    if rgb == BAR_GREY:
                        return time.monotonic() - start, peak_kb(proc.pid)
                time.sleep(0.005)
            sys.exit("the window showed no first frame in 30 s")
        finally:
            proc.terminate()
            proc.wait()


def start_xvfb(size="1920x1080"):
    # -noreset: a server that resets as its last client goes refuses the next
    # one for a moment, and the benchmarks come and go one after the other.
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = os.read(read_end, 16).decode().strip()
    os.close(read_end)
    return xvfb, ":" + number


def report(name, runs):
    times = [t for t, _ in runs]
    peaks = [p for _, p in runs]
    print("%-9s first frame %7.1f ms (median of %d; min %.1f, max %.1f)   peak memory %6d KiB"
          % (name, statistics.median(times) * 1000, len(runs), min(times) * 1000,
             max(times) * 1000, statistics.median(peaks)))


def main():
    report("headless", [headless_run() for _ in range(RUNS)])
    if not shutil.which("Xvfb") or not shutil.which("xdotool") or not shutil.which("import"):
        print("window: skipped (Xvfb, xdotool and ImageMagick's import are needed)")
        return
    xvfb, display = start_xvfb()
    try:
        report("window", [window_run(display) for _ in range(RUNS)])
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
