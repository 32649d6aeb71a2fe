"""The guest's first process: it sets up a small Linux system (the kernel's
USB gadget and serial modules, systemd-udevd with Debian's rules, the
project's Debian package installed as a user installs it), runs the
scenarios of scenarios.py one after the other, writes what it saw into the
results folder that the host shares with it, and powers the machine off.

Its arguments come on the kernel's command line (n5.arg=key=value):
package (the .deb), gadget (n5-bridge-gadget), scenarios (names, comma-separated),
bench (rounds of the timing benchmark).
"""
import grp
import json
import os
import pwd
import selectors
import signal
import subprocess
import sys
import threading
import time
import traceback
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import scenarios  # noqa: E402

RESULTS = Path("/results")
WORK = Path("/run/n5")
USER = "diver"
PACKAGED_RULE = Path("/usr/lib/udev/rules.d/70-n5-update.rules")
LOCAL_RULE = Path("/etc/udev/rules.d/70-n5-update-local.rules")
USBIP_UDC = "usbip-vudc.0"
PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def run(*args, check=True, **kwargs):
    result = subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)
    if check and result.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(args), result.returncode, result.stdout.strip()))
    return result


def settle():
    run("udevadm", "settle", "--timeout=10", check=False)


def reload_rules():
    # udevd under emulation has now and then dropped the control connection
    # ("Broken pipe") while busy; asking again is harmless.
    for attempt in range(3):
        result = run("udevadm", "control", "--reload-rules", check=attempt == 2)
        if result.returncode == 0:
            return
        print("udevadm control --reload-rules: %s; asking again" % result.stdout.strip(), flush=True)
        time.sleep(0.5)


def read(path, default=""):
    try:
        return Path(path).read_text(errors="replace").strip()
    except OSError:
        return default


def command_line():
    words = read("/proc/cmdline").split()
    options = {"modules": next(w.split("=", 1)[1] for w in words if w.startswith("n5.modules="))}
    for word in words:
        if word.startswith("n5.arg="):
            key, _, value = word[len("n5.arg="):].partition("=")
            options[key] = value
    return options


def mount(kind, where, source="none", extra=()):
    Path(where).mkdir(parents=True, exist_ok=True)
    run("mount", "-t", kind, *extra, source, where)


def mount_basics():
    os.environ["PATH"] = PATH
    mount("proc", "/proc")
    mount("sysfs", "/sys")
    mount("devtmpfs", "/dev")
    mount("devpts", "/dev/pts")
    mount("tmpfs", "/run")
    mount("9p", str(RESULTS), "results", ["-o", "trans=virtio,version=9p2000.L,msize=512000"])


def prepare(options, timing):
    # The kernel's modules come from its unpacked package, not from this root.
    modules = Path(options["modules"])
    Path("/lib/modules").mkdir(parents=True, exist_ok=True)
    Path("/lib/modules", modules.name).mkdir(exist_ok=True)
    run("mount", "--bind", str(modules), "/lib/modules/" + modules.name)
    run("modprobe", "configfs")
    run("mount", "-t", "configfs", "none", "/sys/kernel/config")
    run("modprobe", "dummy_hcd", "num=2")
    for module in ["libcomposite", "usb_f_fs", "cp210x", "vhci-hcd", "usbip-vudc"]:
        run("modprobe", module)
    run("ip", "link", "set", "lo", "up")
    timing.append(("modules", time.monotonic()))
    run("/lib/systemd/systemd-udevd", "--daemon")
    timing.append(("udevd", time.monotonic()))
    run("udevadm", "trigger", "--action=add", "--subsystem-match=usb", check=False)
    settle()
    timing.append(("udev", time.monotonic()))
    install(options["package"])
    run("useradd", "--create-home", "--shell", "/bin/sh", USER)
    timing.append(("package", time.monotonic()))


def install(package):
    """The package's files where it puts them, and its maintainer script run
    as dpkg runs it. (dpkg -i itself would spend minutes of emulated time
    reading this machine's package database over 9p.)"""
    control = WORK / "control"
    WORK.mkdir(parents=True, exist_ok=True)
    run("dpkg-deb", "-x", package, "/")
    run("dpkg-deb", "-e", package, str(control))
    postinst = run(str(control / "postinst"), "configure", "", check=False)
    manual = run("man", "n5-update", check=False, env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
    version = run("n5-update", "--version", check=False)
    record = {"contents": run("dpkg-deb", "-c", package).stdout, "postinst": [postinst.returncode, postinst.stdout],
              "manual": [manual.returncode, manual.stdout], "version": [version.returncode, version.stdout],
              "rule": PACKAGED_RULE.read_text() if PACKAGED_RULE.exists() else ""}
    (RESULTS / "install.json").write_text(json.dumps(record, indent=1))


class Gadget:
    """One emulated bridge on a UDC, served by n5-bridge-gadget."""

    def __init__(self, program, folder, index, bridge, udc):
        self.state = folder / ("bridge%d.state" % index)
        self.log = folder / ("bridge%d.log" % index)
        self.state.write_text(bridge.state())
        self.process = subprocess.Popen(
            [program, "--state", str(self.state), "--udc", udc, "--name", "b%d" % index, "--log", str(self.log)],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        line = self.process.stdout.readline()
        if line.strip() != "ready":
            self.process.wait()
            raise RuntimeError("the gadget did not start: " + line + self.process.stdout.read())

    def signal(self, number):
        self.process.send_signal(number)

    def memory(self):
        """What its memory holds now, as the gadget logs it on SIGHUP."""
        before = sum(1 for line in self.lines() if "memory changed" in line)
        self.signal(signal.SIGHUP)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            lines = self.lines()
            if sum(1 for line in lines if "memory changed" in line) > before:
                holds = [line.split(" ", 1)[1] for line in lines if " memory holds " in line]
                changed = [line.split(" ", 1)[1] for line in lines if " memory changed " in line]
                return {"holds": holds[-1] if holds else "", "changed": changed[-1]}
            time.sleep(0.02)
        return {"holds": "(no answer)", "changed": "(no answer)"}

    def lines(self):
        return read(self.log).splitlines()

    def stop(self):
        self.signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        return {"log": self.lines(), "state": read(self.state)}


def bridges_in_sysfs():
    """The kernel's view of every device of the chip vendor."""
    found = []
    for device in sorted(Path("/sys/bus/usb/devices").iterdir()):
        if read(device / "idVendor") != "10c4":
            continue
        ttys = sorted(p.name for p in device.glob("*:*/tty*") if p.name.startswith("tty"))
        properties = run("udevadm", "info", "--query=property", "--path=" + str(device.resolve()), check=False).stdout
        tags = next((line.split("=", 1)[1] for line in properties.splitlines() if line.startswith("TAGS=")), "")
        node = "/dev/bus/usb/%03d/%03d" % (int(read(device / "busnum", "0")), int(read(device / "devnum", "0")))
        try:
            info = os.stat(node)
            node_mode = "%o %s" % (info.st_mode & 0o777, grp.getgrgid(info.st_gid).gr_name)
        except (OSError, KeyError):
            node_mode = ""
        found.append({
            "path": device.name, "devnum": read(device / "devnum"),
            "vid_pid": read(device / "idVendor") + ":" + read(device / "idProduct"),
            "product": read(device / "product"), "serial": read(device / "serial"),
            "ttys": ttys, "tags": tags, "node": node_mode,
            "under_vhci": "vhci_hcd" in str(device.resolve()),
        })
    return found


def wait_for_bridges(count, timeout=15):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if len(bridges_in_sysfs()) == count:
            settle()
            return True
        time.sleep(0.05)
    return False


class Usbip:
    """USB/IP on this one machine, as WSL 2 meets a Windows USB device: vudc
    exports the gadget, usbipd serves it, and vhci_hcd attaches it."""

    def __init__(self):
        self.daemon = subprocess.Popen(["usbipd", "--device"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def attach(self, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if run("usbip", "attach", "-r", "127.0.0.1", "-d", USBIP_UDC, check=False).returncode == 0:
                return True
            time.sleep(0.2)
        return False

    def close(self):
        for port in range(8):
            run("usbip", "detach", "-p", str(port), check=False)
        self.daemon.terminate()
        self.daemon.wait()


class Step:
    """One n5-update command, run as the user runs it, with the harness
    acting as the user when n5-update asks for something."""

    def __init__(self, step, scenario, gadgets, usbip, home, state):
        self.step, self.scenario, self.gadgets, self.usbip = step, scenario, gadgets, usbip
        self.home, self.state = home, state
        self.actions = []

    def act(self, what):
        self.actions.append([time.monotonic(), what])

    def replug(self):
        gadget = self.gadgets[0]
        if self.step.on_replug == "nothing":
            return
        time.sleep(0.3)
        gadget.signal(signal.SIGUSR1)
        self.act("pulled out")
        if self.step.on_replug == "pull-out":
            return
        time.sleep(0.5)
        gadget.signal(signal.SIGUSR2)
        self.act("plugged in")
        if self.usbip is not None and self.scenario.reattach:
            time.sleep(0.5)
            self.act("attached again" if self.usbip.attach() else "could not attach again")

    def arguments(self):
        backups = sorted((self.state / "n5-update").glob("*.backup"), key=lambda p: p.stat().st_mtime)
        return [a.replace("{backup}", str(backups[-1]) if backups else "(none)") for a in self.step.args]

    def run(self):
        args = self.arguments()
        record = {"args": args, "user": self.step.user}
        tty = self.hold_tty() if self.step.hold_tty else None
        user = pwd.getpwnam(self.step.user)
        env = {"PATH": PATH, "HOME": user.pw_dir, "XDG_STATE_HOME": str(self.state), "LANG": "C.UTF-8"}
        record["start"] = time.monotonic()
        process = subprocess.Popen(
            ["n5-update"] + args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
            user=user.pw_uid, group=user.pw_gid, extra_groups=os.getgrouplist(user.pw_name, user.pw_gid))
        out, err = self.collect(process)
        record["end"] = time.monotonic()
        record.update(exit=process.returncode, out=out, err=err, seconds=record["end"] - record["start"],
                      actions=self.actions)
        settle()
        if tty is not None:
            record["tty"] = self.release_tty(tty)
        record["sysfs"] = bridges_in_sysfs()
        record["memory"] = [g.memory() for g in self.gadgets]
        return record

    def collect(self, process, timeout=60):
        chunks = {process.stdout: [], process.stderr: []}
        selector = selectors.DefaultSelector()
        for stream in chunks:
            os.set_blocking(stream.fileno(), False)
            selector.register(stream, selectors.EVENT_READ)
        asked = False
        deadline = time.monotonic() + timeout
        open_streams = 2
        while open_streams and time.monotonic() < deadline:
            for key, _ in selector.select(timeout=0.1):
                data = os.read(key.fileobj.fileno(), 65536)
                if not data:
                    selector.unregister(key.fileobj)
                    open_streams -= 1
                    continue
                chunks[key.fileobj].append(data)
                if not asked and scenarios.ASK_REPLUG.encode() in b"".join(chunks[process.stderr]):
                    asked = True
                    self.act("asked to re-plug")
                    threading.Thread(target=self.replug, daemon=True).start()
        if open_streams:
            process.kill()
            self.act("killed: still running after %d s" % timeout)
        process.wait()
        return (b"".join(chunks[process.stdout]).decode(errors="replace"),
                b"".join(chunks[process.stderr]).decode(errors="replace"))

    def hold_tty(self):
        ttys = [t for b in bridges_in_sysfs() for t in b["ttys"]]
        if not ttys:
            return {"before": "", "fd": None}
        return {"before": ttys[0], "fd": os.open("/dev/" + ttys[0], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)}

    def release_tty(self, tty):
        hung_up = False
        if tty["fd"] is not None:
            try:
                hung_up = os.read(tty["fd"], 1) == b""
            except BlockingIOError:
                hung_up = False
            except OSError:
                hung_up = True
            os.close(tty["fd"])
        after = [t for b in bridges_in_sysfs() for t in b["ttys"]]
        return {"before": tty["before"], "hung_up": hung_up, "after": after[0] if after else ""}


class KernelLog:
    """The kernel's messages from now on. The ring is the machine's, shared by
    its scenarios: /dev/kmsg, read past its end when opened, gives only the new
    ones, and leaves the ring as it was."""

    def __init__(self):
        self.fd = os.open("/dev/kmsg", os.O_RDONLY | os.O_NONBLOCK)
        os.lseek(self.fd, 0, os.SEEK_END)

    def lines(self):
        lines = []
        while True:
            try:
                entry = os.read(self.fd, 8192).decode(errors="replace")
            except BlockingIOError:
                break
            except BrokenPipeError:
                lines.append("(kernel messages overwritten before they were read)")
                continue
            # "level,sequence,microseconds,flags;text", then " KEY=value" lines
            header, _, text = entry.partition(";")
            lines.append("[%12.6f] %s" % (int(header.split(",")[2]) / 1e6, text.split("\n", 1)[0]))
        os.close(self.fd)
        return lines


class Rules:
    """The udev rules a scenario needs, set before its bridges appear."""

    def __init__(self, kind):
        self.kind = kind
        if kind == "group":
            LOCAL_RULE.write_text(scenarios.GROUP_RULE)
            run("usermod", "-a", "-G", "plugdev", USER)
        elif kind == "none":
            PACKAGED_RULE.rename(PACKAGED_RULE.with_suffix(".off"))
        reload_rules()

    def close(self):
        if self.kind == "group":
            LOCAL_RULE.unlink()
            run("gpasswd", "-d", USER, "plugdev")
        elif self.kind == "none":
            PACKAGED_RULE.with_suffix(".off").rename(PACKAGED_RULE)
        reload_rules()


def run_scenario(scenario, options):
    folder = WORK / scenario.name
    folder.mkdir(parents=True)
    state = folder / "state"
    state.mkdir()
    user = pwd.getpwnam(USER)
    os.chown(state, user.pw_uid, user.pw_gid)
    record = {"name": scenario.name, "steps": [], "error": ""}
    kernel = KernelLog()
    monitor = subprocess.Popen(["udevadm", "monitor", "--udev", "--subsystem-match=usb/usb_device"],
                               stdout=open(folder / "udev.txt", "w"), stderr=subprocess.STDOUT)
    rules = Rules(scenario.rules)
    gadgets, usbip = [], None
    try:
        if scenario.bus == "usbip":
            usbip = Usbip()
            gadgets.append(Gadget(options["gadget"], folder, 0, scenario.bridges[0], USBIP_UDC))
            if not usbip.attach():
                raise RuntimeError("usbip attach failed")
        else:
            for index, bridge in enumerate(scenario.bridges):
                gadgets.append(Gadget(options["gadget"], folder, index, bridge, "dummy_udc.%d" % index))
        if not wait_for_bridges(len(scenario.bridges)):
            raise RuntimeError("the kernel did not show %d bridge(s): %s" % (len(scenario.bridges), bridges_in_sysfs()))
        record["before"] = bridges_in_sysfs()
        for step in scenario.steps:
            record["steps"].append(Step(step, scenario, gadgets, usbip, Path(user.pw_dir), state).run())
    except Exception:
        record["error"] = traceback.format_exc()
    finally:
        record["gadgets"] = [g.stop() for g in gadgets]
        if usbip is not None:
            usbip.close()
        wait_for_bridges(0, timeout=10)
        rules.close()
        monitor.terminate()
        monitor.wait()
    record["udev"] = read(folder / "udev.txt").splitlines()
    record["backups"] = sorted(p.name for p in (state / "n5-update").glob("*.backup")) \
        if (state / "n5-update").is_dir() else []
    record["dmesg"] = kernel.lines()
    return record


def bench(options, rounds):
    """Update and restore, round after round, for the timing figures."""
    bridge = scenarios.Bridge(0x02, 0xEA60)
    scenario = scenarios.Scenario("bench", "", [bridge], [], None)
    folder = WORK / "bench"
    folder.mkdir(parents=True)
    state = folder / "state"
    state.mkdir()
    monitor = subprocess.Popen(["udevadm", "monitor", "--udev", "--subsystem-match=usb/usb_device"],
                               stdout=open(folder / "udev.txt", "w"), stderr=subprocess.STDOUT)
    gadget = Gadget(options["gadget"], folder, 0, bridge, "dummy_udc.0")
    wait_for_bridges(1)
    steps = []
    for _ in range(rounds):
        for args in (["update"], ["restore", "{backup}"]):
            step = scenarios.Step(args)
            steps.append(Step(step, scenario, [gadget], None, Path("/root"), state).run())
    record = {"steps": steps, "gadgets": [gadget.stop()]}
    wait_for_bridges(0)
    monitor.terminate()
    monitor.wait()
    record["udev"] = read(folder / "udev.txt").splitlines()
    return record


def main():
    timing = [("start", time.monotonic())]
    try:
        mount_basics()
        timing.append(("mounts", time.monotonic()))
        options = command_line()
        prepare(options, timing)
        names = [n for n in options.get("scenarios", "").split(",") if n]
        for scenario in scenarios.by_name(names) if names else []:
            started = time.monotonic()
            record = run_scenario(scenario, options)
            record["seconds"] = time.monotonic() - started
            (RESULTS / (scenario.name + ".json")).write_text(json.dumps(record, indent=1))
        rounds = int(options.get("bench", "0"))
        if rounds:
            (RESULTS / "bench.json").write_text(json.dumps(bench(options, rounds), indent=1))
        timing.append(("done", time.monotonic()))
    except Exception:
        print(traceback.format_exc(), flush=True)
        if RESULTS.is_mount():
            (RESULTS / "guest-error.txt").write_text(traceback.format_exc())
    finally:
        try:
            if RESULTS.is_mount():
                (RESULTS / "timing.json").write_text(json.dumps(timing))
            os.sync()
        finally:
            Path("/proc/sysrq-trigger").write_text("o")


if __name__ == "__main__":
    main()
