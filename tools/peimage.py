#!/usr/bin/env python3
"""A small reader of Windows PE images: what a file is (machine, DLL or not,
subsystem), the names it exports, and its resources.

Every read is bounds-checked: a file that is not what it claims gives a
PeError with the reason, never an exception of another kind.

    peimage.py info FILE
    peimage.py exports FILE
    peimage.py resource FILE TYPE NAME OUT   (TYPE: a number, e.g. 10 for RCDATA, or a name)
"""
import struct
import sys

MACHINE_I386 = 0x014C
MACHINE_AMD64 = 0x8664
MACHINE_NAMES = {MACHINE_I386: "x86", MACHINE_AMD64: "x64"}
FILE_DLL = 0x2000
SUBSYSTEM_NATIVE = 1
SUBSYSTEM_NAMES = {1: "native", 2: "Windows GUI", 3: "Windows console"}
RT_RCDATA = 10
RT_VERSION = 16
_EXPORT_DIRECTORY, _RESOURCE_DIRECTORY = 0, 2
_MAX_DEPTH_ENTRIES = 4096


class PeError(Exception):
    """The bytes are not a PE image, or not a sound one."""


class PeImage:
    def __init__(self, data):
        self.data = data
        if len(data) == 0:
            raise PeError("is empty")
        if len(data) < 64 or data[:2] != b"MZ":
            raise PeError("is not a PE file (no MZ header)")
        pe = self._u32(0x3C)
        if self._bytes(pe, 4, "PE header") != b"PE\0\0":
            raise PeError("is not a PE file (no PE signature)")
        (self.machine, sections, _, _, _, optional_size, self.characteristics) = struct.unpack_from(
            "<HHIIIHH", self._bytes(pe + 4, 20, "file header"))
        optional = pe + 24
        magic = self._u16(optional)
        if magic == 0x10B:
            directories_at, count_at = 96, 92
        elif magic == 0x20B:
            directories_at, count_at = 112, 108
        else:
            raise PeError("is not a PE file (optional header magic %#x)" % magic)
        if optional_size < directories_at:
            raise PeError("is not a sound PE file (optional header too short)")
        self.subsystem = self._u16(optional + 68)
        count = min(self._u32(optional + count_at), (optional_size - directories_at) // 8)
        self.directories = [struct.unpack_from("<II", self._bytes(optional + directories_at + 8 * i, 8, "data directory"))
                            for i in range(count)]
        first = optional + optional_size
        self.sections = []
        for i in range(sections):
            _, virtual_size, rva, raw_size, raw_at = struct.unpack_from(
                "<8sIIII", self._bytes(first + 40 * i, 24, "section table"))
            self.sections.append((rva, max(virtual_size, raw_size), raw_at, raw_size))

    @property
    def machine_name(self):
        return MACHINE_NAMES.get(self.machine, "machine %#06x" % self.machine)

    @property
    def is_dll(self):
        return bool(self.characteristics & FILE_DLL)

    @property
    def subsystem_name(self):
        return SUBSYSTEM_NAMES.get(self.subsystem, "subsystem %d" % self.subsystem)

    def exports(self):
        """The names the image exports, in the order of its name table."""
        rva, size = self._directory(_EXPORT_DIRECTORY)
        if size == 0:
            return []
        at = self._offset(rva, 40, "export directory")
        count, names_rva = struct.unpack_from("<I4xI", self._bytes(at + 24, 12, "export directory"))
        if count > 65536:
            raise PeError("is not a sound PE file (%d export names)" % count)
        names_at = self._offset(names_rva, 4 * count, "export name table")
        return [self._c_string(self._u32(names_at + 4 * i)) for i in range(count)]

    def resource(self, kind, name, language=None):
        """The bytes of one resource; kind and name are numbers or names
        (names match as windres stores them, in capitals). None when absent."""
        rva, size = self._directory(_RESOURCE_DIRECTORY)
        if size == 0:
            return None
        base = self._offset(rva, 16, "resource directory")
        entry = self._find_entry(base, base, kind)
        if entry is None:
            return None
        entry = self._find_entry(base, self._subdirectory(base, entry), name)
        if entry is None:
            return None
        languages = self._subdirectory(base, entry)
        entry = self._find_entry(base, languages, language) if language is not None else self._first_entry(base, languages)
        if entry is None:
            return None
        if entry & 0x80000000:
            raise PeError("is not a sound PE file (resource tree deeper than three levels)")
        data_rva, data_size = struct.unpack_from("<II", self._bytes(base + entry, 8, "resource entry"))
        return bytes(self._bytes(self._offset(data_rva, data_size, "resource data"), data_size, "resource data"))

    def _find_entry(self, base, directory, wanted):
        for key, target in self._entries(base, directory):
            if key == wanted or (isinstance(key, str) and isinstance(wanted, str) and key.upper() == wanted.upper()):
                return target
        return None

    def _first_entry(self, base, directory):
        return next((target for _, target in self._entries(base, directory)), None)

    def _entries(self, base, directory):
        named, numbered = struct.unpack_from("<HH", self._bytes(directory + 12, 4, "resource directory"))
        if named + numbered > _MAX_DEPTH_ENTRIES:
            raise PeError("is not a sound PE file (resource directory of %d entries)" % (named + numbered))
        for i in range(named + numbered):
            key, target = struct.unpack_from("<II", self._bytes(directory + 16 + 8 * i, 8, "resource directory"))
            if key & 0x80000000:
                at = base + (key & 0x7FFFFFFF)
                key = self._bytes(at + 2, 2 * self._u16(at), "resource name").decode("utf-16-le", "replace")
            yield key, target

    def _subdirectory(self, base, entry):
        if not entry & 0x80000000:
            raise PeError("is not a sound PE file (resource tree shallower than three levels)")
        return base + (entry & 0x7FFFFFFF)

    def _directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def _offset(self, rva, size, what):
        for start, length, raw_at, raw_size in self.sections:
            if start <= rva and rva + size <= start + min(length, raw_size):
                at = raw_at + (rva - start)
                self._bytes(at, size, what)
                return at
        raise PeError("is not a sound PE file (%s outside the sections)" % what)

    def _c_string(self, rva):
        at = self._offset(rva, 1, "export name")
        end = self.data.find(b"\0", at, at + 1024)
        if end < 0:
            raise PeError("is not a sound PE file (unterminated export name)")
        return self.data[at:end].decode("ascii", "replace")

    def _bytes(self, at, size, what):
        if at < 0 or at + size > len(self.data):
            raise PeError("is not a sound PE file (%s beyond the end of the file)" % what)
        return self.data[at:at + size]

    def _u16(self, at):
        return struct.unpack("<H", self._bytes(at, 2, "header"))[0]

    def _u32(self, at):
        return struct.unpack("<I", self._bytes(at, 4, "header"))[0]


def load(path):
    with open(path, "rb") as f:
        return PeImage(f.read())


def _resource_key(text):
    return int(text) if text.isdigit() else text


def main(argv):
    if len(argv) >= 2 and argv[0] == "info":
        image = load(argv[1])
        print("%s %s, %s subsystem" % (image.machine_name, "DLL" if image.is_dll else "executable", image.subsystem_name))
    elif len(argv) >= 2 and argv[0] == "exports":
        print("\n".join(load(argv[1]).exports()))
    elif len(argv) == 5 and argv[0] == "resource":
        data = load(argv[1]).resource(_resource_key(argv[2]), _resource_key(argv[3]))
        if data is None:
            print("%s: no resource %s/%s" % (argv[1], argv[2], argv[3]), file=sys.stderr)
            return 1
        with open(argv[4], "wb") as f:
            f.write(data)
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (OSError, PeError) as error:
        print("peimage: %s" % error, file=sys.stderr)
        sys.exit(1)
