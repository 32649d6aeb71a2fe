#pragma once
// A bridge description held in memory, as a file would hold it.
#include "cp210x/simulated/DescriptionSource.h"

#include <optional>
#include <string>

namespace n5::cp210x {

class MemoryDescription : public DescriptionSource {
 public:
  Outcome Read(std::string& out) override {
    if (!content) return Outcome::NotNamed;
    out = *content;
    return Outcome::Read;
  }
  bool Replace(const std::string& text) override {
    if (refuseWrites) return false;
    content = text;
    ++replaced;
    return true;
  }

  std::optional<std::string> content;
  bool refuseWrites = false;
  int replaced = 0;
};

}  // namespace n5::cp210x
