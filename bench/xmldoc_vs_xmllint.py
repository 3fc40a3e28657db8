#!/usr/bin/env python3
"""Whole-process cost of `xmldoc --noout` against `xmllint --noout`.

    bench/xmldoc_vs_xmllint.py XMLDOC [ROUNDS]

Runs both programs on the same two files, interleaved (xmldoc, xmllint,
xmldoc, ...), ROUNDS times each (default 15), and prints the median CPU time
(user + system, from wait4) and wall time of each, and their ratio:
  - a tiny SVG (one element): start-up, module and schema loading;
  - the 20 MB SVG the document benchmarks generate (bench/DocumentBench.cpp).
xmldoc runs with validation on (its default) and off. Each process starts
fresh, so no heap left by one run is paid for by the next.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

TINY = "<svg xmlns='http://www.w3.org/2000/svg'><rect width='10' height='5'/></svg>\n"


def generated_document():
    """The document of bench/DocumentBench.cpp, byte for byte."""
    parts = [
        "<?xml version='1.0' encoding='UTF-8'?>\n"
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:ed='urn:bench:editor' width='800' "
        "height='600' viewBox='0 0 800 600'>\n"
        "  <style>rect { stroke: #204a87 } .warn { fill: #cc0000 } circle.big { "
        "stroke-width: 3 }</style>\n"
    ]
    size = len(parts[0])
    i = 0
    while size < 20_000_000:
        n, m = str(i), str(i % 97)
        block = (
            f"  <g id='g{n}' fill='#3465a4' stroke-width='2' font-size='12'>\n"
            f"    <rect id='r{n}' x='{m}' y='{m}.5' width='40' height='20' rx='3' fill='#73d216'/>\n"
            f"    <circle class='big warn' cx='{m}' cy='{n}' r='7.25' stroke='#000000' opacity='0.8'/>\n"
            "    <g stroke='#888a85'>\n"
            f"      <line x1='0' y1='{m}' x2='100' y2='{m}' stroke-width='0.5' style='stroke: #555753'/>\n"
            "      <rect x='1' y='2' width='3' height='4' class='warn' ry='1'/>\n"
            "    </g>\n"
            f"    <text x='10' y='{m}' font-size='9'>Label {n} of the drawing</text>\n"
        )
        if i % 4 == 0:
            block += "    <ed:note ed:by='bench'>kept as it came</ed:note>\n"
        if i % 2 == 0:
            block += "    <circle cx='5' cy='5' r='1' ed:locked='true'/>\n"
        block += "  </g>\n"
        parts.append(block)
        size += len(block)
        i += 1
    parts.append("</svg>\n")
    return "".join(parts)


def run(command):
    """CPU seconds (user + system) and wall seconds of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(command)} failed with {os.waitstatus_to_exitcode(status)}")
    return usage.ru_utime + usage.ru_stime, wall


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    xmldoc = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) == 3 else 15
    with tempfile.TemporaryDirectory() as folder:
        tiny = os.path.join(folder, "tiny.svg")
        big = os.path.join(folder, "generated.svg")
        with open(tiny, "w") as f:
            f.write(TINY)
        with open(big, "w") as f:
            f.write(generated_document())
        for name, path in (("tiny file", tiny), ("20 MB file", big)):
            contenders = {
                "xmllint --noout": ["xmllint", "--noout", path],
                "xmldoc --noout": [xmldoc, "--noout", path],
                "xmldoc --noout --no-validate": [xmldoc, "--noout", "--no-validate", path],
            }
            times = {label: [] for label in contenders}
            for _ in range(rounds):
                for label, command in contenders.items():
                    times[label].append(run(command))
            print(f"{name} ({os.path.getsize(path):,} bytes), medians of {rounds} runs:")
            cpu0 = statistics.median(t[0] for t in times["xmllint --noout"])
            wall0 = statistics.median(t[1] for t in times["xmllint --noout"])
            for label, samples in times.items():
                cpu = statistics.median(t[0] for t in samples)
                wall = statistics.median(t[1] for t in samples)
                print(f"  {label:30} CPU {cpu * 1000:9.2f} ms ({cpu / cpu0:5.2f} x xmllint)"
                      f"   wall {wall * 1000:9.2f} ms ({wall / wall0:5.2f} x xmllint)")


if __name__ == "__main__":
    main()
