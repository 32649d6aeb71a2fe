#pragma once
// The bridge description file named by the environment variable
// N5_CP210X_BRIDGES, looked up afresh at every read so that a program may
// name, rename or unname it while it runs. Under Wine a Unix path is taken too.
#include "cp210x/simulated/DescriptionSource.h"

#include <string>

namespace n5::cp210x {

inline constexpr wchar_t kBridgesVariable[] = L"N5_CP210X_BRIDGES";

class EnvironmentDescription : public DescriptionSource {
 public:
  Outcome Read(std::string& content) override;
  // Writes a new file beside the old one and moves it over the old one.
  bool Replace(const std::string& content) override;
};

// The file the variable names now; empty when it names none.
std::wstring NamedDescriptionFile();

}  // namespace n5::cp210x
