#!/usr/bin/env python3
"""Test of the moc cache (cmake/moc_cache.py) over a header in two temporary checkouts.

    moc_cache_test.py <real moc> [-I<Qt include folder>...]

The real moc is called through a shim that counts its runs. A second checkout at another folder
must find the first one's run in the store and get output and dependency file byte for byte as
the real moc writes them there; a change of a header that the input includes must run moc again;
a broken or unusable store must fall back to the real moc with the right output.
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WRAPPER = os.path.join(HERE, "moc_cache.py")

HEADER_A = """#pragma once
#include <QObject>
#include "widgets/Props.h"

class Gauge : public QObject
{
    Q_OBJECT
    GAUGE_PROPERTIES
public:
    int level() const { return 0; }
signals:
    void changed();
};
"""
PROPS_ONE = "#pragma once\n#define GAUGE_PROPERTIES Q_PROPERTY(int level READ level)\n"
PROPS_TWO = ("#pragma once\n#define GAUGE_PROPERTIES Q_PROPERTY(int level READ level NOTIFY changed)"
             " Q_CLASSINFO(\"kind\", \"meter\")\n")

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def write(path, text, age=5):
    """Writes a file dated a few seconds back, as a checkout's files are."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    st = os.stat(path)
    os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns - age * 10**9))


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Checkout:
    def __init__(self, base, name, moc, qt_includes):
        self.src = os.path.join(base, name)
        self.build = os.path.join(self.src, "build")
        self.moc = moc
        write(os.path.join(self.src, "widgets/Gauge.h"), HEADER_A)
        write(os.path.join(self.src, "widgets/Props.h"), PROPS_ONE)
        write(os.path.join(self.build, "gauge_autogen/moc_predefs.h"), "#define __GNUC__ 12\n")
        os.makedirs(os.path.join(self.build, "gauge_autogen/XYZ"), exist_ok=True)
        self.out = os.path.join(self.build, "gauge_autogen/XYZ/moc_Gauge.cpp")
        self.args = ["-DQT_CORE_LIB", "-I" + self.src, "-I" + self.build] + qt_includes + [
            "--include", os.path.join(self.build, "gauge_autogen/moc_predefs.h"),
            "--output-dep-file", "-o", self.out, os.path.join(self.src, "widgets/Gauge.h")]

    def wrapped(self, args=None, store=None):
        env = dict(os.environ, QX_MOC_CACHE_DIR=store)
        return subprocess.run([sys.executable, WRAPPER, "--real-moc", self.moc, "--source-root",
                               self.src, "--build-root", self.build, "--"] + (args or self.args),
                              env=env, capture_output=True)

    def direct(self, moc):
        """Output and dependency file of the real moc itself, here."""
        result = subprocess.run([moc] + self.args, capture_output=True)
        assert result.returncode == 0, result.stderr
        return read(self.out), read(self.out + ".d")

    def written(self):
        return read(self.out), read(self.out + ".d")


def main():
    real_moc = sys.argv[1]
    qt_includes = sys.argv[2:]
    base = tempfile.mkdtemp(prefix="qx-moc-cache-test-")
    try:
        runs = os.path.join(base, "runs")
        shim = os.path.join(base, "moc")
        with open(shim, "w") as f:
            f.write('#!/bin/sh\necho run >> "%s"\nexec "%s" "$@"\n' % (runs, real_moc))
        os.chmod(shim, 0o755)

        def moc_runs():
            return len(read(runs).splitlines()) if os.path.exists(runs) else 0

        store = os.path.join(base, "store")
        a = Checkout(base, "first", shim, qt_includes)
        b = Checkout(base, "second-clone", shim, qt_includes)

        r = a.wrapped(store=store)
        check(r.returncode == 0 and moc_runs() == 1, "first checkout: moc runs (a miss)")
        first = a.written()
        check(first == a.direct(real_moc), "first checkout: output as the real moc's")

        before = moc_runs()
        r = b.wrapped(store=store)
        check(r.returncode == 0 and moc_runs() == before, "second checkout: a hit, moc not run")
        hit = b.written()
        check(hit[0] == first[0], "second checkout: output byte for byte as the first's")
        check(hit == b.direct(real_moc), "second checkout: output and dependency file as the "
              "real moc writes them there")
        check(b"second-clone" in hit[1] and b"first" not in hit[1],
              "second checkout: dependency file names its own folder")

        write(os.path.join(b.src, "widgets/Props.h"), PROPS_TWO)
        before = moc_runs()
        r = b.wrapped(store=store)
        changed = b.written()
        check(r.returncode == 0 and moc_runs() == before + 1,
              "included header changed: a miss, moc runs")
        check(changed == b.direct(real_moc) and changed[0] != hit[0],
              "included header changed: the new output")
        before = moc_runs()
        b.wrapped(store=store)
        check(moc_runs() == before and b.written() == changed, "changed header: a hit again")

        # Every entry broken in a different way: each run falls back to the real moc.
        entries = [os.path.join(d, f) for d, _, files in os.walk(store) for f in files]
        check(len(entries) == 1, "one entry stored (the changed header replaced it)")
        for name, damage in (("garbage", b"not an entry"), ("empty", b""),
                             ("a list for a header", b"[]\nxyz"), ("another output", None)):
            for entry in entries:
                if damage is None:  # the right header over another output
                    head, out = read(entry).split(b"\n", 1)
                    damaged = head + b"\n" + out.replace(b"Gauge", b"Gauxe")
                else:
                    damaged = damage
                with open(entry, "wb") as f:
                    f.write(damaged)
            os.unlink(b.out)
            before = moc_runs()
            r = b.wrapped(store=store)
            check(r.returncode == 0 and moc_runs() == before + 1 and b.written() == changed,
                  "broken entry (%s): the real moc's output" % name)

        # A store that cannot be used at all: a plain file in its place.
        blocked = os.path.join(base, "blocked")
        write(blocked, "a file, not a folder\n")
        os.unlink(b.out)
        before = moc_runs()
        r = b.wrapped(store=blocked)
        check(r.returncode == 0 and moc_runs() == before + 1 and b.written() == changed,
              "unusable store: the real moc's output")

        # Calls that are not one input with -o go straight through.
        r = b.wrapped(args=["-v"], store=store)
        version = subprocess.run([real_moc, "-v"], capture_output=True)
        check(r.returncode == 0 and r.stdout == version.stdout, "-v passed through")
        missing = b.args[:-1] + [os.path.join(b.src, "widgets/Missing.h")]
        r = b.wrapped(args=missing, store=store)
        check(r.returncode != 0, "a failing moc run fails")
    finally:
        shutil.rmtree(base, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
