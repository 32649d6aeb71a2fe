/*
 * Turns n5-update's arguments into a Command and builds the help texts that describe it.
 * ParseCommandLine reads the first argument as --help, -h, --version or a command name. It then
 * walks the rest once, accepting only the options that command takes: --json for status, --dry-run
 * for update, and --wait for update and restore. A "--" ends the options, so restore can be given
 * a file name that starts with a dash. ParseSeconds turns the --wait value into milliseconds, and
 * HelpText assembles each usage text from the values the update writes.
 */
#include "n5update/CommandLine.h"

#include "core/Attachment.h"
#include "n5update/Values.h"

namespace n5::update {
namespace {

// This table closes the update, restore and overview help texts; the status help states its own
// exit codes instead.
constexpr std::string_view kExitCodes =
    "Exit codes:\n"
    "  0  done and verified, or nothing to do\n"
    "  1  the USB library could not start, or another unexpected failure\n"
    "  2  the command line is wrong\n"
    "  3  no CP210x bridge is attached\n"
    "  4  more than one CP210x bridge is attached\n"
    "  5  refused: the bridge or the backup file is not one this program writes\n"
    "  6  permission denied: the message says what gives access (udev rule, group, sudo)\n"
    "  7  a write failed or was cut short by an unplug, or the bridge's memory did not hold it\n"
    "     (the bridge was not reset)\n"
    "  8  the bridge did not show the values written: they may need a re-plug (see the message)\n";

// Maps the four words a user may type as a command; --version is matched in ParseCommandLine, so
// Version has no name here.
std::optional<CommandKind> CommandByName(std::string_view name) {
  if (name == "status") return CommandKind::Status;
  if (name == "update") return CommandKind::Update;
  if (name == "restore") return CommandKind::Restore;
  if (name == "help") return CommandKind::Help;
  return std::nullopt;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

}  // namespace

// Splits at the first dot: the whole part must be one to four digits and the fraction up to three,
// weighted 100, 10 and 1 ms. "2.5" gives 2000 + 5×100 = 2500 ms. "2." fails for its empty fraction
// and ".5" for its empty whole part. A second dot lands in the fraction and fails the digit check.
// Four digits keep std::stol at 9999 at most before the limit check.
std::optional<std::chrono::milliseconds> ParseSeconds(std::string_view text) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  const auto digits = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
  if (whole.empty() || whole.size() > 4 || !digits(whole) || fraction.size() > 3 || !digits(fraction) ||
      (dot != std::string_view::npos && fraction.empty()))
    return std::nullopt;
  long milliseconds = std::stol(std::string(whole)) * 1000;
  long scale = 100;
  for (char c : fraction) milliseconds += (c - '0') * scale, scale /= 10;
  // Zero ("0" or "0.000") is refused, and so is anything above kMaxWait, checked on the converted
  // value.
  if (milliseconds <= 0 || milliseconds > kMaxWait.count()) return std::nullopt;
  return std::chrono::milliseconds(milliseconds);
}

// Empty arguments or a leading --help or -h yield the default Command, whose kind and helpFor are
// both Help, so the overview is shown.
std::optional<Command> ParseCommandLine(std::span<const std::string_view> args, std::string& error) {
  Command command;
  if (args.empty() || IsHelp(args[0])) return command;
  // --version must stand alone; "--version x" is a usage error rather than ignored.
  if (args[0] == "--version") {
    if (args.size() > 1) {
      error = "--version takes nothing after it";
      return std::nullopt;
    }
    command.kind = CommandKind::Version;
    return command;
  }
  const auto kind = CommandByName(args[0]);
  if (!kind) {
    error = "unknown command '" + std::string(args[0]) + "'";
    return std::nullopt;
  }
  command.kind = *kind;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // --help anywhere before "--" replaces the command with a request for its help, dropping
    // options already read: "update --dry-run --help" shows update's help.
    if (!optionsEnded && IsHelp(arg)) {
      command.helpFor = command.kind;
      command.kind = CommandKind::Help;
      return command;
    }
    // "help" takes exactly one command name. "help update x" fails on its first argument already
    // because the size check covers the whole line. "help --help" is caught above and shows the
    // overview.
    if (command.kind == CommandKind::Help) {
      const auto topic = CommandByName(arg);
      if (!topic || args.size() > 2) {
        error = "help takes one command name: status, update or restore";
        return std::nullopt;
      }
      command.helpFor = *topic;
      return command;
    }
    // After "--" none of the option branches match, so every later argument can only be restore's
    // file.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--json" && command.kind == CommandKind::Status) {
      command.json = true;
    } else if (!optionsEnded && arg == "--dry-run" && command.kind == CommandKind::Update) {
      command.dryRun = true;
    } else if (!optionsEnded && (arg == "--wait" || arg.starts_with("--wait=")) &&
               command.kind != CommandKind::Status) {
      std::string_view value;
      if (arg == "--wait") {
        if (i + 1 >= args.size()) {
          error = "--wait needs a number of seconds";
          return std::nullopt;
        }
        value = args[++i];
      } else {
        value = arg.substr(7);
      }
      const auto wait = ParseSeconds(value);
      if (!wait) {
        error = "--wait takes seconds above 0 and at most 600, e.g. 15 or 2.5, not '" + std::string(value) + "'";
        return std::nullopt;
      }
      command.wait = *wait;
    } else if ((optionsEnded || !arg.starts_with("-")) && command.kind == CommandKind::Restore &&
               command.file.empty() && !arg.empty()) {
      command.file = std::string(arg);
    } else {
      // An unknown option is told apart from a stray argument; after "--" even "-x" is reported as
      // an unexpected argument.
      error = arg.starts_with("-") && !optionsEnded ? "unknown option '" + std::string(arg) + "'"
                                                    : "unexpected argument '" + std::string(arg) + "'";
      return std::nullopt;
    }
  }
  // Checked after the loop, so the file may come before or after --wait.
  if (command.kind == CommandKind::Restore && command.file.empty()) {
    error = "restore needs the backup file to write back";
    return std::nullopt;
  }
  return command;
}

// Status, Update and Restore each get their own text, with ids and strings built from the Values
// constants. Help and Version fall through to the overview below.
std::string HelpText(CommandKind kind) {
  switch (kind) {
    case CommandKind::Status:
      return "Usage: n5-update status [--json]\n"
             "\n"
             "Lists every CP210x bridge attached: bus, port and address, vendor and product id,\n"
             "part, serial number, product text, lock state, and whether it needs the update.\n"
             "Only the N5 attachment's identities (" +
             IdText(kAttachmentVendorId, kFactoryProductId) + ", " + Hex4(kUpdatedProductId) + ", " +
             Hex4(kMakerProductId) +
             ") are asked for their\n"
             "part and lock state; other devices are left alone.\n"
             "\n"
             "  --json   the same as one JSON object on standard output\n"
             "\n"
             "Exits with 0 when it listed bridges, 3 when none is attached, 6 when a bridge\n"
             "could not be opened for lack of permission, 1 when USB could not be used.\n";
    case CommandKind::Update:
      return "Usage: n5-update update [--dry-run] [--wait SECONDS]\n"
             "\n"
             "Re-programs the N5 attachment to product id " +
             Hex4(kUpdatedProductId) + ", serial number " + Quoted(std::u16string(kUpdatedSerialNumber)) +
             " and the\n"
             "product text " +
             Quoted(std::u16string(kUpdatedProductText)) +
             ", reads its memory back,\n"
             "resets it, waits for it to come back and reads the values back. Where the reset\n"
             "is not enough, it asks for the attachment to be unplugged and plugged in again.\n"
             "\n"
             "It works only when exactly one CP210x bridge is attached and it shows product id\n" +
             Hex4(kFactoryProductId) + ", " + Hex4(kMakerProductId) + " or " + Hex4(kUpdatedProductId) +
             ". It refuses a locked bridge, an unknown part, a part that can be\n"
             "written only once or whose memory layout is not published (CP2101, CP2108), a bridge\n"
             "whose memory does not hold what it shows, and a bridge it cannot read. Before writing\n"
             "it saves the bridge's whole configuration to $XDG_STATE_HOME/n5-update (or\n"
             "~/.local/state/n5-update) and prints the file's path; 'n5-update restore FILE'\n"
             "writes it back.\n"
             "\n"
             "  --dry-run        show the old and the new values, write nothing\n"
             "  --wait SECONDS   how long to wait for the bridge after the reset, and again after\n"
             "                   asking for a re-plug (default 15)\n"
             "\n" +
             std::string(kExitCodes);
    case CommandKind::Restore:
      return std::string(
                 "Usage: n5-update restore FILE [--wait SECONDS]\n"
                 "\n"
                 "Writes a configuration saved by 'n5-update update' back into the attached bridge:\n"
                 "the same rules as update (one bridge, an N5 identity, unlocked, writable), and the\n"
                 "bridge must be the same part as the one saved. The present configuration is saved\n"
                 "first. Product id, serial number and product text are written back (on a CP2102N\n"
                 "the whole saved configuration block); before and after the reset the bridge's\n"
                 "values and configuration are compared with what was written.\n"
                 "\n"
                 "  --wait SECONDS   how long to wait for the bridge after the reset, and again after\n"
                 "                   asking for a re-plug (default 15)\n"
                 "\n") +
             std::string(kExitCodes);
    case CommandKind::Help:
    case CommandKind::Version:
      break;
  }
  return std::string(
             "Usage: n5-update COMMAND [OPTIONS]\n"
             "\n"
             "Updates the USB attachment of the N5 dive computer (a CP210x USB-to-UART bridge).\n"
             "\n"
             "Commands:\n"
             "  status          list the CP210x bridges attached and what they need\n"
             "  update          re-program the attachment (--dry-run to only show what changes)\n"
             "  restore FILE    write a configuration saved by update back\n"
             "  help COMMAND    the help of one command (or COMMAND --help)\n"
             "\n"
             "  --version       the program's version\n"
             "  --help          this text\n"
             "\n") +
         std::string(kExitCodes);
}

}  // namespace n5::update
