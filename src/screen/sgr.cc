#include "screen/sgr.h"

#include "screen/pc_colours.h"

void appendSgrColours(std::string& out, int foreground, int background) {
  out += "\x1b[";
  out += std::to_string(ansiForeground(foreground));
  out += ';';
  out += std::to_string(ansiBackground(background));
  out += 'm';
}

void appendSgrReset(std::string& out) { out += "\x1b[0m"; }
