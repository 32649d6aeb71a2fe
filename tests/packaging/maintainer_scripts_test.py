#!/usr/bin/env python3
"""The package's maintainer scripts tell a running udev about the rule, and
never fail an installation or removal: not where udev is missing (a chroot, a
container) and not where it fails. udevadm is a stand-in that records its calls.

    maintainer_scripts_test.py PACKAGING_DEBIAN_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

FAKE_UDEVADM = """#!/bin/sh
echo "$*" >>"$UDEVADM_LOG"
case "$*" in
  "control --ping") exit "$UDEV_PING" ;;
  *) exit "$UDEV_OTHERS" ;;
esac
"""
TELL_UDEV = ["control --ping", "control --reload-rules",
             "trigger --action=change --subsystem-match=usb --attr-match=idVendor=10c4"]
ASK_ONLY = ["control --ping"]

scripts = None


def run_script(script, argument, udev):
    """udev: None (no udevadm), "running", "absent" (no daemon answers) or "failing"."""
    with tempfile.TemporaryDirectory() as top:
        bin_dir = os.path.join(top, "bin")
        os.mkdir(bin_dir)
        log = os.path.join(top, "calls")
        if udev is not None:
            fake = os.path.join(bin_dir, "udevadm")
            with open(fake, "w") as f:
                f.write(FAKE_UDEVADM)
            os.chmod(fake, 0o755)
        env = {"PATH": bin_dir, "UDEVADM_LOG": log, "UDEV_PING": "1" if udev == "absent" else "0",
               "UDEV_OTHERS": "1" if udev == "failing" else "0"}
        result = subprocess.run(["/bin/sh", os.path.join(scripts, script), argument], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if not os.path.exists(log):
            return result.returncode, []
        with open(log) as f:
            return result.returncode, f.read().splitlines()


class MaintainerScripts(unittest.TestCase):
    def test_udev_is_told_only_when_it_runs_and_the_script_never_fails(self):
        cases = [
            ("postinst", "configure", "running", TELL_UDEV),
            ("postinst", "configure", "failing", TELL_UDEV),
            ("postinst", "configure", "absent", ASK_ONLY),
            ("postinst", "configure", None, []),
            ("postinst", "abort-upgrade", "running", []),
            ("postrm", "remove", "running", TELL_UDEV),
            ("postrm", "remove", "failing", TELL_UDEV),
            ("postrm", "remove", "absent", ASK_ONLY),
            ("postrm", "remove", None, []),
            ("postrm", "purge", "running", []),
            ("postrm", "upgrade", "running", []),
        ]
        for script, argument, udev, expected in cases:
            with self.subTest(script=script, argument=argument, udev=udev):
                self.assertEqual(run_script(script, argument, udev), (0, expected))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    scripts = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
