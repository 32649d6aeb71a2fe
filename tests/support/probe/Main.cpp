// n5_probe: drives a running Windows program from outside, as a user would.
#include "Arguments.h"
#include "Commands.h"
#include "Output.h"

#include "core/Text.h"

#include <string_view>
#include <vector>

namespace n5::probe {
namespace {

// Printed to stdout for help and to stderr after every usage error. It states the escaping and the
// exit codes that Output and the command functions keep to, so a change there belongs here too.
constexpr wchar_t kUsage[] =
    L"usage: n5_probe COMMAND [ARGS]\n"
    L"  wait-window --title-prefix TEXT [--class C] [--timeout-ms N]\n"
    L"      waits for a visible top-level window; prints HWND<TAB>title\n"
    L"  list-controls HWND\n"
    L"      every descendant window: HWND, class, text, visible|hidden, enabled|disabled,\n"
    L"      id, left,top,right,bottom in HWND's client area (tab-separated)\n"
    L"  text HWND                  the window's text as it is\n"
    L"  click HWND                 posts BM_CLICK to a visible, enabled button\n"
    L"  click --window TITLE-PREFIX --button CAPTION [--timeout-ms N]\n"
    L"      waits for that button (\"&\" marks optional) and posts BM_CLICK\n"
    L"  key --window TITLE-PREFIX KEY [ctrl] [shift] [alt] [--timeout-ms N]\n"
    L"      brings the window to the foreground and presses KEY with the modifiers held;\n"
    L"      KEY: a letter or digit, ESC, RETURN, TAB, SPACE, F1-F24, arrows, or a number\n"
    L"  clipboard                  the clipboard's text as it is\n"
    L"  rect HWND                  the window's screen rectangle: left,top,right,bottom\n"
    L"  close HWND                 posts WM_CLOSE\n"
    L"  wait-gone HWND [--timeout-ms N]\n"
    L"      waits until the window is destroyed or hidden\n"
    L"  windows [--pid PID]        visible top-level windows: HWND, class, title, rect\n"
    L"  pid HWND                   the id of the window's process\n"
    L"Output is UTF-8; in tab-separated fields \\, tab, CR and LF are written \\\\, \\t, \\r, \\n.\n"
    L"Waits end after --timeout-ms (default 10000). Exit codes: 0 done, 1 not found or\n"
    L"not possible (message on stderr), 2 usage error.";

// One entry of the dispatch table. Options holds the option names given to Arguments for this
// command, without their leading dashes.
struct Command {
  std::wstring_view Name;
  void (*Run)(const Arguments&);
  std::vector<std::wstring_view> Options;
};

// Run searches this table in order and runs the first entry whose name matches, so each name must
// appear only once.
const Command kCommands[] = {
    {L"wait-window", WaitWindow, {L"title-prefix", L"class", L"timeout-ms"}},
    {L"list-controls", ListControls, {}},
    {L"text", Text, {}},
    {L"click", Click, {L"window", L"button", L"timeout-ms"}},
    {L"key", Key, {L"window", L"timeout-ms"}},
    {L"clipboard", Clipboard, {}},
    {L"rect", Rect, {}},
    {L"close", Close, {}},
    {L"wait-gone", WaitGone, {L"timeout-ms"}},
    {L"windows", Windows, {L"pid"}},
    {L"pid", Pid, {}},
};

int Run(int argc, wchar_t** argv) {
  if (argc < 2) UsageError(L"no command");
  const std::wstring_view name = argv[1];
  if (name == L"--help" || name == L"help") {
    PrintLine(kUsage);
    return 0;
  }
  // The words after the command name: the program name and the command itself are left out.
  const std::vector<std::wstring> words(argv + 2, argv + argc);
  for (const Command& command : kCommands) {
    if (command.Name != name) continue;
    command.Run(Arguments(words, command.Options));
    return 0;
  }
  UsageError(L"unknown command " + std::wstring(name));
}

}  // namespace
}  // namespace n5::probe

// A ProbeError becomes its own exit code, and a usage error also prints the usage text. Any other
// std::exception exits 1, and its what() text is read as UTF-8, which is how ProbeError stores its
// message.
int wmain(int argc, wchar_t** argv) {
  using namespace n5::probe;
  try {
    return Run(argc, argv);
  } catch (const ProbeError& e) {
    PrintError(L"n5_probe: " + e.Message());
    if (e.ExitCode() == kExitUsage) PrintError(kUsage);
    return e.ExitCode();
  } catch (const std::exception& e) {
    PrintError(L"n5_probe: unexpected error: " + n5::WideFromUtf8(e.what()));
    return kExitNotFound;
  }
}
