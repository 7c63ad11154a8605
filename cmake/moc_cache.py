#!/usr/bin/env python3
"""Keeps Qt moc's output across checkouts, as the compiler cache does for compiles.

Called by the wrapper each build generates (cmake/moc_cache.cmake) in place of moc:

    moc_cache.py --real-moc <moc> --source-root <dir> --build-root <dir> -- <moc arguments...>

A run of moc over one input with `-o` is looked up in the store (QX_MOC_CACHE_DIR, by default
~/.cache/qxmodeler-moc). The key is moc's identity, the arguments with the two roots written
as placeholders, where the output goes and where the input lies (relative to the roots, and
relative to each other: moc includes the input by that path), the input's text and that of the
`--include`d files. An entry holds moc's output, its dependency file and messages (roots as
placeholders) and every file the dependency file names with its hash (files outside both roots,
such as Qt's headers: size and times). A hit whose recorded files all still match writes the
output and the dependency file with this build's roots; anything else runs the real moc and
stores what it wrote. Every other call goes straight to the real moc, and so does every failure
of the store: the cache never leaves a wrong or missing output behind.
"""

import hashlib
import json
import os
import random
import re
import sys
import time

# Changed whenever what an entry holds or how it is keyed changes.
FORMAT = "qx-moc-cache 1"
SOURCE_TOKEN = "@QX_SOURCE_ROOT@"
BUILD_TOKEN = "@QX_BUILD_ROOT@"
DEFAULT_MAX_SIZE = 512 * 1024 * 1024
# Options of moc that take their value as the next argument.
VALUE_OPTIONS = {"-o", "-I", "-F", "-D", "-U", "-M", "-p", "-f", "-b", "-n", "--include",
                 "--compiler-flavor", "--dep-file-rule-name"}
# Options whose runs are left to the real moc: they write elsewhere or write nothing.
PASS_OPTIONS = {"-h", "--help", "--help-all", "-v", "--version", "-E", "--output-json",
                "--collect-json", "--debug-includes", "--dep-file-path"}


class Uncacheable(Exception):
    """This run is not one the cache handles: the real moc does it."""


def sha256_file(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


class Roots:
    """The source and the build root of this build and the placeholders that stand for them."""

    def __init__(self, source, build):
        self.source = os.path.abspath(source)
        self.build = os.path.abspath(build)
        for root in (self.source, self.build):
            if root == "/" or re.search(r"[\s\\@]", root):
                raise Uncacheable("root unsuitable for placeholders")
        # The longer root first: the build folder usually lies inside the source folder.
        pairs = sorted([(self.source, SOURCE_TOKEN), (self.build, BUILD_TOKEN)],
                       key=lambda p: len(p[0]), reverse=True)
        self.pairs = pairs
        self.pattern = re.compile("|".join(re.escape(r) + r"(?![^/\s:\"'>])" for r, _ in pairs))
        self.by_root = dict(pairs)

    def hide(self, text):
        if SOURCE_TOKEN in text or BUILD_TOKEN in text:
            raise Uncacheable("text holds a placeholder")
        return self.pattern.sub(lambda m: self.by_root[m.group(0)], text)

    def show(self, text):
        for root, token in self.pairs:
            text = text.replace(token, root)
        return text

    def inside(self, path):
        """True when path lies under one of the roots (its content is hashed then)."""
        path = os.path.abspath(path)
        return any(path == r or path.startswith(r + "/") for r in (self.source, self.build))


class MocRun:
    """One call of moc, parsed; raises Uncacheable for calls the cache leaves alone."""

    def __init__(self, args):
        self.args = args
        self.output = None
        self.input = None
        self.includes = []
        self.dep_file = False
        positional = []
        i = 0
        while i < len(args):
            a = args[i]
            name = a.split("=", 1)[0] if a.startswith("--") else a
            if a.startswith("@") or name in PASS_OPTIONS or a == "-":
                raise Uncacheable(a)
            if a in VALUE_OPTIONS:
                if i + 1 >= len(args):
                    raise Uncacheable("option without value")
                value = args[i + 1]
                if a == "-o":
                    self.output = value
                elif a == "--include":
                    self.includes.append(value)
                i += 2
                continue
            if a.startswith("--include="):
                self.includes.append(a.split("=", 1)[1])
            elif a.startswith("-o") and len(a) > 2:
                self.output = a[2:]
            elif a == "--output-dep-file":
                self.dep_file = True
            elif not a.startswith("-"):
                positional.append(a)
            i += 1
        if self.output is None or len(positional) != 1:
            raise Uncacheable("not one input with -o")
        self.input = positional[0]


def moc_identity(moc):
    st = os.stat(moc)
    return [os.path.realpath(moc), st.st_size, st.st_mtime_ns, st.st_ctime_ns]


def file_stamp(path, roots):
    """What stands for a file's content: its hash inside the roots, else its size and times."""
    if roots.inside(path):
        return "sha256:" + sha256_file(path)
    st = os.stat(path)
    return "stat:%d:%d:%d" % (st.st_size, st.st_mtime_ns, st.st_ctime_ns)


def make_key(moc, run, roots):
    out = os.path.abspath(run.output)
    src = os.path.abspath(run.input)
    parts = {
        "format": FORMAT,
        "moc": moc_identity(moc),
        "args": [roots.hide(a) for a in run.args],
        "output": roots.hide(out),
        "input": roots.hide(src),
        # moc names the input from the output's folder (resolving links).
        "relative": os.path.relpath(os.path.realpath(src), os.path.realpath(os.path.dirname(out))),
        "input_hash": sha256_file(src),
        "includes": [[roots.hide(os.path.abspath(p)), sha256_file(p)] for p in run.includes],
    }
    # What moc is about to read of these files; checked again before the result is stored.
    run.keyed = {src: parts["input_hash"]}
    run.keyed.update((os.path.abspath(p), h) for (_, h), p in zip(parts["includes"], run.includes))
    return hashlib.sha256(json.dumps(parts, sort_keys=True).encode()).hexdigest()


def parse_dep_file(text):
    """The files a Make-style dependency file names (after the rule's target)."""
    text = text.replace("\\\n", " ")
    tokens = re.findall(r"(?:\\.|[^\s\\])+", text)
    if not tokens or not tokens[0].endswith(":"):
        # The rule may be "target : deps"; moc writes "target: deps".
        if len(tokens) < 2 or tokens[1] != ":":
            raise Uncacheable("unexpected dependency file")
        tokens = tokens[2:]
    else:
        tokens = tokens[1:]
    return [re.sub(r"\\(.)", r"\1", t) for t in tokens]


def write_atomic(path, data):
    """Writes data to path through a temporary file beside it and a rename."""
    folder = os.path.dirname(os.path.abspath(path))
    tmp = os.path.join(folder, ".%s.%d.%x.tmp" % (os.path.basename(path), os.getpid(),
                                                 random.getrandbits(32)))
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise


class Store:
    def __init__(self):
        self.dir = os.environ.get("QX_MOC_CACHE_DIR") or os.path.join(
            os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "qxmodeler-moc")
        try:
            self.max_size = int(os.environ.get("QX_MOC_CACHE_MAXSIZE", DEFAULT_MAX_SIZE))
        except ValueError:
            self.max_size = DEFAULT_MAX_SIZE

    def path(self, key):
        return os.path.join(self.dir, key[:2], key[2:])

    def load(self, key):
        """The entry's header and output, or None when there is none or it is unusable."""
        try:
            with open(self.path(key), "rb") as f:
                blob = f.read()
        except OSError:
            return None
        try:
            head, output = blob.split(b"\n", 1)
            meta = json.loads(head)
            if meta.get("format") != FORMAT or \
                    hashlib.sha256(output).hexdigest() != meta["output_hash"]:
                return None
            return meta, output
        except Exception:  # not an entry of this format
            return None

    def save(self, key, meta, output):
        path = self.path(key)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        meta = dict(meta, format=FORMAT, output_hash=hashlib.sha256(output).hexdigest())
        write_atomic(path, json.dumps(meta, sort_keys=True).encode() + b"\n" + output)
        if random.random() < 1 / 64:
            self.trim()

    def touch(self, key):
        try:
            os.utime(self.path(key))
        except OSError:
            pass

    def trim(self):
        """Above its size, drops the least recently used entries down to three quarters."""
        entries = []
        total = 0
        for sub in os.scandir(self.dir):
            if not sub.is_dir(follow_symlinks=False):
                continue
            for e in os.scandir(sub.path):
                try:
                    st = e.stat(follow_symlinks=False)
                except OSError:
                    continue
                entries.append((st.st_mtime, st.st_size, e.path))
                total += st.st_size
        if total <= self.max_size:
            return
        for _, size, path in sorted(entries):
            try:
                os.unlink(path)
            except OSError:
                continue
            total -= size
            if total <= self.max_size * 3 // 4:
                break


def run_real(moc, args, capture):
    if not capture:
        os.execv(moc, [moc] + args)
    import subprocess  # only on a miss: a hit starts quicker without it
    return subprocess.run([moc] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def try_hit(meta, output, run, roots):
    for path, stamp in meta["deps"]:
        if file_stamp(roots.show(path), roots) != stamp:
            return False
    if run.dep_file:
        write_atomic(run.output + ".d", roots.show(meta["dep_file"]).encode())
    write_atomic(run.output, output)
    sys.stdout.buffer.write(roots.show(meta["stdout"]).encode())
    sys.stderr.buffer.write(roots.show(meta["stderr"]).encode())
    return True


def store_result(store, key, run, roots, result, started):
    """Stores what the real moc wrote. Skipped when the output names the checkout, or when a file
    it read changed while it ran (its recorded hash might not be that of the text moc saw): the
    keyed files must still have the hashes of the key, the others must be older than the run
    (less the kernel's coarse clock step)."""
    with open(run.output, "rb") as f:
        output = f.read()
    for root in (roots.source, roots.build, os.path.realpath(roots.source),
                 os.path.realpath(roots.build)):
        if root.encode() in output:
            return
    deps = [os.path.abspath(p) for p in [run.input] + run.includes]
    dep_text = ""
    if run.dep_file:
        with open(run.output + ".d", "rb") as f:
            dep_text = f.read().decode()
        deps += parse_dep_file(dep_text)
    out = os.path.abspath(run.output)
    stamps = {}
    for p in deps:
        if p == out:
            continue
        stamp = file_stamp(p, roots)
        if p in run.keyed:
            if sha256_file(p) != run.keyed[p]:
                return
        elif os.stat(p).st_mtime_ns >= started - 20_000_000:
            return
        stamps[roots.hide(p)] = stamp
    meta = {
        "deps": sorted(stamps.items()),
        "dep_file": roots.hide(dep_text),
        "stdout": roots.hide(result.stdout.decode()),
        "stderr": roots.hide(result.stderr.decode()),
    }
    store.save(key, meta, output)


def main(argv):
    try:
        sep = argv.index("--")
        opts, args = argv[:sep], argv[sep + 1:]
        moc = opts[opts.index("--real-moc") + 1]
        source = opts[opts.index("--source-root") + 1]
        build = opts[opts.index("--build-root") + 1]
    except (ValueError, IndexError):
        sys.stderr.write("moc_cache.py: --real-moc, --source-root, --build-root and -- expected\n")
        return 2

    try:
        roots = Roots(source, build)
        run = MocRun(args)
        key = make_key(moc, run, roots)
        store = Store()
    except Exception:  # not a run the cache handles, or the store is unusable
        run_real(moc, args, capture=False)

    entry = store.load(key)
    if entry is not None:
        try:
            if try_hit(entry[0], entry[1], run, roots):
                store.touch(key)
                return 0
        except Exception:
            pass  # a bad entry: the real moc below writes both files again

    started = time.time_ns()
    result = run_real(moc, args, capture=True)
    sys.stdout.buffer.write(result.stdout)
    sys.stderr.buffer.write(result.stderr)
    sys.stdout.flush()
    sys.stderr.flush()
    if result.returncode == 0:
        try:
            store_result(store, key, run, roots, result, started)
        except Exception:
            pass  # nothing stored; the output of the real moc stands
    return result.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
