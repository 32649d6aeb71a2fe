#!/usr/bin/env python3
"""The release command, run as a packager runs it, with stand-ins for the chip
vendor's files: kernel drivers and a DLL built here as PE images of the right
machine type, a catalog made with openssl, and the project's own
CP210xManufacturing.dll standing in for the vendor's manufacturing library.

    release_test.py WIN32_TREE [unittest arguments]

WIN32_TREE is a built win32 tree (its CP210xManufacturing.dll is the stand-in);
the win64 tree the win32 preset names must be built too.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import check_carried  # noqa: E402
import peimage  # noqa: E402

RELEASE = os.path.join(ROOT, "tools", "release.sh")
PROGRAM = "flash_N5_vavede.exe"
VENDOR_FILES = ["SiUSBXp.dll", "siusbxp.cat", "x86/SiLib.sys", "x86/SiUSBXp.sys", "x64/SiLib.sys", "x64/SiUSBXp.sys"]
# Carried resource -> the file of the carried folder it must hold unchanged.
VENDOR_RESOURCES = {
    "N5_USB_CP210": "CP210xManufacturing.dll", "N5_USB_DLL": "SiUSBXp.dll", "N5_USB_CAT": "siusbxp.cat",
    "N5_USB_X86_SILIB": "x86/SiLib.sys", "N5_USB_X86_SIUSBXP": "x86/SiUSBXp.sys",
    "N5_USB_X64_SILIB": "x64/SiLib.sys", "N5_USB_X64_SIUSBXP": "x64/SiUSBXp.sys",
}
# Warnings left on the package, each for a reason that holds.
LINTIAN_WARNINGS_ACCEPTED = {
    # The package is published by its maker, not uploaded to Debian: there is no ITP bug to close.
    "initial-upload-closes-no-bugs",
}

win32_tree = None
scratch = None


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def compile_pe(compiler, source, output, *flags):
    result = run([compiler, "-Os", "-o", output, source] + list(flags))
    if result.returncode != 0:
        raise RuntimeError("%s failed:\n%s" % (compiler, result.stdout))


def driver(machine, output, export=False, subsystem="native"):
    """A kernel driver; export=True: an export driver, linked as a DLL as Windows's own
    are; another subsystem: the same code as a Windows image that is no driver."""
    compiler, entry = {"x86": ("i686-w64-mingw32-gcc", "_DriverEntry"),
                       "x64": ("x86_64-w64-mingw32-gcc", "DriverEntry")}[machine]
    flags = ["-nostdlib", "-Wl,--subsystem,%s,--entry,%s" % (subsystem, entry)] + (["-shared"] if export else [])
    compile_pe(compiler, os.path.join(HERE, "StandInDriver.c"), output, *flags)


def library(machine, output, entry_points=None):
    compiler = {"x86": "i686-w64-mingw32-gcc", "x64": "x86_64-w64-mingw32-gcc"}[machine]
    flags = ["-shared", "-nostdlib", "-Wl,--entry,0"]
    if entry_points:
        flags.append("-DENTRY_POINTS=" + " ".join("EXPORT(%s)" % name for name in entry_points))
    compile_pe(compiler, os.path.join(HERE, "StandInLibrary.c"), output, *flags)


class Scratch:
    """The stand-ins and a throwaway code-signing certificate, made once."""

    def __init__(self, top):
        self.top = top
        self.cert = os.path.join(top, "signer.pem")
        self.key = os.path.join(top, "signer.key")
        result = run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                      "-subj", "/CN=N5 release test signer", "-keyout", self.key, "-out", self.cert,
                      "-addext", "keyUsage=critical,digitalSignature", "-addext", "extendedKeyUsage=codeSigning"])
        assert result.returncode == 0, result.stdout
        self.parts = os.path.join(top, "parts")
        os.makedirs(self.parts)
        for machine in ("x86", "x64"):
            driver(machine, self.part("driver-%s.sys" % machine))
            driver(machine, self.part("export-driver-%s.sys" % machine), export=True)
            driver(machine, self.part("program-%s.exe" % machine), subsystem="console")
            library(machine, self.part("library-%s.dll" % machine))
        _, called = check_carried.entry_points(ROOT)
        library("x86", self.part("called-only.dll"), called)
        result = run(["openssl", "crl2pkcs7", "-nocrl", "-certfile", self.cert, "-outform", "DER",
                      "-out", self.part("catalog.cat")])
        assert result.returncode == 0, result.stdout
        self.carried = self.folder("carried")

    def part(self, name):
        return os.path.join(self.parts, name)

    def folder(self, name, changes=None):
        """A carried folder of stand-ins; changes maps a file to a part's name, bytes, or None (left out)."""
        folder = os.path.join(self.top, name)
        layout = {
            "CP210xManufacturing.dll": os.path.join(win32_tree, "src", "cp210x", "CP210xManufacturing.dll"),
            "SiUSBXp.dll": self.part("library-x86.dll"), "siusbxp.cat": self.part("catalog.cat"),
            # SiLib.sys as a library driver that the device driver links against.
            "x86/SiLib.sys": self.part("export-driver-x86.sys"), "x86/SiUSBXp.sys": self.part("driver-x86.sys"),
            "x64/SiLib.sys": self.part("export-driver-x64.sys"), "x64/SiUSBXp.sys": self.part("driver-x64.sys"),
        }
        for name, change in (changes or {}).items():
            layout[name] = self.part(change) if isinstance(change, str) else change
        for name, source in layout.items():
            if source is None:
                continue
            path = os.path.join(folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if isinstance(source, bytes):
                with open(path, "wb") as f:
                    f.write(source)
            else:
                shutil.copyfile(source, path)
        return folder


def release(carried, out, *extra, cwd=ROOT):
    return run([RELEASE, "--carried", carried, "--out", out] + list(extra), cwd=cwd)


class RefusedRelease(unittest.TestCase):
    """A carried folder with a file that cannot be what its name says is refused
    by name, before anything is built, and nothing appears where the release goes."""

    def refused(self, carried, *extra):
        parent = tempfile.mkdtemp(dir=scratch.top)
        out = os.path.join(parent, "release")
        result = release(carried, out, *extra)
        self.assertNotEqual(result.returncode, 0, result.stdout)
        self.assertEqual(os.listdir(parent), [], "left behind after a refusal")
        return result.stdout

    def test_bad_files_are_refused_by_name(self):
        not_pe = b"This is not a Windows image.\r\n"
        with open(scratch.part("library-x86.dll"), "rb") as f:
            truncated = f.read()[:400]
        cases = [
            ({"CP210xManufacturing.dll": None},
             "CP210xManufacturing.dll: is missing; a release must carry the chip vendor's manufacturing library"),
            ({"x86/SiLib.sys": b""}, "x86/SiLib.sys: is empty"),
            ({"SiUSBXp.dll": not_pe}, "SiUSBXp.dll: is not a PE file"),
            ({"x64/SiLib.sys": not_pe}, "x64/SiLib.sys: is not a PE file"),
            ({"SiUSBXp.dll": truncated}, "SiUSBXp.dll: is not a sound PE file"),
            ({"SiUSBXp.dll": "library-x64.dll"}, "SiUSBXp.dll: is a 64-bit (x64) DLL; a 32-bit (x86) one is needed"),
            ({"CP210xManufacturing.dll": "library-x64.dll"},
             "CP210xManufacturing.dll: is a 64-bit (x64) DLL; a 32-bit (x86) one is needed"),
            ({"SiUSBXp.dll": "driver-x86.sys"}, "SiUSBXp.dll: is a program, not a DLL"),
            ({"x64/SiUSBXp.sys": "driver-x86.sys"}, "x64/SiUSBXp.sys: is a 32-bit (x86) driver; x64/ needs a 64-bit (x64) driver"),
            ({"x86/SiUSBXp.sys": "driver-x64.sys"}, "x86/SiUSBXp.sys: is a 64-bit (x64) driver; x86/ needs a 32-bit (x86) driver"),
            ({"x86/SiLib.sys": "export-driver-x64.sys"},
             "x86/SiLib.sys: is a 64-bit (x64) driver; x86/ needs a 32-bit (x86) driver"),
            ({"x86/SiLib.sys": "library-x86.dll"},
             "x86/SiLib.sys: is not a kernel driver (a DLL for the Windows console subsystem)"),
            ({"x64/SiUSBXp.sys": "program-x64.exe"},
             "x64/SiUSBXp.sys: is not a kernel driver (a program for the Windows console subsystem)"),
            ({"SiUSBXp.dll": "export-driver-x86.sys"}, "SiUSBXp.dll: is a kernel-mode image, not a DLL"),
            ({"siusbxp.cat": "driver-x86.sys"}, "siusbxp.cat: is not a driver catalog"),
            ({"SiUSBXp.inf": b"; no sections\r\n"}, "SiUSBXp.inf: is not a setup information file"),
            ({"CP210xManufacturing.dll": "library-x86.dll"},
             "CP210xManufacturing.dll: does not export by name the entry points the program calls: CP210x_"),
            ({"N5VavedeDriverInstall32.exe": "driver-x86.sys"},
             "N5VavedeDriverInstall32.exe: is in the carried folder, but a release builds (and signs)"),
        ]
        for number, (changes, message) in enumerate(cases):
            with self.subTest(message):
                output = self.refused(scratch.folder("bad-%d" % number, changes))
                self.assertIn(message, output)
                if number == 0:
                    self.assertIn("the project's own CP210xManufacturing.dll reaches simulated bridges only", output)

    def test_an_unsigned_release_says_so(self):
        output = self.refused(scratch.folder("unsigned", {"x86/SiLib.sys": b""}))
        self.assertIn("will be UNSIGNED", output)

    def test_a_failure_after_the_builds_began_leaves_nothing(self):
        # The key is found unusable only when the first installer is signed.
        bad_key = os.path.join(scratch.top, "not-a-key.pem")
        with open(bad_key, "w") as f:
            f.write("not a key\n")
        output = self.refused(scratch.carried, "--sign", scratch.cert, bad_key)
        self.assertIn("osslsigncode could not sign N5VavedeDriverInstall64.exe", output)

    def test_an_output_folder_in_use_is_left_alone(self):
        parent = tempfile.mkdtemp(dir=scratch.top)
        kept = os.path.join(parent, "notes.txt")
        with open(kept, "w") as f:
            f.write("mine\n")
        result = release(scratch.carried, parent)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("already exists and is not an empty folder", result.stdout)
        self.assertEqual(os.listdir(parent), ["notes.txt"])


class MalformedImages(unittest.TestCase):
    """Whatever bytes a carried file holds, reading it gives an answer or a PeError, nothing else."""

    def test_damaged_images_give_only_pe_errors(self):
        random.seed(15)
        images = [scratch.part("library-x86.dll"), scratch.part("driver-x64.sys"),
                  os.path.join(win32_tree, "src", "app", PROGRAM)]
        for path in images:
            with open(path, "rb") as f:
                original = f.read()
            damaged = [original[:n] for n in range(0, 1024, 7)]
            for _ in range(1500):
                data = bytearray(original)
                for _ in range(random.randint(1, 8)):
                    at = random.randrange(1024 if random.random() < 0.8 else len(data))
                    data[at:at + 4] = random.choice([b"\0\0\0\0", b"\xff\xff\xff\xff", b"\0\0\0\x80",
                                                     random.randbytes(4)])
                damaged.append(bytes(data[:random.randrange(len(data)) if random.random() < 0.2 else len(data)]))
            for data in damaged:
                try:
                    image = peimage.PeImage(data)
                    image.exports()
                    image.resource(peimage.RT_RCDATA, "DRIVER_INSTALL_32")
                    image.resource(peimage.RT_VERSION, 1)
                except peimage.PeError:
                    pass


class ConfiguredRelease(unittest.TestCase):
    """Configuring the shipped program's tree as a release checks the carried folder itself."""

    def configure(self, carried):
        tree = tempfile.mkdtemp(dir=scratch.top)
        args = ["cmake", "--preset", "win32", "-B", tree, "-DN5_RELEASE=ON", "-DN5_CARRIED_DIR=%s" % carried]
        return run(args, cwd=ROOT)

    def test_without_the_manufacturing_library_it_fails(self):
        result = self.configure(scratch.folder("configure-no-library", {"CP210xManufacturing.dll": None}))
        self.assertNotEqual(result.returncode, 0)
        text = " ".join(result.stdout.split())
        self.assertIn("CP210xManufacturing.dll: is missing", text)
        self.assertIn("reaches simulated bridges only", text)

    def test_without_a_carried_folder_it_fails(self):
        result = self.configure("")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("N5_CARRIED_DIR is empty", result.stdout)

    def test_entry_points_the_program_does_not_call_are_a_warning(self):
        result = self.configure(scratch.folder("configure-called-only", {"CP210xManufacturing.dll": "called-only.dll"}))
        self.assertEqual(result.returncode, 0, result.stdout)
        text = " ".join(result.stdout.split())
        warning = re.search(r"CP210xManufacturing.dll: does not export (.*?); the program reports each missing "
                            r"entry point when it loads the library", text)
        self.assertIsNotNone(warning, text)
        self.assertIn("CP210x_GetPartNumber", warning.group(1))
        self.assertNotIn("CP210x_Open", warning.group(1))


class SignedRelease(unittest.TestCase):
    """One whole release, signed with the throwaway certificate."""

    @classmethod
    def setUpClass(cls):
        # As the README shows it: paths relative to where the packager stands.
        cls.out = os.path.join(scratch.top, "signed-release")
        result = release(os.path.relpath(scratch.carried, scratch.top), "signed-release",
                         "--sign", "signer.pem", "signer.key", cwd=scratch.top)
        if result.returncode != 0:
            raise AssertionError("tools/release.sh failed:\n" + result.stdout[-6000:])
        cls.output = result.stdout
        cls.deb = next(os.path.join(cls.out, n) for n in os.listdir(cls.out) if n.endswith(".deb"))
        cls.unpacked = os.path.join(scratch.top, "unpacked")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.unpacked], check=True)

    def verify(self, path):
        # The throwaway certificate is its own root: trusting it checks the whole chain.
        result = run(["osslsigncode", "verify", "-CAfile", scratch.cert, "-in", path])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("Signature verification: ok", result.stdout)
        self.assertIn("/CN=N5 release test signer", result.stdout)

    def test_the_three_files_with_their_sums(self):
        version = run(["dpkg-deb", "-f", self.deb, "Version"]).stdout.strip()
        self.assertEqual(sorted(os.listdir(self.out)),
                         sorted([PROGRAM, "SHA256SUMS", "n5-update_%s_amd64.deb" % version]))
        result = run(["sha256sum", "-c", "SHA256SUMS"], cwd=self.out)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(len(result.stdout.splitlines()), 2)

    def test_our_windows_files_are_signed_the_vendors_are_carried_unchanged(self):
        program = os.path.join(self.out, PROGRAM)
        self.verify(program)
        image = peimage.load(program)
        for name in ("DRIVER_INSTALL_32", "DRIVER_INSTALL_64"):
            with self.subTest(name):
                path = os.path.join(scratch.top, name + ".exe")
                data = image.resource(peimage.RT_RCDATA, name)
                self.assertIsNotNone(data)
                with open(path, "wb") as f:
                    f.write(data)
                self.verify(path)
        for resource, name in VENDOR_RESOURCES.items():
            with self.subTest(resource):
                with open(os.path.join(scratch.carried, name), "rb") as f:
                    self.assertEqual(image.resource(peimage.RT_RCDATA, resource), f.read())

    def test_the_stand_in_for_the_vendors_library_is_named(self):
        self.assertIn("CP210xManufacturing.dll: is this project's own library", self.output)

    def test_package_holds_what_the_readme_lists(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        section = re.search(r"^### The Debian package\n(.*?)^#", readme, re.MULTILINE | re.DOTALL)
        self.assertIsNotNone(section, "README has no section 'The Debian package'")
        listed = set(re.findall(r"^\| `(/[^`]+)` \|", section.group(1), re.MULTILINE))
        contents = run(["dpkg-deb", "-c", self.deb]).stdout
        files = {line.split()[-1].lstrip(".") for line in contents.splitlines() if not line.startswith("d")}
        self.assertEqual(files, listed)

    def test_lintian_finds_no_error_and_no_new_warning(self):
        result = run(["lintian", "--no-tag-display-limit", self.deb])
        tags = re.findall(r"^([EW]): n5-update: (\S+)", result.stdout, re.MULTILINE)
        self.assertEqual([t for t in tags if t[0] == "E"], [], result.stdout)
        self.assertEqual({t[1] for t in tags if t[0] == "W"} - LINTIAN_WARNINGS_ACCEPTED, set(), result.stdout)

    def test_the_packaged_program_runs(self):
        version = run(["dpkg-deb", "-f", self.deb, "Version"]).stdout.strip()
        result = run([os.path.join(self.unpacked, "usr", "bin", "n5-update"), "--version"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertTrue(result.stdout.startswith("n5-update %s " % version.rsplit("-", 1)[0]), result.stdout)

    def test_the_packaged_manual_renders_cleanly(self):
        page = os.path.join(self.unpacked, "usr", "share", "man", "man1", "n5-update.1.gz")
        result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))


def main():
    global win32_tree, scratch
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    win32_tree = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="n5-release-test.") as top:
        scratch = Scratch(top)
        program = unittest.main(argv=[sys.argv[0]] + sys.argv[2:], exit=False, verbosity=2)
        return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
