// For the fuzz targets' checks: every element and attribute bbsview's page
// may hold. A new element or attribute of the page goes here.
#ifndef ORVALMERE_FUZZ_PAGE_ELEMENTS_H_
#define ORVALMERE_FUZZ_PAGE_ELEMENTS_H_

#include "fuzz/html_check.h"

namespace fuzzcheck {

inline constexpr HtmlElement kPageElements[] = {
    {"html", {"lang"}},
    {"head", {}},
    {"meta", {"charset", "http-equiv", "name", "content"}, HtmlContent::kVoid},
    {"title", {"id"}},
    {"style", {}, HtmlContent::kRawText},
    {"body", {}},
    {"main", {}},
    {"h1", {"class"}},
    {"div", {"class", "id", "tabindex"}},
    {"a", {"href"}},
    {"p", {"class"}},
    {"pre", {"role", "aria-label", "style"}},
    {"span", {"class", "aria-hidden"}},
    {"table", {}},
    {"caption", {}},
    {"thead", {}},
    {"tbody", {}},
    {"tr", {}},
    {"th", {"scope"}},
    {"td", {"class"}},
    // The map of a bulletin's counts.
    {"svg",
     {"xmlns", "viewBox", "width", "height", "font-family", "role",
      "aria-labelledby", "aria-describedby"},
     HtmlContent::kForeign},
    {"desc", {"id"}, HtmlContent::kForeign},
    {"defs", {}, HtmlContent::kForeign},
    {"linearGradient", {"id"}, HtmlContent::kForeign},
    {"stop", {"offset", "stop-color"}, HtmlContent::kForeign},
    {"g", {"role", "aria-hidden"}, HtmlContent::kForeign},
    {"rect",
     {"x", "y", "width", "height", "rx", "fill", "stroke"},
     HtmlContent::kForeign},
    {"line",
     {"x1", "y1", "x2", "y2", "stroke", "stroke-width", "stroke-dasharray"},
     HtmlContent::kForeign},
    // The trend of a history.
    {"polyline",
     {"fill", "stroke-linejoin", "stroke", "stroke-width", "stroke-linecap",
      "stroke-dasharray", "points"},
     HtmlContent::kForeign},
    {"circle", {"cx", "cy", "r", "fill"}, HtmlContent::kForeign},
    {"text",
     {"x", "y", "text-anchor", "fill", "font-size", "font-weight"},
     HtmlContent::kForeign},
};

}  // namespace fuzzcheck

#endif  // ORVALMERE_FUZZ_PAGE_ELEMENTS_H_
