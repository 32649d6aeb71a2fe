/*
 * Turns a Backup into checksummed key = value text and back, and chooses the file that holds it.
 * FormatBackup writes comment lines, then one line per kKeys entry in table order, then a checksum
 * over all the text before it. ParseBackup refuses unexpected lines, verifies that checksum, reads
 * each key through the same table and passes the result to Check. SaveBackup creates a new file
 * under BackupFolder without overwriting any, then reads it back through ReadBackupFile to
 * compare.
 */
#include "n5update/Backup.h"

#include "cp210x/KeyValueText.h"
#include "cp210x/TextCodecs.h"
#include "cp210x/usb/Parts.h"
#include "n5update/Values.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace n5::update {
namespace {

using namespace cp210x::usb;

constexpr std::string_view kFormat = "n5-update-backup 1";
constexpr std::string_view kChecksumKey = "checksum";
constexpr std::string_view kNotHex = "a value is not the hexadecimal it should be";

std::string ReadByte(std::string_view value, Byte& target) {
  const auto n = cp210x::ParseHexNumber(value, 0xFF);
  if (!n) return std::string(kNotHex);
  target = static_cast<Byte>(*n);
  return {};
}

std::string ReadBytes(std::string_view value, std::vector<Byte>& target) {
  auto bytes = cp210x::ParseBytes(value);
  if (!bytes) return std::string(kNotHex);
  target = std::move(*bytes);
  return {};
}

// The file's keys in the order they are written; every one is required. A
// read gives the reason a value is refused, or nothing.
struct BackupKey {
  std::string_view name;
  std::string (*read)(std::string_view value, Backup& backup);
  std::string (*write)(const Backup& backup);
};

// Table order is both the write order and the read order. Because "format" is read first, a file
// of another format is refused for that before any of its values are read.
constexpr BackupKey kKeys[] = {
    {.name = "format",
     .read = [](std::string_view value,
                Backup&) { return value == kFormat ? std::string() : "not a backup of this program's format"; },
     .write = [](const Backup&) { return std::string(kFormat); }},
    {.name = "saved",
     .read = [](std::string_view value, Backup& b) { return b.saved = value, std::string(); },
     .write = [](const Backup& b) { return b.saved; }},
    {.name = "part",
     .read = [](std::string_view value, Backup& b) { return ReadByte(value, b.partNumber); },
     .write = [](const Backup& b) { return cp210x::FormatHex(b.partNumber, 2); }},
    {.name = "lock",
     .read = [](std::string_view value, Backup& b) { return ReadByte(value, b.lockByte); },
     .write = [](const Backup& b) { return cp210x::FormatHex(b.lockByte, 2); }},
    {.name = "device-descriptor",
     .read =
         [](std::string_view value, Backup& b) {
           DeviceDescriptorBytes bytes{};
           if (!cp210x::ParseBlock(value, bytes)) return std::string(kNotHex);
           b.descriptors.device = DeviceDescriptor(bytes);
           return std::string();
         },
     .write = [](const Backup& b) { return cp210x::FormatBlock(b.descriptors.device.Bytes()); }},
    {.name = "serial-number",
     .read = [](std::string_view value, Backup& b) { return ReadBytes(value, b.descriptors.serialNumber); },
     .write = [](const Backup& b) { return cp210x::FormatBlock(b.descriptors.serialNumber); }},
    {.name = "product-text",
     .read = [](std::string_view value, Backup& b) { return ReadBytes(value, b.descriptors.product); },
     .write = [](const Backup& b) { return cp210x::FormatBlock(b.descriptors.product); }},
    {.name = "configuration",
     .read = [](std::string_view value, Backup& b) { return ReadBytes(value, b.configuration); },
     .write = [](const Backup& b) { return cp210x::FormatBlock(b.configuration); }},
};

const BackupKey* FindKey(std::string_view name) {
  for (const BackupKey& key : kKeys)
    if (key.name == name) return &key;
  return nullptr;
}

// The later checks rely on the earlier ones. The part must be found before its layout is used, and
// the lock byte of the configuration is read only after CheckConfiguration and CheckAgainstLive
// have accepted it.
std::string Check(const Backup& b) {
  const PartInfo* part = FindPart(b.partNumber);
  if (part == nullptr || !part->Writable())
    return "the saved part, " + PartName(b.partNumber) + ", is not one this program writes";
  const DeviceDescriptor& device = b.descriptors.device;
  if (!device.WellFormed()) return "the saved device descriptor is malformed";
  if (device.VendorId() != kSiliconLabsVendorId) return "the saved vendor id is not " + Hex4(kSiliconLabsVendorId);
  if (!IsWritableId(device.ProductId())) return "the saved product id is 0000 or ffff";
  const auto serial = TextOfStringDescriptor(b.descriptors.serialNumber);
  const auto product = TextOfStringDescriptor(b.descriptors.product);
  if (!serial || !product) return "a saved string descriptor is malformed";
  if (std::string problem = CheckChange({.productText = *product, .serialNumber = *serial}); !problem.empty())
    return "saved values: " + problem;
  // Restore relies on every value sitting in its place: the file must agree with itself.
  if (std::string problem = CheckConfiguration(*part->layout, b.configuration); !problem.empty())
    return "saved configuration: " + problem;
  // CheckAgainstLive gets the file's own part, lock byte and descriptors, so the configuration is
  // compared with what the file itself records, not with a connected bridge.
  LiveFacts saved;
  saved.partNumber = b.partNumber;
  saved.lockByte = b.lockByte;
  saved.descriptors = b.descriptors;
  if (std::string problem = CheckAgainstLive(*part, b.configuration, saved); !problem.empty())
    return "saved configuration: " + problem;
  if (LockStateOf(*part->layout, b.configuration[part->layout->lock]) != LockState::Unlocked)
    return "the saved configuration is locked: written back, it would lock the bridge for good";
  return {};
}

}  // namespace

// Works bitwise, lowest bit first. 0u - (crc & 1u) is all ones when the low bit is set and zero
// otherwise, so the constant is XORed in only then, with no branch. The start value and the final
// inversion make an empty text give 0.
std::uint32_t Crc32(std::string_view data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char c : data) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string FormatBackup(const Backup& b) {
  const cp210x::Identity shown = b.Shown();
  std::string text;
  text += "# n5-update: the configuration of a CP210x bridge, saved before it was written.\n";
  text += "# Write it back with: n5-update restore <this file>\n";
  text += "# " + PartName(b.partNumber) + " " + cp210x::FormatHex(shown.vendorId, 4) + ":" +
          cp210x::FormatHex(shown.productId, 4) + ", serial number " + Quoted(shown.serialNumber) + ", product text " +
          Quoted(shown.productText) + "\n";
  for (const BackupKey& key : kKeys) text += std::string(key.name) + " = " + key.write(b) + "\n";
  // The checksum covers everything before its own line, comment lines included, so editing even a
  // comment makes ParseBackup refuse the file.
  text += std::string(kChecksumKey) + " = " + cp210x::FormatHex(Crc32(text), 8) + "\n";
  return text;
}

std::optional<Backup> ParseBackup(std::string_view text, std::string& error) {
  const auto fail = [&](std::string reason) {
    error = std::move(reason);
    return std::optional<Backup>();
  };
  if (text.size() > kMaxBackupBytes) return fail("the file is larger than a backup can be");
  std::map<std::string, std::string, std::less<>> values;
  std::size_t checksummed = std::string_view::npos;
  for (cp210x::KeyValueReader reader(text); const auto line = reader.Next();) {
    const std::string at = "line " + std::to_string(line->number);
    // A last line without a line break means the file was cut short, even when that line is the
    // checksum.
    if (line->lineBreak.empty()) return fail(at + " does not end");
    // This is checked before blanks and comments are skipped, so nothing, not even an empty line,
    // may follow the checksum line.
    if (checksummed != std::string_view::npos) return fail(at + " follows the checksum");
    using Kind = cp210x::KeyValueLine::Kind;
    if (line->kind == Kind::Blank || line->kind == Kind::Comment) continue;
    if (line->kind != Kind::Entry) return fail(at + " is not 'key = value'");
    if (FindKey(line->name) == nullptr && line->name != kChecksumKey)
      return fail(at + ": unknown key '" + std::string(line->name) + "'");
    // A key given twice is refused rather than letting one value win. std::less<> lets the map be
    // searched with string_view keys.
    if (!values.emplace(line->name, line->value).second)
      return fail(at + ": '" + std::string(line->name) + "' given twice");
    // The start offset of the checksum line: the checksum covers the text up to there.
    if (line->name == kChecksumKey) checksummed = line->offset;
  }
  if (checksummed == std::string_view::npos) return fail("the checksum line is missing");
  const auto crc = cp210x::ParseHexNumber(values.find(kChecksumKey)->second, 0xFFFFFFFFu);
  // Verified before any value is read, so a damaged file is reported as damaged, not by whichever
  // value it broke.
  if (!crc || *crc != Crc32(text.substr(0, checksummed)))
    return fail("the checksum does not match: the file is damaged or was edited");
  for (const BackupKey& key : kKeys)
    if (values.find(key.name) == values.end()) return fail("'" + std::string(key.name) + "' is missing");
  Backup b;
  for (const BackupKey& key : kKeys)
    if (std::string problem = key.read(values.find(key.name)->second, b); !problem.empty()) return fail(problem);
  if (std::string problem = Check(b); !problem.empty()) return fail(problem);
  return b;
}

// Tries XDG_STATE_HOME, then HOME, then the user's passwd entry, and each counts only if it is an
// absolute path. For example, XDG_STATE_HOME=/s gives /s/n5-update; without it, HOME=/h gives
// /h/.local/state/n5-update. An empty path means no folder was found.
std::filesystem::path BackupFolder() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
    return std::filesystem::path(state) / "n5-update";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return {};
  return std::filesystem::path(home) / ".local" / "state" / "n5-update";
}

std::string IsoTime(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Keeps at most kMaxSerialNumberLength characters and turns each one outside ASCII letters,
// digits, '-', '_' and '.' into '_', so no path separator gets through. For example, serial "A
// B/1" gives "A_B_1".
std::string BackupFileName(std::u16string_view serialNumber, std::time_t when) {
  std::string name;
  for (char16_t c : serialNumber.substr(0, cp210x::kMaxSerialNumberLength)) {
    const bool safe = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' ||
                      c == u'_' || c == u'.';
    name.push_back(safe ? static_cast<char>(c) : '_');
  }
  // Never a hidden file or a name of dots alone.
  if (name.empty() || name.front() == '.') name.insert(0, "serial");
  // The stamp is UTC to the second, so two backups of one serial within a second share a name, and
  // SaveBackup then numbers the second one.
  std::tm utc{};
  gmtime_r(&when, &utc);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  return name + "-" + stamp + ".backup";
}

std::filesystem::path SaveBackup(const std::filesystem::path& folder, const std::string& name, const std::string& text,
                                 std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    error = "cannot create the folder " + folder.string() + ": " + (ec ? ec.message() : "not a folder");
    return {};
  }
  ::chmod(folder.c_str(), 0700);
  // The name without its last extension, used for numbered names: "x.backup", then "x-2.backup",
  // up to "x-100.backup".
  const std::string stem = name.substr(0, name.rfind('.'));
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::filesystem::path path =
        folder / (attempt == 1 ? name : stem + "-" + std::to_string(attempt) + ".backup");
    // O_EXCL never opens an existing file, so an earlier backup is never overwritten. EEXIST moves
    // on to the next number, any other error gives up, and the new file is readable by its owner
    // only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = "cannot create " + path.string() + ": " + std::strerror(errno);
      return {};
    }
    std::size_t written = 0;
    // A short write continues from where it stopped and EINTR retries. A zero or failed write ends
    // the loop with written short.
    while (written < text.size()) {
      const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    const bool synced = written == text.size() && ::fsync(fd) == 0;
    // errno is saved before close can change it, for the message when the write or fsync failed.
    const int savedErrno = errno;
    ::close(fd);
    std::string readError;
    // Only a fully written and synced file is read back. A failed read or a mismatch removes the
    // file and returns an empty path.
    const auto back = synced ? ReadBackupFile(path, readError) : std::nullopt;
    if (!back || *back != text) {
      error = "cannot write " + path.string() + ": " +
              (synced ? "it does not read back as written" : std::strerror(savedErrno));
      std::filesystem::remove(path, ec);
      return {};
    }
    return path;
  }
  error = "too many backups named " + name + " in " + folder.string();
  return {};
}

std::optional<std::string> ReadBackupFile(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = path.string() + " is not a file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  // Reads one byte more than the limit, so a file that is too large shows itself without being
  // read whole.
  std::string text(kMaxBackupBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Only bad() counts: reading a file shorter than the buffer sets eofbit and failbit, which is
  // the normal case here.
  if (in.bad()) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxBackupBytes) {
    error = path.string() + " is larger than a backup can be";
    return std::nullopt;
  }
  return text;
}

}  // namespace n5::update
