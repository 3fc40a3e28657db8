#!/usr/bin/env python3
"""Time and peak memory of xmldoc on hostile documents.

    python3 bench/attack_costs.py NAME=XMLDOC [NAME=XMLDOC ...]

e.g. release=build/release/tools/xmldoc/xmldoc asan=build/asan/tools/xmldoc/xmldoc.
Each document is written to a temporary folder and loaded with
`xmldoc --noout`; the table gives, per build, the wall time, the peak
resident memory (ru_maxrss of the process, from wait4) and the first line
of what xmldoc said. A small document gives the base every program pays.
"""
import gzip
import os
import sys
import tempfile
import time

SVG = "<svg xmlns='http://www.w3.org/2000/svg'>"
END = "</svg>"


def laughs():
    doc = "<!DOCTYPE svg [<!ENTITY l0 'ha'>"
    for i in range(1, 11):
        doc += "<!ENTITY l%d '%s'>" % (i, ("&l%d;" % (i - 1)) * 10)
    return doc + "]>" + SVG + "<text>&l10;</text>" + END


def attributes(name, count):
    return SVG + "<rect" + "".join(" %s%d='urn:x:%d'" % (name, i, i) for i in range(count)) + "/>" + END


def declarations_on_siblings(count):
    return SVG + "".join("<rect xmlns:p%d='urn:x:%d' p%d:a='v'/>" % (i, i, i) for i in range(count)) + END


def documents(secret):
    url = "file://" + secret
    yield "small document (base)", SVG + "<rect/>" + END, False
    yield "billion laughs", laughs(), False
    yield "quadratic blowup", ("<!DOCTYPE svg [<!ENTITY big '" + "x" * 50000 + "'>]>" + SVG + "<text>"
                               + "&big;" * 5000 + "</text>" + END), False
    yield "external entity (file)", ("<!DOCTYPE svg [<!ENTITY ext SYSTEM '" + url + "'>]>" + SVG
                                     + "<text>&ext;</text>" + END), False
    yield "external parameter entity", ("<!DOCTYPE svg [<!ENTITY % ext SYSTEM '" + url + "'>%ext;]>"
                                        + SVG + END), False
    yield "external DTD (file)", "<!DOCTYPE svg SYSTEM '" + url + "'>" + SVG + END, False
    yield "external DTD (network)", "<!DOCTYPE svg SYSTEM 'http://127.0.0.1:9/x.dtd'>" + SVG + END, False
    yield "deep nesting (100,000 levels)", SVG + "<g>" * 100000, False
    yield "64 MB attribute value", SVG + "<rect id='" + "v" * (64 << 20) + "'/>" + END, False
    yield "100,000 attributes", attributes("a", 100000), False
    yield "100,000 namespace declarations, one element", attributes("xmlns:p", 100000), False
    yield "100,000 namespace declarations, siblings", declarations_on_siblings(100000), False
    yield "1,000,000 siblings", SVG + "<rect/>" * 1000000 + END, False
    yield "gzip bomb (512 MiB of blanks)", " " * (512 << 20) + SVG + END, True


def run(program, path):
    """Runs xmldoc from a fork of this process: unlike posix_spawn (vfork),
    the fork's peak starts at this process's present size, not at its own
    peak, which the large documents made this script reach."""
    started = time.monotonic()
    out = tempfile.TemporaryFile()
    pid = os.fork()
    if pid == 0:
        os.dup2(out.fileno(), 1)
        os.dup2(out.fileno(), 2)
        try:
            os.execv(program, [program, "--noout", path])
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.monotonic() - started
    out.seek(0)
    said = out.read(400).decode("utf-8", "replace").split("\n")[0]
    said = said.replace(path, "FILE")
    return elapsed, usage.ru_maxrss // 1024, os.waitstatus_to_exitcode(status), said


def main():
    builds = [a.split("=", 1) for a in sys.argv[1:]]
    if not builds:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as folder:
        # Settings of this run only: no hive of the machine or the user.
        os.environ["COREKIT_MACHINE_HIVE"] = os.path.join(folder, "m.hive")
        os.environ["COREKIT_USER_HIVE"] = os.path.join(folder, "u.hive")
        secret = os.path.join(folder, "secret.txt")
        with open(secret, "w") as f:
            f.write("TOPSECRET")
        header = "| document | " + " | ".join("%s time | %s peak" % (n, n) for n, _ in builds) + " | outcome |"
        print(header)
        print("|" + " --- |" * (2 + 2 * len(builds)))
        for name, text, compressed in documents(secret):
            # The text is dropped before xmldoc runs, so that the fork
            # starts small (large strings give their pages back at once).
            path = os.path.join(folder, "attack.svg" + (".gz" if compressed else ""))
            data = text.encode()
            del text
            with open(path, "wb") as f:
                f.write(gzip.compress(data, 1) if compressed else data)
            del data
            cells, outcome = [], ""
            for _, program in builds:
                elapsed, peak, code, said = run(program, path)
                cells.append("%.2f s | %d MiB" % (elapsed, peak))
                outcome = "exit %d: %s" % (code, said) if said else "exit %d" % code
            print("| %s | %s | %s |" % (name, " | ".join(cells), outcome[:160]))


if __name__ == "__main__":
    main()
