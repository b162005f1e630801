/*
 * Picks the renderer for a mode and binds it to `out`; title, extras and size reach only the web
 * page, and the other modes drop them.
 */
#include "display/renderers.h"

std::unique_ptr<Renderer> makeRenderer(ViewMode mode, std::string& out,
                                       std::string_view title,
                                       const PageExtras& extras,
                                       ScreenSize size) {
  switch (mode) {
    case ViewMode::kTerminal:
      return makeAnsiRenderer(out);
    case ViewMode::kHtml:
      return makeHtmlRenderer(out, title, extras, size);
    case ViewMode::kText:
      break;
  }
  return makeTextRenderer(out);
}
