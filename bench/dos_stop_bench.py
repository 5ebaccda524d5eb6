#!/usr/bin/env python3
"""What a DOSBox stopped with SIGSTOP and continued does to its clock and
its pace, headless, through the machine's own hand-off.

    bench/dos_stop_bench.py [--build DIR] [--stop S] [--cycles VALUE ...]

TICKS.COM appends a line to a file of drive C: at every BIOS tick: the tick
count and the turns its loop made in the last whole tick (the emulated
CPU's pace). Each line is stamped with the host's clock as it appears.
DOSBox is stopped 3 s after the first line for --stop seconds, then
continued. The table gives, at each whole second of the host's clock and
for the first ticks after the continue, the BIOS ticks since the first
line, what the host's clock says they should be (18.2065 a second), how far
the BIOS clock is behind, and the turns of the last tick.
"""
import argparse
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
_own_arguments, sys.argv = sys.argv, sys.argv[:1]  # startup_bench (below it) reads its own at import
import dos_start_bench  # noqa: E402
sys.argv = _own_arguments

TICKS_PER_SECOND = 1193182 / 65536
STOP_AFTER_S = 3
AFTER_S = 6  # lines taken after the continue
FIRST_TICKS_SHOWN = 6  # each of them shown


def dosbox_pid(root):
    for path in glob.glob(os.path.join(root, "roamer-session-*", "dosbox.group")):
        try:
            with open(path) as f:
                return int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return None


def lines_of(path):
    try:
        with open(path) as f:
            return [line.split() for line in f.read().splitlines() if line.startswith("T ")]
    except OSError:
        return []


def stop_round(build_dir, cycles, stop_s):
    roamer_dir = os.path.join(build_dir, "ROAMER")
    with tempfile.TemporaryDirectory(prefix="roamer-stop-bench-") as root:
        os.chmod(root, 0o700)
        c = os.path.join(root, "c")
        os.makedirs(c)
        shutil.copy(os.path.join(roamer_dir, "COMMAND.COM"), c)
        shutil.copy(os.path.join(build_dir, "tests", "dos", "TICKS.COM"), c)
        with open(os.path.join(c, "T.BAT"), "w") as f:
            f.write("@echo off\r\nticks C:\\TICKS.TXT\r\n")
        total_s = STOP_AFTER_S + stop_s + AFTER_S + 2
        _, env = dos_start_bench.headless_dos_machine(
            root, "C = %s\n" % c, keys="wait %d Esc\n" % (1000 * total_s),
            programs="dos_cycles = %s\n" % cycles)
        proc = subprocess.Popen([os.path.join(c, "COMMAND.COM"), "/C", "t"], cwd=c, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        out = os.path.join(c, "TICKS.TXT")
        stamped, stop_at, continued = [], None, None
        try:
            while proc.poll() is None:
                now = time.monotonic()
                for line in lines_of(out)[len(stamped):]:
                    stamped.append((now, int(line[1]), int(line[2])))
                if stamped and stop_at is None and now - stamped[0][0] >= STOP_AFTER_S:
                    pid = dosbox_pid(root)
                    os.kill(pid, signal.SIGSTOP)
                    stop_at = now
                    time.sleep(stop_s)
                    os.kill(pid, signal.SIGCONT)
                    continued = time.monotonic()
                if continued and now - continued >= AFTER_S:
                    break
                time.sleep(0.002)
        finally:
            pid = dosbox_pid(root)
            if pid:
                os.killpg(pid, signal.SIGKILL)
            proc.wait()
        return stamped, stop_at, continued


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build", "dev"))
    parser.add_argument("--stop", type=float, default=4)
    parser.add_argument("--cycles", nargs="*", default=["auto", "max"])
    args = parser.parse_args()
    for cycles in args.cycles:
        stamped, stop_at, continued = stop_round(os.path.abspath(args.build), cycles, args.stop)
        if not stamped or stop_at is None:
            sys.exit("TICKS.COM wrote no lines with cycles=%s" % cycles)
        first_host, first_ticks, _ = stamped[0]
        print("cycles=%s, stopped %.1f s to %.1f s after the first line"
              % (cycles, stop_at - first_host, continued - first_host))
        print("| host s | BIOS ticks | by the host's clock | behind, s | turns per tick |")
        print("|---|---|---|---|---|")
        next_second = 0
        after_continue = 0
        for host, ticks, turns in stamped:
            since = host - first_host
            if since >= continued - first_host:
                after_continue += 1
            if since < next_second and not 0 < after_continue <= FIRST_TICKS_SHOWN:
                continue
            next_second = int(since) + 1
            expected = since * TICKS_PER_SECOND
            print("| %.2f | %d | %.0f | %.2f | %d |" % (
                since, ticks - first_ticks, expected,
                (expected - (ticks - first_ticks)) / TICKS_PER_SECOND, turns))
        print()


if __name__ == "__main__":
    main()
