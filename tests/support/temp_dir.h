// Test support: a fresh directory that is removed again, files in it (and
// any file read whole), and ways to run a program or a shell command in it
// or to find one on the PATH.
#ifndef ORVALMERE_TESTS_SUPPORT_TEMP_DIR_H_
#define ORVALMERE_TESTS_SUPPORT_TEMP_DIR_H_

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The whole of a file, or "" when it cannot be read.
inline std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TempDir {
 public:
  // Below $TMPDIR when set, else /tmp.
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base && *base ? base : "/tmp") + "/orvalmere-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a directory " + pattern + ": " +
                               std::strerror(errno));
    }
    path_ = pattern;
  }
  ~TempDir() {
    std::string command =
        "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) {
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string read(const std::string& name) const {
    return readWhole(*this / name);
  }
  bool exists(const std::string& name) const {
    struct stat st;
    return lstat((*this / name).c_str(), &st) == 0;
  }
  void makeDirectory(const std::string& name) const {
    mkdir((*this / name).c_str(), 0755);
  }
  // Every name below the directory, as "a/b" paths.
  std::set<std::string> listing(const std::string& below = "") const {
    std::set<std::string> names;
    std::string dir = below.empty() ? path_ : *this / below;
    if (DIR* d = opendir(dir.c_str())) {
      while (struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string rel = below.empty() ? name : below + "/" + name;
        names.insert(rel);
        if (e->d_type == DT_DIR) {
          std::set<std::string> sub = listing(rel);
          names.insert(sub.begin(), sub.end());
        }
      }
      closedir(d);
    }
    return names;
  }

 private:
  std::string path_;
};

// Changes the current directory for the life of the object.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path) {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) saved_ = buffer;
    if (chdir(path.c_str()) != 0) saved_.clear();
  }
  ~InDirectory() {
    if (!saved_.empty() && chdir(saved_.c_str()) != 0) {
    }
  }

 private:
  std::string saved_;
};

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // unless sent to a file
  std::string err;
};

// How a program is run: standard input from `input`, standard output to the
// file `output` (captured when empty), and variables set, or unset (null).
struct ProgramOptions {
  std::string input = "/dev/null";
  std::string output;
  std::vector<std::pair<std::string, const char*>> environment;
};

namespace temp_dir_detail {

// In the child: its standard streams and variables, or false.
inline bool setUpChild(const std::string& dir, const ProgramOptions& options,
                       const std::string& outPath, const std::string& errPath) {
  const int in = open(options.input.c_str(), O_RDONLY);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) return false;
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  for (const auto& [name, value] : options.environment) {
    if (value) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  return true;
}

}  // namespace temp_dir_detail

// Runs `argv` in `dir` as the options say, and no core file from a signal
// such as SIGQUIT, which would be a new file on the board.
inline ProgramResult runProgram(const std::string& dir,
                                const std::vector<std::string>& argv,
                                const ProgramOptions& options = {}) {
  TempDir capture;
  const std::string outPath =
      options.output.empty() ? capture / "out" : options.output;
  const std::string errPath = capture / "err";
  pid_t pid = fork();
  if (pid == 0) {
    if (!temp_dir_detail::setUpChild(dir, options, outPath, errPath)) {
      _exit(126);
    }
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  ProgramResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  if (options.output.empty()) result.out = capture.read("out");
  result.err = capture.read("err");
  return result;
}

// Text quoted for the shell, whatever it holds.
inline std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The program of that name on the PATH, or "" when there is none.
inline std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Runs a shell command line in `dir`, standard input from /dev/null.
inline ProgramResult runShell(const std::string& dir,
                              const std::string& command) {
  return runProgram(dir, {"/bin/sh", "-c", command});
}

#endif  // ORVALMERE_TESTS_SUPPORT_TEMP_DIR_H_
