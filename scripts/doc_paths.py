#!/usr/bin/env python3
"""make docs-check: every path the documents name leads to a file or folder of the tree.

    doc_paths.py TOP DOCUMENT...

Checked are the links to files of the tree ([text](path), relative to the document) and the
paths in backquotes that begin with a folder of the tree (`browse/scrolling.cpp`). Folders
that a build or a run makes (build/, demo/, bench-data/) are not in the tree and not checked.
"""
import os
import re
import sys


def main(top, documents):
    made = {"build", "demo", "bench-data"}
    folders = {name for name in os.listdir(top)
               if os.path.isdir(os.path.join(top, name)) and not name.startswith(".") and name not in made}
    missing = []
    for document in documents:
        text = open(os.path.join(top, document), encoding="utf-8").read()
        base = os.path.dirname(os.path.join(top, document))
        for target in re.findall(r"\]\(([^)#\s]+)\)", text):
            if not re.match(r"[a-z]+://", target) and not os.path.exists(os.path.join(base, target)):
                missing.append(f"{document}: the link {target}")
        for path in re.findall(r"`([A-Za-z_.-]+/[^`\s*]*)`", text):
            # A placeholder (corpus/<target>/) is no path.
            if "<" not in path and path.split("/")[0] in folders and not os.path.exists(os.path.join(top, path)):
                missing.append(f"{document}: the path {path}")
    for line in missing:
        print(f"{line} does not exist", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
