#!/usr/bin/env python3
"""A headless data export killed while it writes leaves nothing behind, and the next start writes the
file as usual.

Usage: export_kill.py TARVELO [KILLS]   (default: 2 kills per format)
For each of xlsx, mat and txt: the export of half a million rows over an old file is killed with SIGKILL
once the program has a file open for writing in the output folder; afterwards the folder holds only
the input and the old file, unchanged, and the temporary folder (TMPDIR) is empty. Then an export
that is not killed replaces the old file and leaves nothing else.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

ROWS = 500_000


def check(condition, text):
    if not condition:
        print("FAILED:", text)
        sys.exit(1)


def write_data(path):
    with open(path, "w") as f:
        f.write("x a b\n")
        f.writelines("%d %.17g %.17g\n" % (i, i * 1e-3, (i % 977) / 7.0) for i in range(ROWS))


def writing_into(pid, folder):
    """Whether the process has a file of the folder open for writing (the temporary one, named or not)."""
    fds = "/proc/%d/fd" % pid
    try:
        for fd in os.listdir(fds):
            try:
                target = os.readlink(os.path.join(fds, fd))
                with open("/proc/%d/fdinfo/%s" % (pid, fd)) as info:
                    flags = int(info.read().split("flags:")[1].split()[0], 8)
            except (OSError, IndexError, ValueError):
                continue
            if target.startswith(folder + "/") and flags & (os.O_WRONLY | os.O_RDWR):
                return True
    except OSError:
        pass
    return False


def listing(folder):
    return sorted(os.listdir(folder))


def main():
    program = sys.argv[1]
    kills = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    with tempfile.TemporaryDirectory() as root:
        out_folder = os.path.join(root, "out")
        temp = os.path.join(root, "tmp")
        runtime = os.path.join(root, "runtime")
        os.mkdir(out_folder)
        os.mkdir(temp)
        os.mkdir(runtime, 0o700)
        data = os.path.join(out_folder, "data.txt")
        write_data(data)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TMPDIR=temp, XDG_RUNTIME_DIR=runtime)
        for kind in ("xlsx", "mat", "txt"):
            out = os.path.join(out_folder, "out." + kind)
            with open(out, "w") as f:
                f.write("old")
            command = [program, "--export=" + out, "--columns=1:2,1:3", data]
            for kill in range(kills):
                child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                deadline = time.monotonic() + 60
                while not writing_into(child.pid, out_folder) and child.poll() is None:
                    check(time.monotonic() < deadline, "%s: the export never started writing" % kind)
                    time.sleep(0.001)
                check(child.poll() is None, "%s: the export ended before it was killed" % kind)
                child.send_signal(signal.SIGKILL)
                child.wait()
                check(listing(out_folder) == sorted(["data.txt", "out." + kind]),
                      "%s: after kill %d the folder holds %s" % (kind, kill + 1, listing(out_folder)))
                with open(out) as f:
                    check(f.read() == "old", "%s: the old file changed" % kind)
                check(listing(temp) == [], "%s: the temporary folder holds %s" % (kind, listing(temp)))
            subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL)
            check(listing(out_folder) == sorted(["data.txt", "out." + kind]),
                  "%s: after the next start the folder holds %s" % (kind, listing(out_folder)))
            check(os.path.getsize(out) > 3 * ROWS, "%s: the next export is incomplete" % kind)
            if kind == "xlsx":
                check(zipfile.ZipFile(out).testzip() is None, "the next workbook is damaged")
            check(listing(temp) == [], "%s: the temporary folder holds %s" % (kind, listing(temp)))
            os.remove(out)
    print("ok")


if __name__ == "__main__":
    main()
