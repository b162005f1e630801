#include "platform/host_path.h"

#include <filesystem>
#include <system_error>

std::string resolvedHostPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path whole = fs::absolute(path, error);
  if (error || path.empty()) return path;
  const fs::path directory = fs::weakly_canonical(whole.parent_path(), error);
  if (error) return whole.string();
  // "." and ".." name no file of their own: the directory they lead to.
  if (whole.filename() == ".") return directory.string();
  if (whole.filename() == "..") return directory.parent_path().string();
  return (directory / whole.filename()).string();
}
