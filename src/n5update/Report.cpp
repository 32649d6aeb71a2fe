#include "n5update/Report.h"

#include "cp210x/DeviceText.h"
#include "cp210x/TextCodecs.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace n5::update {

using namespace cp210x::usb;
using cp210x::Byte;

namespace {

std::string LockText(const Inspection& in) {
  if (!in.lockByte || in.Part() == nullptr) return "(not read)";
  switch (LockStateOf(*in.Part(), *in.lockByte)) {
    case LockState::Unlocked:
      return "unlocked";
    case LockState::Locked:
      return "locked";
    case LockState::Unrecognised:
      break;
  }
  return "unrecognised (" + Hex2(*in.lockByte) + ")";
}

template <class T>
nlohmann::ordered_json JsonOr(const std::optional<T>& value, auto convert) {
  return value ? nlohmann::ordered_json(convert(*value)) : nlohmann::ordered_json(nullptr);
}

std::string_view StateName(Verdict verdict) {
  switch (verdict) {
    case Verdict::UpToDate:
      return "up-to-date";
    case Verdict::Writable:
      return "needs-update";
    case Verdict::NotAttachment:
      return "not-n5-attachment";
    case Verdict::NoAccess:
      return "permission-denied";
    case Verdict::Unreadable:
      return "unreadable";
    case Verdict::UnknownPart:
      return "unknown-part";
    case Verdict::OneTimeProgrammable:
      return "one-time-programmable";
    case Verdict::UnpublishedLayout:
      return "unpublished-layout";
    case Verdict::Locked:
      return "locked";
    case Verdict::Unsound:
      return "unsound-configuration";
    case Verdict::NotGenuine:
      return "not-genuine";
  }
  return "unreadable";
}

std::string SerialText(const Inspection& in) {
  return Quoted(in.serialNumber) + (in.factorySerial ? " (the chip's factory serial number)" : "");
}

std::string Describe(const Inspection& in) {
  std::string text;
  text += "  vendor:product  " + IdText(in.entry.vendorId, in.entry.productId) + "\n";
  text += "  part            " + (in.partNumber ? PartName(*in.partNumber) : std::string("(not read)")) + "\n";
  text += "  serial number   " + SerialText(in) + "\n";
  text += "  product text    " + Quoted(in.productText) + "\n";
  text += "  lock            " + LockText(in) + "\n";
  const std::optional<bool> needs = in.NeedsUpdate();
  text += "  needs update    " + std::string(!needs ? "cannot tell" : *needs ? "yes" : "no") + "\n";
  text += "  state           " + in.Explanation() + "\n";
  return text;
}

nlohmann::ordered_json DescribeJson(const Inspection& in) {
  const auto hex2 = [](Byte value) { return Hex2(value); };
  const auto utf8 = [](const std::u16string& text) { return cp210x::Utf8FromText(text); };
  nlohmann::ordered_json bridge;
  bridge["bus"] = in.entry.location.bus;
  bridge["address"] = in.entry.location.address;
  bridge["port"] = in.entry.location.PortPath();
  bridge["vendorId"] = Hex4(in.entry.vendorId);
  bridge["productId"] = Hex4(in.entry.productId);
  bridge["part"] = JsonOr(in.partNumber, [](Byte part) { return PartName(part); });
  bridge["partNumber"] = JsonOr(in.partNumber, hex2);
  bridge["serialNumber"] = JsonOr(in.serialNumber, utf8);
  bridge["factorySerialNumber"] = in.factorySerial;
  bridge["productText"] = JsonOr(in.productText, utf8);
  bridge["lock"] = in.lockByte ? nlohmann::ordered_json(LockText(in)) : nlohmann::ordered_json(nullptr);
  bridge["needsUpdate"] = JsonOr(in.NeedsUpdate(), [](bool needs) { return needs; });
  bridge["state"] = StateName(in.State());
  bridge["explanation"] = in.Explanation();
  return bridge;
}

}  // namespace

std::string Printable(std::u16string_view text) {
  std::u16string safe(text);
  for (char16_t& c : safe)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = u'?';
  return cp210x::Utf8FromText(safe);
}

std::string Quoted(const std::optional<std::u16string>& text) {
  return text ? "\"" + Printable(*text) + "\"" : "(not read)";
}

std::string Hex2(cp210x::Byte value) { return cp210x::FormatHexLower(value, 2); }
std::string Hex4(cp210x::Word value) { return cp210x::FormatHexLower(value, 4); }
std::string IdText(cp210x::Word vendorId, cp210x::Word productId) { return Hex4(vendorId) + ":" + Hex4(productId); }

std::string Seconds(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " s";
}

std::string PermissionAdvice(const UdevRule& rule) {
  const std::string path = rule.path.string();
  switch (rule.state) {
    case RuleState::NoUdev:
      return "This user may not open the bridge. Run n5-update with sudo.";
    case RuleState::Missing:
      return "This user may not open the bridge. Install the udev rule that comes with n5-update\n(" +
             std::string(kUdevRuleName) +
             ", in /usr/lib/udev/rules.d or /etc/udev/rules.d), run\n"
             "'sudo udevadm control --reload-rules', plug the attachment in again and retry;\n"
             "or run n5-update with sudo.";
    case RuleState::Unread:
      return "This user may not open the bridge. n5-update's udev rule is in\n" + path +
             ",\nbut udev does not read rules from that folder (a plain 'cmake --install' puts it\n"
             "there). Copy it to /etc/udev/rules.d, run 'sudo udevadm control --reload-rules',\n"
             "plug the attachment in again and retry; or run n5-update with sudo.";
    case RuleState::Masked:
      return "This user may not open the bridge. n5-update's udev rule is masked by\n" + path +
             "\n(an empty file or a link to /dev/null). Remove it, run\n"
             "'sudo udevadm control --reload-rules', plug the attachment in again and retry;\n"
             "or run n5-update with sudo.";
    case RuleState::Installed:
      break;
  }
  return "This user may not open the bridge, though n5-update's udev rule is installed\n(" + path +
         ").\n"
         "The rule gives the bridge to the user logged in at the machine's seat (a local\n"
         "desktop login), not to ssh or headless sessions; if the attachment was plugged\n"
         "in before the rule was installed, plug it in again. On a machine without a seat\n"
         "login, give a group access instead: put the line\n"
         "  SUBSYSTEM==\"usb\", ATTR{idVendor}==\"10c4\", ATTR{idProduct}==\"ea6[012]\", MODE=\"0660\", "
         "GROUP=\"plugdev\"\n"
         "into /etc/udev/rules.d/70-n5-update-local.rules, run\n"
         "'sudo udevadm control --reload-rules', plug the attachment in again, and add\n"
         "this user to the plugdev group (it takes effect at the next login); or run\n"
         "n5-update with sudo.";
}

std::string RestoreAdvice(const std::filesystem::path& backup) {
  return "Its configuration before this attempt is saved in " + backup.string() + ";\n'n5-update restore " +
         backup.string() + "' writes it back.\n";
}

std::string SerialPortNote(const std::vector<std::string>& ports) {
  if (ports.empty()) return {};
  std::string names;
  for (std::size_t i = 0; i < ports.size(); ++i)
    names += (i == 0 ? "" : i + 1 == ports.size() ? " and " : ", ") + ports[i];
  if (ports.size() == 1)
    return "Its serial port " + names +
           " goes away during the reset: a program that has it open loses it,\nand it may come back under another "
           "name.\n";
  return "Its serial ports " + names +
         " go away during the reset: a program that has one open loses it,\nand they may come back under other "
         "names.\n";
}

std::string UsbIpReplugAdvice(const Identity& expected) {
  return "The attachment reaches this system over USB/IP (vhci_hcd), as in WSL 2 with usbipd-win.\n"
         "Unplugging it ends that connection, and Windows then sees a new device, " +
         IdText(expected.vendorId, expected.productId) +
         ",\nthat usbipd-win shares only once it is bound again. After plugging it in, in an\n"
         "administrator's PowerShell on Windows: 'usbipd list' shows the attachment's BUSID;\n"
         "then 'usbipd bind --busid <BUSID>' and 'usbipd attach --wsl --busid <BUSID>'.\n"
         "Do that within the wait, or afterwards and then check it with 'n5-update status'.\n";
}

std::string Where(const BridgeEntry& entry) {
  return "bus " + std::to_string(entry.location.bus) + ", port " + entry.location.PortPath() + ", address " +
         std::to_string(entry.location.address);
}

std::string StatusText(const std::vector<Inspection>& inspections) {
  if (inspections.empty()) return "No CP210x bridge is attached. Plug the N5 attachment in and try again.\n";
  std::string text = std::to_string(inspections.size()) +
                     (inspections.size() == 1 ? " CP210x bridge" : " CP210x bridges") + " attached.\n";
  for (std::size_t i = 0; i < inspections.size(); ++i)
    text +=
        "\nBridge " + std::to_string(i + 1) + " at " + Where(inspections[i].entry) + "\n" + Describe(inspections[i]);
  return text;
}

std::string StatusJson(const std::vector<Inspection>& inspections) {
  nlohmann::ordered_json status;
  status["bridges"] = nlohmann::ordered_json::array();
  for (const Inspection& in : inspections) status["bridges"].push_back(DescribeJson(in));
  // Texts come from the bridge: nothing it serves may make the document invalid.
  return status.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string ChangeLine(std::string_view label, const std::string& before, const std::string& after) {
  std::string text = "  " + std::string(label);
  text.resize(17, ' ');
  return text + before + (before == after ? "  (unchanged)" : "  ->  " + after) + "\n";
}

std::string ChangeLines(const Identity& before, const Identity& after, bool factorySerialBefore) {
  const std::string serialBefore = Quoted(before.serialNumber) + (factorySerialBefore ? " (factory)" : "");
  return ChangeLine("product id", IdText(before.vendorId, before.productId), IdText(after.vendorId, after.productId)) +
         ChangeLine("serial number", serialBefore, Quoted(after.serialNumber)) +
         ChangeLine("product text", Quoted(before.productText), Quoted(after.productText));
}

std::string IdentityText(const Identity& identity) {
  return "product id " + IdText(identity.vendorId, identity.productId) + ", serial number " +
         Quoted(identity.serialNumber) + " and product text " + Quoted(identity.productText);
}

std::string OffsetsText(const std::vector<std::size_t>& offsets, const ConfigurationLayout& layout) {
  std::vector<std::string_view> places;
  bool elsewhere = false;
  for (std::size_t offset : offsets) {
    const std::string_view place = PlaceName(layout, offset);
    if (place.empty()) elsewhere = true;
    if (!place.empty() && std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  }
  std::string where;
  for (std::string_view place : places) where += (where.empty() ? "" : ", ") + std::string(place);
  if (elsewhere) where += where.empty() ? "other settings" : ", other settings";
  std::string text = std::to_string(offsets.size()) + " byte(s) differ (" + where + "), at offsets ";
  for (std::size_t i = 0; i < offsets.size() && i < 8; ++i)
    text += (i == 0 ? "" : ", ") + Hex4(static_cast<cp210x::Word>(offsets[i]));
  return text + (offsets.size() > 8 ? " and " + std::to_string(offsets.size() - 8) + " more" : "");
}

}  // namespace n5::update
