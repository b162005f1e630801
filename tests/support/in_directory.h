// Test support: the current directory changed for the life of an object,
// for code that opens names relative to it.
#ifndef ORVALMERE_TESTS_SUPPORT_IN_DIRECTORY_H_
#define ORVALMERE_TESTS_SUPPORT_IN_DIRECTORY_H_

#include <unistd.h>

#include <string>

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

#endif  // ORVALMERE_TESTS_SUPPORT_IN_DIRECTORY_H_
