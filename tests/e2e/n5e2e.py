"""Drives the real flash_N5_vavede.exe under Wine as a user would.

Windows are found, read and clicked through n5_probe, a Windows program run
in the same Wine prefix; what the program paints itself (the coloured status
labels) is read from screenshots of the X display.

Environment (set by ctest): N5_WINE_RUN, N5_WINE_ROOT.
"""
import getpass
import os
import shutil
import subprocess
import sys
import tempfile
import time

WINE_RUN = os.environ.get("N5_WINE_RUN", "")
WINE_ROOT = os.environ.get("N5_WINE_ROOT", "")
SKIP = 77

TITLE = "N5 attachment update utility - v"
# Points inside the two status labels, clear of their centred texts (client area).
PLUGIN_LABEL = (142 + 3, 274 + 3)
COMPLETE_LABEL = (266 + 3, 269 + 3)
RED, LIME = (255, 0, 0), (0, 255, 0)

failures = []


def check(condition, what):
    print(("ok - " if condition else "FAILED - ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def finish():
    if failures:
        print("%d check(s) failed:" % len(failures))
        for f in failures:
            print("  " + f)
        sys.exit(1)
    print("all checks passed")
    sys.exit(0)


def eventually(read, accept, what, attempts=150, pause=0.1):
    """Polls a bounded number of times; no timing is asserted."""
    value = None
    for _ in range(attempts):
        value = read()
        if accept(value):
            break
        time.sleep(pause)
    check(accept(value), "%s (last seen: %r)" % (what, value))
    return value


class Prefix:
    """One Wine prefix of the test run and the Windows paths inside it."""

    def __init__(self, kind, probe, env=None):
        self.kind = kind
        self.probe_exe = probe
        self.env = dict(os.environ)
        self.env.update(env or {})
        self.path = os.path.join(WINE_ROOT, "prefix-" + kind)
        subprocess.run([WINE_RUN, "--prefix", kind, "--ensure-only"], check=True, env=self.env)
        self.drive_c = os.path.join(self.path, "drive_c")
        self.user = getpass.getuser()

    def run(self, *args, env=None, timeout=180):
        # Files, not pipes: Wine's services inherit output handles and would keep a pipe open.
        full_env = dict(self.env)
        full_env.update(env or {})
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run([WINE_RUN, "--prefix", self.kind, *args], stdout=out, stderr=err,
                                    env=full_env, timeout=timeout)
            out.seek(0)
            err.seek(0)
            text = out.read().decode("utf-8", "replace").replace("\r\n", "\n")
            return result.returncode, text, err.read().decode("utf-8", "replace")

    def start(self, *args, env=None):
        full_env = dict(self.env)
        full_env.update(env or {})
        return subprocess.Popen([WINE_RUN, "--prefix", self.kind, *args], env=full_env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def probe(self, *args):
        rc, out, err = self.run(self.probe_exe, *args)
        if rc != 0:
            raise AssertionError("n5_probe %s: exit %d, %s" % (" ".join(args), rc, err.strip()))
        return out[:-1] if out.endswith("\n") else out

    def try_probe(self, *args):
        rc, out, _ = self.run(self.probe_exe, *args)
        return (out[:-1] if out.endswith("\n") else out) if rc == 0 else None

    def unix(self, windows_path):
        """C:\\a\\b -> the file in this prefix (drive C only)."""
        assert windows_path[1:3] == ":\\", windows_path
        return os.path.join(self.drive_c, windows_path[3:].replace("\\", "/"))

    def user_path(self, *parts):
        return os.path.join(self.drive_c, "users", self.user, *parts)

    def windows_env(self, name):
        rc, out, _ = self.run("cmd", "/c", "echo", "%" + name + "%")
        return out.strip()

    def wineserver_wait(self):
        subprocess.run(["wineserver", "-w"], env=dict(self.env, WINEPREFIX=self.path), timeout=300)


def display():
    with open(os.path.join(WINE_ROOT, "display")) as f:
        return ":" + f.read().strip()


def screenshot(path):
    subprocess.run(["import", "-display", display(), "-window", "root", path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path


def pixel(png, x, y):
    out = subprocess.run(["convert", png, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                         check=True, stdout=subprocess.PIPE).stdout.decode()
    values = out.splitlines()[-1].split("(")[1].split(")")[0].split(",")
    return tuple(int(float(v)) for v in values[:3])


def write_bridges(path, bridges):
    """Simulated bridges: dicts with pid (int) and optional serial, product."""
    lines = ["# simulated attachments"]
    for b in bridges:
        lines += ["[bridge]", "vid = 10C4", "pid = %04X" % b["pid"], "serial = %s" % b.get("serial", "0123"),
                  "product = %s" % b.get("product", "CP2102 USB to UART Bridge Controller"), "part = 02", ""]
    tmp = path + ".new"
    with open(tmp, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, path)


def read_bridges(path):
    bridges = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line == "[bridge]":
                bridges.append({})
            elif "=" in line and bridges and not line.startswith("#"):
                key, value = [p.strip() for p in line.split("=", 1)]
                bridges[-1][key] = value
    return bridges


class Program:
    """The utility running in a prefix, with its window found through the probe."""

    def __init__(self, prefix, exe, env):
        self.prefix = prefix
        self.process = prefix.start(exe, env=env)
        found = prefix.probe("wait-window", "--title-prefix", "N5 attachment update utility", "--class",
                             "TFFlashN5", "--timeout-ms", "60000")
        self.hwnd, self.title = found.split("\t")

    def controls(self):
        rows = {}
        for line in self.prefix.probe("list-controls", self.hwnd).split("\n"):
            if not line:
                continue
            handle, cls, text, visible, enabled, ident, rect = line.split("\t")
            rows[text.replace("&", "")] = dict(handle=handle, cls=cls, visible=visible == "visible",
                                              enabled=enabled == "enabled", rect=[int(v) for v in rect.split(",")])
        return rows

    def client_origin(self):
        """Screen position of the client area: a button's screen rectangle less its client-relative one."""
        button = self.controls()["OK"]
        screen = [int(v) for v in self.prefix.probe("rect", button["handle"]).split(",")]
        return screen[0] - button["rect"][0], screen[1] - button["rect"][1]

    def window_rect(self):
        return [int(v) for v in self.prefix.probe("rect", self.hwnd).split(",")]

    def label_colours(self, shot):
        ox, oy = self.client_origin()
        screenshot(shot)
        return (pixel(shot, ox + PLUGIN_LABEL[0], oy + PLUGIN_LABEL[1]) == RED,
                pixel(shot, ox + COMPLETE_LABEL[0], oy + COMPLETE_LABEL[1]) == LIME)

    def enabled(self, caption):
        return self.controls()[caption]["enabled"]

    def dialogs(self, title=None):
        """The message dialogs open now: (hwnd, title, rect)."""
        pid = self.prefix.probe("pid", self.hwnd)
        found = []
        for line in self.prefix.probe("windows", "--pid", pid).split("\n"):
            if not line:
                continue
            hwnd, cls, text, rect = line.split("\t")
            if cls == "TMessageFormEx" and (title is None or text == title):
                found.append((hwnd, text, [int(v) for v in rect.split(",")]))
        return found

    def wait_dialog(self, title):
        return self.prefix.probe("wait-window", "--title-prefix", title, "--class", "TMessageFormEx",
                                 "--timeout-ms", "30000").split("\t")[0]

    def click(self, caption):
        self.prefix.probe("click", self.controls()[caption]["handle"])

    def answer(self, title, button):
        self.prefix.probe("click", "--window", title, "--button", button, "--timeout-ms", "30000")

    def wait_exit(self, what):
        try:
            self.process.wait(timeout=120)
            check(True, what)
        except subprocess.TimeoutExpired:
            check(False, what)
            self.process.kill()
        self.prefix.wineserver_wait()


def install_program(prefix, product_dir, folder="C:\\n5e2e"):
    """Copies the shipped program into the prefix, as a user would download it."""
    exe = os.path.join(product_dir, "src", "app", "flash_N5_vavede.exe")
    if not os.path.isfile(exe):
        print("skipped: the shipped program is not built (%s)" % exe)
        sys.exit(SKIP)
    target = prefix.unix(folder)
    os.makedirs(target, exist_ok=True)
    shutil.copy(exe, os.path.join(target, "flash_N5_vavede.exe"))
    return folder + "\\flash_N5_vavede.exe", target


def files_under(path):
    found = []
    for root, _, files in os.walk(path):
        found += [os.path.join(root, f) for f in files]
    return found
