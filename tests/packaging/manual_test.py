#!/usr/bin/env python3
"""The manual page says what the program's help says: the same commands, the
same options for each command and overall, the same exit codes with the
meanings the help gives them. Read from the program's output, so that the page
is held against whatever prints the help.

    manual_test.py N5_UPDATE MANUAL.scd [MANUAL.1]

With MANUAL.1 (the page as built), it must also render without a warning.
"""
import re
import subprocess
import sys
import unittest

OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z0-9-]*|-[a-zA-Z])(?![\w-])")
program = manual_source = manual_roff = None


def help_text(*args):
    result = subprocess.run([program, *args, "--help"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise AssertionError("%s --help exited with %d:\n%s" % (" ".join(args), result.returncode, result.stdout))
    return result.stdout


def options(text):
    return set(OPTION.findall(text))


def normal(text):
    return " ".join(re.sub(r"[*_]", "", text).split()).lower().rstrip(".")


def block_after(text, heading):
    """The indented lines after a heading line, up to the first blank line."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if re.match(heading, line.strip(), re.IGNORECASE):
            body = []
            for following in lines[i + 1:]:
                if not following.strip():
                    break
                body.append(following)
            return body
    return None


def help_commands(text):
    body = block_after(text, r"(sub)?commands:?$")
    assert body, "the help lists no commands:\n" + text
    return [line.split()[0] for line in body if re.match(r"\s+[a-z]", line)]


def help_exit_codes(text):
    body = block_after(text, r"exit (codes|status)")
    assert body, "the help lists no exit codes:\n" + text
    codes = {}
    for line in body:
        match = re.match(r"\s*(\d+)\s+(\S.*)$", line)
        if match:
            codes[match.group(1)] = normal(match.group(2))
        elif codes:
            last = max(codes, key=int)
            codes[last] = normal(codes[last] + " " + line)
    return codes


class Manual:
    """The scdoc source: sections, and in some of them entries that start at the
    left margin (a term in bold) and go on in indented lines."""

    def __init__(self, text):
        self.sections = {}
        name = None
        for line in text.splitlines():
            if line.startswith("# "):
                name = line[2:].strip()
                self.sections[name] = []
            elif name:
                self.sections[name].append(line)

    def text(self, *sections):
        return "\n".join("\n".join(self.sections[name]) for name in sections)

    def entries(self, section):
        entries = {}
        term = None
        for line in self.sections[section]:
            match = re.match(r"\*([^*]+)\*", line)
            if match:
                term = match.group(1)
                entries[term] = [line]
            elif term and (line.startswith("\t") or not line.strip()):
                entries[term].append(line)
        return {term: "\n".join(lines) for term, lines in entries.items()}


class ManualMatchesHelp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(manual_source, encoding="utf-8") as f:
            cls.manual = Manual(f.read())
        cls.main_help = help_text()
        cls.commands = help_commands(cls.main_help)
        # A command whose help is the overview (help itself) has no options of its own.
        cls.command_helps = {c: help_text(c) for c in cls.commands}
        cls.command_helps = {c: t for c, t in cls.command_helps.items() if t != cls.main_help}

    def test_the_same_commands(self):
        self.assertEqual(sorted(self.commands), sorted(self.manual.entries("COMMANDS")))

    def test_each_command_has_the_same_options(self):
        documented = self.manual.entries("COMMANDS")
        for command, text in self.command_helps.items():
            with self.subTest(command):
                everywhere = {"--help", "-h"}
                self.assertEqual(options(text) - everywhere, options(documented.get(command, "")) - everywhere)

    def test_the_same_options_overall(self):
        said = options(self.main_help).union(*map(options, self.command_helps.values()))
        # Other programs' options (udevadm's) may appear elsewhere, as in FILES.
        self.assertEqual(said, options(self.manual.text("SYNOPSIS", "COMMANDS", "OPTIONS", "EXAMPLES")))
        per_command = set().union(*map(options, self.command_helps.values())) - {"--help", "-h"}
        self.assertEqual(options(self.main_help) - per_command, options(self.manual.text("OPTIONS")))

    def test_the_same_exit_codes_with_the_same_meanings(self):
        said = help_exit_codes(self.main_help)
        documented = {code: normal(text[len(code) + 2:]) for code, text in self.manual.entries("EXIT STATUS").items()}
        self.assertEqual(sorted(said, key=int), sorted(documented, key=int))
        for code, meaning in said.items():
            with self.subTest(code):
                self.assertIn(meaning, documented[code])
        for command, text in self.command_helps.items():
            if block_after(text, r"exit (codes|status)") is not None:
                with self.subTest(command):
                    self.assertEqual(help_exit_codes(text), said)

    def test_the_built_page_renders_without_warnings(self):
        if not manual_roff:
            self.skipTest("no built page given")
        result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", manual_roff],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    program, manual_source = sys.argv[1], sys.argv[2]
    manual_roff = sys.argv[3] if len(sys.argv) > 3 else None
    unittest.main(argv=sys.argv[:1], verbosity=2)
