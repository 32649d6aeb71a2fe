#pragma once
// The backup of a bridge's configuration that update saves before it writes
// and restore writes back: a text file of "key = value" lines that ends with
// a CRC-32 of everything before it, so that a damaged or edited file is
// refused rather than written into a bridge.
#include "cp210x/Identity.h"
#include "cp210x/usb/UsbDescriptors.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace n5::update {

using cp210x::Byte;
using cp210x::Word;

inline constexpr std::size_t kMaxBackupBytes = 64 * 1024;

struct Backup {
  std::string saved;  // UTC, ISO 8601
  Byte partNumber = 0;
  Byte lockByte = 0;                         // as request 0x370A answered; a CP2102N's block update byte
  cp210x::usb::LiveDescriptors descriptors;  // as the bridge served them
  std::vector<Byte> configuration;

  cp210x::Identity Shown() const { return cp210x::usb::IdentityOf(descriptors); }
};

std::string FormatBackup(const Backup& backup);
// Checks everything that restore relies on; nullopt with a one-line reason otherwise.
std::optional<Backup> ParseBackup(std::string_view text, std::string& error);

std::uint32_t Crc32(std::string_view data);

// $XDG_STATE_HOME/n5-update when that is an absolute path, else
// $HOME/.local/state/n5-update; empty when neither can be found.
std::filesystem::path BackupFolder();
// "<serial number>-<UTC time>.backup", the serial number reduced to characters safe in a file name.
std::string BackupFileName(std::u16string_view serialNumber, std::time_t when);
std::string IsoTime(std::time_t when);

// Creates the folder (mode 0700) and a new file in it, never replacing one;
// reads it back to make sure it holds the text. Empty path with error set on failure.
std::filesystem::path SaveBackup(const std::filesystem::path& folder, const std::string& name, const std::string& text,
                                 std::string& error);
std::optional<std::string> ReadBackupFile(const std::filesystem::path& path, std::string& error);

}  // namespace n5::update
