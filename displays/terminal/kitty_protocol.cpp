// The kitty graphics protocol: the picture as zlib-compressed RGB, each new one placed under
// the other of two image ids before the old one is deleted (encode_kitty), every image
// removed when the symbols take the screen's place and when the program ends.
#include "displays/terminal/pixel_protocol.h"

namespace {

class KittyProtocol final : public PixelProtocol {
  public:
    explicit KittyProtocol(const TermChoice& choice) : PixelProtocol(choice) {}

    void forget() override {
        PixelProtocol::forget();
        kitty_ = KittyState{}; // the images went with the alternate screen
    }
    [[nodiscard]] std::string farewell() const override {
        return wrap_for_multiplexer(pictures_removal(), wrap());
    }

  protected:
    void encode(const TermImage& image, int scale, const TermView& /*terminal*/,
                std::string& out) override {
        encode_kitty(image, scale, kitty_, out);
    }
    [[nodiscard]] std::string pictures_removal() const override {
        std::string out;
        kitty_delete_all(out);
        return out;
    }

  private:
    KittyState kitty_; // the image id on the screen
};

} // namespace

std::unique_ptr<PictureProtocol> make_kitty_protocol(const TermChoice& choice) {
    return std::make_unique<KittyProtocol>(choice);
}
