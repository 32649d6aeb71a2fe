// n5-update's backup file, read as restore reads it before anything is
// written: as it comes, and with its checksum made right, so that edits reach
// the checks behind the checksum. A file accepted must write back to itself and
// hold a configuration whose every value sits in its published place.
#include "FuzzCheck.h"
#include "cp210x/TextCodecs.h"
#include "cp210x/usb/Parts.h"
#include "n5update/Backup.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace n5::update;
using namespace n5::cp210x::usb;

void CheckAccepted(const Backup& backup) {
  const PartInfo* part = FindPart(backup.partNumber);
  N5_FUZZ_CHECK(part != nullptr && part->Writable());
  N5_FUZZ_CHECK(CheckConfiguration(*part->layout, backup.configuration).empty());
  N5_FUZZ_CHECK(IsWritableId(backup.Shown().productId));
  N5_FUZZ_CHECK(LockStateOf(*part->layout, backup.configuration[part->layout->lock]) == LockState::Unlocked);
  std::string error;
  const auto again = ParseBackup(FormatBackup(backup), error);
  N5_FUZZ_CHECK(again.has_value());
  N5_FUZZ_CHECK(again->configuration == backup.configuration);
  N5_FUZZ_CHECK(again->descriptors == backup.descriptors);
  N5_FUZZ_CHECK(again->Shown() == backup.Shown());
}

void Read(const std::string& text) {
  std::string error;
  const auto backup = ParseBackup(text, error);
  if (!backup) {
    N5_FUZZ_CHECK(!error.empty());
    return;
  }
  CheckAccepted(*backup);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Read(text);
  const std::size_t checksum = text.rfind("checksum = ");
  if (checksum != std::string::npos && (checksum == 0 || text[checksum - 1] == '\n')) {
    const std::string body = text.substr(0, checksum);
    Read(body + "checksum = " + n5::cp210x::FormatHex(Crc32(body), 8) + "\n");
  }
  return 0;
}
