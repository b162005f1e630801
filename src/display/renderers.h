// The three ways bbsview shows a display file's screen: in colour on a
// terminal, as a web page, and as plain text. A renderer takes the rows and
// appends its output to a string, which its owner writes out as it grows.
#ifndef ORVALMERE_DISPLAY_RENDERERS_H_
#define ORVALMERE_DISPLAY_RENDERERS_H_

#include <memory>
#include <string>
#include <string_view>

#include "display/display_file.h"
#include "readback/bulletin_counts.h"

enum class ViewMode { kTerminal, kHtml, kText };

class Renderer : public RowSink {
 public:
  explicit Renderer(std::string& out) : out_(out) {}
  // What comes before the first row and after the last.
  virtual void begin() {}
  virtual void end() {}

 protected:
  std::string& out_;
};

// Every row as UTF-8 with colour escape sequences, reset at its end.
std::unique_ptr<Renderer> makeAnsiRenderer(std::string& out);
// What a web page shows besides the screen's rows.
struct PageExtras {
  // When the file was written, in ISO 8601 UTC; empty when unknown.
  std::string written;
  // A bulletin's counts, for a table and a map below the screen; null for any
  // other display file.
  const BulletinCounts* counts = nullptr;
  // The page's title and heading in place of the file's name: UTF-8 with no
  // control character. Empty for the name.
  std::string title;
  // Whole elements that follow the map, such as a history's trend; empty for
  // none.
  std::string trend;
};

// The rows and columns the screen shows, which the page scales to fit the
// window; 0 when unknown.
struct ScreenSize {
  int rows = 0;
  int columns = 0;
};

// One self-contained page, the rows in a monospaced grid. `title` is text.
std::unique_ptr<Renderer> makeHtmlRenderer(std::string& out,
                                           std::string_view title,
                                           const PageExtras& extras = {},
                                           ScreenSize size = {});
// Every row as UTF-8, without colour.
std::unique_ptr<Renderer> makeTextRenderer(std::string& out);

std::unique_ptr<Renderer> makeRenderer(ViewMode mode, std::string& out,
                                       std::string_view title,
                                       const PageExtras& extras = {},
                                       ScreenSize size = {});

#endif  // ORVALMERE_DISPLAY_RENDERERS_H_
