"""Shared by the reader tests: growing a shipped example with the real arborist binary in
a scratch folder, running a reader, and failing with the reader's own words."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

ARBORIST = os.environ.get("ARBORIST_BINARY", "")
EXAMPLES = os.environ.get("ARBORIST_EXAMPLES", "")


class ReaderRefused(AssertionError):
    """A reader rejected a file, warned about it, or read something else than was written."""


def example(name):
    return os.path.join(EXAMPLES, name)


class Run:
    """One arborist run: its folder, what it printed and the count of its "Objects" line."""

    def __init__(self, directory, console):
        self.directory = directory
        self.console = console
        found = re.search(r"Objects        : (\d+)\n", console)
        self.objects = int(found.group(1)) if found else None

    def file(self, name):
        return os.path.join(self.directory, name)

    def production(self):
        """The final L-string that -l prints."""
        found = re.search(r"Production     : (.*)\n", self.console)
        if not found:
            raise AssertionError("the run printed no L-string; was -l given?")
        return found.group(1)


def grow(directory, *arguments):
    """Runs arborist with the arguments in the folder; the run must succeed."""
    os.makedirs(directory, exist_ok=True)
    result = subprocess.run([ARBORIST, *arguments], cwd=directory, capture_output=True)
    console = result.stdout.decode("latin-1")
    if result.returncode != 0:
        raise AssertionError(f"arborist {' '.join(arguments)} exited with {result.returncode}:\n"
                             f"{console}{result.stderr.decode('latin-1')}")
    return Run(directory, console)


def run_reader(command, cwd=None, env=None, timeout=600):
    """Runs a reader; returns its exit status and everything it printed, both streams together."""
    merged_env = dict(os.environ, **(env or {}))
    result = subprocess.run(command, cwd=cwd, env=merged_env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=timeout)
    return result.returncode, result.stdout.decode("utf-8", "replace")


def lines_with(text, *words):
    """The lines of a reader's output that hold any of the words, to quote in a failure."""
    return [line.strip() for line in text.splitlines() if any(word in line for word in words)]


class ScratchTest(unittest.TestCase):
    """A test case with a fresh folder of its own, removed afterwards unless
    ARBORIST_KEEP_SCRATCH is set (to look at what the readers were given)."""

    def setUp(self):
        if not os.path.isfile(ARBORIST) or not os.path.isdir(EXAMPLES):
            self.fail("ARBORIST_BINARY and ARBORIST_EXAMPLES must name the binary and the examples")
        self.scratch = tempfile.mkdtemp(prefix="arborist-reader-")
        if not os.environ.get("ARBORIST_KEEP_SCRATCH"):
            self.addCleanup(shutil.rmtree, self.scratch, True)

    def folder(self, name):
        return os.path.join(self.scratch, name)


def expect_equal(what, found, written):
    """Fails as a refusal when a reader found another number than the run wrote."""
    if found != written:
        raise ReaderRefused(f"{what}: the reader found {found}, the run wrote {written}")
