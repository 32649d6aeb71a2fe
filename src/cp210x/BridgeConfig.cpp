/*
 * Checks at compile time that kFieldRows lines up with Field and with the member types, then uses
 * the rows to copy a field between two BridgeConfig values or into an Identity. WithShownMembers
 * is the shared step. It pairs a row's BridgeConfig member with its Identity member and calls the
 * action only when both exist and hold the same value type.
 */
#include "cp210x/BridgeConfig.h"

#include <iterator>
#include <type_traits>

namespace n5::cp210x {
namespace {

// Yields the value type of a pointer to member, for example Word for Word Identity::*, so the two
// pointers in a row can be compared by type.
template <typename Member>
struct MemberValue;
template <typename Value, typename Class>
struct MemberValue<Value Class::*> {
  using Type = Value;
};

// Calls act with field's members of BridgeConfig and of Identity; false for a
// field the USB does not show.
template <typename Act>
constexpr bool WithShownMembers(const FieldRow& row, Act act) {
  return std::visit(
      [&](auto member, auto shown) {
        // monostate means the field has no Identity member. A type mismatch also returns false, so
        // act is never handed two members it cannot assign or compare.
        if constexpr (std::is_same_v<decltype(shown), std::monostate>) {
          return false;
        } else if constexpr (!std::is_same_v<typename MemberValue<decltype(member)>::Type,
                                             typename MemberValue<decltype(shown)>::Type>) {
          return false;
        } else {
          return act(member, shown);
        }
      },
      row.member, row.shownAs);
}

// PortConfig is the last Field.
constexpr bool FieldRowsAreConsistent() {
  // The row count must equal the last Field plus one, and each row must sit at its enumerator's
  // index, because FieldRowOf indexes the array directly.
  if (std::size(kFieldRows) != static_cast<std::size_t>(Field::PortConfig) + 1) return false;
  for (std::size_t i = 0; i < std::size(kFieldRows); ++i) {
    const FieldRow& row = kFieldRows[i];
    if (row.field != static_cast<Field>(i)) return false;
    const bool text = std::holds_alternative<std::u16string BridgeConfig::*>(row.member);
    // A text member must carry a maximum length, and no other kind of member may have one.
    if (text != (row.maxLength != 0)) return false;
    const bool shown = !std::holds_alternative<std::monostate>(row.shownAs);
    // A row that names an Identity member must name one of the matching type; otherwise
    // CopyToIdentity and IdentityShows would quietly return false.
    if (shown != WithShownMembers(row, [](auto, auto) { return true; })) return false;
  }
  return true;
}
static_assert(FieldRowsAreConsistent(), "one row per Field in its order; texts with a length; shown as the same type");

}  // namespace

void CopyField(Field field, const BridgeConfig& from, BridgeConfig& to) {
  std::visit([&](auto member) { to.*member = from.*member; }, FieldRowOf(field).member);
}

bool CopyToIdentity(Field field, const BridgeConfig& config, Identity& identity) {
  return WithShownMembers(FieldRowOf(field), [&](auto member, auto shown) {
    identity.*shown = config.*member;
    return true;
  });
}

bool IdentityShows(const Identity& identity, Field field, const BridgeConfig& config) {
  return WithShownMembers(FieldRowOf(field),
                          [&](auto member, auto shown) { return identity.*shown == config.*member; });
}

}  // namespace n5::cp210x
