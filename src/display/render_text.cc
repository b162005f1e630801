/*
 * Turns a row's cells, up to its width, into UTF-8 and ends it with a newline, so an empty row
 * still gives a line.
 */
#include "display/renderers.h"
#include "screen/cp437.h"

namespace {

class TextRenderer : public Renderer {
 public:
  using Renderer::Renderer;

  void row(const DisplayRow& row) override {
    for (int column = 0; column < row.width; ++column) {
      appendCp437AsUtf8(out_, row.cells[column].character);
    }
    out_ += '\n';
  }
};

}  // namespace

std::unique_ptr<Renderer> makeTextRenderer(std::string& out) {
  return std::make_unique<TextRenderer>(out);
}
