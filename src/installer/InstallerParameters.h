#pragma once
// What the utility hands its driver installer: which setup information file and
// hardware id belong to a product id, and the installer's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace n5 {

// "SiUSBXp.inf" for 0xEA61, "N5USBXp.inf" for 0xEA62; nothing for any other id,
// since no driver of ours fits it.
std::optional<std::wstring_view> SetupInformationFileFor(std::uint16_t productId);

// "USB\Vid_10C4&Pid_" and the product id as four upper-case hex digits.
std::wstring HardwareIdFor(std::uint16_t productId);

// "N5VavedeDriverInstall64.exe" or "N5VavedeDriverInstall32.exe".
std::wstring_view InstallerProgramName(bool use64BitInstaller);

// "-d<hardware id>" in double quotes, then " -i<INF path>" (not quoted),
// " -x<x>" and " -y<y>" in decimal with their sign.
std::wstring InstallerParameters(std::wstring_view hardwareId, std::wstring_view infPath, int x, int y);

}  // namespace n5
