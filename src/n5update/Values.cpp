/*
 * Formats values for n5-update's messages. Texts a bridge serves are made printable and quoted,
 * ids and bytes become lower-case hex, and durations become seconds. Lists of differing offsets
 * are named by their places in a configuration layout.
 */
#include "n5update/Values.h"

#include "cp210x/DeviceText.h"
#include "cp210x/TextCodecs.h"

#include <algorithm>

namespace n5::update {

std::string Printable(std::u16string_view text) {
  std::u16string safe(text);
  // C0 controls, DEL and C1 controls (0x00–0x1F and 0x7F–0x9F) each become '?' before the
  // conversion to UTF-8; every other code unit passes unchanged.
  for (char16_t& c : safe)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = u'?';
  return cp210x::Utf8FromText(safe);
}

std::string Quoted(const std::u16string& text) { return "\"" + Printable(text) + "\""; }

std::string Quoted(const std::optional<std::u16string>& text) { return text ? Quoted(*text) : "(not read)"; }

std::string Hex2(cp210x::Byte value) { return cp210x::FormatHexLower(value, 2); }
std::string Hex4(cp210x::Word value) { return cp210x::FormatHexLower(value, 4); }

std::string Seconds(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    // Adding 1000 and dropping the first digit pads the remainder to three digits. For 1050 ms the
    // remainder 50 gives "1050", then "050", and trimming the trailing zeros leaves "05", so the
    // result is "1.05 s". A whole 2000 ms skips this and gives "2 s".
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " s";
}

std::string IdentityText(const cp210x::Identity& identity) {
  return "product id " + IdText(identity.vendorId, identity.productId) + ", serial number " +
         Quoted(identity.serialNumber) + " and product text " + Quoted(identity.productText);
}

std::string OffsetsText(const std::vector<std::size_t>& offsets, const cp210x::usb::ConfigurationLayout& layout) {
  std::vector<std::string_view> places;
  bool elsewhere = false;
  for (std::size_t offset : offsets) {
    const std::string_view place = cp210x::usb::PlaceName(layout, offset);
    // An offset with no place name only sets elsewhere, which adds "other settings" once after the
    // named places. Each named place is kept once, in the order it was first seen.
    if (place.empty()) elsewhere = true;
    if (!place.empty() && std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  }
  std::string where;
  for (std::string_view place : places) where += (where.empty() ? "" : ", ") + std::string(place);
  if (elsewhere) where += where.empty() ? "other settings" : ", other settings";
  std::string text = std::to_string(offsets.size()) + " byte(s) differ (" + where + "), at offsets ";
  // Only the first eight offsets are listed, but the count covers all of them: 11 offsets end with
  // "and 3 more".
  for (std::size_t i = 0; i < offsets.size() && i < 8; ++i)
    text += (i == 0 ? "" : ", ") + Hex4(static_cast<cp210x::Word>(offsets[i]));
  return text + (offsets.size() > 8 ? " and " + std::to_string(offsets.size() - 8) + " more" : "");
}

}  // namespace n5::update
