#include "n5update/Backup.h"

#include "cp210x/DeviceText.h"
#include "cp210x/KeyValueText.h"
#include "cp210x/TextCodecs.h"
#include "cp210x/usb/ConfigurationLayout.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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
constexpr std::array<std::string_view, 9> kKeys = {
    "format",        "saved",        "part",          "lock",       "device-descriptor",
    "serial-number", "product-text", "configuration", kChecksumKey,
};

Word WordAt(const cp210x::usb::DeviceDescriptorBytes& d, std::size_t at) {
  return static_cast<Word>(d[at] | (d[at + 1] << 8));
}

// For the comment lines only: a text that cannot break a line.
std::string Readable(std::u16string_view text) {
  std::string utf8 = cp210x::Utf8FromText(text);
  for (char& c : utf8)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return utf8;
}

std::string Check(const Backup& b) {
  const PartInfo* part = FindPart(b.partNumber);
  if (part == nullptr || !part->Writable())
    return "the saved part, " + PartName(b.partNumber) + ", is not one this program writes";
  if (b.deviceDescriptor[0] != kDeviceDescriptorSize || b.deviceDescriptor[1] != 0x01)
    return "the saved device descriptor is malformed";
  if (b.VendorId() != kSiliconLabsVendorId) return "the saved vendor id is not 10c4";
  if (!IsWritableProductId(b.ProductId())) return "the saved product id is 0000 or ffff";
  const auto serial = TextOfStringDescriptor(b.serialDescriptor);
  const auto product = TextOfStringDescriptor(b.productDescriptor);
  if (!serial || !product) return "a saved string descriptor is malformed";
  IdentityChange change;
  change.serialNumber = *serial;
  change.productString = *product;
  if (std::string problem = CheckChange(change); !problem.empty()) return "saved values: " + problem;
  // Restore relies on every value sitting in its place: the file must agree with itself.
  LiveFacts saved;
  saved.partNumber = b.partNumber;
  if (part->style == WriteStyle::PerField) saved.lockByte = b.lockByte;
  saved.descriptors = {b.deviceDescriptor, b.productDescriptor, b.serialDescriptor};
  if (std::string problem = CheckAgainstLive(*part, b.configuration, saved); !problem.empty())
    return "saved configuration: " + problem;
  if (LockStateOf(*part, b.configuration[part->layout->lock]) != LockState::Unlocked)
    return "the saved configuration is locked: written back, it would lock the bridge for good";
  return {};
}

}  // namespace

Word Backup::VendorId() const { return WordAt(deviceDescriptor, 8); }
Word Backup::ProductId() const { return WordAt(deviceDescriptor, 10); }
std::u16string Backup::SerialNumber() const { return TextOfStringDescriptor(serialDescriptor).value_or(u""); }
std::u16string Backup::ProductText() const { return TextOfStringDescriptor(productDescriptor).value_or(u""); }
Identity Backup::Shown() const { return {VendorId(), ProductId(), SerialNumber(), ProductText()}; }

std::uint32_t Crc32(std::string_view data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char c : data) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string FormatBackup(const Backup& b) {
  std::string text;
  text += "# n5-update: the configuration of a CP210x bridge, saved before it was written.\n";
  text += "# Write it back with: n5-update restore <this file>\n";
  text += "# " + PartName(b.partNumber) + " " + cp210x::FormatHex(b.VendorId(), 4) + ":" +
          cp210x::FormatHex(b.ProductId(), 4) + ", serial number \"" + Readable(b.SerialNumber()) +
          "\", product text \"" + Readable(b.ProductText()) + "\"\n";
  text += "format = " + std::string(kFormat) + "\n";
  text += "saved = " + b.saved + "\n";
  text += "part = " + cp210x::FormatHex(b.partNumber, 2) + "\n";
  text += "lock = " + cp210x::FormatHex(b.lockByte, 2) + "\n";
  text += "device-descriptor = " + cp210x::FormatBlock(b.deviceDescriptor) + "\n";
  text += "serial-number = " + cp210x::FormatBlock(b.serialDescriptor) + "\n";
  text += "product-text = " + cp210x::FormatBlock(b.productDescriptor) + "\n";
  text += "configuration = " + cp210x::FormatBlock(b.configuration) + "\n";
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
    if (line->lineBreak.empty()) return fail(at + " does not end");
    if (checksummed != std::string_view::npos) return fail(at + " follows the checksum");
    using Kind = cp210x::KeyValueLine::Kind;
    if (line->kind == Kind::Blank || line->kind == Kind::Comment) continue;
    if (line->kind != Kind::Entry) return fail(at + " is not 'key = value'");
    if (std::find(kKeys.begin(), kKeys.end(), line->name) == kKeys.end())
      return fail(at + ": unknown key '" + std::string(line->name) + "'");
    if (!values.emplace(line->name, line->value).second)
      return fail(at + ": '" + std::string(line->name) + "' given twice");
    if (line->name == kChecksumKey) checksummed = line->offset;
  }
  if (checksummed == std::string_view::npos) return fail("the checksum line is missing");
  const auto crc = cp210x::ParseHexNumber(values[std::string(kChecksumKey)], 0xFFFFFFFFu);
  if (!crc || *crc != Crc32(text.substr(0, checksummed)))
    return fail("the checksum does not match: the file is damaged or was edited");
  for (std::string_view key : kKeys)
    if (values.find(key) == values.end()) return fail("'" + std::string(key) + "' is missing");
  if (values.find("format")->second != kFormat) return fail("not a backup of this program's format");

  Backup b;
  b.saved = values.find("saved")->second;
  const auto part = cp210x::ParseHexNumber(values.find("part")->second, 0xFF);
  const auto lock = cp210x::ParseHexNumber(values.find("lock")->second, 0xFF);
  const auto device = cp210x::ParseBytes(values.find("device-descriptor")->second);
  const auto serial = cp210x::ParseBytes(values.find("serial-number")->second);
  const auto product = cp210x::ParseBytes(values.find("product-text")->second);
  const auto configuration = cp210x::ParseBytes(values.find("configuration")->second);
  if (!part || !lock || !device || device->size() != kDeviceDescriptorSize || !serial || !product || !configuration)
    return fail("a value is not the hexadecimal it should be");
  b.partNumber = static_cast<Byte>(*part);
  b.lockByte = static_cast<Byte>(*lock);
  std::copy(device->begin(), device->end(), b.deviceDescriptor.begin());
  b.serialDescriptor = *serial;
  b.productDescriptor = *product;
  b.configuration = *configuration;
  if (std::string problem = Check(b); !problem.empty()) return fail(problem);
  return b;
}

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

std::string BackupFileName(std::u16string_view serialNumber, std::time_t when) {
  std::string name;
  for (char16_t c : serialNumber.substr(0, 63)) {
    const bool safe = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' ||
                      c == u'_' || c == u'.';
    name.push_back(safe ? static_cast<char>(c) : '_');
  }
  // Never a hidden file or a name of dots alone.
  if (name.empty() || name.front() == '.') name.insert(0, "serial");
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
  const std::string stem = name.substr(0, name.rfind('.'));
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::filesystem::path path =
        folder / (attempt == 1 ? name : stem + "-" + std::to_string(attempt) + ".backup");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = "cannot create " + path.string() + ": " + std::strerror(errno);
      return {};
    }
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    const bool synced = written == text.size() && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    std::string readError;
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
  std::string text(kMaxBackupBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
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
