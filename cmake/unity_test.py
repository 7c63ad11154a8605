"""Checks the grouped units of a configured build (cmake/unity.cmake) against its compile commands.

Usage: unity_test.py <source root> <build folder>

- every group names its members from the source root (a fresh clone at another folder must
  compile the same text, or the shared compiler cache misses);
- no source compiles twice in one target, in two groups or in a group and on its own (the
  target's moc output, which joins its last group, included);
- every source listed alone in cmake/unity-apart.txt that the build compiles, compiles on its
  own, and no group holds both sources of a listed pair.
"""
import collections
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unity_groups  # noqa: E402


def main():
    root, build = (os.path.realpath(p) for p in sys.argv[1:3])
    commands = json.load(open(os.path.join(build, "compile_commands.json")))
    apart, pairs = unity_groups.read_apart(os.path.join(root, "cmake", "unity-apart.txt"))
    faults = []
    compiled = collections.defaultdict(collections.Counter)  # target -> source -> times
    direct = collections.defaultdict(set)  # source -> targets compiling it on its own
    units = 0
    for entry in commands:
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        target = re.search(r"CMakeFiles/([^/ ]+)\.dir/", entry["command"]).group(1)
        if "/unity/" not in source:
            compiled[target][source] += 1
            direct[source].add(target)
            continue
        units += 1
        text = open(source).read()
        members = re.findall(r'#include "([^"]+)"', text)
        for pair in pairs:
            if pair <= set(members):
                faults.append(f"{source}: holds {' and '.join(sorted(pair))}, listed as a pair apart")
        for member in members:
            if member.endswith("_autogen/mocs_compilation.cpp"):
                # The target's moc output, named from the group's own folder in the build.
                path = os.path.realpath(os.path.join(os.path.dirname(source), member))
                if os.path.isabs(member) or not path.startswith(build + os.sep):
                    faults.append(f"{source}: names {member} outside the build folder")
                compiled[target][path] += 1
                continue
            if os.path.isabs(member) or member.startswith(".."):
                faults.append(f"{source}: names {member} by an absolute or outside path")
            compiled[target][os.path.join(root, member)] += 1
    for target, sources in compiled.items():
        for source, times in sources.items():
            if times > 1:
                faults.append(f"{target}: {os.path.relpath(source, root)} compiles {times} times")
    for relative in sorted(apart):
        path = os.path.join(root, relative)
        for target, sources in compiled.items():
            if path in sources and target not in direct[path]:
                faults.append(f"{target}: {relative} is listed apart but compiles in a group")
    if units == 0:
        faults.append("no grouped unit in this build (configured with -DQX_UNITY=OFF?)")
    for fault in faults:
        print(fault)
    print(f"{units} grouped units, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
