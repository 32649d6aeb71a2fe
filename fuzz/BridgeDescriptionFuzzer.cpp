// The simulated-bridge description file, read as the manufacturing library
// reads it: parsed, written back, and driven through the library calls the
// utility makes (count, device paths, the re-programming and reset), with the
// device path read back into a product id as the identification does. The
// same input goes through the "key = value" reader and the number parser
// that the updater's backup file shares.
#include "FuzzCheck.h"
#include "cp210x/KeyValueText.h"
#include "cp210x/ManufacturingLibrary.h"
#include "cp210x/TextCodecs.h"
#include "cp210x/simulated/BridgeDescription.h"
#include "cp210x/simulated/DescriptionSource.h"
#include "cp210x/simulated/SimulatedTransport.h"
#include "vavede/DevicePath.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

using namespace n5::cp210x;

class MemorySource : public DescriptionSource {
 public:
  explicit MemorySource(std::string text) : content_(std::move(text)) {}
  Outcome Read(std::string& out) override {
    out = content_;
    return Outcome::Read;
  }
  bool Replace(const std::string& text) override {
    content_ = text;
    return true;
  }
  const std::string& Content() const { return content_; }

 private:
  std::string content_;
};

void CheckSameBridges(const BridgeDescription& a, const BridgeDescription& b) {
  N5_FUZZ_CHECK(a.Bridges().size() == b.Bridges().size());
  for (std::size_t i = 0; i < a.Bridges().size(); ++i) {
    N5_FUZZ_CHECK(a.Bridges()[i].usb == b.Bridges()[i].usb);
    N5_FUZZ_CHECK(a.Bridges()[i].path == b.Bridges()[i].path);
    N5_FUZZ_CHECK(a.Bridges()[i].config.pid == b.Bridges()[i].config.pid);
  }
}

// A limit only cuts: read under a lower one, a number is the same number.
void CheckHexNumber(std::string_view value) {
  const auto any = ParseHexNumber(value, 0xFFFFFFFF);
  const auto word = ParseHexNumber(value, 0xFFFF);
  N5_FUZZ_CHECK(word == (any && *any <= 0xFFFF ? any : std::nullopt));
  if (any) N5_FUZZ_CHECK(ParseHexNumber(FormatHex(*any, 8), 0xFFFFFFFF) == any);
}

// Every byte belongs to one line or its line break, in order; a checksum over
// the bytes before a line relies on that.
void CheckKeyValueReader(std::string_view text) {
  KeyValueReader reader(text);
  std::size_t offset = 0;
  std::size_t number = 0;
  while (const auto line = reader.Next()) {
    N5_FUZZ_CHECK(line->number == ++number);
    N5_FUZZ_CHECK(line->offset == offset);
    N5_FUZZ_CHECK(text.substr(offset, line->text.size()) == line->text);
    N5_FUZZ_CHECK(line->text.find('\n') == std::string_view::npos);
    offset += line->text.size();
    N5_FUZZ_CHECK(text.substr(offset, line->lineBreak.size()) == line->lineBreak);
    N5_FUZZ_CHECK(line->lineBreak == "\n" || line->lineBreak == "\r\n" ||
                  (line->lineBreak.empty() && offset == text.size()));
    offset += line->lineBreak.size();
    if (line->kind == KeyValueLine::Kind::Entry) {
      N5_FUZZ_CHECK(TrimBlanks(line->name) == line->name && TrimBlanks(line->value) == line->value);
      CheckHexNumber(line->value);
    }
  }
  N5_FUZZ_CHECK(offset == text.size());
}

// What the utility does once a second and when the update button is pressed.
void DriveLikeTheUtility(MemorySource& source) {
  SimulatedTransport transport(source);
  ManufacturingLibrary library(transport);
  Dword count = 0;
  if (library.GetNumDevices(&count) != kSuccess) return;
  N5_FUZZ_CHECK(count <= kMaxSimulatedBridges);
  std::array<char, kMaxTextBytes + 16> buffer{};
  for (Dword index = 0; index < count; ++index) {
    for (Dword flags : {kReturnSerialNumber, kReturnDescription, kReturnFullPath}) {
      buffer.fill('\x7F');
      if (library.GetProductString(index, buffer.data(), flags) != kSuccess) continue;
      // Always terminated within the 256 bytes the caller provides; nothing beyond touched.
      N5_FUZZ_CHECK(std::memchr(buffer.data(), '\0', kMaxTextBytes) != nullptr);
      for (std::size_t k = kMaxTextBytes; k < buffer.size(); ++k) N5_FUZZ_CHECK(buffer[k] == '\x7F');
      if (flags == kReturnFullPath) (void)n5::ProductIdFromDevicePath(buffer.data());
    }
  }
  if (count != 1) return;
  DeviceHandle device = nullptr;
  if (library.Open(0, &device) != kSuccess) return;
  static constexpr char kSerial[] = "0001";
  static constexpr char kProduct[] = "Bathycorder N5 Multifunction Vavedement";
  const bool written = library.SetPid(device, 0xEA61) == kSuccess &&
                       library.SetSerialNumber(device, kSerial, sizeof kSerial - 1, 1) == kSuccess &&
                       library.SetProductString(device, kProduct, sizeof kProduct - 1, 1) == kSuccess;
  const bool reset = written && library.Reset(device) == kSuccess;
  library.Close(device);

  // Whatever the library stored must still be a description it can read.
  std::string error;
  const auto after = BridgeDescription::Parse(source.Content(), error);
  N5_FUZZ_CHECK(after.has_value());
  if (reset) {
    N5_FUZZ_CHECK(after->Bridges().size() == 1);
    N5_FUZZ_CHECK(after->Bridges()[0].usb.productId == 0xEA61);
    N5_FUZZ_CHECK(after->Bridges()[0].usb.serialNumber == u"0001");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckKeyValueReader(text);
  std::string error;
  const auto description = BridgeDescription::Parse(text, error);
  if (!description) {
    N5_FUZZ_CHECK(!error.empty());
    return 0;
  }
  // Written back, it reads as the same bridges.
  const auto again = BridgeDescription::Parse(description->Text(), error);
  N5_FUZZ_CHECK(again.has_value());
  CheckSameBridges(*description, *again);

  MemorySource source(text);
  DriveLikeTheUtility(source);
  return 0;
}
