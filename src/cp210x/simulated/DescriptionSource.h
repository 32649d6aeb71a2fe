#pragma once
// Where the bridge description lives: a file named by the environment on
// Windows, memory in tests. Each Read sees the content as it is now.
#include <string>

namespace n5::cp210x {

class DescriptionSource {
 public:
  enum class Outcome {
    Read,
    NotNamed,  // no description is named: there are no bridges
    Missing,
    TooLarge,  // larger than kMaxDescriptionBytes
    Failed,
  };

  virtual ~DescriptionSource() = default;
  virtual Outcome Read(std::string& content) = 0;
  // Replaces the whole content at once: a reader sees the old or the new text, never a mix.
  virtual bool Replace(const std::string& content) = 0;
};

}  // namespace n5::cp210x
