/*
 * Runs the real n5-update program as a child process against the emulated bridges and collects
 * what it prints. The constructor points XDG_STATE_HOME into the emulator's folder, so backups
 * land where Backups() looks for them. Run spawns the program with the fixture's environment,
 * stdin read from /dev/null, and stdout and stderr captured to files. The destructor removes
 * XDG_STATE_HOME and turns hotplug back on, so one test's settings do not reach the next.
 */
#include "Scenario.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace n5::update {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Scenario::Scenario() { setenv("XDG_STATE_HOME", (state_.Folder() / "state").c_str(), 1); }
Scenario::~Scenario() {
  unsetenv("XDG_STATE_HOME");
  // Hotplug(true) removes the variable, which brings back the emulator's default of announcing
  // changes.
  Hotplug(true);
}

void Scenario::Hotplug(bool on) {
  if (on)
    unsetenv("N5_LIBUSB_EMULATOR_HOTPLUG");
  else
    setenv("N5_LIBUSB_EMULATOR_HOTPLUG", "no", 1);
}

Result Scenario::Run(std::vector<std::string> args) {
  args.insert(args.begin(), N5_UPDATE_PROGRAM);
  std::vector<char*> argv;
  // argv points into the strings held by args, which stays alive until Run returns.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string out = (state_.Folder() / "out").string();
  const std::string err = (state_.Folder() / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Reading stdin from /dev/null means the program gets end of file at once and never waits on a
  // terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // O_TRUNC makes each run's output replace that of the previous run in the same file.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  // posix_spawn returns an error number instead of setting errno. A nonzero value means no child
  // started, and the result keeps exitCode at -1.
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Result result;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return result;
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by a signal";
  // A child ended by a signal reports exitCode -1 and also fails the check above.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadAll(out);
  result.err = ReadAll(err);
  return result;
}

std::vector<std::filesystem::path> Scenario::Backups() const {
  std::vector<std::filesystem::path> files;
  const auto folder = state_.Folder() / "state" / "n5-update";
  // A missing folder gives an empty list. Since directory_iterator order is unspecified, tests
  // only index an entry when exactly one exists.
  if (std::filesystem::is_directory(folder))
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  return files;
}

}  // namespace n5::update
