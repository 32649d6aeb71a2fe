/*
 * Builds the texts n5-update shows: the status of each bridge as aligned text or as one JSON
 * document, the lines showing a change, and advice on permissions, backups, serial ports and
 * USB/IP re-plugs. Describe and DescribeJson read the same Inspection through shared helpers, so a
 * value the inspection lacks shows as "(not read)", "cannot tell" or a JSON null. Nothing here
 * writes to a stream; each function returns its text.
 */
#include "n5update/Report.h"

#include "core/Attachment.h"
#include "cp210x/DeviceText.h"
#include "n5update/Values.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace n5::update {

using namespace cp210x::usb;
using cp210x::Byte;
using cp210x::Identity;

namespace {

// "(not read)" when the lock byte was not read or no part or layout is known. For a byte the
// layout does not recognise, the layout's locked flag picks between the two wordings, each with
// the byte in two hex digits.
std::string LockText(const Inspection& in) {
  const PartInfo* part = in.Part();
  if (!in.lockByte || part == nullptr || part->layout == nullptr) return "(not read)";
  switch (LockStateOf(*part->layout, *in.lockByte)) {
    case LockState::Unlocked:
      return "unlocked";
    case LockState::Locked:
      return "locked";
    case LockState::Unrecognised:
      break;
  }
  // No public source says what a CP2102N's update byte means when it is not ff.
  return part->layout->locked ? "unrecognised (" + Hex2(*in.lockByte) + ")"
                              : "not writable (update byte " + Hex2(*in.lockByte) + ")";
}

// JSON null for an empty optional, otherwise whatever convert returns for the value. convert may
// be any callable that takes a T.
template <class T>
nlohmann::ordered_json JsonOr(const std::optional<T>& value, auto convert) {
  return value ? nlohmann::ordered_json(convert(*value)) : nlohmann::ordered_json(nullptr);
}

// The names that go into the JSON "state" field. A value outside the enum comes out as
// "unreadable".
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
    case Verdict::NotWritable:
      return "not-writable";
    case Verdict::Unsound:
      return "unsound-configuration";
    case Verdict::NotGenuine:
      return "not-genuine";
  }
  return "unreadable";
}

// Empty when the inspection holds no identity shown by the bridge.
std::optional<std::u16string> SerialNumber(const Inspection& in) {
  return in.shown ? std::optional(in.shown->serialNumber) : std::nullopt;
}

std::optional<std::u16string> ProductText(const Inspection& in) {
  return in.shown ? std::optional(in.shown->productText) : std::nullopt;
}

// Adds a note when the bridge serves the chip's factory serial number in place of its own.
std::string SerialText(const Inspection& in) {
  return Quoted(SerialNumber(in)) + (in.factorySerial ? " (the chip's factory serial number)" : "");
}

// The labels are padded so the values line up in one column under the bridge's heading.
std::string Describe(const Inspection& in) {
  std::string text;
  text += "  vendor:product  " + IdText(in.entry.VendorId(), in.entry.ProductId()) + "\n";
  text += "  part            " + (in.partNumber ? PartName(*in.partNumber) : std::string("(not read)")) + "\n";
  text += "  serial number   " + SerialText(in) + "\n";
  text += "  product text    " + Quoted(ProductText(in)) + "\n";
  text += "  lock            " + LockText(in) + "\n";
  const std::optional<bool> needs = in.NeedsUpdate();
  // Three ways: an empty answer from NeedsUpdate reads "cannot tell".
  text += "  needs update    " + std::string(!needs ? "cannot tell" : *needs ? "yes" : "no") + "\n";
  text += "  state           " + in.Explanation() + "\n";
  return text;
}

// ordered_json keeps keys in the order they are set here, so the document lists them in this
// order. Bus and address are numbers, and ids are four hex digits.
nlohmann::ordered_json DescribeJson(const Inspection& in) {
  const auto hex2 = [](Byte value) { return Hex2(value); };
  const auto utf8 = [](const std::u16string& text) { return cp210x::Utf8FromText(text); };
  nlohmann::ordered_json bridge;
  bridge["bus"] = in.entry.location.bus;
  bridge["address"] = in.entry.location.address;
  bridge["port"] = in.entry.location.PortPath();
  bridge["vendorId"] = Hex4(in.entry.VendorId());
  bridge["productId"] = Hex4(in.entry.ProductId());
  bridge["part"] = JsonOr(in.partNumber, [](Byte part) { return PartName(part); });
  bridge["partNumber"] = JsonOr(in.partNumber, hex2);
  bridge["serialNumber"] = JsonOr(SerialNumber(in), utf8);
  bridge["factorySerialNumber"] = in.factorySerial;
  bridge["productText"] = JsonOr(ProductText(in), utf8);
  // null only when no lock byte was read. A byte read without a known layout still gives the
  // string "(not read)".
  bridge["lock"] = in.lockByte ? nlohmann::ordered_json(LockText(in)) : nlohmann::ordered_json(nullptr);
  bridge["needsUpdate"] = JsonOr(in.NeedsUpdate(), [](bool needs) { return needs; });
  bridge["state"] = StateName(in.StatusVerdict());
  bridge["explanation"] = in.Explanation();
  return bridge;
}

}  // namespace

// One text for each rule state. Installed falls through to the text after the switch, as would any
// other value. The rule's path appears only in the Unread, Masked and Installed texts.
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
         "desktop login), not to ssh or headless logins; if the attachment was plugged\n"
         "in before the rule was installed, plug it in again. On a machine without a seat\n"
         "login, give a group access instead: put the line\n"
         "  SUBSYSTEM==\"usb\", ATTR{idVendor}==\"" +
         Hex4(kAttachmentVendorId) +
         "\", ATTR{idProduct}==\"ea6[012]\", MODE=\"0660\", GROUP=\"plugdev\"\n"
         "into /etc/udev/rules.d/70-n5-update-local.rules, run\n"
         "'sudo udevadm control --reload-rules', plug the attachment in again, and add\n"
         "this user to the plugdev group (it takes effect at the next login); or run\n"
         "n5-update with sudo.";
}

// Ends with a line break, so callers append it last.
std::string RestoreAdvice(const std::filesystem::path& backup) {
  return "Its configuration before this attempt is saved in " + backup.string() + ";\n'n5-update restore " +
         backup.string() + "' writes it back.\n";
}

// Joins the names with commas and " and " before the last: a, b, c become "a, b and c". One port
// gets the singular wording.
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

// The bridges are numbered from 1, in the order of the inspections.
std::string StatusText(const std::vector<Inspection>& inspections) {
  if (inspections.empty()) return "No CP210x bridge is attached. Plug the N5 attachment in and try again.\n";
  std::string text = std::to_string(inspections.size()) +
                     (inspections.size() == 1 ? " CP210x bridge" : " CP210x bridges") + " attached.\n";
  for (std::size_t i = 0; i < inspections.size(); ++i)
    text +=
        "\nBridge " + std::to_string(i + 1) + " at " + Where(inspections[i].entry) + "\n" + Describe(inspections[i]);
  return text;
}

// Always one object with a "bridges" array, empty when nothing is attached. It is indented by two
// spaces and not escaped to ASCII, and any invalid UTF-8 is replaced rather than making dump
// throw.
std::string StatusJson(const std::vector<Inspection>& inspections) {
  nlohmann::ordered_json status;
  status["bridges"] = nlohmann::ordered_json::array();
  for (const Inspection& in : inspections) status["bridges"].push_back(DescribeJson(in));
  // Texts come from the bridge: nothing it serves may make the document invalid.
  return status.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// The label, with its two leading spaces, is padded to 17 characters, so "serial number" gets two
// spaces. A label over 15 characters is cut. The texts are compared as formatted.
std::string ChangeLine(std::string_view label, const std::string& before, const std::string& after) {
  std::string text = "  " + std::string(label);
  text.resize(17, ' ');
  return text + before + (before == after ? "  (unchanged)" : "  ->  " + after) + "\n";
}

// The factory note goes only on the old serial number, so a bridge serving its factory serial
// shows a change even when the texts match. "X" (factory) then reads as changing to "X", matching
// the serial number write the plan makes for it.
std::string ChangeLines(const Identity& before, const Identity& after, bool factorySerialBefore) {
  const std::string serialBefore = Quoted(before.serialNumber) + (factorySerialBefore ? " (factory)" : "");
  return ChangeLine("product id", IdText(before.vendorId, before.productId), IdText(after.vendorId, after.productId)) +
         ChangeLine("serial number", serialBefore, Quoted(after.serialNumber)) +
         ChangeLine("product text", Quoted(before.productText), Quoted(after.productText));
}

}  // namespace n5::update
