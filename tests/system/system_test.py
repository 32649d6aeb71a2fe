#!/usr/bin/env python3
"""n5-update on a real Linux USB stack: Debian's own kernel booted in QEMU,
the emulated bridge presented to the kernel's USB host side by dummy_hcd (or
by USB/IP, as WSL 2 does it), the kernel's cp210x driver, systemd-udevd with
Debian's rules and the packaged rule, Debian's libusb, and n5-update as its
Debian package installs it. The guest records; this program judges.

    system_test.py [--build DIR] [--scenario NAME]... [--bench ROUNDS] [--bench-only] [--machines N]

Prints one line per scenario and the timing figures; exits non-zero when a
check fails. The figures are printed, never judged.
"""
import argparse
import json
import os
import shutil
import statistics
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(HERE))
import scenarios  # noqa: E402
import vm  # noqa: E402

BOOT_TIMEOUT = 900


def build(tree):
    """n5-update's Debian package and the gadget, built as a release is."""
    configure = ["cmake", "--preset", "host", "-B", str(tree), "-DCMAKE_BUILD_TYPE=Release", "-DN5_SANITIZE=OFF",
                 "-DN5_DEBIAN_PACKAGE=ON"]
    for command in (configure, ["cmake", "--build", str(tree), "-j", str(os.cpu_count() or 2),
                                "--target", "n5-update-deb", "n5-bridge-gadget"]):
        result = vm.run(command, cwd=ROOT)
        if result.returncode != 0:
            raise vm.Failure("%s failed:\n%s" % (" ".join(command), result.stdout[-3000:]))
    debs = sorted((tree / "package").glob("n5-update_*.deb"))
    if len(debs) != 1:
        raise vm.Failure("expected one Debian package in %s, found %s" % (tree / "package", debs))
    return debs[0], tree / "tests" / "bridge" / "n5-bridge-gadget"


def split(chosen, machines):
    """The scenarios spread over the machines; at least one machine, for the timed rounds."""
    groups = [[] for _ in range(machines)]
    for index, scenario in enumerate(chosen):
        groups[index % machines].append(scenario)
    return [g for g in groups if g] or [[]]


def boot_all(kernel, initramfs, package, gadget, groups, bench, work):
    machines = []
    for index, group in enumerate(groups):
        results = work / ("results%d" % index)
        shutil.rmtree(results, ignore_errors=True)
        machine = vm.Machine(kernel, initramfs, results, work / ("console%d.txt" % index))
        arguments = ["package=%s" % package, "gadget=%s" % gadget, "scenarios=" + ",".join(s.name for s in group)]
        if index == len(groups) - 1 and bench:
            arguments.append("bench=%d" % bench)
        machine.start(str(HERE / "guest.py"), arguments)
        machines.append(machine)
    for machine in machines:
        code, seconds = machine.wait(BOOT_TIMEOUT)
        machine.seconds = seconds
        error = machine.results / "guest-error.txt"
        if code is None:
            raise vm.Failure("the virtual machine did not finish within %d s; see %s" % (BOOT_TIMEOUT, machine.console_log))
        if error.exists():
            raise vm.Failure("the guest failed: %s" % error.read_text())
    return machines


def judge(scenario, record):
    checks = scenarios.Checks(record)
    if record.get("error"):
        checks.check(False, "the scenario ran to its end: " + record["error"].strip().splitlines()[-1])
    else:
        try:
            scenario.judge(checks)
            checks.kernel_quiet()
        except (IndexError, KeyError) as missing:
            checks.check(False, "the record holds what the checks read (%r missing)" % (missing,))
    return checks.results


def judge_installation(record):
    """The package as the guest unpacked it: the program runs, its manual page
    reads, its udev rule is in place, and its maintainer script succeeded."""
    checks = scenarios.Checks(record)
    checks.check(record["version"][0] == 0 and record["version"][1].startswith("n5-update "),
                 "n5-update --version runs: %s" % record["version"][1].strip())
    checks.check(record["manual"][0] == 0 and "EXIT STATUS" in record["manual"][1] and "n5-update" in record["manual"][1],
                 "man n5-update shows the manual page")
    checks.check('TAG+="uaccess"' in record["rule"], "the udev rule is in place with its uaccess tag")
    checks.check(record["postinst"][0] == 0, "the maintainer script succeeded: %s" % record["postinst"][1].strip())
    return checks.results


def report_failure(record, results):
    for ok, what in results:
        if not ok:
            print("    FAILED: " + what)
    for index, step in enumerate(record.get("steps", [])):
        print("    step %d: n5-update %s (as %s) -> %s" % (index + 1, " ".join(step["args"]), step["user"], step["exit"]))
        for line in (step["out"] + step["err"]).splitlines():
            print("      | " + line)
    if record.get("error"):
        print("    " + record["error"].replace("\n", "\n    "))


def udev_adds(record):
    """Times of udev's "add" of a USB device, on the guest's monotonic clock."""
    adds = []
    for line in record["udev"]:
        parts = line.split()
        if len(parts) >= 3 and parts[0] == "UDEV" and parts[2] == "add":
            adds.append(float(parts[1].strip("[]")))
    return adds


def timing(record):
    """Per re-enumeration: the kernel's part (reset to udev's add), n5-update's
    reaction (udev's add to its first request on the new device) and the whole update."""
    lines = list(scenarios.gadget_lines(record, 0))
    adds = udev_adds(record)
    rounds = []
    for step in record["steps"]:
        resets = [t for t, text in lines if step["start"] <= t <= step["end"] and text.startswith("reset: new")]
        if not resets:
            continue
        add = next((t for t in adds if t > resets[0]), None)
        first = next((t for t, text in lines if add is not None and t > add and text.startswith("setup c0 ff 3709")),
                     None)
        if add is None or first is None:
            continue
        rounds.append({"kernel": add - resets[0], "reaction": first - add, "whole": step["seconds"],
                       "own": step["seconds"] - (add - resets[0])})
    return rounds


def print_timing(rounds):
    if not rounds:
        print("timing: no re-enumeration was recorded")
        return

    def figure(key, scale=1000.0, unit="ms"):
        values = [r[key] * scale for r in rounds]
        return "median %.0f %s (%.0f to %.0f)" % (statistics.median(values), unit, min(values), max(values))

    print("timing over %d re-enumerations (guest clock, TCG):" % len(rounds))
    print("  udev's add -> n5-update's first request on the new device: %s (goal: under 50 ms)" % figure("reaction"))
    print("  reset -> udev's add (the kernel re-enumerating, udev's rules): %s" % figure("kernel"))
    print("  the whole command: %s, of which n5-update's own share %s" % (figure("whole"), figure("own")))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=str(ROOT / "build" / "system"))
    parser.add_argument("--scenario", action="append", default=[], help="a scenario to run (repeat for more)")
    parser.add_argument("--bench", type=int, default=4, help="update and restore rounds timed (0: none)")
    parser.add_argument("--bench-only", action="store_true", help="run no scenario, only the timed rounds")
    parser.add_argument("--machines", type=int, default=min(2, os.cpu_count() or 1))
    args = parser.parse_args()

    started = time.monotonic()
    tree = Path(args.build).resolve()
    try:
        chosen = [] if args.bench_only else scenarios.by_name(args.scenario)
    except KeyError as unknown:
        parser.error(unknown.args[0])
    try:
        package, gadget = build(tree)
        kernel = vm.fetch_kernel(tree / "kernel")
        initramfs = tree / "initrd.gz"
        vm.build_initramfs(kernel, HERE / "guest-init", initramfs)
        prepared = time.monotonic()
        machines = boot_all(kernel, initramfs, package, gadget, split(chosen, args.machines), args.bench, tree)
    except vm.Failure as failure:
        print("system tests: cannot run: %s" % failure)
        return 1
    print("Debian kernel %s, %d machine(s); prepared in %.0f s, ran in %.0f s" % (
        kernel.version, len(machines), prepared - started, time.monotonic() - prepared))

    failed = 0
    results = [r for m in machines for r in judge_installation(json.loads((m.results / "install.json").read_text()))]
    ok = all(r[0] for r in results)
    failed += not ok
    print("%-7s %-26s %7s  %s" % ("ok" if ok else "FAILED", "package", "",
                                 "unpacked, its maintainer script run; man page, rule and program in place"))
    if not ok:
        report_failure({}, results)
    for scenario in chosen:
        record_file = next((m.results / (scenario.name + ".json") for m in machines
                            if (m.results / (scenario.name + ".json")).exists()), None)
        if record_file is None:
            print("FAILED  %-26s no record" % scenario.name)
            failed += 1
            continue
        record = json.loads(record_file.read_text())
        results = judge(scenario, record)
        ok = all(r[0] for r in results)
        failed += not ok
        print("%-7s %-26s %5.1f s  %s" % ("ok" if ok else "FAILED", scenario.name, record.get("seconds", 0),
                                           scenario.shows))
        if not ok:
            report_failure(record, results)
    bench = [m.results / "bench.json" for m in machines if (m.results / "bench.json").exists()]
    if bench:
        print_timing(timing(json.loads(bench[0].read_text())))
    print("system tests: %s" % ("%d failed" % failed if failed else "all passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
