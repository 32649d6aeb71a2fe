/*
 * Maps a product id to its INF name and hardware id, and builds the installer's command line in
 * the form the installer's parser reads.
 */
#include "installer/InstallerParameters.h"

#include "core/Attachment.h"
#include "core/Text.h"

namespace n5 {

std::optional<std::wstring_view> SetupInformationFileFor(std::uint16_t productId) {
  switch (productId) {
    case kUpdatedProductId:
      return L"SiUSBXp.inf";
    case kMakerProductId:
      return L"N5USBXp.inf";
    default:
      return std::nullopt;
  }
}

std::wstring HardwareIdFor(std::uint16_t productId) {
  // Both ids are padded to four upper-case hex digits.
  return L"USB\\Vid_" + HexUpper(kAttachmentVendorId, 4) + L"&Pid_" + HexUpper(productId, 4);
}

std::wstring_view InstallerProgramName(bool use64BitInstaller) {
  return use64BitInstaller ? L"N5VavedeDriverInstall64.exe" : L"N5VavedeDriverInstall32.exe";
}

// E.g. USB\Vid_10C4&Pid_EA62, C:\a.inf, -5 and 20 give "-dUSB\Vid_10C4&Pid_EA62" -iC:\a.inf -x-5
// -y20.
std::wstring InstallerParameters(std::wstring_view hardwareId, std::wstring_view infPath, int x, int y) {
  std::wstring parameters = L"\"-d";
  parameters += hardwareId;
  parameters += L"\" -i";
  parameters += infPath;
  parameters += L" -x" + std::to_wstring(x);
  parameters += L" -y" + std::to_wstring(y);
  return parameters;
}

}  // namespace n5
