# SPDX-License-Identifier: MIT
"""Runs the built ctof for the end-to-end tests.

The program is named by the environment: CTOF is its path (ctest sets it;
unset, the dev preset's build/dev/ctof of this tree, so that a script runs
by hand after that build), CTOF_EMULATOR an optional command that runs it
(wine, qemu-aarch64 ...), and CTOF_LINE_END "crlf" where the platform
writes a line feed as a carriage return and a line feed.
"""

import os
import shlex
import subprocess

DEV_BUILD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                         "build", "dev", "ctof")

PROMPT = b"\nType temperature in degrees centrigrade:"
RESULT = b"The temperature in degrees fahrenheit is "


def command(*args):
    """The command line that starts ctof, with args after it."""
    emulator = shlex.split(os.environ.get("CTOF_EMULATOR", ""))
    return emulator + [program(), *args]


def program():
    """The path of the ctof under test: CTOF, else the dev build's."""
    return os.environ.get("CTOF") or os.path.normpath(DEV_BUILD)


def windows():
    """Whether the program is a Windows one (its line end is CR LF)."""
    return os.environ.get("CTOF_LINE_END") == "crlf"


def text(lines):
    """Output as the platform writes it: each line feed as its line end."""
    if windows():
        return lines.replace(b"\n", b"\r\n")
    return lines


def dialogue(*results):
    """The bytes ctof writes on redirected input: a prompt before every
    reading and the result text after each number (None for a reading that
    was rejected), ending with the prompt whose reading met the end of
    input."""
    passes = [PROMPT if r is None else PROMPT + RESULT + r for r in results]
    return text(b"".join(passes) + PROMPT)


def run(stdin_bytes, *args, timeout=60):
    """Runs ctof on stdin_bytes; returns (stdout, stderr, status)."""
    env = dict(os.environ, WINEDEBUG="-all")
    p = subprocess.run(command(*args), input=stdin_bytes, capture_output=True,
                       timeout=timeout, env=env)
    return p.stdout, p.stderr, p.returncode
