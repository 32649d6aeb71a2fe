/*
 * Tests n5-update's command-line parser on each command with its options, on the inputs it must
 * refuse, and on the exit codes listed in the help. For accepted input, every field of the parsed
 * Command is compared, including the defaults a case leaves unset. Refused input must give no
 * Command and a non-empty error. The help texts of Help, Update and Restore must each list the
 * same exit-code lines.
 */
#include "n5update/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace n5::update {
namespace {

using namespace std::chrono_literals;

// Lets each case pass its arguments as a brace list of string views.
std::optional<Command> Parse(std::vector<std::string_view> args, std::string& error) {
  return ParseCommandLine(args, error);
}

TEST(CommandLine, AcceptsEachCommandWithItsOptions) {
  struct Case {
    std::vector<std::string_view> args;
    CommandKind kind;
    // Defaults that a case leaves unset must also be what the parser fills in.
    CommandKind helpFor = CommandKind::Help;
    bool json = false;
    bool dryRun = false;
    std::string file;
    std::chrono::milliseconds wait = kDefaultWait;
  };
  using K = CommandKind;
  // No arguments gives Help. A --help or -h after a command asks for that command's help, and the
  // restore file is still kept. --wait takes seconds as a separate word or after "=", converted to
  // milliseconds, so 2.5 gives 2500ms and 0.05 gives 50ms. "--" makes "-odd name" a file.
  const std::vector<Case> cases = {
      {.args = {}, .kind = K::Help},
      {.args = {"--help"}, .kind = K::Help},
      {.args = {"--version"}, .kind = K::Version},
      {.args = {"status"}, .kind = K::Status},
      {.args = {"status", "--json"}, .kind = K::Status, .json = true},
      {.args = {"status", "--help"}, .kind = K::Help, .helpFor = K::Status},
      {.args = {"help", "update"}, .kind = K::Help, .helpFor = K::Update},
      {.args = {"update", "--dry-run", "--wait", "2.5"}, .kind = K::Update, .dryRun = true, .wait = 2500ms},
      {.args = {"update", "--wait=0.05"}, .kind = K::Update, .wait = 50ms},
      {.args = {"restore", "saved.backup"}, .kind = K::Restore, .file = "saved.backup"},
      {.args = {"restore", "--", "-odd name"}, .kind = K::Restore, .file = "-odd name"},
      {.args = {"restore", "x", "-h"}, .kind = K::Help, .helpFor = K::Restore, .file = "x"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto command = Parse(c.args, error);
    ASSERT_TRUE(command) << (c.args.empty() ? "(none)" : c.args[0]) << ": " << error;
    EXPECT_EQ(command->kind, c.kind);
    EXPECT_EQ(command->helpFor, c.helpFor);
    EXPECT_EQ(command->json, c.json);
    EXPECT_EQ(command->dryRun, c.dryRun);
    EXPECT_EQ(command->file, c.file);
    EXPECT_EQ(command->wait, c.wait);
  }
}

TEST(CommandLine, RefusesWhatItDoesNotUnderstand) {
  // An option valid only for another command is refused, as are a missing or surplus operand and
  // an unknown command. For --wait, 0, 601, negative values, four decimals, a trailing dot, an
  // exponent and a number too large are all refused.
  const std::vector<std::vector<std::string_view>> cases = {
      {"flash"},
      {"--version", "status"},
      {"status", "--dry-run"},  // an option of another command
      {"update", "--json"},
      {"update", "extra"},
      {"restore"},
      {"restore", "a", "b"},
      {"update", "--wait"},
      {"update", "--wait", "0"},
      {"update", "--wait", "601"},
      {"update", "--wait", "-1"},
      {"update", "--wait", "1.2345"},
      {"update", "--wait", "1."},
      {"update", "--wait", "1e3"},
      {"update", "--wait", "99999999999999999999"},
      {"help", "flash"},
      {"status", "--jsonx"},
  };
  for (const auto& args : cases) {
    std::string error;
    EXPECT_FALSE(Parse(args, error)) << args.back();
    EXPECT_FALSE(error.empty());
  }
}

TEST(CommandLine, HelpOfUpdateAndRestoreListsTheExitCodes) {
  // The top-level help must carry the exit codes too, not just the help of the two commands that
  // write to the bridge.
  for (CommandKind kind : {CommandKind::Help, CommandKind::Update, CommandKind::Restore}) {
    const std::string help = HelpText(kind);
    for (std::string_view code : {"  0  done", "  3  no CP210x", "  4  more than one", "  5  refused",
                                  "  6  permission", "  7  a write", "  8  the bridge did not show"})
      EXPECT_NE(help.find(code), std::string::npos) << code;
  }
}

}  // namespace
}  // namespace n5::update
