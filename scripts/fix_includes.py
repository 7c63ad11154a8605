#!/usr/bin/env python3
"""Rewrites project includes as paths from the repository root.

Every `#include "X"` (and `#include <X>` that names one of our own headers) becomes
`#include "dir/.../X"` as seen from the repository root, or from the build folder for the
generated engine headers. A name is found the way the compiler would have found it: beside the
including file first, then anywhere in the tree; when several files share the name, the one
nearest to the including file wins. Qt's moc outputs (`X.moc`, `moc_X.cpp`) stay as they are.

Run it from the checkout after moving files or adding code with bare includes:
    python3 scripts/fix_includes.py [--check]
--check only lists what it would change and exits 1 when anything would.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIP_DIRS = {".git", ".ci"}
SOURCE_EXT = (".h", ".hpp", ".cpp", ".c", ".cc", ".inc", ".mm")
INCLUDE = re.compile(r'^(\s*#\s*include\s*|\s*Q_MOC_INCLUDE\()([<"])([^">]+)([">])(.*)$')
# Headers the build generates from the member lists (into <build>/platform/engine/imf/generated).
GENERATED = re.compile(r"^(Recording)?(Imf|Services)(Interface|Engine|Members)\.h$")
GENERATED_DIR = "platform/engine/imf/generated"


def tree_files():
    files = []
    for d, dirs, names in os.walk(ROOT):
        rel = os.path.relpath(d, ROOT)
        dirs[:] = [x for x in dirs if x not in SKIP_DIRS and not x.startswith("build")]
        if rel.split(os.sep)[0].startswith("build"):
            continue
        for n in names:
            files.append(os.path.normpath(os.path.join(rel, n)).replace(os.sep, "/"))
    return files


def common_prefix_len(a, b):
    pa, pb = a.split("/"), b.split("/")
    n = 0
    while n < min(len(pa), len(pb)) and pa[n] == pb[n]:
        n += 1
    return n


def main():
    check = "--check" in sys.argv
    files = tree_files()
    fileset = set(files)
    by_suffix = {}
    for f in files:
        parts = f.split("/")
        for i in range(len(parts)):
            by_suffix.setdefault("/".join(parts[i:]), []).append(f)
    changed = []
    unresolved = []
    for f in files:
        if not f.endswith(SOURCE_EXT):
            continue
        path = os.path.join(ROOT, f)
        with open(path, encoding="utf-8", errors="surrogateescape") as fh:
            lines = fh.readlines()
        out = []
        dirty = False
        for line in lines:
            m = INCLUDE.match(line.rstrip("\n"))
            if not m:
                out.append(line)
                continue
            lead, open_, name, close, rest = m.groups()
            base = name.rsplit("/", 1)[-1]
            if base.endswith(".moc") or base.startswith("moc_"):
                out.append(line)
                continue
            target = None
            beside = os.path.normpath(os.path.join(os.path.dirname(f), name)).replace(os.sep, "/")
            if open_ == '"' and beside in fileset:
                target = beside
            elif name in fileset and "/" in name:
                target = name
            else:
                cands = by_suffix.get(name, [])
                if not cands and "/" in name:
                    # A path to a file that moved: found again by its name.
                    cands = by_suffix.get(base, [])
                if len(cands) > 1:
                    # A detail header is reached by its folder's path; a bare name means the other.
                    outside = [c for c in cands if "/detail/" not in c]
                    if outside:
                        cands = outside
                if cands:
                    best = max(common_prefix_len(c, f) for c in cands)
                    top = [c for c in cands if common_prefix_len(c, f) == best]
                    if len(top) == 1:
                        target = top[0]
                    else:
                        unresolved.append(f"{f}: {name} is ambiguous: {' '.join(top)}")
                elif GENERATED.match(base):
                    target = f"{GENERATED_DIR}/{base}"
                elif open_ == '"':
                    unresolved.append(f"{f}: {name} not found")
            if target is None:
                out.append(line)
                continue
            new = f'{lead}"{target}"{rest}\n'
            if new != line:
                dirty = True
            out.append(new)
        if dirty:
            changed.append(f)
            if not check:
                with open(path, "w", encoding="utf-8", errors="surrogateescape") as fh:
                    fh.writelines(out)
    for u in unresolved:
        print("unresolved:", u, file=sys.stderr)
    if check:
        for c in changed:
            print("would change:", c)
        return 1 if changed else 0
    print(f"{len(changed)} files rewritten")
    return 0


if __name__ == "__main__":
    sys.exit(main())
