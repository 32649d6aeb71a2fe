#pragma once
// The CP210x parts whose configuration protocol this library speaks, and what
// is known of each: whether its memory may be written, how, where its values
// sit, and how a clone gives itself away.
#include "cp210x/usb/ConfigurationLayout.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace n5::cp210x::usb {

enum class WriteStyle {
  PerField,  // one vendor request per field
  Block,     // the whole configuration block, read, changed and written back
};

enum class PartSupport {
  Writable,
  // Its configuration memory can be written once only: a second write fails
  // half-way or leaves a mix, so nothing here writes it.
  OneTimeProgrammable,
  // No public source gives the layout of its configuration, so a backup could
  // be neither checked nor compared: nothing here writes it.
  UnpublishedLayout,
};

struct PartInfo {
  Byte number = 0;
  std::string_view name;
  PartSupport support = PartSupport::Writable;
  WriteStyle style = WriteStyle::PerField;
  // Bytes of the whole-configuration read (kReadConfiguration or kReadBlock).
  std::size_t configurationSize = 0;
  // Where the configuration keeps each value; null unless the part is writable.
  const ConfigurationLayout* layout = nullptr;
  // Bytes a genuine part answers to the part number request when it is given
  // room for two, where a public source says (the Linux kernel, of the CP2102:
  // its clones answer one); 0 where none does.
  std::size_t genuinePartNumberAnswer = 0;

  bool Writable() const { return support == PartSupport::Writable && layout != nullptr; }
  // The CP2102 and CP2103 answer request 0x370A; no public source shows a CP2102N doing so.
  bool AnswersLockRequest() const { return style == WriteStyle::PerField; }
};

// Only the parts that public sources name; any other part number is unknown.
const PartInfo* FindPart(Byte partNumber);
// "CP2102", or "unknown part 0x42".
std::string PartName(Byte partNumber);

// What the bridge answered and served, to hold its configuration against.
struct LiveFacts {
  Byte partNumber = 0;
  std::optional<Byte> lockByte;                 // compared only where the part answers request 0x370A
  std::optional<std::size_t> partNumberAnswer;  // bytes answered with room for two
  LiveDescriptors descriptors;
};
// Whether the configuration holds what the bridge shows: the part number,
// the lock byte where the part answers the lock request, the ids and both
// texts, wherever the layout keeps them; and whether the bridge answers as
// the genuine part does. A bridge whose memory disagrees is not what its part
// number claims, and the places of its values are uncertain. An empty result
// means they agree. For a configuration that CheckConfiguration found sound.
std::string CheckAgainstLive(const PartInfo& part, std::span<const Byte> configuration, const LiveFacts& live);

// Bytes a part may leave as they were when written field by field: behind a
// shorter text, no public source says whether the chip clears its slot.
std::vector<ByteRange> Slack(const PartInfo& part, std::span<const Byte> planned, const IdentityChange& change);

}  // namespace n5::cp210x::usb
