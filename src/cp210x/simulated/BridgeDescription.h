#pragma once
// The text file that describes simulated bridges: one [bridge] section per
// bridge, "key = value" lines, comments starting with # or ;. Some keys give the
// identity a bridge shows on the USB now, and their "pending-" forms the values
// written to it that take effect at its next reset. The key table in
// BridgeDescription.cpp lists them; the README describes the format for users.
//
// Edits keep every other line, comments included, as it was.
#include "cp210x/BridgeConfig.h"
#include "cp210x/EntryPointNames.h"
#include "cp210x/Identity.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace n5::cp210x {

inline constexpr std::size_t kMaxDescriptionBytes = 64 * 1024;
inline constexpr std::size_t kMaxDescriptionLineBytes = 1024;
inline constexpr std::size_t kMaxSimulatedBridges = 32;

struct SimulatedBridge {
  Identity usb;         // what the bridge shows on the USB until it is reset
  BridgeConfig config;  // what the bridge stores: reads give it, writes change it
  EntryPointSet failing;
  // A device path of the description's choosing (odd answers of a real
  // library); empty for the usual path made from the identity.
  std::string path;
};

class BridgeDescription {
 public:
  // nullopt for any malformed description, with a one-line reason in error.
  static std::optional<BridgeDescription> Parse(std::string_view text, std::string& error);

  const std::vector<SimulatedBridge>& Bridges() const { return bridges_; }

  // Stores one field, taken from config, in the configuration of bridge index.
  // False for a field that cannot be written (the part number).
  bool Write(std::size_t index, Field field, const BridgeConfig& config);
  // The bridge re-joins the USB: its pending identity becomes its identity.
  bool Reset(std::size_t index);

  std::string Text() const;

 private:
  struct Section {
    std::size_t header = 0;
    std::map<std::string, std::size_t, std::less<>> keyLines;
  };

  BridgeDescription() = default;
  // Finds the sections and their keys, then reads the bridges from them.
  bool Index(std::string& error);
  bool ReadBridges(std::string& error);
  void SetKey(std::size_t index, std::string_view key, const std::string& value);
  void RemoveKey(std::size_t index, std::string_view key);

  std::vector<std::string> lines_;
  std::string newline_ = "\n";
  std::vector<Section> sections_;
  std::vector<SimulatedBridge> bridges_;
};

}  // namespace n5::cp210x
