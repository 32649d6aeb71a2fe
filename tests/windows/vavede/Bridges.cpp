/*
 * Provides test fixtures: a scratch folder under the temporary folder, and a set of simulated
 * CP210x bridges kept in a small INI-style text file. The file's path is published through the
 * N5_CP210X_BRIDGES environment variable. Set writes one [bridge] section per Bridge. Read parses
 * the file back into BridgeState values, including pending-* keys that Set itself never writes.
 * The file is first written empty, before the variable points at it, and the variable is cleared
 * before the file is deleted. LoadedModulePath reports where a named module is mapped from.
 */
#include "Bridges.h"

#include <cstdio>
#include <string>

#include "core/Text.h"
#include "win/Files.h"

namespace n5::test {

// Names are appended directly to folder, so it must end in a backslash; for example, "C:\T\x\"
// enumerates "C:\T\x\*". The tree is removed depth-first, with the folder itself removed last. The
// results of the Win32 calls are not checked.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileW((folder + L"*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // Skipping these keeps the recursion from walking back into the folder itself or its parent.
      if (name == L"." || name == L"..") continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // The trailing backslash keeps the same convention for the inner call.
        RemoveTree(folder + name + L"\\");
      } else {
        ::SetFileAttributesW((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW((folder + name).c_str());
      }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(folder.c_str());
}

// The trailing backslash lets RemoveTree and callers append names directly. Leftovers from an
// earlier run are removed before the folder is created anew.
ScratchFolder::ScratchFolder(const std::wstring& name) : path_(win::TempFolder() + name + L"\\") {
  RemoveTree(path_);
  win::ForceDirectories(path_);
}

// Removes the folder again, along with anything the tests left in it.
ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

SimulatedBridges::SimulatedBridges(const std::wstring& file) : file_(file) {
  // Writing an empty file first means the file exists, listing no bridges, before the variable
  // names it.
  Set({});
  ::SetEnvironmentVariableW(L"N5_CP210X_BRIDGES", file_.c_str());
}

// The variable is cleared first, so it never names a file that is already gone.
SimulatedBridges::~SimulatedBridges() {
  ::SetEnvironmentVariableW(L"N5_CP210X_BRIDGES", nullptr);
  win::DeleteFileQuiet(file_);
}

namespace {

// Produces four upper-case hex digits, zero-padded: 0xEA60 gives "EA60" and 0x000A gives "000A". A
// uint16_t never needs more than four digits, so the 8-byte buffer always fits them and the
// terminator.
std::string Hex4(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

}  // namespace

// Replaces the whole file on each call, and an empty vector leaves an empty file. Each section
// lists vid, pid, serial, product and a fixed part line, and ends with a blank line.
void SimulatedBridges::Set(const std::vector<Bridge>& bridges) {
  std::string text;
  for (const Bridge& b : bridges) {
    text += "[bridge]\r\n";
    text += "vid = " + Hex4(b.vid) + "\r\n";
    text += "pid = " + Hex4(b.pid) + "\r\n";
    text += "serial = " + b.serial + "\r\n";
    text += "product = " + b.product + "\r\n";
    text += "part = 02\r\n";
    // An empty fail or path leaves that key out of the section altogether.
    if (!b.fail.empty()) text += "fail = " + b.fail + "\r\n";
    if (!b.path.empty()) text += "path = " + b.path + "\r\n";
    text += "\r\n";
  }
  win::WriteWholeFile(file_, {reinterpret_cast<const std::byte*>(text.data()), text.size()});
}

// Splits the text on '\n' and trims trailing '\r' and spaces from each line. A "[bridge]" line
// opens a new state, and "key = value" lines fill the most recent one. Keys not listed below, such
// as vid, part, fail and path, are ignored.
std::vector<BridgeState> SimulatedBridges::Read() const {
  const auto bytes = win::ReadWholeFile(file_);
  const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<BridgeState> states;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // When the last line has no newline, end equals size, so start becomes size + 1 and the loop
    // ends.
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line == "[bridge]") {
      states.emplace_back();
      continue;
    }
    const auto eq = line.find(" = ");
    // Lines that come before the first header have no state to go into, so they are dropped.
    if (eq == std::string::npos || states.empty()) continue;
    const std::string key = line.substr(0, eq);
    // Adding 3 skips the " = " separator, so "pid = EA61" gives the value "EA61".
    const std::string value = line.substr(eq + 3);
    BridgeState& s = states.back();
    // Values are parsed as base 16, so "EA61" becomes 0xEA61.
    if (key == "pid") s.pid = static_cast<std::uint16_t>(std::stoul(value, nullptr, 16));
    if (key == "serial") s.serial = value;
    if (key == "product") s.product = value;
    if (key == "pending-pid") s.pendingPid = static_cast<std::uint16_t>(std::stoul(value, nullptr, 16));
    if (key == "pending-serial") s.pendingSerial = value;
    if (key == "pending-product") s.pendingProduct = value;
  }
  return states;
}

// GetModuleHandleW adds no reference, so checking for a module does not keep it loaded. This lets
// the tests see when a library has really been unmapped.
std::wstring LoadedModulePath(const wchar_t* moduleName) {
  HMODULE module = ::GetModuleHandleW(moduleName);
  if (module == nullptr) return {};
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = ::GetModuleFileNameW(module, buffer, MAX_PATH + 1);
  // Uses the returned character count directly. A failing call returns 0, which gives an empty
  // string.
  return std::wstring(buffer, length);
}

}  // namespace n5::test
