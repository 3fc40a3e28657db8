#!/usr/bin/env python3
"""Loads and saves documents with xmldoc and compares what goes in with what
comes out, value by value.

usage: scripts/svg_roundtrip.py [--jobs N] [--show N] [--list FILE] XMLDOC FILE|DIR...

Every file (*.svg and *.svgz in folders; files with the same content are
taken once) is first given to xmllint: a document that libxml2 does not accept
as namespace-well-formed is skipped. The others are loaded and saved by
xmldoc, and the saved text is loaded and saved again. Then the information
sets of input and output are compared in document order:

- elements by namespace URI and local name,
- attributes by namespace URI, local name and value (namespace declarations
  are not attributes here),
- character data, CDATA sections joined with the text around them,
- comments and processing instructions, before, inside and after the
  document element, and the document type declaration.

What the writer may change is not compared: quoting, the order of
attributes within a start tag, where namespace declarations sit, character
references and the XML declaration (docs/xmldoc.md). A value that differs
only in the form of its numbers (".5" written as "0.5", "10.0" as "10") is
counted apart as a number form change, and so is a typed number that
loses the blanks around it. Whether CDATA sections are kept as
CDATA is counted apart too.

Each file ends in one of these rows:

  same          the information sets are equal, and saving again changes nothing
  number form   equal but for the written form of some numbers
  warned        they differ, and xmldoc printed a warning about the file
  changed       they differ without a single warning: a fault
  not fixpoint  saving the saved text changed it: a fault
  refused       xmldoc did not load a file xmllint accepts: a fault
  skipped       xmllint does not accept the file

The first differences of every faulty file are printed (--show lines each);
--list writes every file with its row and the first difference.
"""
import argparse
import collections
import gzip
import hashlib
import multiprocessing
import os
import re
import subprocess
import sys
import xml.parsers.expat

SUFFIXES = (".svg", ".svgz")
NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def infoset(data):
    """The document as a list of items in document order."""
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    items = []
    text = []
    cdata = [0]

    def flush():
        if text:
            items.append(("text", "".join(text)))
            text.clear()

    def start(name, attrs):
        flush()
        pairs = sorted(zip(attrs[0::2], attrs[1::2]))
        items.append(("start", name, tuple(pairs)))

    def end(name):
        flush()
        items.append(("end", name))

    def comment(data):
        flush()
        items.append(("comment", data))

    def pi(target, data):
        flush()
        items.append(("pi", target, data))

    def doctype(name, system_id, public_id, has_internal_subset):
        flush()
        items.append(("doctype", name, system_id or "", public_id or ""))

    def start_cdata():
        cdata[0] += 1

    parser = xml.parsers.expat.ParserCreate(namespace_separator=" ")
    parser.ordered_attributes = True
    # Internal entities are expanded as libxml2 expands them; nothing
    # external is read.
    parser.SetParamEntityParsing(xml.parsers.expat.XML_PARAM_ENTITY_PARSING_NEVER)
    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = text.append
    parser.CommentHandler = comment
    parser.ProcessingInstructionHandler = pi
    parser.StartDoctypeDeclHandler = doctype
    parser.StartCdataSectionHandler = start_cdata
    parser.Parse(data, True)
    flush()
    return items, cdata[0]


def number_form(a, b):
    """Whether two values differ only in how their numbers are written
    (blanks around a value included)."""
    a, b = a.strip(" \t\n\r"), b.strip(" \t\n\r")
    if NUMBER.sub("#", a) != NUMBER.sub("#", b):
        return False
    return all(float(x) == float(y) for x, y in zip(NUMBER.findall(a), NUMBER.findall(b)))


def describe(item):
    text = repr(item)
    return text if len(text) <= 160 else text[:157] + "..."


def compare(before, after):
    """(kind, differences): kind is "same", "number form" or "changed"."""
    differences = []
    numbers_only = True
    for index in range(max(len(before), len(after))):
        was = before[index] if index < len(before) else None
        now = after[index] if index < len(after) else None
        if was == now:
            continue
        if (was and now and was[0] == "start" and now[0] == "start" and was[1] == now[1]):
            old = dict(was[2])
            new = dict(now[2])
            if old.keys() == new.keys() and all(
                    old[k] == new[k] or number_form(old[k], new[k]) for k in old):
                differences.append("number form of %s: %s" % (was[1], sorted(
                    (k, old[k], new[k]) for k in old if old[k] != new[k])))
                continue
            lost = sorted((k, v) for k, v in old.items() if new.get(k) != v)
            added = sorted((k, v) for k, v in new.items() if old.get(k) != v)
            differences.append("attributes of %s: was %s, is %s" % (was[1], lost, added))
        else:
            differences.append("item %d: was %s, is %s" % (index, describe(was), describe(now)))
        numbers_only = False
        # After a structural difference the rest is shifted: one is enough.
        if not (was and now and was[0] == now[0] == "start"):
            break
    if not differences:
        return "same", []
    return ("number form" if numbers_only else "changed"), differences


def check(job):
    xmldoc, path = job
    lint = subprocess.run(["xmllint", "--noout", "--nonet", path], capture_output=True)
    # xmllint reports namespace errors but still exits with 0.
    if lint.returncode != 0 or b"namespace error" in lint.stderr:
        return path, "skipped", []
    data = open(path, "rb").read()
    try:
        before, cdata_before = infoset(data)
    except (xml.parsers.expat.ExpatError, OSError, EOFError, ValueError) as error:
        return path, "skipped", ["expat: %s" % error]
    first = subprocess.run([xmldoc, "--no-validate", path], capture_output=True)
    # "FILE:LINE:COLUMN: warning: TEXT", or "warning: TEXT" without a place.
    warnings = [line for line in first.stderr.decode(errors="replace").splitlines()
                if line.startswith("warning: ") or ": warning: " in line]
    if first.returncode != 0:
        return path, "refused", [first.stderr.decode(errors="replace").strip()[-300:]]
    second = subprocess.run([xmldoc, "--no-validate", "-"], input=first.stdout,
                            capture_output=True)
    if second.returncode != 0 or second.stdout != first.stdout:
        return path, "not fixpoint", [second.stderr.decode(errors="replace").strip()[-300:]]
    try:
        after, cdata_after = infoset(first.stdout)
    except xml.parsers.expat.ExpatError as error:
        return path, "not fixpoint", ["output is not well-formed: %s" % error]
    kind, differences = compare(before, after)
    if cdata_after != cdata_before:
        differences.append("CDATA sections: %d, were %d" % (cdata_after, cdata_before))
    if kind == "changed" and warnings:
        kind = "warned"
        differences = warnings[:3] + differences
    return path, kind, differences


def files_of(paths):
    seen = set()
    for path in paths:
        found = []
        if os.path.isdir(path):
            for folder, _, names in os.walk(path):
                found.extend(os.path.join(folder, name) for name in sorted(names)
                             if name.endswith(SUFFIXES))
        else:
            found.append(path)
        for name in found:
            if not os.path.isfile(name):
                continue
            digest = hashlib.sha1(open(name, "rb").read()).digest()
            if digest not in seen:
                seen.add(digest)
                yield name


def main():
    parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1])
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--show", type=int, default=2)
    parser.add_argument("--list")
    parser.add_argument("xmldoc")
    parser.add_argument("paths", nargs="+")
    options = parser.parse_args()
    jobs = [(options.xmldoc, path) for path in files_of(options.paths)]
    rows = collections.Counter()
    listing = open(options.list, "w") if options.list else None
    faults = ("changed", "not fixpoint", "refused")
    with multiprocessing.Pool(options.jobs) as pool:
        for path, kind, differences in pool.imap_unordered(check, jobs, chunksize=8):
            rows[kind] += 1
            if listing:
                listing.write("%s\t%s\t%s\n" % (kind, path, differences[0] if differences else ""))
            if kind in faults:
                print("%s: %s" % (path, kind))
                for line in differences[:options.show]:
                    print("    " + line)
    order = ("same", "number form", "warned", "changed", "not fixpoint", "refused", "skipped")
    print("%d files: " % len(jobs) + ", ".join("%d %s" % (rows[k], k) for k in order))
    sys.exit(1 if any(rows[k] for k in faults) else 0)


if __name__ == "__main__":
    main()
