"""Drives the probe fixture through n5_probe in one Wine prefix.

usage: probe_test.py N5_PROBE.EXE FIXTURE.EXE   (N5_WINE_RUN and N5_WINE_ROOT set by ctest)
"""
import os
import subprocess
import sys
import tempfile
import time

WINE_RUN = os.environ["N5_WINE_RUN"]
PROBE, FIXTURE = sys.argv[1], sys.argv[2]
TITLE = "Probe fixture \u2013 \u00fcn\u00ef"
failures = []
started = []


def probe(*args):
    # Files, not pipes: the first Wine program of a prefix starts the prefix's
    # services, which inherit its output handles and would hold a pipe open.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        result = subprocess.run([WINE_RUN, PROBE, *args], stdout=out, stderr=err, timeout=120)
        out.seek(0)
        err.seek(0)
        return result.returncode, out.read().decode("utf-8"), err.read().decode("utf-8", "replace")


def ok(*args):
    rc, out, err = probe(*args)
    if rc != 0:
        raise AssertionError("%s: exit %d, %s" % (" ".join(args), rc, err.strip()))
    return out[:-1] if out.endswith("\n") else out


def check(condition, what):
    print(("ok - " if condition else "FAILED - ") + what, flush=True)
    if not condition:
        failures.append(what)


def eventually(read, expected, what, attempts=100):
    """Polls a bounded number of times; no timing is asserted."""
    value = None
    for _ in range(attempts):
        value = read()
        if value == expected:
            break
        time.sleep(0.1)
    check(value == expected, "%s (got %r)" % (what, value))


def clipboard():
    rc, out, _ = probe("clipboard")
    return out[:-1] if rc == 0 else None


def start_fixture():
    process = subprocess.Popen([WINE_RUN, FIXTURE], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(process)
    hwnd, title = ok("wait-window", "--title-prefix", "Probe fixture", "--timeout-ms", "60000").split("\t")
    return process, hwnd, title


def controls(hwnd):
    rows = {}
    for line in ok("list-controls", hwnd).split("\n"):
        handle, cls, text, visible, enabled, ident, rect = line.split("\t")
        rows[int(ident)] = dict(handle=handle, cls=cls.upper(), text=text, visible=visible, enabled=enabled, rect=rect)
    return rows


def finding_windows(hwnd, title):
    check(title == TITLE, "wait-window prints the full title as UTF-8")
    found = ok("wait-window", "--title-prefix", "Probe", "--class", "n5probefixture")
    check(found.split("\t")[0] == hwnd, "the class is matched without regard to case")
    rc, out, err = probe("wait-window", "--title-prefix", "Probe", "--class", "Other", "--timeout-ms", "300")
    check(rc == 1 and out == "" and "no visible window" in err, "a window that does not come is reported")
    check(ok("rect", hwnd) == "100,80,500,300", "rect gives the window's screen rectangle")
    pid = ok("pid", hwnd)
    listed = ok("windows", "--pid", pid).split("\n")
    check(len(listed) == 1 and listed[0].split("\t")[:3] == [hwnd, "N5ProbeFixture", TITLE],
          "windows --pid lists the fixture's one visible window")


def reading_controls(hwnd):
    rows = controls(hwnd)
    check(rows[101] == dict(handle=rows[101]["handle"], cls="BUTTON", text="&Copy", visible="visible",
                            enabled="enabled", rect="10,10,110,35"), "a button's row")
    check(rows[104]["enabled"] == "disabled" and rows[105]["visible"] == "hidden", "disabled and hidden controls")
    check(rows[105]["text"] == "Hidden\\tlabel", "a tab in a text is escaped")
    check(rows[106]["text"] == "edit \u00e4\u00f6\u00fc \u4e2d", "an edit field's text is read from the other process")
    check(ok("text", rows[103]["handle"]) == "Result: none", "text reads a label")
    return rows


def clicking(hwnd, rows):
    ok("click", "--window", "Probe fixture", "--button", "Copy")
    eventually(clipboard, "copied \u00fcn\u00ef\r\nsecond line", "a click by caption, and the clipboard as UTF-8")

    rc, _, err = probe("click", rows[104]["handle"])
    check(rc == 1 and "disabled" in err, "a disabled button is not clicked")
    rc, _, err = probe("click", "--window", "Probe fixture", "--button", "Nothing", "--timeout-ms", "300")
    check(rc == 1 and "no button" in err, "a missing button is reported")

    ok("click", rows[102]["handle"])
    ok("wait-window", "--title-prefix", "Probe question")
    ok("click", "--window", "Probe question", "--button", "OK")
    eventually(lambda: ok("text", rows[103]["handle"]), "Result: OK", "a click reaches a modal message box")


def keys(hwnd, rows):
    ok("key", "--window", "Probe fixture", "c", "ctrl")
    eventually(clipboard, "ctrl+c pressed", "Ctrl+C arrives with the Ctrl key held")
    eventually(lambda: ok("text", rows[107]["handle"]), "Key: Ctrl+C", "the key state shows Ctrl")
    ok("key", "--window", "Probe fixture", "0x43", "shift")
    eventually(lambda: ok("text", rows[107]["handle"]), "Key: Shift+C", "a numeric key with Shift, Ctrl released")

    ok("click", rows[102]["handle"])
    question = ok("wait-window", "--title-prefix", "Probe question").split("\t")[0]
    ok("key", "--window", "Probe question", "ESC")
    ok("wait-gone", question)
    eventually(lambda: ok("text", rows[103]["handle"]), "Result: Cancel", "Esc cancels the message box")


def blocked_target(rows):
    release = os.path.join(os.path.dirname(FIXTURE), "probe-fixture-release")
    if os.path.exists(release):
        os.remove(release)
    ok("click", "--window", "Probe fixture", "--button", "Block")
    eventually(lambda: ok("text", rows[103]["handle"]), "Result: blocked", "the fixture stops pumping messages")
    check(ok("wait-window", "--title-prefix", "Probe fixture").split("\t")[1] == TITLE,
          "wait-window finds a window whose program does not answer")
    check(ok("text", rows[103]["handle"]) == "Result: blocked", "text reads a label whose program does not answer")
    open(release, "w").close()
    eventually(lambda: ok("text", rows[103]["handle"]), "Result: unblocked", "the fixture answers again")


def usage_errors():
    for args, code, what in [((), 2, "no command"), (("frobnicate",), 2, "an unknown command"),
                             (("text", "zz"), 2, "a handle that is no number"),
                             (("text", "0x1", "0x2"), 2, "two handles"),
                             (("key", "--window", "Probe", "NOKEY"), 2, "an unknown key"),
                             (("key", "--window", "Probe", "c", "hyper"), 2, "an unknown modifier"),
                             (("wait-window", "--title", "x"), 2, "an unknown option"),
                             (("wait-window", "--title-prefix"), 2, "an option without its value"),
                             (("wait-gone", "0x1", "--timeout-ms", "-5"), 2, "a negative timeout"),
                             (("text", "0x0"), 1, "a handle of no window")]:
        rc, out, err = probe(*args)
        check(rc == code and out == "" and err.startswith("n5_probe: "), what)


def ending(process, hwnd):
    rc, _, _ = probe("wait-gone", hwnd, "--timeout-ms", "300")
    check(rc == 1, "wait-gone reports a window that stays")
    ok("key", "--window", "Probe fixture", "ESC")
    ok("wait-gone", hwnd)
    check(process.wait(timeout=120) == 0, "Esc ended the fixture")

    process, hwnd, _ = start_fixture()
    ok("close", hwnd)
    ok("wait-gone", hwnd)
    check(process.wait(timeout=120) == 0, "close ended the fixture")
    check(probe("wait-gone", hwnd)[0] == 0, "wait-gone on a window that is gone returns at once")


def main():
    process, hwnd, title = start_fixture()
    try:
        finding_windows(hwnd, title)
        rows = reading_controls(hwnd)
        clicking(hwnd, rows)
        keys(hwnd, rows)
        blocked_target(rows)
        usage_errors()
        ending(process, hwnd)
    finally:
        for started_process in started:
            if started_process.poll() is None:
                started_process.kill()
    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
