/*
 * Parses the installer's command line into a hardware id (-d), a setup information file path (-i)
 * and optional x and y pixel positions (-x, -y), or into one message naming the first problem
 * found. Options are blank-separated words with case-insensitive letters, and double quotes group
 * blanks. An -i option takes over the rest of the line: a quoted path ends with its word, while an
 * unquoted one is tried at each later blank. Every attempt works on a copy of the state, so a
 * split that fails leaves nothing behind.
 */
#include "installer/CommandLine.h"

#include "core/Text.h"

#include <vector>

namespace n5::installer {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Folds ASCII letters only; every other character is returned as it is.
wchar_t Lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool IsOptionLetter(wchar_t c) {
  c = Lower(c);
  return c == L'd' || c == L'i' || c == L'x' || c == L'y';
}

// Does an option ("-d", "-x", "\"-d"...) start here?
bool StartsOption(std::wstring_view text) {
  // A word may begin with the quote that opens it, as in "-d...".
  if (!text.empty() && text.front() == L'"') text.remove_prefix(1);
  return text.size() >= 2 && text[0] == L'-' && IsOptionLetter(text[1]);
}

std::wstring_view SkipBlanks(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::wstring_view TrimTrailingBlanks(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool EndsWithInf(std::wstring_view path) {
  // The comparison ignores case, so "a.Inf" also passes.
  return path.size() >= 4 && UpperAscii(path.substr(path.size() - 4)) == L".INF";
}

// Messages show at most 80 characters, with control characters as '?' and "..." added after a cut.
std::wstring Quoted(std::wstring_view text) {
  constexpr std::size_t kShown = 80;
  std::wstring shown(text.substr(0, kShown));
  for (wchar_t& c : shown)
    if (c < 0x20) c = L'?';
  if (text.size() > kShown) shown += L"...";
  return L"\"" + shown + L"\"";
}

struct Word {
  std::wstring Text;
  std::size_t Length = 0;  // characters of the command line it took
  bool Unclosed = false;
};

// One blank-separated word; double quotes group blanks and are dropped.
Word ReadWord(std::wstring_view text) {
  // Length also counts the dropped quotes, so the caller can skip exactly the characters this word
  // took.
  Word word;
  bool quoted = false;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'"') {
      quoted = !quoted;
    } else if (IsBlank(c) && !quoted) {
      break;
    } else {
      word.Text.push_back(c);
    }
  }
  word.Length = i;
  word.Unclosed = quoted;
  return word;
}

std::optional<std::wstring> CheckHardwareId(std::wstring_view id) {
  if (id.empty()) return L"The option -d needs a hardware id, such as USB\\Vid_10C4&Pid_EA61.";
  if (id.size() > kMaxHardwareIdLength)
    return L"The hardware id is longer than " + std::to_wstring(kMaxHardwareIdLength) + L" characters.";
  for (wchar_t c : id) {
    // Blanks, control characters, non-ASCII characters and commas are all refused.
    if (c <= 0x20 || c >= 0x7F || c == L',')
      return L"The hardware id " + Quoted(id) + L" holds a character that a hardware id cannot hold.";
  }
  return std::nullopt;
}

std::optional<std::wstring> CheckInfPath(std::wstring_view path) {
  if (path.empty()) return L"The option -i needs the path of a setup information file.";
  if (path.size() > kMaxInfPathLength)
    return L"The path of the setup information file is longer than " + std::to_wstring(kMaxInfPathLength) +
           L" characters.";
  for (wchar_t c : path) {
    // Control characters and any of " < > | * ? are refused.
    if (c < 0x20 || c == L'"' || c == L'<' || c == L'>' || c == L'|' || c == L'*' || c == L'?')
      return L"The path " + Quoted(path) + L" holds a character that a path cannot hold.";
  }
  if (!EndsWithInf(path)) return L"The setup information file " + Quoted(path) + L" does not end in \".inf\".";
  return std::nullopt;
}

// Accepts an optional sign followed by decimal digits only. The loop stops past 2147483648, so
// "-2147483648" is kept, while "2147483648" is refused after the sign is applied.
std::optional<int> ParseInt(std::wstring_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == L'-' || text.front() == L'+')) {
    negative = text.front() == L'-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<int>(value);
}

struct State {
  InstallerArguments Arguments;
  bool HasHardwareId = false;
  bool HasInfPath = false;
};

using Error = std::optional<std::wstring>;

Error ParseRest(std::wstring_view rest, State& state);

Error Duplicate(wchar_t letter) { return std::wstring(L"The option -") + letter + L" is given twice."; }

Error SetPosition(std::optional<int>& target, wchar_t letter, std::wstring_view value) {
  if (target) return Duplicate(letter);
  const auto number = ParseInt(value);
  if (!number)
    return std::wstring(L"The option -") + letter + L" needs a whole number of pixels, not " + Quoted(value) + L".";
  target = number;
  return std::nullopt;
}

// The rest is parsed on a copy, and the state changes only when the path and every later option
// are accepted.
Error TakeInfPath(std::wstring_view path, std::wstring_view rest, State& state) {
  if (auto error = CheckInfPath(path)) return error;
  State next = state;
  next.Arguments.InfPath = std::wstring(path);
  next.HasInfPath = true;
  if (auto error = ParseRest(rest, next)) return error;
  state = std::move(next);
  return std::nullopt;
}

// An unquoted path may hold blanks, so it ends at the first place after which
// the rest reads as options; the path must end in ".inf" there.
Error ParseUnquotedInfPath(std::wstring_view value, State& state) {
  // An empty value, or one that starts with a blank, has no path right after -i.
  if (value.empty() || IsBlank(value.front())) return CheckInfPath({});
  Error firstError;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    const bool atEnd = i == value.size();
    // The candidate ends are the first blank of each run of blanks, and the end of the value.
    if (!atEnd && !(IsBlank(value[i]) && (i == 0 || !IsBlank(value[i - 1])))) continue;
    const std::wstring_view rest = SkipBlanks(value.substr(i));
    // A split is tried only where what follows starts with an option.
    if (!atEnd && !rest.empty() && !StartsOption(rest)) continue;
    const std::wstring_view path = value.substr(0, i);
    // A path that does not end in ".inf" is tried only at the very end, so that CheckInfPath
    // reports it.
    if (!EndsWithInf(path) && !(atEnd || rest.empty())) continue;
    // For "-iC:\My Drivers\a.inf -x10", the blank after "My" is skipped because "Drivers..." is no
    // option; the blank after "a.inf" is followed by "-x10" and splits there.
    Error error = TakeInfPath(TrimTrailingBlanks(path), rest, state);
    if (!error) return std::nullopt;
    // The first failed attempt's message is kept and is returned only if no split succeeds.
    if (!firstError) firstError = std::move(error);
    if (rest.empty()) break;
  }
  return firstError;
}

Error ParseInfOption(std::wstring_view token, State& state) {
  if (state.HasInfPath) return Duplicate(L'i');
  // Both "\"-i...\"" and -i"..." count as quoted.
  const bool quoted = token.front() == L'"' || (token.size() > 2 && token[2] == L'"');
  if (quoted) {
    const Word word = ReadWord(token);
    if (word.Unclosed) return L"A double quote is not closed.";
    // Text[0..1] is "-i", so the path begins at index 2, and the rest starts after all the
    // characters the word took.
    return TakeInfPath(std::wstring_view(word.Text).substr(2), token.substr(word.Length), state);
  }
  return ParseUnquotedInfPath(token.substr(2), state);
}

Error ParseRest(std::wstring_view rest, State& state) {
  for (rest = SkipBlanks(rest); !rest.empty(); rest = SkipBlanks(rest)) {
    const Word word = ReadWord(rest);
    if (word.Unclosed) return L"A double quote is not closed.";
    const std::wstring_view text = word.Text;
    if (text.size() < 2 || text[0] != L'-') return L"Unexpected text " + Quoted(text) + L".";
    const wchar_t letter = Lower(text[1]);
    const std::wstring_view value = text.substr(2);
    // The unread text from the -i word onward goes to ParseInfOption, which parses all the options
    // after it, so this loop ends here.
    if (letter == L'i') return ParseInfOption(rest, state);
    if (letter == L'd') {
      if (state.HasHardwareId) return Duplicate(L'd');
      if (auto error = CheckHardwareId(value)) return error;
      state.Arguments.HardwareId = std::wstring(value);
      state.HasHardwareId = true;
    } else if (letter == L'x') {
      if (auto error = SetPosition(state.Arguments.X, L'x', value)) return error;
    } else if (letter == L'y') {
      if (auto error = SetPosition(state.Arguments.Y, L'y', value)) return error;
    } else {
      // Only the dash and the letter are quoted in the message.
      return L"Unknown option " + Quoted(text.substr(0, 2)) + L".";
    }
    rest.remove_prefix(word.Length);
  }
  return std::nullopt;
}

}  // namespace

// Skips the program name, quoted up to its closing quote or unquoted up to its first blank. For
// "\"C:\a b\x.exe\" -d1", this returns "-d1".
std::wstring_view ArgumentsOf(std::wstring_view commandLine) {
  std::size_t i = 0;
  if (!commandLine.empty() && commandLine.front() == L'"') {
    const std::size_t close = commandLine.find(L'"', 1);
    i = close == std::wstring_view::npos ? commandLine.size() : close + 1;
  } else {
    while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
  }
  return SkipBlanks(commandLine.substr(i));
}

ParsedArguments ParseInstallerArguments(std::wstring_view arguments) {
  ParsedArguments parsed;
  // A line of blanks alone reports that no options were given, instead of a missing -d.
  if (SkipBlanks(arguments).empty()) {
    parsed.Error = L"No options were given.";
    return parsed;
  }
  State state;
  if (auto error = ParseRest(arguments, state)) {
    parsed.Error = std::move(*error);
    return parsed;
  }
  // When the parse succeeds, a missing -d is reported before a missing -i.
  if (!state.HasHardwareId) {
    parsed.Error = L"The hardware id is missing (option -d).";
  } else if (!state.HasInfPath) {
    parsed.Error = L"The setup information file is missing (option -i).";
  } else {
    parsed.Arguments = std::move(state.Arguments);
  }
  return parsed;
}

std::wstring_view UsageText() {
  return L"Start it as: N5VavedeDriverInstall32.exe \"-d<hardware id>\" -i<path of the .inf file> "
         L"[-x<left>] [-y<top>]";
}

}  // namespace n5::installer
