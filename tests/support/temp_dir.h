// Test support: a fresh directory that is removed again, the files in it,
// and any file read whole.
#ifndef ORVALMERE_TESTS_SUPPORT_TEMP_DIR_H_
#define ORVALMERE_TESTS_SUPPORT_TEMP_DIR_H_

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

// The whole of a file, or "" when it cannot be read.
inline std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A failed open makes the first iterator equal to the default-constructed end iterator, so the
  // result is empty, just as for an empty file.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TempDir {
 public:
  // Below $TMPDIR when set, else /tmp.
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base && *base ? base : "/tmp") + "/orvalmere-test-XXXXXX";
    // mkdtemp overwrites the six X in place, so the pattern must be writable and afterwards holds
    // the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a directory " + pattern + ": " +
                               std::strerror(errno));
    }
    path_ = pattern;
  }
  ~TempDir() {
    // rm cannot empty a directory that lacks write permission, so the modes are opened up first;
    // the ";" runs rm even when chmod fails.
    std::string command =
        "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) {
    }
  }
  // A copy's destructor would remove the directory while the other object still uses it.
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
  // Sets the time of last write (and of last read) `seconds` back from now,
  // on a link itself rather than what it leads to. True when it was set.
  bool age(const std::string& name, long seconds) const {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    return utimensat(AT_FDCWD, (*this / name).c_str(), times,
                     AT_SYMLINK_NOFOLLOW) == 0;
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

#endif  // ORVALMERE_TESTS_SUPPORT_TEMP_DIR_H_
