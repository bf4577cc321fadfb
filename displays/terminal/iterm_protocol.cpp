// The iTerm2 inline-image protocol: the picture as a PNG in OSC 1337, which the terminal's
// clear removes.
#include "displays/terminal/pixel_protocol.h"

namespace {

class ItermProtocol final : public PixelProtocol {
  public:
    explicit ItermProtocol(const TermChoice& choice) : PixelProtocol(choice) {}

  protected:
    void encode(const TermImage& image, int scale, const TermView& /*terminal*/,
                std::string& out) override {
        encode_iterm(image, scale, out);
    }
};

} // namespace

std::unique_ptr<PictureProtocol> make_iterm_protocol(const TermChoice& choice) {
    return std::make_unique<ItermProtocol>(choice);
}
