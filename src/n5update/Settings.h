#pragma once
// How n5-update goes about its work: how long it waits for the bridge to come
// back, how often it looks where nothing announces a change, where backups go,
// and whether it shows progress.
#include <chrono>
#include <filesystem>

namespace n5::update {

inline constexpr std::chrono::milliseconds kDefaultWait{15000};
inline constexpr std::chrono::milliseconds kMaxWait{600000};

struct Settings {
  std::chrono::milliseconds wait = kDefaultWait;
  // Where the system does not announce arrivals and departures, and while a bridge that came back cannot be read yet.
  std::chrono::milliseconds poll{250};
  std::filesystem::path backupFolder;  // empty: no folder found for backups
  bool progressDots = false;           // on a terminal: a dot a second while waiting
};

}  // namespace n5::update
