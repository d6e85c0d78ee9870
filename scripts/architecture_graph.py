#!/usr/bin/env python3
"""make docs: the layers of Quillet as a Graphviz graph, from the targets CMake knows.

    architecture_graph.py CMAKE_DOT OUT_DOT

CMAKE_DOT is what `cmake --graphviz` wrote for the build without tests. OUT_DOT gets the
libraries and programs of the tree, grouped by layer, each with its folder, and the outside
libraries they link directly, each with the library it stands for; the insides of the
outside libraries are left out. An edge A -> B means that A links B: A's code may use B's
headers. Edges that follow from others (A -> B -> C makes A -> C) are left out, so that the
picture shows the layering.
"""
import re
import sys

NODE = re.compile(r'^\s*"(node\d+)" \[ label = "([^"]+)", shape = (\w+) \];')
EDGE = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"')

# Layers, from the top down, with the folder of a target (None: an outside library).
LAYERS = [
    ("programs", "the programs"),
    ("app", "app/: the program, its data dictionary and its window"),
    ("tools", "tools/: kvd, the data-file tool"),
    ("framework", "the framework (namespace quillet)"),
    ("platform", "platform/: the runtime (namespace qor)"),
    ("outside", "outside libraries"),
]
FRAMEWORK_FOLDERS = {"errors", "files", "views", "browse", "query", "windows", "resources"}
# The data file's field table: a header of app/ that the window resources are made from, so
# it sits below them, with the framework.
FRAMEWORK_TARGETS = {"quillet_data_fields": "app/"}
# Targets of app/ whose names do not say so.
APP_TARGETS = {"quillet_app", "quillet_dictionary", "quillet_data_file", "quillet_data_query"}
# The library behind an outside target, as the picture names it under the target.
OUTSIDE_LIBRARIES = {"PostgreSQL::PostgreSQL": "libpq", "SQLite::SQLite3": "libsqlite3",
                     "Qt6::Widgets": "Qt 6 Widgets", "Threads::Threads": "pthreads", "csv": "libcsv"}


def place(name, shape):
    """(layer, folder) of a target; an unknown one shows as an outside library."""
    if "::" in name:
        return "outside", None
    if shape == "egg":
        return "programs", {"quillet": "app/", "kvd": "tools/", "man_keys": "packaging/", "kvd_completion": "packaging/",
                            "write_fields": "packaging/"}.get(name, "")
    if name in FRAMEWORK_TARGETS:
        return "framework", FRAMEWORK_TARGETS[name]
    if name in APP_TARGETS:
        return "app", "app/"
    if name.startswith("qor_"):
        return "platform", "platform/" + name[len("qor_"):] + "/"
    if name.startswith("quillet_") and name[len("quillet_"):] in FRAMEWORK_FOLDERS:
        return "framework", name[len("quillet_"):] + "/"
    if name.startswith("kvd"):
        return "tools", "tools/kvd/"
    return "outside", None


def main(source, target):
    labels, shapes, edges = {}, {}, set()
    for line in open(source, encoding="utf-8"):
        if line.lstrip().startswith("legend"):
            continue
        if m := NODE.match(line):
            labels[m[1]], shapes[m[1]] = m[2], m[3]
        elif m := EDGE.match(line):
            edges.add((m[1], m[2]))
    ours = {n for n in labels if place(labels[n], shapes[n])[0] != "outside"}
    # The outside libraries that the tree's own targets link directly (not the code generator).
    kept = ours | {b for a, b in edges if a in ours and shapes[b] != "egg"}
    links = {}
    for a, b in edges:
        if a in ours and b in kept:
            links.setdefault(labels[a], set()).add(labels[b])

    def reachable(start, skip_edge):
        seen, stack = set(), [start]
        while stack:
            here = stack.pop()
            for there in links.get(here, ()):
                if (here, there) != skip_edge and there not in seen:
                    seen.add(there)
                    stack.append(there)
        return seen

    direct = sorted((a, b) for a in links for b in links[a] if b not in reachable(a, (a, b)))
    names = sorted(labels[n] for n in kept)
    shape_of = {labels[n]: shapes[n] for n in kept}

    out = ['// Made by make docs (scripts/docs.sh) from the targets CMake knows: do not edit.',
           'digraph "Quillet" {',
           '  graph [rankdir = TB, nodesep = 0.25, ranksep = 0.45, fontname = "Helvetica", fontsize = 12];',
           '  node [fontname = "Helvetica", fontsize = 11, style = filled, fillcolor = white];',
           '  edge [color = "#555555", arrowsize = 0.7];']
    for layer, title in LAYERS:
        members = [n for n in names if place(n, shape_of[n])[0] == layer]
        if not members:
            continue
        out.append(f'  subgraph "cluster_{layer}" {{')
        out.append(f'    label = "{title}"; style = rounded; color = "#999999";')
        for n in members:
            below = place(n, shape_of[n])[1] or OUTSIDE_LIBRARIES.get(n)
            text = f"{n}\\n{below}" if below else n
            shape = {"egg": "ellipse"}.get(shape_of[n], "box")
            fill = "#f0f0f0" if layer == "outside" else "white"
            out.append(f'    "{n}" [label = "{text}", shape = {shape}, fillcolor = "{fill}"];')
        out.append('  }')
    for a, b in direct:
        out.append(f'  "{a}" -> "{b}";')
    out.append('}')
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
