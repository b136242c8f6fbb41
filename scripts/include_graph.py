#!/usr/bin/env python3
"""Include graph of the program's own sources.

Reads every `#include "..."` in the subsystem and layer folders (never the build trees, tests,
benchmarks or fuzz targets unless asked), resolves each against the repository root (the include
root) or the including file's own folder, and reports:

  * the strongly connected components of the file graph (files that reach each other, i.e. circles),
  * the folder-level dependencies, with every edge that points upward in the layer order.

A folder that builds a second, lower library of its state (`set(<folder>_state_sources ...)` in its
CMakeLists.txt: the shell's shared state, the chart window's views) counts as two layers: those
sources, and the headers only they and their siblings define, form `<folder>:state`, under the
subsystems that read it.

A header and its source are one unit for the circles (`Foo.h` + `Foo.cpp` -> `Foo`), since a .cpp
including a higher header closes the circle just as well as the header would.

Exit status 1 when a circle through two folders or an upward folder edge is found; the test suite
runs it as a check.
"""

import argparse
import os
import signal
import re
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Bottom first. A folder may include only folders at its own level or below. The layers in place
# of the platform count as one level here; the subsystems are the point. Above them: the shared
# state of the shell and the chart window's views, the serial and NMEA code, the user database on
# its records, the overlays and editing modes (which reach the chart window through interfaces of
# their own, such as TEditView and StoredObjectWindow), the chart window that hosts them, the
# dialogs opened on it (which the chart window reaches through TChartDialogs), and the
# application on top.
LAYERS = [
    ["platform/os", "platform/serial", "platform/isam", "platform/zip", "platform/tides",
     "platform/chart", "platform/ui", "companions"],
    ["resources"],
    ["shell:state", "chartwin:state"],
    ["navio"],
    ["userdata"],
    ["routes"],
    ["chartwin"],
    ["dialogs"],
    ["shell"],
]
PROGRAM_DIRS = [d for level in LAYERS for d in level]
EXTRA_DIRS = ["tests", "bench", "fuzz"]
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


# unit -> "<folder>:state" for the units built into a folder's state library.
STATE_UNITS = {}
STATE_SOURCES_RE = re.compile(r"set\((\w+)_state_sources([^)]*)\)")


def folder_of(path):
    if unit_of(path) in STATE_UNITS:
        return STATE_UNITS[unit_of(path)]
    for d in sorted(PROGRAM_DIRS + EXTRA_DIRS, key=len, reverse=True):
        if path == d or path.startswith(d + "/"):
            return d
    return path.split("/")[0]


def level_of(folder):
    for i, level in enumerate(LAYERS):
        if folder in level:
            return i
    return None


def collect(dirs):
    files = []
    for d in dirs:
        top = os.path.join(ROOT, d)
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames[:] = [n for n in dirnames if not n.startswith("build")]
            for n in filenames:
                if n.endswith(SOURCE_EXT):
                    files.append(os.path.relpath(os.path.join(dirpath, n), ROOT))
    return sorted(files)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def build_graph(files):
    known = set(files)
    edges = defaultdict(set)
    for f in files:
        with open(os.path.join(ROOT, f), encoding="utf-8", errors="replace") as fh:
            text = strip_comments(fh.read())
        for inc in INCLUDE_RE.findall(text):
            local = os.path.normpath(os.path.join(os.path.dirname(f), inc))
            if inc in known:
                edges[f].add(inc)
            elif local in known:
                edges[f].add(local)
    return edges


def unit_of(path):
    return os.path.splitext(path)[0]


def find_state_units(files, edges):
    """The units of each folder's state library, as its CMakeLists.txt lists the sources; a header
    without a source of its own goes with them when a state source includes it."""
    known = set(files)
    for folder in PROGRAM_DIRS:
        cmake = os.path.join(ROOT, folder, "CMakeLists.txt")
        if not os.path.exists(cmake):
            continue
        with open(cmake, encoding="utf-8") as fh:
            for name, listed in STATE_SOURCES_RE.findall(fh.read()):
                label = f"{folder}:state"
                sources = [f"{folder}/{n}" for n in listed.split()]
                for src in sources:
                    STATE_UNITS[unit_of(src)] = label
                for src in sources:
                    for inc in edges.get(src, ()):
                        header_only = not any(unit_of(inc) + ext in known for ext in (".cpp", ".cc", ".c"))
                        if header_only and inc.startswith(folder + "/"):
                            STATE_UNITS[unit_of(inc)] = label


def tarjan(nodes, edges):
    index, low, on_stack, stack, out = {}, {}, set(), [], []
    counter = [0]
    sys.setrecursionlimit(100000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                comp.append(w)
                if w == v:
                    break
            out.append(sorted(comp))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return out


def print_path(start, goal, edges, key):
    """Breadth-first over units, printing the file edge taken at each step."""
    by_unit = defaultdict(list)
    for f, targets in edges.items():
        for t in targets:
            if key(f) != key(t):
                by_unit[key(f)].append((f, t))
    came = {start: None}
    queue = [start]
    while queue:
        u = queue.pop(0)
        if u == goal:
            steps = []
            while came[u]:
                f, t = came[u]
                steps.append(f"{f} -> {t}")
                u = key(f)
            print("\n".join(reversed(steps)) if steps else f"{start} is {goal}")
            return 0
        for f, t in sorted(by_unit[u]):
            if key(t) not in came:
                came[key(t)] = (f, t)
                queue.append(key(t))
    print(f"no include path from {start} to {goal}")
    return 1


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--with-tests", action="store_true", help="also read tests/, bench/ and fuzz/")
    ap.add_argument("--files", action="store_true", help="list the file edges behind each upward folder edge")
    ap.add_argument("--by-file", action="store_true",
                    help="circles over single files instead of header+source units")
    ap.add_argument("--path", nargs=2, metavar=("FROM", "TO"),
                    help="print one shortest include path between two units "
                         "(e.g. navio/SerialPorts shell/StartupSettings)")
    args = ap.parse_args()
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)

    dirs = PROGRAM_DIRS + (EXTRA_DIRS if args.with_tests else [])
    files = collect(dirs)
    edges = build_graph(files)
    find_state_units(files, edges)

    key = (lambda p: p) if args.by_file else unit_of
    unit_edges = defaultdict(set)
    for f, targets in edges.items():
        for t in targets:
            if key(f) != key(t):
                unit_edges[key(f)].add(key(t))
    units = {key(f) for f in files}
    if args.path:
        return print_path(args.path[0], args.path[1], edges, key)
    circles = [c for c in tarjan(units, unit_edges) if len(c) > 1]
    circles.sort(key=len, reverse=True)

    print(f"{len(files)} files, {sum(len(t) for t in edges.values())} include edges")
    across = [c for c in circles if len({folder_of(u) for u in c}) > 1]
    within = [c for c in circles if len({folder_of(u) for u in c}) == 1]
    kind = "files" if args.by_file else "header+source units"
    print(f"\nCircles across folders ({kind}): {len(across)}")
    for c in across:
        folders = sorted({folder_of(u) for u in c})
        print(f"  {len(c)} through {', '.join(folders)}: " + ", ".join(c))
    print(f"\nCircles inside one folder ({kind}): {len(within)}")
    for c in within:
        print(f"  {len(c)}: " + ", ".join(c))

    folder_edges = defaultdict(lambda: defaultdict(list))
    for f, targets in edges.items():
        for t in targets:
            a, b = folder_of(f), folder_of(t)
            if a != b:
                folder_edges[a][b].append((f, t))

    print("\nFolder dependencies (-> folders included; '!' marks an upward edge):")
    upward = 0
    for a in sorted(folder_edges, key=lambda d: (level_of(d) if level_of(d) is not None else 99, d)):
        la = level_of(a)
        parts = []
        for b in sorted(folder_edges[a], key=lambda d: (level_of(d) if level_of(d) is not None else 99, d)):
            lb = level_of(b)
            up = la is not None and lb is not None and lb > la
            upward += up
            parts.append(("!" if up else "") + f"{b}({len(folder_edges[a][b])})")
            if up and args.files:
                for f, t in sorted(folder_edges[a][b]):
                    parts.append(f"\n      {f} -> {t}")
        print(f"  {a}: " + " ".join(parts))
    print(f"\nUpward folder edges: {upward}")

    # What each unit reached from below stands on: a unit that reaches no folder above the
    # platform but its own is a leaf (shared state, a service with an installable sink) and closes
    # no circle; one that reaches back to the includer's folder is part of one.
    reach_cache = {}

    def reaches(u):
        if u not in reach_cache:
            seen, todo = {u}, [u]
            while todo:
                for w in unit_edges.get(todo.pop(), ()):
                    if w not in seen:
                        seen.add(w)
                        todo.append(w)
            reach_cache[u] = {folder_of(w) for w in seen}
        return reach_cache[u]

    print("\nUnits included from a lower folder, with the subsystem folders they reach:")
    targets = defaultdict(set)
    closing = 0   # upward folder edges with at least one unit that leads back to the includer
    for a in folder_edges:
        for b in folder_edges[a]:
            la, lb = level_of(a), level_of(b)
            if la is not None and lb is not None and lb > la:
                for f, t in folder_edges[a][b]:
                    targets[key(t)].add(a)
                closing += any(a in reaches(key(t)) for f, t in folder_edges[a][b])
    for t in sorted(targets):
        reached = sorted(d for d in reaches(t) if (level_of(d) or 0) > 0 and d != folder_of(t))
        back = sorted(targets[t] & reaches(t))
        note = f"  (circle back to {', '.join(back)})" if back else ""
        print(f"  {t} <- {', '.join(sorted(targets[t]))}: reaches {', '.join(reached) or 'platform only'}{note}")
    print(f"\nUpward folder edges that lead back to the includer: {closing} of {upward}")
    # Units of one folder may lean on each other; what the layering forbids is a circle through two
    # folders or an include that climbs.
    return 1 if across or upward else 0


if __name__ == "__main__":
    sys.exit(main())
