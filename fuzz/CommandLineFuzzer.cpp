// The driver installer's command line. Any text must parse to arguments within
// the installer's limits or to an error, never to a fault; and what the utility
// writes for a hardware id, an INF path and a position must read back as just that.
#include "FuzzCheck.h"
#include "core/Text.h"
#include "installer/CommandLine.h"
#include "installer/InstallerParameters.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void CheckWithinLimits(const n5::installer::ParsedArguments& parsed) {
  N5_FUZZ_CHECK(parsed.Arguments.has_value() != !parsed.Error.empty());
  if (!parsed.Arguments) return;
  const auto& arguments = *parsed.Arguments;
  N5_FUZZ_CHECK(!arguments.HardwareId.empty() && arguments.HardwareId.size() <= n5::installer::kMaxHardwareIdLength);
  for (wchar_t c : arguments.HardwareId) N5_FUZZ_CHECK(c > 0x20 && c < 0x7F && c != L',');
  N5_FUZZ_CHECK(arguments.InfPath.size() >= 4 && arguments.InfPath.size() <= n5::installer::kMaxInfPathLength);
  N5_FUZZ_CHECK(n5::UpperAscii(arguments.InfPath.substr(arguments.InfPath.size() - 4)) == L".INF");
  for (wchar_t c : arguments.InfPath) N5_FUZZ_CHECK(c >= 0x20 && c != L'"');
}

// Characters a folder name may hold, the blank and the characters of options among them.
wchar_t PathCharacter(std::uint8_t pick) {
  static constexpr wchar_t kCharacters[] = L"abcXYZ019 -_.\\:'&()[]{}~!@#$%^+=\x00E9\x0142\x4E2D";
  return kCharacters[pick % (sizeof kCharacters / sizeof kCharacters[0] - 1)];
}

void RoundTrip(FuzzedDataProvider& input) {
  std::wstring hardwareId = n5::HardwareIdFor(input.ConsumeIntegral<std::uint16_t>());
  const std::string extra = input.ConsumeRandomLengthString(16);
  for (char c : extra)
    if (c > 0x20 && c < 0x7F && c != ',' && c != '"') hardwareId.push_back(static_cast<wchar_t>(c));
  std::wstring infPath = L"C:\\";
  const std::string picks = input.ConsumeRandomLengthString(300);
  for (char c : picks) infPath.push_back(PathCharacter(static_cast<std::uint8_t>(c)));
  infPath += L"SiUSBXp.inf";
  const int x = input.ConsumeIntegral<int>(), y = input.ConsumeIntegral<int>();
  if (hardwareId.size() > n5::installer::kMaxHardwareIdLength || infPath.size() > n5::installer::kMaxInfPathLength)
    return;

  const std::wstring commandLine =
      L"\"C:\\Program Files\\N5VavedeDriverInstall32.exe\" " + n5::InstallerParameters(hardwareId, infPath, x, y);
  const auto parsed = n5::installer::ParseInstallerArguments(n5::installer::ArgumentsOf(commandLine));
  CheckWithinLimits(parsed);
  N5_FUZZ_CHECK(parsed.Arguments.has_value());
  N5_FUZZ_CHECK(parsed.Arguments->HardwareId == hardwareId);
  N5_FUZZ_CHECK(parsed.Arguments->InfPath == infPath);
  N5_FUZZ_CHECK(parsed.Arguments->X == x && parsed.Arguments->Y == y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    FuzzedDataProvider input(data + 1, size - 1);
    RoundTrip(input);
    return 0;
  }
  // The rest as UTF-8, so that the corpus stays readable and any character can appear.
  const std::wstring commandLine =
      n5::WideFromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  CheckWithinLimits(n5::installer::ParseInstallerArguments(n5::installer::ArgumentsOf(commandLine)));
  CheckWithinLimits(n5::installer::ParseInstallerArguments(commandLine));
  return 0;
}
