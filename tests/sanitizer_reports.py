#!/usr/bin/env python3
"""Sorts the reports in AddressSanitizer / UndefinedBehaviorSanitizer log files into those whose
stack runs through the library and those that do not (the engine's own leaks and faults).

    tests/sanitizer_reports.py --root REPO_ROOT LOG_FILE_OR_FOLDER...

Prints one "ok"/"FAIL" line for the check "sanitizer" and, for each report through the library,
its first lines and its library frames (identical reports from several processes once, with
their count), then how many reports were left out. Exits 1 if a report runs through the library.

A report is one error of ASan ("==PID==ERROR: AddressSanitizer: ..."), one leak of LeakSanitizer
("Direct leak of ..." / "Indirect leak of ...", each with its own stack), one UBSan "runtime
error", or an ASan warning with a stack. It runs through the library when one of its frames is
in libplayer_controller.so or in a source file under the repository's src/ or bindings/, or,
for UBSan, when the faulting source line is there.
"""

import argparse
import os
import re
import sys

LIBRARY_FILE = "libplayer_controller.so"
SOURCE_FOLDERS = ("src", "bindings")
# Lines of a report kept in the printout besides its library frames.
HEAD_LINES = 3
FRAME_LINES = 12

PID_PREFIX = re.compile(r"^==\d+==")
FRAME = re.compile(r"^\s*#\d+ 0x[0-9a-f]+")
LEAK_CONTAINER = re.compile(r"^==\d+==ERROR: LeakSanitizer: detected memory leaks")
STARTS_REPORT = re.compile(
    r"^==\d+==(ERROR|WARNING): |^(Direct|Indirect) leak of |: runtime error: ")
ENDS_REPORT = re.compile(r"^SUMMARY: |^==\d+==ABORTING")
# A line that opens another stack of the same report ("freed by thread T0 here:").
STACK_TITLE = re.compile(r"(here|from):$")


class Report:
    def __init__(self, source, header, is_library_line):
        self.source = source
        self.lines = [header]
        self.is_library_line = is_library_line
        self.ours = False

    @property
    def header(self):
        return self.lines[0]

    def signature(self):
        """The same fault seen by several processes: the header without addresses, counts and
        process ids, and the first library frame without its address."""
        text = PID_PREFIX.sub("", self.header)
        text = re.sub(r"0x[0-9a-f]+", "0x", text)
        text = re.sub(r"\d+", "N", text)
        frames = [strip_frame(line) for line in self.library_frames() if FRAME.match(line)]
        return text, frames[0] if frames else ""

    def library_frames(self):
        """The library frames with the stack titles above them, in order."""
        picked, title = [], None
        for line in self.lines[1:]:
            if FRAME.match(line):
                if self.is_library_line(line):
                    if title is not None:
                        picked.append(title)
                        title = None
                    picked.append(line)
            elif STACK_TITLE.search(line.strip()):
                title = line
        return picked


def strip_frame(line):
    line = FRAME.sub("", line).strip()
    return re.sub(r"\+0x[0-9a-f]+\)", ")", line)


class Sorter:
    def __init__(self, root):
        self.prefixes = tuple(os.path.join(root, folder) + os.sep for folder in SOURCE_FOLDERS)
        self.reports = []

    def mentions_library(self, line):
        return LIBRARY_FILE in line or any(prefix in line for prefix in self.prefixes)

    def read(self, path):
        current = None
        with open(path, encoding="utf-8", errors="replace") as stream:
            for raw in stream:
                line = raw.rstrip("\n")
                if LEAK_CONTAINER.match(line) or ENDS_REPORT.match(line):
                    current = None
                    continue
                if STARTS_REPORT.search(line):
                    current = Report(os.path.basename(path), line, self.mentions_library)
                    # UBSan names the faulting source line first: "file:line:col: runtime error".
                    current.ours = (": runtime error: " in line and
                                    line.startswith(self.prefixes))
                    self.reports.append(current)
                    continue
                if current is None:
                    continue
                current.lines.append(line)
                if FRAME.match(line) and self.mentions_library(line):
                    current.ours = True

    def ours(self):
        return [report for report in self.reports if report.ours]

    def others(self):
        return [report for report in self.reports if not report.ours]


def log_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                full = os.path.join(path, name)
                if os.path.isfile(full):
                    yield full
        else:
            yield path


def describe(sorter):
    """The printout: the check's line, the library reports, the tally of the others."""
    out = []
    ours = sorter.ours()
    groups = {}
    for report in ours:
        groups.setdefault(report.signature(), []).append(report)
    if ours:
        out.append("FAIL sanitizer: expected no report through the library, got %d (%d distinct)"
                   % (len(ours), len(groups)))
        for reports in groups.values():
            first = reports[0]
            sources = sorted({report.source for report in reports})
            out.append("    %s  [%d in %s]" % (PID_PREFIX.sub("", first.header), len(reports),
                                              ", ".join(sources[:4]) + (" ..." if len(sources) > 4 else "")))
            for line in first.lines[1:HEAD_LINES]:
                if not FRAME.match(line):
                    out.append("      " + line.strip())
            out.append("      library frames:")
            for line in first.library_frames()[:FRAME_LINES]:
                out.append("        " + line.strip())
    else:
        out.append("ok   sanitizer: no report through the library")
    others = sorter.others()
    if others:
        leaks = sum(1 for report in others if "leak of" in report.header)
        out.append("(left out %d sanitizer reports without a library frame: %d leaks, %d others)"
                   % (len(others), leaks, len(others) - leaks))
    return out


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", required=True, help="the repository root the library was built from")
    parser.add_argument("logs", nargs="+", help="log files, or folders of them")
    args = parser.parse_args(argv)

    sorter = Sorter(os.path.realpath(args.root))
    for path in log_files(args.logs):
        sorter.read(path)
    print("\n".join(describe(sorter)))
    return 1 if sorter.ours() else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
