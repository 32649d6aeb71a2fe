#!/usr/bin/env python3
"""Checks a folder of files for the program to carry (N5_CARRIED_DIR): every
file there must be able to be what its name says, judged from the file itself.

    check_carried.py [--release] [--source-dir DIR] FOLDER

Prints "error: FILE: why" and "warning: FILE: why" lines; exits with 1 when
there is an error. --release also demands the files a release cannot do
without. The entry points come from the program's own sources (DIR, by
default the tree this script lies in): the table of the manufacturing
library's entry points, and the calls the program makes through it.
"""
import argparse
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peimage  # noqa: E402

LIBRARY = "CP210xManufacturing.dll"
ENTRY_POINT_TABLE = "src/cp210x/EntryPointNames.h"
CALLERS = "src/vavede/*.cpp"
OWN_LIBRARY_MARK = "N5 attachment update utility".encode("utf-16-le")
# A catalog is PKCS #7 signed data: a DER sequence whose content type is this OID.
SIGNED_DATA_OID = bytes.fromhex("06092a864886f70d010702")


BITS = {peimage.MACHINE_I386: "32-bit (x86)", peimage.MACHINE_AMD64: "64-bit (x64)"}


def machine_of(image):
    return BITS.get(image.machine, "foreign (%s)" % image.machine_name)


def user_mode_image(machine, dll):
    kind = "DLL" if dll else "program"

    def check(data, _):
        image = peimage.PeImage(data)
        if image.is_dll != dll:
            return "is a %s, not a %s" % ("DLL" if image.is_dll else "program", kind)
        if image.machine != machine:
            return "is a %s %s; a %s one is needed" % (machine_of(image), kind, BITS[machine])
        if image.subsystem == peimage.SUBSYSTEM_NATIVE:
            return "is a kernel-mode image, not a %s" % kind
        return None
    return check


def kernel_driver(machine):
    def check(data, name):
        image = peimage.PeImage(data)
        folder = name.split("/")[0] + "/"
        # The subsystem makes a kernel driver, not the DLL flag: an export driver,
        # which other drivers link against, is a native DLL.
        if image.subsystem != peimage.SUBSYSTEM_NATIVE:
            return "is not a kernel driver (a %s for the %s subsystem)" % (
                "DLL" if image.is_dll else "program", image.subsystem_name)
        if image.machine != machine:
            return "is a %s driver; %s needs a %s driver" % (machine_of(image), folder, BITS[machine])
        return None
    return check


def check_catalog(data, _):
    if not (data[:1] == b"\x30" and SIGNED_DATA_OID in data[:32]):
        return "is not a driver catalog (no PKCS #7 signed data)"
    return None


def check_inf(data, _):
    text = data[2:].decode("utf-16-le", "replace") if data[:2] == b"\xff\xfe" else data.decode("latin-1")
    if not re.search(r"^\s*\[version\]", text, re.IGNORECASE | re.MULTILINE):
        return "is not a setup information file (no [Version] section)"
    return None


# name as it lies in the folder, what it must be, whether a release needs it
RULES = [
    (LIBRARY, user_mode_image(peimage.MACHINE_I386, dll=True), True),
    ("SiUSBXp.dll", user_mode_image(peimage.MACHINE_I386, dll=True), True),
    ("siusbxp.cat", check_catalog, True),
    ("x86/SiLib.sys", kernel_driver(peimage.MACHINE_I386), True),
    ("x86/SiUSBXp.sys", kernel_driver(peimage.MACHINE_I386), True),
    ("x64/SiLib.sys", kernel_driver(peimage.MACHINE_AMD64), True),
    ("x64/SiUSBXp.sys", kernel_driver(peimage.MACHINE_AMD64), True),
    ("SiUSBXp.inf", check_inf, False),
    ("N5USBXp.inf", check_inf, False),
    ("N5VavedeDriverInstall32.exe", user_mode_image(peimage.MACHINE_I386, dll=False), False),
    ("N5VavedeDriverInstall64.exe", user_mode_image(peimage.MACHINE_AMD64, dll=False), False),
]

WHY_LIBRARY = ("a release must carry the chip vendor's manufacturing library: the project's own "
               "CP210xManufacturing.dll reaches simulated bridges only, never a real one on Windows")


class SourceError(Exception):
    pass


def entry_points(source_dir):
    """(every entry point of the table, the ones the program calls), by name."""
    table_file = os.path.join(source_dir, ENTRY_POINT_TABLE)
    try:
        with open(table_file, encoding="utf-8") as f:
            header = f.read()
    except OSError as error:
        raise SourceError("cannot read the entry point table: %s" % error)
    # The rows X(Name) of the one list that the enumeration and the exported names are made from.
    rows = re.search(r"#define\s+N5_CP210X_ENTRY_POINTS\(X\)((?:[^\n]*\\\n)*[^\n]*)", header)
    table = ["CP210x_" + name for name in re.findall(r"\bX\((\w+)\)", rows.group(1))] if rows else []
    callers = sorted(glob.glob(os.path.join(source_dir, CALLERS)))
    code = ""
    for caller in callers:
        with open(caller, encoding="utf-8") as f:
            code += f.read()
    called = [name for name in table if re.search(r"(\.|->)\s*%s\s*\(" % name[len("CP210x_"):], code)]
    if not table or not called:
        raise SourceError("found %d entry point names in %s and %d calls in %s; has their form changed?" % (
            len(table), ENTRY_POINT_TABLE, len(called), CALLERS))
    return table, called


def check_library_exports(data, source_dir, problems):
    table, called = entry_points(source_dir)
    image = peimage.PeImage(data)
    exported = set(image.exports())
    missing = [name for name in called if name not in exported]
    if missing:
        problems.append(("error", LIBRARY, "does not export by name the entry points the program calls: " +
                         ", ".join(missing)))
    absent = [name for name in table if name not in called and name not in exported]
    if absent:
        problems.append(("warning", LIBRARY, "does not export %s; the program reports each missing entry point "
                         "when it loads the library" % ", ".join(absent)))
    version = image.resource(peimage.RT_VERSION, 1)
    if version and OWN_LIBRARY_MARK in version:
        problems.append(("warning", LIBRARY, "is this project's own library (its version resource says so); "
                         "it reaches simulated bridges only"))


def check_folder(folder, release, source_dir):
    problems = []
    for name, check, needed in RULES:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            if release and needed:
                why = WHY_LIBRARY if name == LIBRARY else "a release carries the chip vendor's driver files"
                problems.append(("error", name, "is missing; " + why))
            continue
        if not os.path.isfile(path):
            problems.append(("error", name, "is not a file"))
            continue
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as error:
            problems.append(("error", name, "cannot be read: %s" % error.strerror))
            continue
        if not data:
            problems.append(("error", name, "is empty"))
            continue
        try:
            reason = check(data, name)
            if reason:
                problems.append(("error", name, reason))
            elif name == LIBRARY:
                check_library_exports(data, source_dir, problems)
        except peimage.PeError as error:
            problems.append(("error", name, str(error)))
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description="Checks a folder of files for the program to carry.")
    parser.add_argument("--release", action="store_true", help="demand what a release needs")
    parser.add_argument("--source-dir", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("folder")
    args = parser.parse_args(argv)
    if not os.path.isdir(args.folder):
        print("error: %s: is not a folder" % args.folder)
        return 1
    try:
        problems = check_folder(args.folder, args.release, args.source_dir)
    except SourceError as error:
        print("error: %s" % error)
        return 1
    for kind, name, why in problems:
        print("%s: %s: %s" % (kind, name, why))
    return 1 if any(kind == "error" for kind, _, _ in problems) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
