// The protocol objects over a sequence of presents, read back by the tests' terminal models:
// a picture shown once is not sent again, one changed pixel sends it again without the clear,
// a resize that takes the room for pixels brings the symbols (kitty's images removed first,
// the screen cleared) and one that gives it back brings the pixels, redraw() and forget()
// draw everything again, each with its own bytes; sixel keeps within the limits told, and
// only kitty leaves a farewell.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "displays/terminal/protocol.h"
#include "tests/encoders/pixel_decoders.h"
#include "tests/helpers/term_screen.h"

namespace {

constexpr int WIDTH = 16;
constexpr int HEIGHT = 10;
constexpr char PIXEL_CLEAR[] = "\x1b[0;48;2;0;0;0m\x1b[2J\x1b[0m\x1b[H"; // 24-bit colour
constexpr char SYMBOLS_CLEAR[] = "\x1b[0m\x1b[2J";

// A picture of random colours.
std::vector<std::uint32_t> random_picture(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(WIDTH) * HEIGHT);
    for (std::uint32_t& p : pixels) {
        p = 0xFF000000U | (random() & 0xFFFFFFU);
    }
    return pixels;
}

// 40 x 20 cells of 2 x 5 pixels: the picture fits at scale 5 above the last row. SMALL: the
// same cells in 10 x 10 pixels, where not even scale 1 fits.
const TermAnswers NO_ANSWERS{};
const TermView LARGE{40, 20, 80, 100, &NO_ANSWERS};
const TermView SMALL{40, 20, 10, 10, &NO_ANSWERS};
constexpr int LARGE_SCALE = 5;

// The protocol's choice in 24-bit colour, so that the symbols show every pixel exactly.
TermChoice choice_of(TermProtocol protocol) {
    TermChoice choice;
    choice.protocol = protocol;
    choice.colours = SymbolColours::true_colour;
    return choice;
}

// The width of the one picture of the protocol in bytes (0 when there is none); fails the
// test on a picture the decoders refuse. kitty's images are followed in model.
int picture_width(TermProtocol protocol, const std::string& bytes, KittyModel& model) {
    if (protocol == TermProtocol::kitty) {
        EXPECT_TRUE(model.feed(bytes.substr(
            bytes.find("\x1b_G") == std::string::npos ? bytes.size() : bytes.find("\x1b_G"))))
            << model.error();
        const bool shown = bytes.find("a=T") != std::string::npos;
        EXPECT_LE(model.images().size(), 1U) << "the old image was not deleted";
        return shown && !model.images().empty() ? model.images().begin()->second.width : 0;
    }
    const char* start = protocol == TermProtocol::sixel ? "\x1bP" : "\x1b]1337;";
    const std::size_t at = bytes.find(start);
    if (at == std::string::npos) {
        return 0;
    }
    const std::size_t end =
        protocol == TermProtocol::sixel ? bytes.find("\x1b\\", at) + 2 : bytes.find('\a', at) + 1;
    const std::string picture = bytes.substr(at, end - at);
    std::string error;
    if (protocol == TermProtocol::sixel) {
        SixelPicture sixel;
        EXPECT_TRUE(decode_sixel(picture, sixel, error)) << error;
        return sixel.width;
    }
    DecodedImage image;
    EXPECT_TRUE(decode_iterm(picture, image, error)) << error;
    return image.width;
}

// The pixels the symbols in bytes show on a blank terminal of the view's cells, cut to the
// picture's size.
std::vector<std::uint32_t> symbols_shown(const std::string& bytes, const TermView& view) {
    const TermScreen screen = term_screen_read(bytes, view.columns, view.rows);
    const std::vector<std::uint32_t> all = term_screen_pixels(screen, view.columns, view.rows);
    std::vector<std::uint32_t> shown;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            shown.push_back(0xFF000000U | all[static_cast<std::size_t>(y) * view.columns + x]);
        }
    }
    return shown;
}

// The cursor placements in bytes: one for each symbols row written.
int rows_written(const std::string& bytes) {
    int rows = 0;
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
         at = bytes.find("\x1b[", at + 2)) {
        const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        rows += end != std::string::npos && bytes[end] == 'H' && bytes[end - 1] != '[' ? 1 : 0;
    }
    return rows;
}

class PixelProtocolSequence : public testing::TestWithParam<TermProtocol> {};

TEST_P(PixelProtocolSequence, PicturesSymbolsAndBackAcrossResizes) {
    const TermProtocol kind = GetParam();
    const std::unique_ptr<PictureProtocol> protocol = make_picture_protocol(choice_of(kind));
    KittyModel model;
    std::vector<std::uint32_t> pixels = random_picture(1);
    const TermPicture picture{{pixels.data(), WIDTH, HEIGHT, WIDTH}, nullptr, "", 0};

    ProtocolUpdate update = protocol->update(picture, LARGE);
    EXPECT_EQ(update.bytes.rfind(PIXEL_CLEAR, 0), 0U) << "the first picture clears first";
    EXPECT_EQ(picture_width(kind, update.bytes, model), WIDTH * LARGE_SCALE);
    EXPECT_EQ(protocol->update(picture, LARGE).bytes, "") << "nothing changed";

    pixels[37] ^= 0xFFU;
    update = protocol->update(picture, LARGE);
    EXPECT_EQ(update.bytes.rfind("\x1b[H", 0), 0U) << "a changed pixel: no clear";
    EXPECT_EQ(picture_width(kind, update.bytes, model), WIDTH * LARGE_SCALE);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        protocol->redraw(); // made small: even scale 1 runs off the window
        update = protocol->update(picture, SMALL);
        const std::size_t clear = update.bytes.find(SYMBOLS_CLEAR);
        ASSERT_NE(clear, std::string::npos) << "symbols after pixels clear the screen first";
        EXPECT_EQ(picture_width(kind, update.bytes.substr(0, clear), model), 0);
        if (kind == TermProtocol::kitty) {
            EXPECT_TRUE(model.images().empty()) << "kitty's images are removed for the symbols";
        }
        EXPECT_EQ(symbols_shown(update.bytes.substr(clear), SMALL), pixels);
        EXPECT_EQ(protocol->update(picture, SMALL).bytes, "");
        protocol->redraw();
        update = protocol->update(picture, SMALL);
        EXPECT_EQ(update.bytes.find("\x1b[2J"), std::string::npos) << "symbols again: no clear";
        EXPECT_EQ(rows_written(update.bytes), SMALL.rows);

        protocol->redraw(); // large again
        update = protocol->update(picture, LARGE);
        EXPECT_EQ(update.bytes.rfind(PIXEL_CLEAR, 0), 0U);
        EXPECT_EQ(picture_width(kind, update.bytes, model), WIDTH * LARGE_SCALE);
    }

    // The alternate screen left and entered again: a terminal that holds no picture of ours.
    protocol->forget();
    model = KittyModel{};
    update = protocol->update(picture, LARGE);
    EXPECT_EQ(update.bytes.rfind(PIXEL_CLEAR, 0), 0U);
    EXPECT_EQ(update.bytes.find("a=d"), std::string::npos) << "no image left to delete";
    EXPECT_EQ(picture_width(kind, update.bytes, model), WIDTH * LARGE_SCALE);
}

// The note on the last row waits for the pixel area (the picture might reach that row): it
// is written at the first update that knows the area, and again after a redraw whose clear
// blanked the row while the area was unknown, though the note itself never changed.
TEST_P(PixelProtocolSequence, NoteWrittenOnceThePixelAreaIsKnown) {
    const std::unique_ptr<PictureProtocol> protocol = make_picture_protocol(choice_of(GetParam()));
    const std::vector<std::uint32_t> pixels = random_picture(5);
    const TermPicture picture{{pixels.data(), WIDTH, HEIGHT, WIDTH}, nullptr, "lost", 0};
    const TermView unknown{LARGE.columns, LARGE.rows, 0, 0, &NO_ANSWERS};
    const std::string row = "\x1b[" + std::to_string(LARGE.rows) + ";1H";
    const auto note_written = [&](const ProtocolUpdate& update) {
        const std::size_t at = update.bytes.rfind(row);
        const bool written =
            at != std::string::npos && update.bytes.find("lost\x1b[K", at) != std::string::npos;
        EXPECT_EQ(update.note_told, written);
        return written;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the first update" : "after a redraw");
        const ProtocolUpdate blind = protocol->update(picture, unknown);
        EXPECT_NE(blind.bytes, "") << "the picture is shown all the same";
        EXPECT_FALSE(note_written(blind));
        EXPECT_TRUE(note_written(protocol->update(picture, LARGE)));
        EXPECT_EQ(protocol->update(picture, LARGE).bytes, "") << "told once";
        protocol->redraw();
    }
}

INSTANTIATE_TEST_SUITE_P(Protocols, PixelProtocolSequence,
                         testing::Values(TermProtocol::kitty, TermProtocol::sixel,
                                         TermProtocol::iterm));

TEST(SymbolsProtocol, OnlyChangedRowsAndEverythingAfterRedrawOrForget) {
    const std::unique_ptr<PictureProtocol> protocol =
        make_picture_protocol(choice_of(TermProtocol::symbols));
    std::vector<std::uint32_t> pixels = random_picture(2);
    const TermPicture picture{{pixels.data(), WIDTH, HEIGHT, WIDTH}, nullptr, "", 0};
    std::string all = protocol->update(picture, LARGE).bytes;
    EXPECT_EQ(all.rfind(SYMBOLS_CLEAR, 0), 0U);
    EXPECT_EQ(rows_written(all), LARGE.rows);
    EXPECT_EQ(protocol->update(picture, LARGE).bytes, "");

    pixels[static_cast<std::size_t>(5) * WIDTH + 3] ^= 0xFF00U; // screen row 5: cell row 2
    const std::string changed = protocol->update(picture, LARGE).bytes;
    EXPECT_EQ(rows_written(changed), 1);
    EXPECT_EQ(changed.rfind("\x1b[3;1H", 0), 0U);
    all += changed;
    EXPECT_EQ(symbols_shown(all, LARGE), pixels);

    for (const bool forget : {false, true}) {
        SCOPED_TRACE(forget ? "forget" : "redraw");
        if (forget) {
            protocol->forget();
        } else {
            protocol->redraw();
        }
        const std::string again = protocol->update(picture, LARGE).bytes;
        EXPECT_EQ(again.find("\x1b[2J"), std::string::npos);
        EXPECT_EQ(rows_written(again), LARGE.rows);
        EXPECT_EQ(symbols_shown(again, LARGE), pixels);
    }
}

// A picture that can't be shown, or a terminal without cells, gives nothing and leaves the
// protocol as it was: the next good update is still a first one.
TEST(Protocols, NothingForABadPictureOrTerminal) {
    const std::vector<std::uint32_t> pixels = random_picture(3);
    const TermPicture good{{pixels.data(), WIDTH, HEIGHT, WIDTH}, nullptr, "lost", 0};
    const TermPicture bad[] = {
        {{nullptr, WIDTH, HEIGHT, WIDTH}, nullptr, "lost", 0},
        {{pixels.data(), 0, HEIGHT, WIDTH}, nullptr, "lost", 0},
        {{pixels.data(), WIDTH, -1, WIDTH}, nullptr, "lost", 0},
        {{pixels.data(), WIDTH, HEIGHT, WIDTH - 1}, nullptr, "lost", 0},
    };
    const TermView no_cells{0, 0, 80, 100, &NO_ANSWERS};
    const TermView no_answers{40, 20, 80, 100, nullptr};
    for (const TermProtocol kind :
         {TermProtocol::symbols, TermProtocol::kitty, TermProtocol::sixel, TermProtocol::iterm}) {
        const std::unique_ptr<PictureProtocol> protocol = make_picture_protocol(choice_of(kind));
        for (const TermPicture& picture : bad) {
            const ProtocolUpdate update = protocol->update(picture, LARGE);
            EXPECT_EQ(update.bytes, "");
            EXPECT_FALSE(update.note_told);
        }
        EXPECT_EQ(protocol->update(good, no_cells).bytes, "");
        EXPECT_EQ(protocol->update(good, no_answers).bytes, "");
        const ProtocolUpdate first = protocol->update(good, LARGE);
        EXPECT_EQ(first.bytes.rfind(kind == TermProtocol::symbols ? SYMBOLS_CLEAR : PIXEL_CLEAR, 0),
                  0U);
        EXPECT_TRUE(first.note_told);
    }
}

// What tmux passes through to the terminal outside: the insides of its DCS strings, each Esc
// once; the bytes for tmux itself left out.
std::string through_tmux(const std::string& bytes) {
    std::string outside;
    for (std::size_t at = bytes.find("\x1bPtmux;"); at != std::string::npos;
         at = bytes.find("\x1bPtmux;", at)) {
        for (at += 7; at + 1 < bytes.size() && !(bytes[at] == '\x1b' && bytes[at + 1] == '\\');
             ++at) {
            outside += bytes[at];
            at += bytes[at] == '\x1b' ? 1 : 0; // the doubled Esc
        }
    }
    return outside;
}

// Sixel keeps within the largest picture the terminal told, and only it asks for limits;
// only kitty leaves bytes for the way out: its images removed, through the multiplexer.
TEST(Protocols, SixelLimitsAndKittysFarewell) {
    TermAnswers limits;
    limits.sixel_max_width = WIDTH * 2 + 1;
    limits.sixel_max_height = 1000;
    const TermView view{LARGE.columns, LARGE.rows, LARGE.width_px, LARGE.height_px, &limits};
    const std::vector<std::uint32_t> pixels = random_picture(4);
    const TermPicture picture{{pixels.data(), WIDTH, HEIGHT, WIDTH}, nullptr, "", 0};
    const TermEnvironment env;
    struct Case {
        TermProtocol protocol;
        int width; // of the picture within the limits
        bool queries;
        bool farewell;
    };
    for (const Case& c : {Case{TermProtocol::sixel, WIDTH * 2, true, false},
                          Case{TermProtocol::kitty, WIDTH * LARGE_SCALE, false, true},
                          Case{TermProtocol::iterm, WIDTH * LARGE_SCALE, false, false}}) {
        TermChoice choice = choice_of(c.protocol);
        choice.wrap = Multiplexer::tmux;
        const std::unique_ptr<PictureProtocol> protocol = make_picture_protocol(choice);
        KittyModel model;
        const std::string outside = through_tmux(protocol->update(picture, view).bytes);
        EXPECT_EQ(picture_width(c.protocol, outside, model), c.width);
        EXPECT_EQ(protocol->limit_queries(env),
                  c.queries ? term_sixel_queries(env) : std::string());
        const std::string farewell = protocol->farewell();
        EXPECT_EQ(!farewell.empty(), c.farewell);
        if (c.farewell) {
            ASSERT_EQ(model.images().size(), 1U);
            EXPECT_TRUE(model.feed(through_tmux(farewell))) << model.error();
            EXPECT_TRUE(model.images().empty()) << "the farewell leaves an image";
        }
    }
    const std::unique_ptr<PictureProtocol> symbols =
        make_picture_protocol(choice_of(TermProtocol::symbols));
    EXPECT_EQ(symbols->limit_queries(env), "");
    EXPECT_EQ(symbols->farewell(), "");
}

} // namespace
