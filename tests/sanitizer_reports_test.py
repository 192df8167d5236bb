#!/usr/bin/env python3
"""The report filter of the sanitizer pass (tests/sanitizer_reports.py) on small log snippets:
which reports fail the check and which are the engine's and left out.

    python3 tests/sanitizer_reports_test.py        (ctest runs it as sanitizer_report_filter)
"""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sanitizer_reports  # noqa: E402

ROOT = "/repo"

USE_AFTER_FREE_IN_OUR_SOURCE = """\
=================================================================
==101==ERROR: AddressSanitizer: heap-use-after-free on address 0x603000a4230 at pc 0x7f46 bp 0x7fff sp 0x7ffe
READ of size 8 at 0x603000a4230 thread T0
    #0 0x7f461f0dea1b in godot::Spatial::get_global_transform() const /repo/bindings/include/classes/Spatial.hpp:13
    #1 0x7f461f0dea1b in godot::PlayerController::walk(float) /repo/src/player_controller/playercontroller.cpp:405
    #2 0x7f4625b48f87  (/engine/usr/bin/godot3-server+0x748f87)

0x603000a4230 is located 16 bytes inside of 32-byte region [0x603000a4220,0x603000a4240)
freed by thread T0 here:
    #0 0x7f4624cb76a8 in __interceptor_free ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:52
    #1 0x7f4625b43d9c  (/engine/usr/bin/godot3-server+0x743d9c)

SUMMARY: AddressSanitizer: heap-use-after-free /repo/bindings/include/classes/Spatial.hpp:13 in get_global_transform
==101==ABORTING
"""

# Frames of a library without debug information: only the file name says it is ours.
OVERFLOW_IN_UNSYMBOLIZED_LIBRARY = """\
==102==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000001234 at pc 0x7f00 bp 0x7f01 sp 0x7f02
WRITE of size 4 at 0x602000001234 thread T0
    #0 0x7f0012345678  (/tmp/project/addons/player_controller/bin/libplayer_controller.so+0x45678)
    #1 0x7f4625b48f87  (/engine/usr/bin/godot3-server+0x748f87)
SUMMARY: AddressSanitizer: heap-buffer-overflow (/tmp/project/addons/player_controller/bin/libplayer_controller.so+0x45678)
"""

ENGINE_LEAK = """\
    #0 0x7fe5d4cb89cf in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69
    #1 0x7fe5d92e1bd5  (/engine/usr/lib64/ld-linux-x86-64.so.2+0x6bd5)
"""
LIBRARY_LEAK = """\
    #0 0x7fe5d4cb94c8 in operator new(unsigned long) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:95
    #1 0x7f9e5f5080e2 in godot::PlayerController::_ready() /repo/src/player_controller/playercontroller.cpp:183
    #2 0x7fe5d5b439ea  (/engine/usr/bin/godot3-server+0x7439ea)
"""


def leaks(*stacks):
    """A LeakSanitizer report at exit with one leak per stack."""
    text = "\n=================================================================\n"
    text += "==103==ERROR: LeakSanitizer: detected memory leaks\n\n"
    for n, stack in enumerate(stacks):
        kind = "Direct" if n % 2 == 0 else "Indirect"
        text += "%s leak of %d byte(s) in 1 object(s) allocated from:\n%s\n" % (kind, 16 + n, stack)
    return text + "SUMMARY: AddressSanitizer: 291 byte(s) leaked in %d allocation(s).\n" % len(stacks)


UBSAN_IN_OUR_SOURCE = """\
/repo/src/player_controller/playercontroller.cpp:512:23: runtime error: signed integer overflow: 2147483647 + 1 cannot be represented in type 'int'
"""
UBSAN_WITH_STACK_IN_A_HEADER = """\
/usr/include/c++/12/bits/stl_vector.h:1123:2: runtime error: reference binding to null pointer of type 'int'
    #0 0x7f11 in std::vector<int>::operator[](unsigned long) /usr/include/c++/12/bits/stl_vector.h:1123
    #1 0x7f12 in godot::PlayerCam::_input(godot::InputEvent*) /repo/src/player_controller/playercam.cpp:88
"""
# An engine-side fault caught by an interceptor: no frame of ours anywhere.
ENGINE_MEMCPY_OVERLAP = """\
==104==ERROR: AddressSanitizer: memcpy-param-overlap: memory ranges [0x6,0x7) and [0x6, 0x7) overlap
    #0 0x7fe5 in __interceptor_memcpy ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:827
    #1 0x7fe6  (/engine/usr/bin/godot3-server+0x1234)
SUMMARY: AddressSanitizer: memcpy-param-overlap
"""
# A path that merely resembles ours (another checkout's src/) is not ours.
LEAK_IN_ANOTHER_TREE = """\
    #0 0x7fe5d4cb94c8 in operator new(unsigned long) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:95
    #1 0x7f9e5f5080e2 in Thing::make() /elsewhere/src/thing.cpp:10
"""

# [what, {log file name: content}, reports through the library expected, distinct ones expected]
CASES = [
    ["no log at all", {}, 0, 0],
    ["a use after free in our source fails", {"asan.101": USE_AFTER_FREE_IN_OUR_SOURCE}, 1, 1],
    ["a frame in the unsymbolized library file fails", {"asan.102": OVERFLOW_IN_UNSYMBOLIZED_LIBRARY}, 1, 1],
    ["the engine's own leaks at exit are left out", {"asan.103": leaks(ENGINE_LEAK, ENGINE_LEAK)}, 0, 0],
    ["of the leaks at exit only the one allocated by the library fails",
     {"asan.103": leaks(ENGINE_LEAK, LIBRARY_LEAK, ENGINE_LEAK)}, 1, 1],
    ["a UBSan runtime error in our source fails, without a stack", {"ubsan.105": UBSAN_IN_OUR_SOURCE}, 1, 1],
    ["a UBSan error in a system header called from our source fails",
     {"ubsan.106": UBSAN_WITH_STACK_IN_A_HEADER}, 1, 1],
    ["an engine fault caught by an interceptor is left out", {"asan.104": ENGINE_MEMCPY_OVERLAP}, 0, 0],
    ["a frame under another tree's src/ is not ours", {"asan.107": leaks(LEAK_IN_ANOTHER_TREE)}, 0, 0],
    ["an ASan report in the UBSan log file still counts", {"ubsan.108": USE_AFTER_FREE_IN_OUR_SOURCE}, 1, 1],
    ["the same fault in two processes is one distinct report",
     {"asan.201": USE_AFTER_FREE_IN_OUR_SOURCE, "asan.202": USE_AFTER_FREE_IN_OUR_SOURCE.replace("==101==", "==202==")}, 2, 1],
    ["an engine leak after a library report is left out, the report still fails",
     {"asan.109": OVERFLOW_IN_UNSYMBOLIZED_LIBRARY + leaks(ENGINE_LEAK)}, 1, 1],
]


def run_filter(files):
    with tempfile.TemporaryDirectory() as folder:
        for name, content in files.items():
            with open(os.path.join(folder, name), "w") as stream:
                stream.write(content)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = sanitizer_reports.main(["--root", ROOT, folder])
        return status, out.getvalue()


class ReportFilter(unittest.TestCase):
    def test_cases(self):
        for what, files, ours, distinct in CASES:
            with self.subTest(what):
                status, out = run_filter(files)
                first = out.splitlines()[0]
                if ours:
                    expected = "FAIL sanitizer: expected no report through the library, got %d (%d distinct)" % (
                        ours, distinct)
                else:
                    expected = "ok   sanitizer: no report through the library"
                self.assertEqual(first, expected, "%s: the first line (whole output:\n%s)" % (what, out))
                self.assertEqual(status, 1 if ours else 0, "%s: the exit status" % what)

    def test_a_failure_names_the_fault_and_its_library_frames_only(self):
        _, out = run_filter({"asan.101": USE_AFTER_FREE_IN_OUR_SOURCE})
        for text in ["heap-use-after-free", "READ of size 8",
                     "godot::PlayerController::walk(float) /repo/src/player_controller/playercontroller.cpp:405"]:
            self.assertIn(text, out, "expected %r in the printout, got:\n%s" % (text, out))
        for text in ["godot3-server+", "__interceptor_free", "freed by thread"]:
            self.assertNotIn(text, out, "expected no %r in the printout, got:\n%s" % (text, out))

    def test_left_out_reports_are_counted(self):
        _, out = run_filter({"asan.103": leaks(ENGINE_LEAK, ENGINE_LEAK), "asan.104": ENGINE_MEMCPY_OVERLAP})
        expected = "(left out 3 sanitizer reports without a library frame: 2 leaks, 1 others)"
        self.assertIn(expected, out.splitlines(), "expected the tally of left-out reports, got:\n%s" % out)


if __name__ == "__main__":
    unittest.main()
