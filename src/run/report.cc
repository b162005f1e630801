#include "run/report.h"

#include <algorithm>

#include "console/console.h"
#include "dos/walk.h"
#include "failure/sites.h"
#include "platform/process.h"
#include "screen/utf8.h"

namespace {

struct SiteFile {
  FailureSite site;
  const char* file;
};

// The file each site concerns, for a failure that names no file itself.
constexpr SiteFile kSiteFiles[] = {
    {sites::kConfigOpen, "VORMAK.CFG"},
    {sites::kConfigRead, "VORMAK.CFG"},
    {sites::kConfigPastEnd, "VORMAK.CFG"},
    {sites::kConfigLineTooLong, "VORMAK.CFG"},
    {sites::kUserFileOpen, "the user file"},
    {sites::kUserFileRead, "the user file"},
    {sites::kBulletinCreate, "the bulletin"},
    {sites::kBulletinWrite, "the new bulletin"},
    {sites::kBulletinClose, "the bulletin"},
};

const char* siteFile(FailureSite site) {
  for (const SiteFile& entry : kSiteFiles) {
    if (entry.site.segment == site.segment &&
        entry.site.offset == site.offset) {
      return entry.file;
    }
  }
  return "";
}

}  // namespace

// A C1 or bidirectional control in UTF-8, which a terminal obeys, becomes a
// '?' for each of its bytes. Any other byte stays, as a DOS name in code
// page 437 may hold it.
std::string shownOnTerminal(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    char32_t code = 0;
    const std::size_t length = byte < 0x80 ? 0 : utf8Character(text, at, &code);
    if (byte < 32 || byte == 127) {
      out += '^';
      out += static_cast<char>(byte ^ 0x40);
    } else if (length > 0 && isTerminalControl(code)) {
      out.append(length, '?');
    } else {
      out.append(text, at, std::max<std::size_t>(length, 1));
    }
    at += std::max<std::size_t>(length, 1);
  }
  return out;
}

std::string failureReportText(const RunFailure& failure) {
  return std::string("\r\n") + failureMessage(failure.code()) +
         " in line No line number in module VORMAK15 at address " +
         failureAddress(failure.site()) + "\r\n";
}

std::string failureDetailText(const RunFailure& failure) {
  const FailureDetail& detail = failure.detail();
  std::string path = detail.path;
  if (path.empty() && detail.reason.empty()) path = siteFile(failure.site());
  const std::string reason =
      detail.reason.empty() ? failureMessage(failure.code()) : detail.reason;
  return noteText({path, reason});
}

std::string noteText(const FailureDetail& note) {
  std::string text = "orvalmere: ";
  if (!note.path.empty()) text += shownOnTerminal(note.path) + ": ";
  return text + shownOnTerminal(note.reason) + "\n";
}

StandardFailureReport::StandardFailureReport(bool mayWait)
    : attended_(mayWait && standardInputIsTerminal() &&
                standardOutputIsTerminal()),
      outputIsTerminal_(standardOutputIsTerminal()) {}

void StandardFailureReport::report(const RunFailure& failure) {
  writeStandardOutput(failureReportText(failure));
  if (!attended_) return;
  writeStandardOutput(std::string("\r\n") + kFailurePrompt);
  waitForKey();
  writeStandardOutput("\r\n");
}

// A report on the terminal has already moved the cursor below the screen.
// A report that went elsewhere left the cursor on the screen, where the
// line would spoil what is shown.
void StandardFailureReport::explain(const RunFailure& failure,
                                    Console& console) {
  if (!outputIsTerminal_) console.finish();
  FailureDetail detail = failure.detail();
  detail.path = pathFromRoot(currentDirectoryPath(), detail.path);
  writeStandardError(failureDetailText(
      RunFailure(failure.code(), failure.site(), std::move(detail))));
}

void StandardFailureReport::note(const FailureDetail& note) {
  writeStandardError(
      noteText({pathFromRoot(currentDirectoryPath(), note.path), note.reason}));
}
