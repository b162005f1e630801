// What bbsview's command line asks for: which file to show and how (or its
// counts), and whether the terminal view is in colour.
#ifndef ORVALMERE_DISPLAY_VIEW_OPTIONS_H_
#define ORVALMERE_DISPLAY_VIEW_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "display/renderers.h"

enum class ColourWhen { kAuto, kAlways, kNever };

// The screen itself, the counts it shows (for a script or a page), or their
// map.
enum class CountsFormat { kNone, kJson, kCsv, kSvg };

struct ViewOptions {
  bool help = false;
  bool version = false;
  ViewMode mode = ViewMode::kTerminal;
  CountsFormat counts = CountsFormat::kNone;
  ColourWhen colour = ColourWhen::kAuto;
  // The web page's title and heading, as given; empty for the file's name.
  std::string title;
  std::string file;  // "-" is standard input
  // With --add: the history database and the bulletins to add to it. With
  // --csv, --json or --svg and no --add, the history is read back; with
  // --html, its trend goes under the page's map.
  std::string history;
  bool add = false;
  std::vector<std::string> bulletins;
};

// None when the arguments after the program's name are not valid for bbsview.
// `error` then holds the lines that say why, hint included, for standard error.
std::optional<ViewOptions> parseViewOptions(int count,
                                            const char* const* arguments,
                                            std::string* error);

// Whether the terminal view is in colour. In auto mode, colour goes only to a
// terminal that is not "dumb", and never when NO_COLOR is set to anything. Null
// means an unset variable.
bool viewInColour(ColourWhen when, bool toTerminal, const char* noColour,
                  const char* term);

#endif  // ORVALMERE_DISPLAY_VIEW_OPTIONS_H_
