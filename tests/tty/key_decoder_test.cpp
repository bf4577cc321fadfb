// The key decoder against a table of what the terminal families send, fed in the pieces a
// read may bring them in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/scan_codes.h"
#include "tty/key_decoder.h"

namespace {

// A pause of KEY_SEQUENCE_MS with nothing coming, between two pieces of input.
const std::string PAUSE = "<pause>";

// One row of the table that both table-driven tests run: the input as it arrives and the complete
// list of codes it must give. The name is printed when a row fails, since a loop runs them all.
struct DecoderCase {
    const char* name;
    std::vector<std::string> pieces; // each one read; PAUSE: the decoder's timer ran out
    // Compared whole and in order, so an extra code fails a case as surely as a missing one. An
    // extended key takes two entries, 0 and then its scan code.
    std::vector<int> codes;
};

// The two codes of an extended key: ext(59) gives {0, 59}.
std::vector<int> ext(int scan) {
    return {0, scan};
}
// Joins code lists so that a row reads as a sequence of keys: ext(59) + ext(60) gives {0, 59, 0,
// 60}. The left list is taken by value, so appending to it leaves the caller's list alone.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs the pieces through the caller's decoder, whose state carries over from one call to the
// next; a test can therefore stop in the middle of a sequence and go on later. Nothing here
// empties decoder.keys before or after.
std::vector<int> decode(const std::vector<std::string>& pieces, KeyDecoder& decoder) {
    std::vector<int> codes;
    for (const std::string& piece : pieces) {
        // The marker is told from input by its text alone, so no case can send the characters of
        // PAUSE as typed keys.
        if (piece == PAUSE) {
            key_decoder_timeout(decoder);
        } else {
            // The length goes along with the pointer because a piece may hold a NUL, as the three
            // bytes of "NUL is no key" do.
            key_decoder_feed(decoder, reinterpret_cast<const std::uint8_t*>(piece.data()),
                             piece.size());
        }
    }
    codes.assign(decoder.keys.begin(), decoder.keys.end());
    return codes;
}

// A table of data, one line a case: long by nature.
// NOLINTNEXTLINE(readability-function-size)
const std::vector<DecoderCase>& cases() {
    // Built at the first call and shared by both tests. Many rows for dropped input end in a plain
    // 'a': getting exactly {'a'} shows that nothing of the sequence leaked out as letters and that
    // the decoder was ready for the next key. Where that 'a' follows a hex escape it stands in a
    // literal of its own, since "\x07a" would be read as one longer escape.
    static const std::vector<DecoderCase> table = {
        // xterm: CSI and SS3 cursor keys, with modifiers ignored
        {"xterm arrows",
         {"\x1b[A\x1b[B\x1b[C\x1b[D"},
         ext(SCAN_UP) + ext(SCAN_DOWN) + ext(SCAN_RIGHT) + ext(SCAN_LEFT)},
        {"xterm application arrows", {"\x1bOA\x1bOD"}, ext(SCAN_UP) + ext(SCAN_LEFT)},
        {"xterm Ctrl+Up and Shift+Alt+Right",
         {"\x1b[1;5A\x1b[1;4C"},
         ext(SCAN_UP) + ext(SCAN_RIGHT)},
        {"xterm Home End",
         {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1;2H"},
         ext(SCAN_HOME) + ext(SCAN_END) + ext(SCAN_HOME) + ext(SCAN_END) + ext(SCAN_HOME)},
        {"xterm F1-F4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, ext(59) + ext(60) + ext(61) + ext(62)},
        {"xterm Shift+F1 and Ctrl+F4", {"\x1b[1;2P\x1b[1;5S"}, ext(59) + ext(62)},
        {"xterm F5-F12",
         {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
         ext(63) + ext(64) + ext(65) + ext(66) + ext(67) + ext(68) + ext(SCAN_F11) + ext(SCAN_F12)},
        {"xterm Ctrl+F5 and Shift+PgUp", {"\x1b[15;5~\x1b[5;2~"}, ext(63) + ext(SCAN_PGUP)},
        {"editing keys",
         {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
         ext(SCAN_INSERT) + ext(SCAN_DELETE) + ext(SCAN_PGUP) + ext(SCAN_PGDN)},
        // VT220 and the Linux console
        {"VT220 Home End F1-F4",
         {"\x1b[1~\x1b[4~\x1b[11~\x1b[12~\x1b[13~\x1b[14~"},
         ext(SCAN_HOME) + ext(SCAN_END) + ext(59) + ext(60) + ext(61) + ext(62)},
        {"Linux console F1-F5",
         {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
         ext(59) + ext(60) + ext(61) + ext(62) + ext(63)},
        {"Linux console unknown [[ key", {"\x1b[[Zq"}, {'q'}},
        // rxvt
        {"rxvt Home End", {"\x1b[7~\x1b[8~"}, ext(SCAN_HOME) + ext(SCAN_END)},
        {"rxvt Shift arrows",
         {"\x1b[a\x1b[b\x1b[c\x1b[d"},
         ext(SCAN_UP) + ext(SCAN_DOWN) + ext(SCAN_RIGHT) + ext(SCAN_LEFT)},
        {"rxvt Ctrl arrows", {"\x1bOa\x1bOd"}, ext(SCAN_UP) + ext(SCAN_LEFT)},
        {"rxvt Shift, Ctrl and Ctrl+Shift forms",
         {"\x1b[2$\x1b[5^\x1b[11^\x1b[3@"},
         ext(SCAN_INSERT) + ext(SCAN_PGUP) + ext(59) + ext(SCAN_DELETE)},
        // plain keys
        {"Enter as CR and as LF", {"\r\n"}, {KEY_ENTER, KEY_ENTER}},
        {"Backspace as DEL and as BS", {"\x7f\b"}, {KEY_BACKSPACE, KEY_BACKSPACE}},
        {"Tab and Shift+Tab", {"\t\x1b[Z"}, {KEY_TAB, KEY_TAB}},
        {"keypad in application mode",
         {"\x1bOM\x1bOk\x1bOm\x1bOj\x1bOo\x1bOp\x1bOy"},
         {KEY_ENTER, '+', '-', '*', '/', '0', '9'}},
        {"NUL is no key", {std::string("a\0b", 3)}, {'a', 'b'}},
        // Esc: alone once the timer runs out, else part of what follows
        {"lone Esc", {"\x1b", PAUSE}, {KEY_ESC}},
        {"no Esc before the timer ran out", {"\x1b"}, {}},
        {"Esc Esc", {"\x1b\x1b", PAUSE}, {KEY_ESC, KEY_ESC}},
        {"Alt+key gives the key", {"\x1bx"}, {'x'}},
        {"Esc after a key", {"q\x1b", PAUSE}, {'q', KEY_ESC}},
        // split reads are joined
        {"split after Esc", {"\x1b", "[A"}, ext(SCAN_UP)},
        {"split inside the parameters", {"\x1b[1", "5", "~"}, ext(63)},
        {"split after SS3", {"\x1bO", "P"}, ext(59)},
        {"split UTF-8", {"\xc3", "\xa9"}, {0x82}},
        // unknown sequences are dropped whole, never typed as letters
        {"unknown tilde number", {"\x1b[99~a"}, {'a'}},
        {"unknown final", {"\x1b[5za"}, {'a'}},
        {"keypad 5 (Begin)", {"\x1b[E\x1bOEa"}, {'a'}},
        {"device attributes reply", {"\x1b[?62;4;22ca"}, {'a'}},
        {"cell size reply", {"\x1b[6;16;8ta"}, {'a'}},
        {"kitty graphics reply", {"\x1b_Gi=31;OK\x1b\\a"}, {'a'}},
        {"OSC reply ended by BEL",
         {"\x1b]11;rgb:0000/0000/0000\x07"
          "a"},
         {'a'}},
        {"DCS reply split", {"\x1bP>|xterm(379)", "\x1b", "\\a"}, {'a'}},
        {"X10 mouse report", {"\x1b[M !!a"}, {'a'}},
        {"SGR mouse report", {"\x1b[<0;12;5Ma"}, {'a'}},
        {"overlong sequence", {"\x1b[" + std::string(500, '1') + "~a"}, {'a'}},
        {"sequence cut by the timer", {"\x1b[1", PAUSE, "A"}, {'A'}},
        {"sequence cut by a new Esc", {"\x1b[1\x1b[B"}, ext(SCAN_DOWN)},
        {"sequence cut by a control", {"\x1b[1\r"}, {KEY_ENTER}},
        {"string cut by Esc and a key", {"\x1b_Gi=1\x1b[A"}, ext(SCAN_UP)},
        // UTF-8 to code page 437
        {"accented letters", {"\xc3\xa9\xc3\x9f\xc3\x87"}, {0x82, 0xE1, 0x80}},
        {"block and Greek", {"\xe2\x96\x88\xce\xb1"}, {0xDB, 0xE0}},
        {"no CP437 code",
         {"\xe2\x82\xac"
          "a"},
         {'a'}},
        {"stray bytes",
         {"\x80\xbf\xfe\xff"
          "a"},
         {'a'}},
        {"truncated character",
         {"\xc3"
          "a"},
         {'a'}},
        {"overlong encoding",
         {"\xc0\xaf\xe0\x80\xaf"
          "a"},
         {'a'}},
        {"surrogate",
         {"\xed\xa0\x80"
          "a"},
         {'a'}},
        {"above U+10FFFF",
         {"\xf4\x90\x80\x80"
          "a"},
         {'a'}},
        {"truncated by the timer", {"\xe2\x96", PAUSE, "a"}, {'a'}},
        // typed ahead: every key, in order
        {"typed ahead",
         {"ab\x1b[Ac\x1bOP\r5\x7f\x1b[6~"},
         std::vector<int>{'a', 'b'} + ext(SCAN_UP) + std::vector<int>{'c'} + ext(59) +
             std::vector<int>{KEY_ENTER, '5', KEY_BACKSPACE} + ext(SCAN_PGDN)},
    };
    return table;
}

TEST(KeyDecoder, EveryTerminalFamilysSequences) {
    for (const DecoderCase& c : cases()) {
        // A new decoder for each case, as some end with input pending: the Esc left by "no Esc
        // before the timer ran out" would otherwise join the bytes of the next case.
        KeyDecoder decoder;
        EXPECT_EQ(decode(c.pieces, decoder), c.codes) << c.name;
        // The table holds several terminal replies, such as the device attributes one, and
        // keep_replies is left at its default here, so they must be dropped without being stored.
        EXPECT_TRUE(decoder.replies.empty()) << c.name << ": replies kept unasked";
    }
}

// Byte by byte, every case decodes as it does in one piece: no sequence depends on arriving
// in one read.
TEST(KeyDecoder, OneByteAtATimeGivesTheSame) {
    for (const DecoderCase& c : cases()) {
        std::vector<std::string> bytes;
        for (const std::string& piece : c.pieces) {
            // The marker stays whole; cut into bytes it would reach the decoder as seven typed
            // characters.
            if (piece == PAUSE) {
                bytes.push_back(PAUSE);
                continue;
            }
            for (const char b : piece) {
                // A string of one character, which holds for a NUL byte too. "\x1b[A" becomes
                // three pieces with no timeout between them, so the Esc must still be joined to
                // what follows.
                bytes.emplace_back(1, b);
            }
        }
        KeyDecoder decoder;
        EXPECT_EQ(decode(bytes, decoder), c.codes) << c.name;
    }
}

// Follows Ctrl+Left, "\x1b[1;5D", through three reads: waiting starts at the Esc, lasts through
// the parameters and ends with the final byte D. The plain 'a' before it leaves nothing pending.
TEST(KeyDecoder, WaitsOnlyInsideASequence) {
    KeyDecoder decoder;
    EXPECT_FALSE(key_decoder_waiting(decoder));
    decode({"a\x1b"}, decoder);
    EXPECT_TRUE(key_decoder_waiting(decoder));
    decode({"[1;5"}, decoder);
    EXPECT_TRUE(key_decoder_waiting(decoder));
    decode({"D"}, decoder);
    EXPECT_FALSE(key_decoder_waiting(decoder));
}

// Replies are kept in order of arrival, without the leading Esc and, for the "_G" string, without
// the closing Esc \. The keys typed around them still come out as keys.
TEST(KeyDecoder, KeepsTheTerminalsRepliesWhenAsked) {
    KeyDecoder decoder;
    decoder.keep_replies = true;
    const std::vector<int> codes =
        decode({"x\x1b[6;16;8t\x1b_Gi=31;OK\x1b\\", "\x1b[4;400;640t\x1b[?62;4c", "y"}, decoder);
    EXPECT_EQ(codes, (std::vector<int>{'x', 'y'}));
    EXPECT_EQ(decoder.replies,
              (std::vector<std::string>{"[6;16;8t", "_Gi=31;OK", "[4;400;640t", "[?62;4c"}));
}

// Input from the terminal must not make the decoder grow without bound: the number of replies, the
// length of each and the working buffer are all checked after a flood.
TEST(KeyDecoder, KeepsFewAndShortReplies) {
    KeyDecoder decoder;
    decoder.keep_replies = true;
    std::string flood;
    for (int i = 0; i < 100; ++i) {
        flood += "\x1b[?1c";
    }
    // One unbroken string of more than 10000 bytes, after the 100 short replies, to strain the
    // length limit as well as the count.
    flood += "\x1b_G" + std::string(10000, 'A') + "\x1b\\";
    decode({flood}, decoder);
    EXPECT_EQ(decoder.replies.size(), KEY_DECODER_MAX_REPLIES);
    for (const std::string& reply : decoder.replies) {
        EXPECT_LE(reply.size(), KEY_DECODER_MAX_REPLY + 1);
    }
    // Capacity is checked, not size, because a buffer emptied after the long reply could still
    // hold its memory. The factor leaves room for a container that grows in steps larger than it
    // needs.
    EXPECT_LE(decoder.sequence.capacity(), 4 * KEY_DECODER_MAX_REPLY);
}

} // namespace
