#!/usr/bin/env python3
"""Loads and saves SVG files with xmldoc and checks what the round trip keeps.

usage: scripts/svg_roundtrip.py build/release/tools/xmldoc/xmldoc FILE|DIR...

For every file that a plain XML parser accepts: xmldoc must load and save it,
saving the saved text again must give the same text, and the saved text must
have the same elements and attributes (by namespace and local name), the same
character data and every prefix binding of the input. Where a binding is
declared may change (the loader records them on the root, and a declaration
that repeats one in force is not written again), and comments, processing
instructions and the document type declaration are not compared: a round trip
drops them (docs/xmldoc.md). Prints one line per file that fails and a
summary.
"""
import collections
import os
import subprocess
import sys
import xml.parsers.expat


def shape(data):
    """Element names and attribute names with their counts, all character
    data and the set of prefix bindings."""
    elements = collections.Counter()
    attributes = collections.Counter()
    text = []
    bindings = set()

    def start(name, attrs):
        elements[name] += 1
        attributes.update(attrs[0::2])

    parser = xml.parsers.expat.ParserCreate(namespace_separator=" ")
    parser.ordered_attributes = True
    parser.StartElementHandler = start
    parser.CharacterDataHandler = text.append
    parser.StartNamespaceDeclHandler = lambda prefix, uri: bindings.add((prefix, uri))
    parser.Parse(data, True)
    return elements, attributes, "".join(text), bindings


def files_of(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, _, names in os.walk(path):
                for name in sorted(names):
                    if name.endswith(".svg"):
                        yield os.path.join(folder, name)
        else:
            yield path


def check(xmldoc, path):
    data = open(path, "rb").read()
    try:
        before = shape(data)
    except xml.parsers.expat.ExpatError:
        return "skipped"
    first = subprocess.run([xmldoc, path], capture_output=True)
    if first.returncode != 0:
        return "load failed: " + first.stderr.decode(errors="replace").strip()[-200:]
    second = subprocess.run([xmldoc, "-"], input=first.stdout, capture_output=True)
    if second.returncode != 0 or second.stdout != first.stdout:
        return "saving the saved text changed it"
    after = shape(first.stdout)
    for what, was, is_ in (("elements", before[0], after[0]), ("attributes", before[1], after[1])):
        if was != is_:
            return "%s lost %s, added %s" % (what, dict(was - is_), dict(is_ - was))
    if before[2] != after[2]:
        return "character data differs"
    if not before[3] <= after[3]:
        return "prefix bindings lost: %s" % sorted(before[3] - after[3])
    return "ok"


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    results = collections.Counter()
    for path in files_of(sys.argv[2:]):
        result = check(sys.argv[1], path)
        results["ok" if result == "ok" else "skipped" if result == "skipped" else "failed"] += 1
        if result not in ("ok", "skipped"):
            print("%s: %s" % (path, result))
    print("%d kept, %d failed, %d skipped (not well-formed)" %
          (results["ok"], results["failed"], results["skipped"]))
    sys.exit(1 if results["failed"] else 0)


if __name__ == "__main__":
    main()
