/*
 * Builds each sequence in one pass, parameter by parameter. The 0 must come first, as it would
 * cancel anything set before it: 28 on 0 from none gives 0;5;91;40.
 */
#include "screen/sgr.h"

#include "screen/pc_colours.h"

namespace {

// A colour parameter: two digits, as every SGR colour code has.
void appendParameter(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

void appendSgrColours(std::string& out, int foreground, int background,
                      SgrStart start) {
  out += "\x1b[";
  if (start == SgrStart::kFromNone) out += "0;";
  if (foreground > 15) out += "5;";
  appendParameter(out, ansiForeground(foreground));
  out += ';';
  appendParameter(out, ansiBackground(background));
  out += 'm';
}

void appendSgrReset(std::string& out) { out += "\x1b[0m"; }
