// The choice of picture protocol from the environment and the terminal's answers, the
// queries sent, and the multiplexers' pass-through.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "displays/terminal/protocol_choice.h"
#include "tty/key_decoder.h"

namespace {

// The answers a terminal gives, as bytes on its input, through the key decoder.
TermAnswers answers_from(const std::string& input) {
    // The replies pass through the real decoder instead of being written into TermAnswers by hand,
    // so each case also covers how the raw bytes are split into replies. keep_replies is set
    // before the feed because the loop below reads what the decoder kept.
    KeyDecoder decoder;
    decoder.keep_replies = true;
    key_decoder_feed(decoder, reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    TermAnswers answers;
    // All replies go into one TermAnswers in order of arrival, so sizes, attributes and picture
    // support from separate replies add up. With empty input the result is that of a terminal that
    // stays silent.
    for (const std::string& reply : decoder.replies) {
        term_answers_add(answers, reply);
    }
    return answers;
}

// Fields without a parameter here, such as kitty_window, xterm_window, term_program and
// lc_terminal, keep their defaults; a test that needs them sets them on the returned value.
TermEnvironment env_of(const std::string& term, const std::string& colorterm = "",
                       Multiplexer mux = Multiplexer::none, const std::string& forced = "") {
    TermEnvironment env;
    env.term = term;
    env.colorterm = colorterm;
    env.multiplexer = mux;
    env.forced = forced;
    return env;
}

// The id 31 is the one the graphics query in term_queries sends, so this reads as the answer to
// that query.
constexpr char KITTY_OK[] = "\x1b_Gi=31;OK\x1b\\";
constexpr char KITTY_DA[] = "\x1b[?62;c";
// The 4 after the class 63 is what tells sixel. XTERM_DA and KITTY_DA have no such parameter, so
// they count as an answer without sixel.
constexpr char VT340_DA[] = "\x1b[?63;1;2;4;6;9;15;22c";
constexpr char XTERM_DA[] = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

// A name in the environment is not enough for pictures: kitty and iTerm2 fall back to symbols when
// no answer comes, though they keep true colour. A forced protocol needs no answer at all.
TEST(ProtocolChoice, FromEnvironmentsAndAnswers) {
    TermEnvironment kitty = env_of("xterm-kitty");
    kitty.kitty_window = true;
    TermEnvironment iterm = env_of("xterm-256color");
    iterm.term_program = "iTerm.app";
    TermEnvironment iterm_ssh = env_of("xterm-256color");
    iterm_ssh.lc_terminal = "iTerm2";
    struct Case {
        const char* name;
        TermEnvironment env;
        std::string answers;
        TermProtocol protocol;
        SymbolColours colours;
        // The multiplexer the picture has to be wrapped for. It stays none when symbols are
        // chosen, even inside tmux, since plain text needs no pass-through.
        Multiplexer wrap;
    };
    // The same environment can end differently by its answers. In tmux, the reply 1;2 alone has
    // neither a kitty OK nor a 4, so symbols are drawn unwrapped; with KITTY_OK before it the
    // choice is kitty, wrapped for tmux.
    const Case cases[] = {
        {"kitty answering", kitty, std::string(KITTY_OK) + KITTY_DA, TermProtocol::kitty,
         SymbolColours::true_colour, Multiplexer::none},
        {"kitty never answering", kitty, "", TermProtocol::symbols, SymbolColours::true_colour,
         Multiplexer::none},
        {"xterm -ti vt340", env_of("xterm"), VT340_DA, TermProtocol::sixel,
         SymbolColours::palette_256, Multiplexer::none},
        {"xterm without sixel", env_of("xterm-256color"), XTERM_DA, TermProtocol::symbols,
         SymbolColours::palette_256, Multiplexer::none},
        {"24-bit terminal without images", env_of("xterm-256color", "truecolor"), XTERM_DA,
         TermProtocol::symbols, SymbolColours::true_colour, Multiplexer::none},
        {"direct-colour TERM", env_of("xterm-direct"), XTERM_DA, TermProtocol::symbols,
         SymbolColours::true_colour, Multiplexer::none},
        {"iTerm2 answering", iterm, XTERM_DA, TermProtocol::iterm, SymbolColours::true_colour,
         Multiplexer::none},
        {"iTerm2 over ssh", iterm_ssh, XTERM_DA, TermProtocol::iterm, SymbolColours::true_colour,
         Multiplexer::none},
        {"iTerm2 never answering", iterm, "", TermProtocol::symbols, SymbolColours::true_colour,
         Multiplexer::none},
        {"Linux console", env_of("linux"), "", TermProtocol::symbols, SymbolColours::palette_256,
         Multiplexer::none},
        {"tmux alone", env_of("tmux-256color", "", Multiplexer::tmux), "\x1b[?1;2c",
         TermProtocol::symbols, SymbolColours::true_colour, Multiplexer::none},
        {"kitty through tmux's pass-through", env_of("tmux-256color", "", Multiplexer::tmux),
         std::string(KITTY_OK) + "\x1b[?1;2c", TermProtocol::kitty, SymbolColours::true_colour,
         Multiplexer::tmux},
        {"sixel through screen", env_of("screen", "", Multiplexer::screen), VT340_DA,
         TermProtocol::sixel, SymbolColours::palette_256, Multiplexer::screen},
        {"forced symbols on kitty", env_of("xterm-kitty", "", Multiplexer::none, "symbols"),
         std::string(KITTY_OK) + KITTY_DA, TermProtocol::symbols, SymbolColours::true_colour,
         Multiplexer::none},
        {"forced sixel without answers", env_of("xterm", "", Multiplexer::none, "sixel"), "",
         TermProtocol::sixel, SymbolColours::palette_256, Multiplexer::none},
        {"forced kitty in tmux", env_of("tmux-256color", "", Multiplexer::tmux, "kitty"), "",
         TermProtocol::kitty, SymbolColours::true_colour, Multiplexer::tmux},
        {"forced iterm", env_of("xterm", "", Multiplexer::none, "iterm"), "", TermProtocol::iterm,
         SymbolColours::palette_256, Multiplexer::none},
    };
    for (const Case& c : cases) {
        const TermChoice choice = choose_protocol(c.env, answers_from(c.answers));
        EXPECT_EQ(choice.protocol, c.protocol) << c.name;
        EXPECT_EQ(choice.colours, c.colours) << c.name;
        EXPECT_EQ(choice.wrap, c.wrap) << c.name;
        // Each forced value in the table is a known one or empty, so a warning here would mean
        // that a good value was refused.
        EXPECT_TRUE(choice.warning.empty()) << c.name;
    }
}

// The Linux console's fonts hold code page 437's block glyphs only: no quadrants or eighths.
TEST(ProtocolChoice, HalfBlocksOnlyOnTheLinuxConsole) {
    // Empty answers make the glyph set depend on TERM alone.
    EXPECT_EQ(choose_protocol(env_of("linux"), TermAnswers{}).glyphs, SymbolGlyphs::halves);
    for (const char* term : {"xterm-256color", "tmux-256color", "xterm-kitty", "screen"}) {
        EXPECT_EQ(choose_protocol(env_of(term), TermAnswers{}).glyphs, SymbolGlyphs::blocks)
            << term;
    }
}

// The forced value must match as a whole: "sixels" is refused, and sixel is then chosen because
// VT340_DA lists the 4.
TEST(ProtocolChoice, ABadForcedValueIsToldAndTheTerminalDecides) {
    const TermChoice choice =
        choose_protocol(env_of("xterm", "", Multiplexer::none, "sixels"), answers_from(VT340_DA));
    EXPECT_EQ(choice.protocol, TermProtocol::sixel);
    EXPECT_NE(choice.warning.find("MORVEL_TERMINAL=sixels"), std::string::npos) << choice.warning;
}

TEST(ProtocolChoice, ABadForcedValueIsToldPrintable) {
    // With no answers the fallback is symbols, which also shows that the leading "kitty" in the
    // bad value isn't taken as a match.
    const TermChoice choice =
        choose_protocol(env_of("xterm", "", Multiplexer::none, "kitty\x1b[2J"), TermAnswers{});
    EXPECT_EQ(choice.protocol, TermProtocol::symbols);
    // The Esc must come out as the four characters \x1b. Printed raw, it would start a sequence
    // that clears the user's screen along with the message.
    EXPECT_EQ(choice.warning, "morvel: MORVEL_TERMINAL=kitty\\x1b[2J is not kitty, sixel, iterm "
                              "or symbols; choosing from the terminal");
}

TEST(ProtocolChoice, SizesFromTheAnswers) {
    // Both size reports give the height before the width: 6;17;9 is a cell 9 wide and 17 high, and
    // 4;408;720 a text area 720 wide and 408 high.
    const TermAnswers a = answers_from("\x1b[6;17;9t\x1b[4;408;720t\x1b[?62;c");
    EXPECT_TRUE(a.answered);
    EXPECT_EQ(a.cell_width, 9);
    EXPECT_EQ(a.cell_height, 17);
    EXPECT_EQ(a.width_px, 720);
    EXPECT_EQ(a.height_px, 408);
    // Malformed, missing and absurd values are ignored.
    const TermAnswers bad =
        answers_from("\x1b[6;;9t\x1b[6;0;9t\x1b[6;99999999;9t\x1b[4;x;1t\x1b[5;2;3t");
    // One bad number drops the whole report: the first three have a valid width of 9 with a
    // missing, zero or huge height, and cell_width still stays 0. The last report begins with 5,
    // which is neither the cell nor the text area.
    EXPECT_FALSE(bad.answered);
    EXPECT_EQ(bad.cell_width, 0);
    EXPECT_EQ(bad.cell_height, 0);
    EXPECT_EQ(bad.width_px, 0);
    // A "4" as the terminal's class is no sixel.
    EXPECT_FALSE(answers_from("\x1b[?4;1c").sixel);
}

TEST(ProtocolChoice, QueriesEndWithTheDeviceAttributes) {
    const std::string plain = term_queries(env_of("xterm-256color"));
    // The three bytes of the attributes query must come last. Terminals answer in order and nearly
    // all answer this one, so its reply shows that no answer to the earlier queries is still to
    // come.
    EXPECT_EQ(plain.rfind("\x1b[c"), plain.size() - 3);
    // The action q asks whether a picture of one 24-bit pixel would be accepted, without showing
    // it; AAAA is that pixel's three bytes in base64.
    EXPECT_NE(plain.find("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"), std::string::npos);
    EXPECT_NE(plain.find("\x1b[16t"), std::string::npos);
    const std::string tmux = term_queries(env_of("tmux-256color", "", Multiplexer::tmux));
    EXPECT_NE(tmux.find("\x1bPtmux;\x1b\x1b_G"), std::string::npos);
    // A wrapped query would end with Esc and a backslash, so this ending proves that the last
    // attributes query goes to tmux itself.
    EXPECT_EQ(tmux.rfind("\x1b[c"), tmux.size() - 3);
    // No queries where they would show as text, or where nothing depends on them.
    EXPECT_TRUE(term_queries(env_of("linux")).empty());
    EXPECT_TRUE(term_queries(env_of("dumb")).empty());
    EXPECT_TRUE(term_queries(env_of("")).empty());
    EXPECT_TRUE(term_queries(env_of("xterm-kitty", "", Multiplexer::none, "symbols")).empty());
}

// Inside a multiplexer the device attributes come twice when the pass-through works: the
// multiplexer's own answer first, then the terminal's outside; only the second tells that
// the pass-through queries are answered. The longer budget is for terminals the
// environment names as ones with pictures.
TEST(ProtocolChoice, ThroughAMultiplexerBothAnswersAreAwaited) {
    // Left without any window flag, so it serves as the plain case and as the base for the copies
    // below.
    const TermEnvironment tmux = env_of("tmux-256color", "", Multiplexer::tmux);
    EXPECT_EQ(term_attribute_replies_due(env_of("xterm")), 1);
    EXPECT_EQ(term_attribute_replies_due(tmux), 2);
    const TermAnswers own_only = answers_from("\x1b[?1;2c");
    EXPECT_EQ(own_only.attribute_replies, 1);
    // The kitty reply arrives between the two attribute replies. Whoever stopped reading at the
    // first would miss it and take the terminal for one without pictures.
    const TermAnswers both = answers_from(std::string("\x1b[?1;2c") + KITTY_OK + KITTY_DA);
    EXPECT_EQ(both.attribute_replies, 2);
    EXPECT_TRUE(both.kitty_graphics);
    TermEnvironment tmux_in_kitty = tmux;
    tmux_in_kitty.kitty_window = true;
    TermEnvironment tmux_in_xterm = tmux;
    tmux_in_xterm.xterm_window = true;
    // The window flag alone doesn't earn the longer budget: it takes a multiplexer and a named
    // terminal around it, and this case has only the second.
    TermEnvironment kitty_alone = env_of("xterm-kitty");
    kitty_alone.kitty_window = true;
    EXPECT_EQ(term_query_budget_ms(tmux_in_kitty), TERM_PASSTHROUGH_BUDGET_MS);
    EXPECT_EQ(term_query_budget_ms(tmux_in_xterm), TERM_PASSTHROUGH_BUDGET_MS);
    EXPECT_EQ(term_query_budget_ms(tmux), TERM_QUERY_BUDGET_MS);
    EXPECT_EQ(term_query_budget_ms(kitty_alone), TERM_QUERY_BUDGET_MS);
}

// XTSMGRAPHICS: the colour registers and the largest sixel picture, asked for only once the
// device attributes list sixel, through the pass-through inside a multiplexer.
TEST(ProtocolChoice, SixelLimitsFromXtsmgraphics) {
    // Each reply holds the item, the status and the values: item 1 is the colour registers, item 2
    // the picture's width and height, and status 0 means success.
    const TermAnswers a = answers_from("\x1b[?1;0;16S\x1b[?2;0;1000;1000S");
    EXPECT_EQ(a.colour_registers, 16);
    EXPECT_EQ(a.sixel_max_width, 1000);
    EXPECT_EQ(a.sixel_max_height, 1000);
    // Failures (status 3), missing values and absurd ones are ignored.
    const TermAnswers bad = answers_from("\x1b[?1;3;0S\x1b[?2;0;800S\x1b[?1;0;-5S\x1b[?2;0;x;9S");
    EXPECT_EQ(bad.colour_registers, 0);
    // The report with 800 but no height leaves the width at 0 too, so a half-known size isn't
    // mistaken for a limit.
    EXPECT_EQ(bad.sixel_max_width, 0);
    EXPECT_EQ(bad.sixel_max_height, 0);
    const std::string plain = term_sixel_queries(env_of("xterm"));
    // The attributes query closes this round as well, so a terminal that doesn't know the two
    // queries before it still sends something to end the wait.
    EXPECT_EQ(plain, "\x1b[?1;1;0S\x1b[?2;1;0S\x1b[c");
    const std::string tmux = term_sixel_queries(env_of("tmux-256color", "", Multiplexer::tmux));
    EXPECT_EQ(tmux.find("\x1bPtmux;\x1b\x1b[?1;1;0S"), 0U);
    EXPECT_EQ(tmux.rfind("\x1b[c"), tmux.size() - 3);
    // The scale keeps the picture within the size told.
    TermAnswers limits;
    limits.sixel_max_width = 1000;
    limits.sixel_max_height = 1000;
    // Scale 3 gives 960 x 600, within 1000 x 1000, while 4 would be 1280 wide. Below, 640 x 480 at
    // 2 would also be 1280 wide, so it drops to 1.
    EXPECT_EQ(sixel_scale_within_limits(320, 200, 5, limits), 3);
    EXPECT_EQ(sixel_scale_within_limits(640, 480, 2, limits), 1);
    EXPECT_EQ(sixel_scale_within_limits(1200, 200, 2, limits), 1) << "never below 1";
    // Limits of 0 mean that none were told, so the wanted scale stays as it is.
    EXPECT_EQ(sixel_scale_within_limits(320, 200, 5, TermAnswers{}), 5);
}

TEST(PixelFit, TheLargestWholeScaleThatFits) {
    // The table holds references to these three, so they must be declared before it and outlive
    // it.
    TermAnswers none;
    TermAnswers cells = answers_from("\x1b[6;16;8t");
    TermAnswers area = answers_from("\x1b[4;500;700t");
    struct Case {
        const char* name;
        // A width_px and height_px of 0 mean that the size in pixels is unknown, and the answers
        // are used instead.
        int width, height, columns, rows, width_px, height_px;
        const TermAnswers& answers;
        // A forced value of 0 stands for no MORVEL_SCALE.
        int forced, scale;
    };
    // One row's height is taken off before dividing. With 840 pixels in 25 rows about 806 remain,
    // enough for 4 x 200; with 800 only 768 remain, so the scale is 3. From the 8 x 16 cells, 100
    // x 40 make 800 x 640, and the width allows 2. A forced scale skips both the fit and the
    // terminal's size.
    const Case cases[] = {
        {"pixel size told by the terminal", 320, 200, 80, 25, 1280, 840, none, 0, 4},
        {"just under a step", 320, 200, 80, 25, 1279, 840, none, 0, 3},
        {"the last text row stays free", 320, 200, 80, 25, 1280, 800, none, 0, 3},
        {"height decides", 320, 200, 200, 50, 2000, 450, none, 0, 2},
        {"cell size times cells", 320, 200, 100, 40, 0, 0, cells, 0, 2},
        {"text area answered", 320, 200, 100, 40, 0, 0, area, 0, 2},
        {"the terminal's own size first", 320, 200, 100, 40, 960, 640, cells, 0, 3},
        {"nothing known", 320, 200, 80, 24, 0, 0, none, 0, 1},
        {"smaller than the screen", 640, 480, 80, 24, 600, 400, none, 0, 1},
        {"MORVEL_SCALE", 320, 200, 80, 24, 1280, 800, none, 2, 2},
        {"MORVEL_SCALE beyond the terminal", 320, 200, 80, 24, 640, 400, none, 5, 5},
        {"at most 16", 320, 200, 80, 24, 32000, 20000, none, 0, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixel_scale_for(c.width, c.height, c.columns, c.rows, c.width_px, c.height_px,
                                  c.answers, c.forced),
                  c.scale)
            << c.name;
    }
}

TEST(Passthrough, TmuxDoublesEveryEsc) {
    const std::string inner = "\x1b_Ga=T;AAAA\x1b\\";
    // Both Escs of the inner string are doubled, the one in its own ST included, so tmux doesn't
    // take that ST for the end of the wrapper. The closing Esc and backslash belong to the wrapper
    // and stay single.
    EXPECT_EQ(wrap_for_multiplexer(inner, Multiplexer::tmux),
              "\x1bPtmux;\x1b\x1b_Ga=T;AAAA\x1b\x1b\\\x1b\\");
    EXPECT_EQ(wrap_for_multiplexer(inner, Multiplexer::none), inner);
}

// What GNU screen passes on of a run of DCS strings: each string's contents up to its ST,
// an Esc followed by another Esc passed on as it is. Empty when the bytes are not DCS
// strings one after the other; longest sets the longest string's contents.
std::string screen_passes_on(const std::string& wrapped, std::size_t& longest) {
    std::string passed;
    longest = 0;
    std::size_t at = 0;
    while (at < wrapped.size()) {
        // Bytes outside a DCS string would reach screen itself, so they fail the whole run: the
        // empty result can't equal the non-empty inner string.
        if (wrapped.compare(at, 2, "\x1bP") != 0) {
            return "";
        }
        at += 2;
        std::size_t length = 0;
        for (;;) {
            if (at >= wrapped.size()) {
                return "";
            }
            // The ST is looked for at each byte, so in Esc, Esc, backslash the first Esc is
            // content and the other two end the string. That is how an inner ST can get through:
            // its Esc closes one string and its backslash opens the next.
            if (wrapped[at] == '\x1b' && at + 1 < wrapped.size() && wrapped[at + 1] == '\\') {
                at += 2;
                break;
            }
            passed.push_back(wrapped[at++]);
            ++length;
        }
        // Only contents are counted, without the opening Esc P and the ST.
        longest = std::max(longest, length);
    }
    return passed;
}

TEST(Passthrough, ScreenInStringsOf768BytesCutAtEverySt) {
    // Over 2000 bytes, so it has to be cut by length as well as at its final ST. The kitty-like
    // one has an ST in the middle, directly followed by a new command, which checks that nothing
    // is lost or added at the seam.
    const std::string sixel_like = "\x1bPq#0;2;0;0;0" + std::string(2000, '~') + "\x1b\\";
    const std::string kitty_like =
        "\x1b_Ga=T,m=1;" + std::string(900, 'A') + "\x1b\\\x1b_Gm=0;AA\x1b\\";
    for (const std::string& inner : {std::string(2000, 'q'), sixel_like, kitty_like}) {
        std::size_t longest = 0;
        const std::string wrapped = wrap_for_multiplexer(inner, Multiplexer::screen);
        // Comparing the whole output catches bytes lost, doubled or reordered at a cut; the length
        // check alone would not.
        EXPECT_EQ(screen_passes_on(wrapped, longest), inner);
        EXPECT_LE(longest, 768U);
    }
}

// Whether the screen fits the pixel area above the last text row: where it doesn't, the
// terminal would cut it or scroll its top away, and it is shown in symbols instead.
TEST(PixelScale, TheScreenFitsAboveTheLastRowOrNot) {
    struct Case {
        int scale, columns, rows, width_px, height_px;
        bool fits;
    };
    // Both sides must fit at the given scale. At 720 x 585 in 45 rows a row is 13 high and 572
    // remain: scale 2 needs 640 x 400 and fits, scale 3 needs 960 in width and doesn't. With 17
    // rows in 221 pixels 208 remain, enough for 200.
    const Case cases[] = {
        {1, 40, 12, 240, 156, false}, // xterm -ti vt340 -geometry 40x12
        {1, 30, 9, 300, 180, false},  // kitty in 300 x 180
        {1, 120, 45, 720, 585, true},  {2, 120, 45, 720, 585, true},
        {3, 120, 45, 720, 585, false}, {1, 54, 16, 324, 208, false}, // 208 - 13 < 200
        {1, 54, 17, 324, 221, true},   {1, 80, 24, 0, 0, true},      // nothing tells: as ever
    };
    for (const Case& c : cases) {
        // Empty answers leave the pixel size in the table as the only source.
        EXPECT_EQ(pixel_picture_fits(320, 200, c.scale, c.columns, c.rows, c.width_px, c.height_px,
                                     TermAnswers{}),
                  c.fits)
            << c.width_px << "x" << c.height_px << " at " << c.scale;
    }
}

} // namespace
