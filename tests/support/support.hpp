// Helpers shared by the test programs: temporary directories, scoped
// environment variables, a fresh library state with the log captured in a
// file, and child processes.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vanta::test {

// A directory removed with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable for the object's
// lifetime.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Returns every process-wide state of the library to its process-start
// values and sends the log to a new file in `dir` (LOGFILE).  The log's
// lines are read back with log_lines().
class FreshLibrary {
 public:
  explicit FreshLibrary(const TempDir& dir, std::string_view log_name = "vanta.log");
  ~FreshLibrary();
  std::vector<std::string> log_lines() const;
  std::string log_text() const;
  const std::string& log_path() const { return log_path_; }

 private:
  std::string log_path_;
  ScopedEnv logfile_;
};

// Resets the library's process-wide state (every area).
void reset_library();

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view text);
std::vector<std::string> split_lines(std::string_view text);

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

struct ProcessOptions {
  std::map<std::string, std::string> set_env;
  std::vector<std::string> unset_env;
  std::string stdin_text;
  std::string cwd;
};

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The path of the program `name` on the PATH; empty when there is none.
std::string find_program(const std::string& name);

}  // namespace vanta::test
