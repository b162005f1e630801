#include "display/renderers.h"
#include "screen/cp437.h"
#include "screen/sgr.h"

namespace {

// Colours are set at the start of each row and wherever they change, so no row
// depends on the one before.
class AnsiRenderer : public Renderer {
 public:
  using Renderer::Renderer;

  void row(const DisplayRow& row) override {
    for (int column = 0; column < row.width; ++column) {
      const Cell& cell = row.cells[column];
      if (column == 0 || cell.foreground != row.cells[column - 1].foreground ||
          cell.background != row.cells[column - 1].background) {
        appendSgrColours(out_, cell.foreground, cell.background);
      }
      appendCp437AsUtf8(out_, cell.character);
    }
    if (row.width > 0) appendSgrReset(out_);
    out_ += '\n';
  }
};

}  // namespace

std::unique_ptr<Renderer> makeAnsiRenderer(std::string& out) {
  return std::make_unique<AnsiRenderer>(out);
}
