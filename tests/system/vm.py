"""The virtual machine of the system tests: Debian's own kernel, as the
linux-image-amd64 package names it today, booted in QEMU with a small
initramfs that mounts this machine's root file system read-only over 9p, with
a RAM overlay on top. The guest so runs Debian's own udev, libusb and Python
from this machine, and unpacks the project's Debian package into its overlay.

Nothing here installs a kernel on this machine: the package is fetched with
apt-get download and unpacked into the build folder.
"""
import gzip
import io
import re
import shutil
import subprocess
import time
from pathlib import Path

# Modules the initramfs loads to reach the root file system, each after what it needs.
ROOT_MODULES = ["9p", "9pnet_virtio", "virtio_pci", "overlay"]
IMAGE_PACKAGE = "linux-image-amd64"


class Failure(Exception):
    """Something the tier needs could not be had; the message says what and why."""


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def kernel_package():
    """The versioned image package the metapackage depends on, e.g. linux-image-6.1.0-58-amd64."""
    for attempt in range(2):
        result = run(["apt-cache", "depends", IMAGE_PACKAGE])
        found = re.search(r"Depends: (linux-image-[0-9][^\s]*)", result.stdout)
        if found:
            return found.group(1)
        if attempt == 0:
            run(["apt-get", "update", "-qq"])
    raise Failure("apt-cache cannot resolve %s: %s" % (IMAGE_PACKAGE, result.stdout.strip()))


class Kernel:
    """An unpacked kernel package: its image and its modules, with modules.dep."""

    def __init__(self, root):
        self.root = Path(root)
        versions = sorted(p.name for p in (self.root / "lib/modules").iterdir())
        if len(versions) != 1:
            raise Failure("expected one module tree in %s, found %s" % (self.root, versions))
        self.version = versions[0]
        self.image = self.root / "boot" / ("vmlinuz-" + self.version)
        self.modules = self.root / "lib/modules" / self.version

    def module_files(self, names):
        """The .ko files of names and of everything they need, each after its dependencies."""
        depends = {}
        for line in (self.modules / "modules.dep").read_text().splitlines():
            module, _, needs = line.partition(":")
            depends[module] = needs.split()
        by_name = {Path(m).name[:-len(".ko")].replace("-", "_"): m for m in depends}
        ordered = []

        def visit(module):
            if module in ordered:
                return
            for need in reversed(depends[module]):
                visit(need)
            ordered.append(module)

        for name in names:
            if name.replace("-", "_") not in by_name:
                raise Failure("the kernel %s has no module %s" % (self.version, name))
            visit(by_name[name.replace("-", "_")])
        return [self.modules / m for m in ordered]


def fetch_kernel(cache):
    """Debian's current kernel, downloaded and unpacked once into cache."""
    package = kernel_package()
    folder = Path(cache) / package
    if (folder / "ready").exists():
        return Kernel(folder / "root")
    shutil.rmtree(folder, ignore_errors=True)
    (folder / "download").mkdir(parents=True)
    result = run(["apt-get", "download", package], cwd=folder / "download")
    debs = list((folder / "download").glob("*.deb"))
    if result.returncode != 0 or len(debs) != 1:
        raise Failure("apt-get download %s failed: %s" % (package, result.stdout.strip()))
    result = run(["dpkg-deb", "-x", str(debs[0]), str(folder / "root")])
    if result.returncode != 0:
        raise Failure("dpkg-deb -x %s failed: %s" % (debs[0], result.stdout.strip()))
    debs[0].unlink()
    kernel = Kernel(folder / "root")
    result = run(["depmod", "-b", str(folder / "root"), kernel.version])
    if result.returncode != 0:
        raise Failure("depmod failed: %s" % result.stdout.strip())
    (folder / "ready").write_text(package + "\n")
    return kernel


def _cpio_entry(out, name, mode, data=b""):
    header = "070701" + "".join("%08X" % v for v in (
        0, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0))
    out.write(header.encode() + name.encode() + b"\0")
    out.write(b"\0" * ((4 - (110 + len(name) + 1) % 4) % 4))
    out.write(data)
    out.write(b"\0" * ((4 - len(data) % 4) % 4))


def build_initramfs(kernel, init_script, output):
    """A gzip'd newc archive: busybox, the modules that reach the root, and init."""
    busybox = Path("/bin/busybox")
    if not busybox.exists():
        raise Failure("busybox-static is not installed (/bin/busybox)")
    out = io.BytesIO()
    for folder in ["bin", "dev", "proc", "sys", "mnt", "mnt/host", "mnt/rw", "newroot", "modules"]:
        _cpio_entry(out, folder, 0o040755)
    _cpio_entry(out, "bin/busybox", 0o100755, busybox.read_bytes())
    for tool in ["sh", "mount", "mkdir", "insmod", "switch_root", "cat"]:
        _cpio_entry(out, "bin/" + tool, 0o120777, b"busybox")
    modules = kernel.module_files(ROOT_MODULES)
    for module in modules:
        _cpio_entry(out, "modules/" + module.name, 0o100644, module.read_bytes())
    order = "\n".join(m.name for m in modules) + "\n"
    _cpio_entry(out, "modules/order", 0o100644, order.encode())
    _cpio_entry(out, "init", 0o100755, Path(init_script).read_bytes())
    _cpio_entry(out, "TRAILER!!!", 0)
    Path(output).write_bytes(gzip.compress(out.getvalue(), compresslevel=1))


class Machine:
    """One boot of the guest: it runs program with arguments, writes into
    results (shared read-write), and powers off."""

    def __init__(self, kernel, initramfs, results, console_log):
        self.kernel = kernel
        self.initramfs = initramfs
        self.results = Path(results)
        self.console_log = Path(console_log)
        self.process = None

    def start(self, program, arguments, memory_mb=768):
        self.results.mkdir(parents=True, exist_ok=True)
        # The kernel's command line carries no spaces inside one word: the guest reads these back.
        words = ["console=ttyS0", "quiet", "panic=-1", "n5.run=" + program, "n5.modules=" + str(self.kernel.modules)]
        words += ["n5.arg=" + a for a in arguments]
        for word in words:
            if " " in word:
                raise Failure("no spaces may appear in the guest's command line: %r" % word)
        command = [
            "qemu-system-x86_64", "-machine", "q35", "-accel", "tcg", "-cpu", "max", "-m", str(memory_mb),
            "-smp", "1", "-nographic", "-no-reboot", "-nic", "none",
            "-kernel", str(self.kernel.image), "-initrd", str(self.initramfs), "-append", " ".join(words),
            "-fsdev", "local,id=hostroot,path=/,security_model=none,readonly=on,multidevs=remap",
            "-device", "virtio-9p-pci,fsdev=hostroot,mount_tag=hostroot",
            "-fsdev", "local,id=results,path=%s,security_model=none" % self.results,
            "-device", "virtio-9p-pci,fsdev=results,mount_tag=results",
        ]
        self.log = open(self.console_log, "w")
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)

    def wait(self, timeout):
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            code = None
        self.log.close()
        return code, time.monotonic() - self.started
