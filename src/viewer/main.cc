// bbsview: shows a bulletin as the board's callers see it, on the terminal,
// as a web page or as plain text.
#include <cstring>
#include <string>

#include "display/view.h"
#include "platform/process.h"
#include "platform/tool_io.h"

namespace {

constexpr char kUsage[] = "usage: bbsview [--html | --text] FILE\n";
constexpr char kVersion[] = "bbsview (Orvalmere) " ORVALMERE_VERSION "\n";

class FileSource : public ByteSource {
 public:
  explicit FileSource(BlockFileReader& file) : file_(file) {}
  bool next(std::string_view* block) override { return file_.next(block); }
  bool rewind() override { return file_.rewind(); }

 private:
  BlockFileReader& file_;
};

class StandardOutput : public TextOutput {
 public:
  bool write(std::string_view text) override {
    return writeStandardOutputFully(text, &error_);
  }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
};

// A name from the command line, safe to show on a terminal.
std::string printable(const std::string& name) {
  std::string result = name;
  for (char& c : result) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return result;
}

int fail(const std::string& what, const std::string& why) {
  writeStandardError("bbsview: " + printable(what) + ": " + why + "\n");
  return 1;
}

std::string baseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::string error;
    if (writeStandardOutputFully(kVersion, &error)) return 0;
    return fail("standard output", error);
  }
  ViewMode mode = ViewMode::kTerminal;
  int next = 1;
  if (next < argc && std::strcmp(argv[next], "--html") == 0) {
    mode = ViewMode::kHtml;
    ++next;
  } else if (next < argc && std::strcmp(argv[next], "--text") == 0) {
    mode = ViewMode::kText;
    ++next;
  }
  if (next + 1 != argc || (argv[next][0] == '-' && argv[next][1] != '\0')) {
    writeStandardError(kUsage);
    return 2;
  }
  const std::string path = argv[next];

  BlockFileReader file;
  if (!file.open(path)) return fail(path, file.error());
  FileSource source(file);
  StandardOutput output;
  switch (viewDisplayFile(source, mode, baseName(path), output)) {
    case ViewResult::kShown:
      return 0;
    case ViewResult::kReadFailed:
      return fail(path, file.error());
    case ViewResult::kWriteFailed:
      break;
  }
  return fail("standard output", output.error());
}
