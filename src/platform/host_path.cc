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
  return (directory / whole.filename()).string();
}
