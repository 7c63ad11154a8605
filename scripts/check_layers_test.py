"""Checks scripts/check_layers on small trees: what each row lets a folder include, sibling
folders that include each other, bare includes, and the tests' wider reach."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers")

LAYERS = """\
lib                lib platform
lib/low            lib/low platform
lib/high           lib/high lib/low platform
lib/side           lib/side platform
platform           platform
"""

BASE = {
    "platform/Base.h": "",
    "lib/low/Low.h": '#include "platform/Base.h"\n',
    "lib/high/High.h": '#include "lib/low/Low.h"\n',
    "lib/side/Side.h": "",
}


def run(files, layers=LAYERS):
    with tempfile.TemporaryDirectory() as root:
        tree = dict(BASE, **files)
        tree["scripts/layers.txt"] = layers
        for path, text in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as fh:
                fh.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayers(unittest.TestCase):
    # (what, files added to the base tree, rows of layers.txt added, the faults' lines or [])
    CASES = [
        ("the base tree stands in its floors", {}, "", []),
        ("a lower floor includes a higher floor's header",
         {"lib/low/Low.cpp": '#include "lib/high/High.h"\n'}, "",
         ['lib/low/Low.cpp:1: includes "lib/high/High.h", outside what lib/low may reach',
          "lib/high and lib/low include each other"]),
        ("a folder includes a sibling its row does not name",
         {"lib/side/Side.cpp": '#include "lib/low/Low.h"\n'}, "",
         ['lib/side/Side.cpp:1: includes "lib/low/Low.h", outside what lib/side may reach']),
        ("siblings that include each other are refused even when their rows allow it",
         {"lib/low/Low.cpp": '#include "lib/high/High.h"\n'},
         "lib/low            lib/low lib/high platform\n",
         ["lib/high and lib/low include each other (lib/high/High.h:1; lib/low/Low.cpp:1)"]),
        ("a knot row excuses nothing",
         {"lib/low/Low.cpp": '#include "lib/high/High.h"\n'},
         "lib/low            lib/low lib/high platform\nknot lib/low lib/high\n",
         ["lib/high and lib/low include each other"]),
        ("a bare include", {"lib/low/Low.cpp": '#include "Low.h"\n'}, "",
         ['lib/low/Low.cpp:1: bare include "Low.h"']),
        ("tests reach every floor of their library and do not make siblings cross",
         {"lib/low/tests/test_low.cpp": '#include "lib/high/High.h"\n#include "lib/side/Side.h"\n'},
         "", []),
    ]

    def test_cases(self):
        for what, files, rows, faults in self.CASES:
            with self.subTest(what):
                layers = LAYERS
                for row in rows.splitlines():
                    folder = row.split()[0]
                    lines = [l for l in layers.splitlines() if l.split()[0] != folder]
                    layers = "\n".join(lines + [row]) + "\n"
                code, out = run(files, layers)
                self.assertEqual(code, 1 if faults else 0, out)
                lines = out.splitlines()
                if faults:
                    self.assertEqual(len(lines), len(faults), out)
                for fault in faults:
                    self.assertTrue(any(line.startswith(fault) for line in lines), out)


if __name__ == "__main__":
    unittest.main()
