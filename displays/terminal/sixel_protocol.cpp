// The sixel protocol: the picture in at most the colour registers the terminal told, black
// below it to the end of the cell row it ends in, and no larger than the largest sixel
// picture the terminal told; both asked once the protocol is chosen and again after each
// resize, as a terminal may tell its window's size as the largest picture.
#include "displays/terminal/pixel_protocol.h"
#include "encoders/colour_index.h"

namespace {

class SixelProtocol final : public PixelProtocol {
  public:
    explicit SixelProtocol(const TermChoice& choice) : PixelProtocol(choice) {}

    [[nodiscard]] std::string limit_queries(const TermEnvironment& env) const override {
        return term_sixel_queries(env);
    }

  protected:
    void encode(const TermImage& image, int scale, const TermView& terminal,
                std::string& out) override {
        // Down to the end of the last cell row it covers, in black: a light theme's own
        // background would show below it otherwise.
        const int registers = terminal.answers->colour_registers > 0
                                  ? terminal.answers->colour_registers
                                  : COLOUR_INDEX_MAX;
        encode_sixel_to_cell_end(image, scale, out, registers,
                                 terminal.rows > 0 ? terminal.height_px / terminal.rows : 0);
    }
    [[nodiscard]] int within_limits(const TermImage& image, int scale,
                                    const TermView& terminal) const override {
        return sixel_scale_within_limits(image.width, image.height, scale, *terminal.answers);
    }
};

} // namespace

std::unique_ptr<PictureProtocol> make_sixel_protocol(const TermChoice& choice) {
    return std::make_unique<SixelProtocol>(choice);
}
