"""Makes the batched units' groups (cmake/unity.cmake): which of a target's sources compile together.

Usage: unity_groups.py <source root> <members file> <groups file> <batch> <apart list> <scan cache>

<members file> holds a line per target, "<target>\t<source>;<source>;...", the sources from the
source root in the target's order. Each source goes into the first group of its target that has
room and holds no source it may not meet, else into a new group; <groups file> gets a line per
group, "<target>\t<source>;<source>;...".

Two sources may not meet when both declare a file-local name (in an anonymous namespace, or a
`static` function or variable at namespace scope) of one spelling: in one unit that is a
redefinition, or worse, a call in one source that binds to the other's overload without any
error. The names come from a scan of the source text (comments, literals and preprocessor
lines left out), kept per file in <scan cache> by size and time. Pairs the scan cannot see
(names a using-directive of one source makes ambiguous in another, say) are listed in <apart
list> as two paths on one line.
"""
import json
import os
import re
import sys

_TOKENS = re.compile(r"""
    //[^\n]*                                  # line comment
  | /\*.*?\*/                                 # block comment
  | (?:u8|[uUL])?R"(?P<delim>[^(\s"\\]{0,16})\(.*?\)(?P=delim)"   # raw string
  | (?:u8|[uUL])?"(?:\\.|[^"\\\n])*"          # string
  | (?<![0-9A-Za-z_])(?:u8|[uUL])?'(?:\\.|[^'\\\n])+'   # character (not a digit separator)
  | ^[ \t]*\#(?:\\\n|[^\n])*                  # preprocessor line, with continuations
""", re.S | re.M | re.X)

_KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "decltype", "alignof", "noexcept",
             "static_assert", "operator", "alignas", "__attribute__", "requires", "throw", "new",
             "delete", "catch", "const", "constexpr", "int", "void", "auto", "bool", "char",
             "double", "float", "long", "short", "unsigned", "signed"}


_BRACES = re.compile(r"[{}]")


def strip(text):
    """The text without comments, literals and preprocessor lines (newlines kept)."""
    return _TOKENS.sub(lambda m: '""' if m.group(0)[-1:] in "\"'" else "\n" * m.group(0).count("\n"), text)


def _declared(statement):
    """The names a declaration at namespace scope declares (best effort, over-approximate)."""
    s = " ".join(statement.split())
    s = re.sub(r"\[\[.*?\]\]", " ", s).strip()
    s = re.sub(r"^template\s*<.*?>\s*(?=(?:class|struct|union|enum|using|static|inline|constexpr|[\w:]+\s))", "", s)
    if not s or s.startswith(("using namespace", "extern ", "friend ")):
        return set()
    if re.match(r"using\s+[\w:]+::\w+\s*$", s):
        return set()  # a using-declaration: the same entity may be named again
    m = re.match(r"(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+(?:alignas\([^)]*\)\s*)?(\w+)", s)
    if m and "(" not in s:
        return {m.group(1)}
    m = re.match(r"using\s+(\w+)\s*=", s)
    if m:
        return {m.group(1)}
    if s.startswith("typedef"):
        m = re.search(r"(\w+)\s*(?:\[[^\]]*\])*\s*$", re.sub(r"\(\s*\*\s*(\w+)\s*\).*", r" \1", s))
        return {m.group(1)} if m else set()
    head = re.split(r"=|\{", s, maxsplit=1)[0]
    # A function: the first name followed by "(" outside template brackets.
    depth = 0
    for m in re.finditer(r"[<>]|(operator\s*\S+?|\w+)\s*\(", head):
        if m.group(0) in "<>":
            depth += 1 if m.group(0) == "<" else -1
            continue
        if depth > 0:
            continue
        name = m.group(1)
        if name.startswith("operator") or head[:m.start()].rstrip().endswith("::"):
            return set()  # an operator or an out-of-line member: not a file-local name
        if name in _KEYWORDS:
            break
        if re.fullmatch(r"[A-Z][A-Z0-9_]*", name):
            return set()  # a macro's use (a test case, say), not a declaration
        return {name}
    # A variable (or several): the names before an initialiser, a bound or the end.
    names = set()
    for part in re.split(r",(?![^<]*>)", s.rstrip(";")):
        m = re.search(r"(\w+)\s*(?:\[[^\]]*\]\s*)*(?:=.*|\{.*|\(.*)?$", part.strip())
        if m and m.group(1) not in _KEYWORDS and not m.group(1).isdigit():
            names.add(m.group(1))
    return names


def file_locals(text):
    """File-local names a source declares: in anonymous namespaces, or static at namespace scope."""
    t = strip(text)
    names = set()
    stack = []  # the open braces: ("ns", "a::b"), ("anon", ""), ("extern", "")
    start = 0
    for m in re.finditer(r"[{};]", t):
        pos = m.start()
        if pos < start:
            continue
        char = m.group(0)
        if char == "}":
            if stack:
                stack.pop()
            start = pos + 1
            continue
        # Bodies are skipped below, so every open brace here is a namespace's (or extern "C").
        space = "::".join(name for kind, name in stack if kind == "ns")
        statement = t[start:pos]
        flat = " ".join(statement.split())
        local = any(kind == "anon" for kind, _ in stack) or re.match(r"^(?:template\s*<.*?>\s*)?(?:\[\[.*?\]\]\s*)?(?:(?:inline|constexpr|const|thread_local)\s+)*static\b", flat)
        if char == ";":
            if local:
                names |= {(space, name) for name in _declared(statement)}
            start = pos + 1
            continue
        # "{": a namespace opens, or a definition whose body is skipped.
        ns = re.search(r"(?:^|[\s;])(?:inline\s+)?namespace(\s+[\w:]+)?\s*$", flat)
        if ns:
            inner = (ns.group(1) or "").strip()
            stack.append(("ns", inner) if inner else ("anon", ""))
            start = pos + 1
            continue
        if re.fullmatch(r'extern\s*""', flat):
            stack.append(("extern", ""))
            start = pos + 1
            continue
        if local:
            names |= {(space, name) for name in _declared(statement)}
        depth, end = 1, pos + 1
        while depth and end < len(t):
            close = _BRACES.search(t, end)
            if not close:
                end = len(t)
                break
            depth += 1 if close.group(0) == "{" else -1
            end = close.end()
        # A class or an initialised variable ends at the ";" after its braces (and the names
        # of any objects it declares).
        after = re.match(r"\s*(?:\w+(?:\s*,\s*\w+)*)?\s*;", t[end:])
        if after:
            end += after.end()
        start = end
    return names


def _file_locals_cached(root, relative, cache, scanned):
    path = os.path.join(root, relative)
    st = os.stat(path)
    key = [st.st_size, st.st_mtime_ns]
    entry = cache.get(relative)
    if entry and entry[0] == key:
        return {tuple(n) for n in entry[1]}
    with open(path, encoding="utf-8", errors="replace") as f:
        names = file_locals(f.read())
    cache[relative] = [key, sorted(names)]
    scanned.append(relative)
    return names


def _encloses(outer, inner):
    return not outer or inner == outer or inner.startswith(outer + "::")


def meet(names, taken):
    """Whether file-local names (namespace, name) meet those taken by a group ({name: spaces}):
    one name in one namespace, or in namespaces one of which encloses the other (where code of
    one source would see the other's name)."""
    for space, name in names:
        for other in taken.get(name, ()):
            if _encloses(space, other) or _encloses(other, space):
                return True
    return False


def groups_of(members, batch, locals_of, apart_pairs):
    """First fit: each source joins the first group with room and nothing it may not meet."""
    groups = []  # [sources, {name: spaces}]
    for source in members:
        names = locals_of(source)
        for group in groups:
            if len(group[0]) >= batch or meet(names, group[1]):
                continue
            if any(frozenset((source, other)) in apart_pairs for other in group[0]):
                continue
            break
        else:
            group = [[], {}]
            groups.append(group)
        group[0].append(source)
        for space, name in names:
            group[1].setdefault(name, set()).add(space)
    return [g[0] for g in groups]


def read_apart(path):
    """The sources listed alone in <apart list>, and its pairs."""
    alone, pairs = set(), set()
    with open(path) as f:
        for line in f:
            fields = line.split("#")[0].split()
            if len(fields) == 1:
                alone.add(fields[0])
            elif len(fields) == 2:
                pairs.add(frozenset(fields))
    return alone, pairs


def _write(path, text):
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def main():
    root, members_file, groups_file, batch, apart, cache_file = sys.argv[1:7]
    batch = max(1, int(batch))
    try:
        with open(cache_file) as f:
            cache = json.load(f)
    except (OSError, ValueError):
        cache = {}
    _, pairs = read_apart(apart)
    lines = []
    scanned = []
    with open(members_file) as f:
        for line in f:
            target, _, sources = line.rstrip("\n").partition("\t")
            members = [s for s in sources.split(";") if s]
            for group in groups_of(members, batch, lambda s: _file_locals_cached(root, s, cache, scanned), pairs):
                lines.append(f"{target}\t{';'.join(group)}\n")
    _write(groups_file, "".join(lines))
    if scanned:
        _write(cache_file, json.dumps(cache))
    return 0


if __name__ == "__main__":
    sys.exit(main())
