"""The scenarios of the system tests, as a table: what is attached, what the
user runs, what the user does when asked, and what must have happened. The
guest (guest.py) runs them and records what the kernel, udev, the bridge and
n5-update did; the host (system_test.py) judges the records with the checks
written here beside each scenario.
"""
import re
from dataclasses import dataclass, field

N5_PRODUCT = "Bathycorder N5 Multifunction Vavedement"
WAIT = "3"  # seconds n5-update waits for the bridge, twice at most
ASK_REPLUG = "Unplug the attachment"
GROUP_RULE = ('SUBSYSTEM=="usb", ATTR{idVendor}=="10c4", ATTR{idProduct}=="ea6[012]", '
              'MODE="0660", GROUP="plugdev"\n')
# The cp210x driver's complaints about a bridge it binds, and any oops. Other
# drivers' errors are left alone: USB/IP's vudc, for one, reports the closed
# connection of every detach.
KERNEL_FAULT = re.compile(r"\] cp210x [^ ]+: .*failed|BUG:|WARNING:|Oops|Call Trace")


@dataclass
class Bridge:
    part: int
    pid: int
    serial: str = "F00D"
    product: str = "Dive link"
    keys: dict = field(default_factory=dict)  # further keys of the bridge model

    def state(self):
        lines = ["[bridge]", "part = %02X" % self.part, "pid = %04X" % self.pid,
                 "serial = %s" % self.serial, "product = %s" % self.product]
        lines += ["%s = %s" % item for item in self.keys.items()]
        return "\n".join(lines) + "\n"


@dataclass
class Step:
    args: list                # n5-update's arguments; "{backup}" is the newest backup
    user: str = "root"
    on_replug: str = "replug"  # when asked to re-plug: replug, pull-out (for good), nothing
    hold_tty: bool = False     # a program holds the attachment's serial port open meanwhile


@dataclass
class Scenario:
    name: str
    shows: str
    bridges: list
    steps: list
    judge: object
    bus: str = "dummy"   # dummy: dummy_hcd; usbip: USB/IP's vudc, attached through vhci_hcd
    rules: str = "packaged"  # packaged; group: with the README's group rule; none: the packaged rule removed
    reattach: bool = False   # usbip: a loop attaches the bridge again after a re-plug, as a WSL user would


# ---- what the judge reads in a record

class Checks:
    """One scenario's checks: each is printed, and any failed one fails the tier."""

    def __init__(self, record):
        self.record = record
        self.results = []

    def check(self, ok, what):
        self.results.append((bool(ok), what))
        return ok

    def step(self, index):
        return self.record["steps"][index]

    def exit(self, index, code):
        got = self.step(index)["exit"]
        return self.check(got == code, "step %d (%s) ends with %s (got %s)" % (
            index + 1, " ".join(self.step(index)["args"]), code, got))

    def says(self, index, text, stream="err"):
        return self.check(text in self.step(index)[stream], "step %d says %r" % (index + 1, text))

    def not_says(self, index, text, stream="err"):
        return self.check(text not in self.step(index)[stream], "step %d does not say %r" % (index + 1, text))

    def writes(self, index, bridge=0):
        """Configuration writes the bridge received during the step."""
        step = self.step(index)
        return sum(1 for t, line in gadget_lines(self.record, bridge)
                   if step["start"] <= t <= step["end"] and line.startswith("setup 40 ff"))

    def no_writes(self, index, bridge=0):
        return self.check(self.writes(index, bridge) == 0, "no write reaches bridge %d in step %d" % (bridge, index + 1))

    def refused(self, code, reason):
        """The scenario's one step refuses, says why, and nothing reaches the bridge."""
        self.exit(0, code)
        self.says(0, reason)
        self.says(0, "Nothing was written")
        self.no_writes(0)
        self.backups(0)

    def shown(self, index, vid_pid, serial, product):
        """The kernel's view (sysfs) of the one bridge after the step."""
        devices = self.step(index)["sysfs"]
        if not self.check(len(devices) == 1, "after step %d the kernel shows one bridge (%d)" % (index + 1, len(devices))):
            return
        d = devices[0]
        self.check((d["vid_pid"], d["serial"], d["product"]) == (vid_pid, serial, product),
                   "after step %d the kernel shows %s %r %r (got %s %r %r)" % (
                       index + 1, vid_pid, serial, product, d["vid_pid"], d["serial"], d["product"]))

    def held(self, index, vid_pid, serial, product, factory_serial="no", bridge=0):
        """What the bridge's memory holds after the step, and that nothing else in it changed."""
        memory = self.step(index)["memory"][bridge]
        want = 'memory holds %s serial "%s" product "%s" factory-serial %s' % (vid_pid, serial, product, factory_serial)
        self.check(memory["holds"] == want, "after step %d %s (got %s)" % (index + 1, want, memory["holds"]))
        self.check(memory["changed"] == "memory changed outside the identity: none",
                   "after step %d nothing outside the identity changed (%s)" % (index + 1, memory["changed"]))

    def kernel_quiet(self):
        """The kernel's messages while the scenario ran: every scenario's check."""
        faults = [line for line in self.record["dmesg"] if KERNEL_FAULT.search(line)]
        return self.check(not faults, "the kernel logged no cp210x failure and no oops%s" % (
            "" if not faults else ": " + " | ".join(faults[:3])))

    def backups(self, count):
        got = len(self.record["backups"])
        return self.check(got == count, "%d backup file(s) kept (got %d)" % (count, got))


def gadget_lines(record, bridge):
    """(time, text) of each line the bridge's gadget logged."""
    for line in record["gadgets"][bridge]["log"]:
        stamp, _, text = line.partition(" ")
        yield float(stamp), text


# ---- the checks of each kind of scenario

def full_cycle(part_name, serial, product, factory_serial="no"):
    """status, update, update again, restore: the attachment updated and given back."""
    def judge(c):
        c.exit(0, 0)
        c.says(0, "needs update    yes", "out")
        c.says(0, part_name, "out")
        c.exit(1, 0)
        c.says(1, "Done: ", "out")
        c.shown(1, "10c4:ea61", "0001", N5_PRODUCT)
        c.held(1, "10c4:ea61", "0001", N5_PRODUCT)
        c.exit(2, 0)
        c.says(2, "Nothing to do", "out")
        c.no_writes(2)
        c.exit(3, 0)
        c.shown(3, "10c4:ea62", "FACTORY0042" if factory_serial == "yes" else serial, product)
        c.held(3, "10c4:ea62", serial, product, factory_serial)
        c.backups(2)
    return judge


def update_done_after_replug(c):
    c.exit(0, 0)
    c.says(0, ASK_REPLUG)
    c.says(0, "Done: ", "out")
    c.shown(0, "10c4:ea61", "0001", N5_PRODUCT)
    c.held(0, "10c4:ea61", "0001", N5_PRODUCT)


def tty_held_open(c):
    c.exit(0, 0)
    step = c.step(0)
    tty = step["tty"]
    c.check(tty["before"], "the kernel made a serial port of the attachment (%s)" % tty["before"])
    c.says(0, "/dev/" + (tty["before"] or "?"), "out")
    c.check(tty["hung_up"], "the program holding %s lost it during the reset" % tty["before"])
    c.check(tty["after"], "the attachment has a serial port again afterwards (%s)" % tty["after"])
    c.shown(0, "10c4:ea61", "0001", N5_PRODUCT)


def never_replugged(c):
    c.exit(0, 8)
    c.says(0, ASK_REPLUG)
    c.says(0, "0001")
    c.says(0, N5_PRODUCT)
    c.not_says(0, "Done: ", "out")
    c.check(c.step(0)["seconds"] < 2 * float(WAIT) + 3, "it gives up within the wait (%.1f s)" % c.step(0)["seconds"])
    c.held(0, "10c4:ea61", "0001", N5_PRODUCT)
    c.backups(1)


def block_taken_at_reset(c):
    c.exit(0, 0)
    c.says(0, "still reads back its old configuration block")
    c.says(0, "Done: ", "out")
    c.shown(0, "10c4:ea61", "0001", N5_PRODUCT)
    c.held(0, "10c4:ea61", "0001", N5_PRODUCT)


def block_ignored(c):
    c.exit(0, 8)
    c.says(0, "still reads back its old configuration block")
    c.says(0, "Sent, though before the reset the bridge still read back its old block")
    c.not_says(0, "Done: ", "out")
    c.held(0, "10c4:ea62", "F00D", "Dive link")
    c.backups(1)


def unplugged_between_writes(c):
    c.exit(0, 7)
    c.not_says(0, "Done: ", "out")
    c.says(0, ".backup")
    c.check(c.writes(0) == 1, "the bridge took one write before it left (%d)" % c.writes(0))
    c.backups(1)


def gone_while_waiting(c):
    c.exit(0, 8)
    c.not_says(0, "Done: ", "out")
    c.says(0, ".backup")
    c.backups(1)


def stalled_read(c):
    c.refused(5, "cannot read its whole configuration")


def short_read(c):
    c.refused(5, "the bridge sent 339 of the 678 configuration bytes")


def two_bridges(c):
    c.exit(0, 4)
    c.says(0, "2 CP210x bridges are attached")
    c.no_writes(0, 0)
    c.no_writes(0, 1)
    c.backups(0)


def no_access(c):
    c.check("uaccess" in c.step(0)["sysfs"][0]["tags"], "the packaged rule tagged the attachment uaccess (%s)"
            % c.step(0)["sysfs"][0]["tags"])
    for index in (0, 1):
        c.exit(index, 6)
        c.no_writes(index)
    c.says(1, "seat")
    c.says(1, 'GROUP="plugdev"')
    c.backups(0)


def rule_missing(c):
    c.check("uaccess" not in c.step(0)["sysfs"][0]["tags"], "without the rule the attachment has no uaccess tag")
    c.exit(0, 6)
    c.says(0, "70-n5-update.rules")
    c.not_says(0, "seat")
    c.no_writes(0)


def group_rule(c):
    c.exit(0, 0)
    c.says(0, "Done: ", "out")
    c.shown(0, "10c4:ea61", "0001", N5_PRODUCT)


def usbip_never_reattached(c):
    c.exit(0, 8)
    c.says(0, ASK_REPLUG)
    c.says(0, "usbipd")
    c.not_says(0, "Done: ", "out")
    c.held(0, "10c4:ea61", "0001", N5_PRODUCT)


def usbip_reattached(c):
    c.exit(0, 0)
    c.says(0, ASK_REPLUG)
    c.says(0, "usbipd")
    c.says(0, "Done: ", "out")
    c.held(0, "10c4:ea61", "0001", N5_PRODUCT)


CYCLE = [Step(["status"]), Step(["update", "--wait", WAIT]), Step(["update"]), Step(["restore", "{backup}"])]
UPDATE = [Step(["update", "--wait", WAIT])]

SCENARIOS = [
    Scenario("cp2102-ea62", "CP2102 at ea62: status, update, update again, restore",
             [Bridge(0x02, 0xEA62)], CYCLE, full_cycle("CP2102", "F00D", "Dive link")),
    Scenario("cp2103-ea62", "CP2103 at ea62: status, update, update again, restore",
             [Bridge(0x03, 0xEA62, "A-LONGER-SERIAL")], CYCLE, full_cycle("CP2103", "A-LONGER-SERIAL", "Dive link")),
    Scenario("cp2102n-factory-serial", "CP2102N (QFN28) on its factory serial at ea62: the full cycle",
             [Bridge(0x20, 0xEA62, keys={"serves-factory-serial": "yes"})], CYCLE,
             full_cycle("CP2102N", "F00D", "Dive link", factory_serial="yes")),
    Scenario("tty-held-open", "CP2102 at ea60 whose serial port a program holds open",
             [Bridge(0x02, 0xEA60)], [Step(["update", "--wait", WAIT], hold_tty=True)], tty_held_open),
    Scenario("replug-needed", "takes its new values only when re-plugged; the user re-plugs when asked",
             [Bridge(0x02, 0xEA60, keys={"after-reset": "unchanged"})], UPDATE, update_done_after_replug),
    Scenario("texts-at-reset", "takes its texts at the reset, its ids only when re-plugged; the user re-plugs",
             [Bridge(0x02, 0xEA62, keys={"after-reset": "texts"})], UPDATE, update_done_after_replug),
    Scenario("never-replugged", "takes its new values only when re-plugged; nobody re-plugs",
             [Bridge(0x02, 0xEA60, keys={"after-reset": "unchanged"})],
             [Step(["update", "--wait", WAIT], on_replug="nothing")], never_replugged),
    Scenario("pulled-out-when-asked", "pulled out when asked to re-plug, never plugged in again",
             [Bridge(0x03, 0xEA60, keys={"after-reset": "unchanged"})],
             [Step(["update", "--wait", WAIT], on_replug="pull-out")], never_replugged),
    Scenario("block-at-reset", "a CP2102N that reads back its old block until its reset, then takes the new one",
             [Bridge(0x21, 0xEA62, keys={"fail": "block-at-reset"})], UPDATE, block_taken_at_reset),
    Scenario("block-ignored", "a CP2102N that acknowledges the block and keeps nothing; nobody re-plugs",
             [Bridge(0x22, 0xEA62, keys={"fail": "ignore-block"})],
             [Step(["update", "--wait", WAIT], on_replug="nothing")], block_ignored),
    Scenario("unplugged-between-writes", "unplugged right after the first write",
             [Bridge(0x02, 0xEA62, keys={"leave-after-writes": "1"})], UPDATE, unplugged_between_writes),
    Scenario("gone-at-reset", "does not come back after its reset, nobody plugs it in",
             [Bridge(0x20, 0xEA62, keys={"after-reset": "gone"})],
             [Step(["update", "--wait", WAIT], on_replug="nothing")], gone_while_waiting),
    Scenario("stalled-read", "stalls the request that reads its whole configuration",
             [Bridge(0x02, 0xEA62, keys={"fail": "read-configuration"})],
             [Step(["update"], on_replug="nothing")], stalled_read),
    Scenario("short-read", "answers half of its configuration block",
             [Bridge(0x20, 0xEA62, keys={"fail": "short-read"})],
             [Step(["update"], on_replug="nothing")], short_read),
    Scenario("two-bridges", "two bridges attached", [Bridge(0x02, 0xEA62), Bridge(0x02, 0xEA60, "BEEF")],
             UPDATE, two_bridges),
    Scenario("no-access", "a user without a seat, with the packaged rule only",
             [Bridge(0x02, 0xEA62)], [Step(["status"], user="diver"), Step(["update"], user="diver")], no_access),
    Scenario("rule-missing", "a user without the packaged rule", [Bridge(0x02, 0xEA62)],
             [Step(["update"], user="diver")], rule_missing, rules="none"),
    Scenario("group-rule", "the same user with the README's group rule", [Bridge(0x02, 0xEA62)],
             [Step(["update", "--wait", WAIT], user="diver")], group_rule, rules="group"),
    Scenario("usbip-not-reattached", "under USB/IP (as in WSL 2): re-plugged, never attached again",
             [Bridge(0x02, 0xEA62)], [Step(["update", "--wait", WAIT])], usbip_never_reattached, bus="usbip"),
    Scenario("usbip-reattached", "under USB/IP (as in WSL 2): re-plugged and attached again by the user",
             [Bridge(0x02, 0xEA62)], [Step(["update", "--wait", "8"])], usbip_reattached, bus="usbip",
             reattach=True),
]


def by_name(names):
    if not names:
        return SCENARIOS
    chosen = [s for s in SCENARIOS if s.name in names]
    missing = set(names) - {s.name for s in chosen}
    if missing:
        raise KeyError("no such scenario: %s" % ", ".join(sorted(missing)))
    return chosen
