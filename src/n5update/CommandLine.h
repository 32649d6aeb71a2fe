#pragma once
// n5-update's command line: a command and its options, and the help texts.
#include "n5update/Settings.h"

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace n5::update {

enum class CommandKind { Help, Version, Status, Update, Restore };

struct Command {
  CommandKind kind = CommandKind::Help;
  // Help: the command whose help to show (Status, Update, Restore) or Help for the overview.
  CommandKind helpFor = CommandKind::Help;
  bool json = false;
  bool dryRun = false;
  std::string file;
  std::chrono::milliseconds wait = kDefaultWait;
};

// args without the program name. nullopt with error set for anything it does not understand.
std::optional<Command> ParseCommandLine(std::span<const std::string_view> args, std::string& error);

std::string HelpText(CommandKind kind);

// "1.5" -> 1500 ms: seconds with up to three decimals, above 0 and at most kMaxWait.
std::optional<std::chrono::milliseconds> ParseSeconds(std::string_view text);

}  // namespace n5::update
