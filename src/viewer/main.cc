// bbsview: shows a bulletin as the board's callers see it, on the terminal,
// as a web page or as plain text.
#include <cstdlib>
#include <string>

#include "display/view.h"
#include "display/view_options.h"
#include "platform/process.h"
#include "platform/tool_io.h"

namespace {

constexpr char kUsage[] =
    "usage: bbsview [--html | --text] [--color=auto|always|never] FILE\n";

constexpr char kVersion[] = "bbsview (Orvalmere) " ORVALMERE_VERSION "\n";

constexpr char kHelp[] =
    "Shows a bulletin (display codes and code page 437 bytes) as the board's\n"
    "callers see it. FILE - reads standard input.\n"
    "\n"
    "  (no option)   on the terminal, in colour\n"
    "  --text        as plain UTF-8 text\n"
    "  --html        as a self-contained web page\n"
    "  --color=WHEN  colour on the terminal: auto (the default: only when\n"
    "                standard output is a terminal, TERM is not dumb and\n"
    "                NO_COLOR is not set), always or never\n"
    "  -h, --help    shows this help\n"
    "  --version     shows the version\n";

// The grid of the board's screen.
constexpr int kScreenColumns = 80;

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

// The bytes of the UTF-8 character at `at` if it is printable, else 0.
// Printable is from U+0020 on, but DEL and the C1 controls U+0080-U+009F,
// which a terminal obeys as it does ESC; no surrogate or overlong form.
std::size_t printableLength(const std::string& name, std::size_t at) {
  const auto lead = static_cast<unsigned char>(name[at]);
  constexpr struct {
    unsigned char lowestLead;
    std::size_t length;
    char32_t lowestCode;
  } kForms[] = {{0xF5, 0, 0},    {0xF0, 4, 0x10000}, {0xE0, 3, 0x800},
                {0xC2, 2, 0x80}, {0x80, 0, 0},       {0x00, 1, 0}};
  std::size_t form = 0;
  while (lead < kForms[form].lowestLead) ++form;
  const std::size_t length = kForms[form].length;
  if (length == 0 || at + length > name.size()) return 0;
  char32_t code = lead & (0xFF >> (length == 1 ? 1 : length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(name[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  const bool printable = code >= 0x20 && !(code >= 0x7F && code <= 0x9F) &&
                         !(code >= 0xD800 && code <= 0xDFFF) &&
                         code >= kForms[form].lowestCode && code <= 0x10FFFF;
  return printable ? length : 0;
}

// A name from the command line, safe to show on a terminal: its printable
// characters as they stand, every other byte as '?'.
std::string printable(const std::string& name) {
  std::string result;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = printableLength(name, at);
    result += length > 0 ? name.substr(at, length) : "?";
    at += length > 0 ? length : 1;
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

// The terminal view without colour is the plain text.
ViewMode shownMode(const ViewOptions& options) {
  if (options.mode != ViewMode::kTerminal) return options.mode;
  const bool colour =
      viewInColour(options.colour, standardOutputIsTerminal(),
                   std::getenv("NO_COLOR"), std::getenv("TERM"));
  return colour ? ViewMode::kTerminal : ViewMode::kText;
}

// Rows wider than the terminal wrap; say so once, rather than leave the
// reader to guess at a broken screen. Said after the screen, which would
// scroll a note before it out of sight.
void noteNarrowTerminal(ViewMode mode) {
  if (mode == ViewMode::kHtml) return;
  const int columns = standardOutputColumns();
  if (columns <= 0 || columns >= kScreenColumns) return;
  // Short enough to fit on the narrow terminal itself.
  writeStandardError("bbsview: " + std::to_string(columns) +
                     " columns, the bulletin needs " +
                     std::to_string(kScreenColumns) + ": rows will wrap\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ViewOptions> options =
      parseViewOptions(argc - 1, argv + 1);
  if (!options) {
    writeStandardError(kUsage);
    return 2;
  }
  if (options->help || options->version) {
    std::string error;
    const std::string text =
        options->help ? std::string(kUsage) + kHelp : kVersion;
    if (writeStandardOutputFully(text, &error)) return 0;
    return fail("standard output", error);
  }
  const bool fromInput = options->file == "-";
  const std::string path = fromInput ? "standard input" : options->file;

  BlockFileReader file;
  if (!(fromInput ? file.openStandardInput() : file.open(path)))
    return fail(path, file.error());
  const ViewMode mode = shownMode(*options);
  FileSource source(file);
  StandardOutput output;
  switch (viewDisplayFile(source, mode, baseName(path), output)) {
    case ViewResult::kShown:
      noteNarrowTerminal(mode);
      return 0;
    case ViewResult::kReadFailed:
      return fail(path, file.error());
    case ViewResult::kWriteFailed:
      break;
  }
  return fail("standard output", output.error());
}
