// The key_decoder harness's seeds: the key sequences of each terminal family, replies to the
// queries, text in UTF-8 and broken sequences, each read in two ways.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/seeds.h"

namespace fuzz_seeds {

// Terminal input: the key sequences of each terminal family, replies to the queries, text
// in UTF-8 and broken sequences; the first byte chooses the reads (0x80 keeps replies).
void key_decoder_seeds(Writer& out) {
    const std::vector<std::string> streams = {
        "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[1;5A\x1bOH\x1bOF\x1b[H\x1b[F",
        "\x1bOP\x1bOQ\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~\x1b[1;2P",
        "\x1b[1~\x1b[4~\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[[A\x1b[[E",
        "\x1b[7~\x1b[8~\x1b[a\x1bOd\x1b[2$\x1b[5^\x1b[11@",
        "ab\r\n\x7f\b\t\x1b[Z\x1b\x1b\x1bx\x1bOM\x1bOp",
        "\x1b[?62;4;22c\x1b[6;16;8t\x1b[4;400;640t\x1b_Gi=31;OK\x1b\\",
        "\x1b]11;rgb:0000/0000/0000\x07\x1bP>|xterm\x1b\\\x1b[M !!\x1b[<0;1;2M",
        "\xc3\xa9\xe2\x96\x88\xce\xb1\xe2\x82\xac\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xff",
        "\x1b[1\x1b[B\x1b[1\r\x1b_Gi=1\x1b[A\x1b[99~\x1bO5A",
        // Esc O with a final byte of no key, then broken by an Esc and by a control byte.
        "\x1bOZ\x1bO\x1b[A\x1bO\x01\x1bO1234567890A",
        // Numbers too long, parameters beyond what is kept, rxvt's '$' after no number.
        "\x1b[1234~\x1b[3;5~\x1b[" + std::string(80, '1') + "~\x1b[$\x1b[1;2$",
        // The look-alike letters: Greek small beta and mu, the ohm sign.
        "\xce\xb2\xce\xbc\xe2\x84\xa6",
        // UTF-8 cut short by ASCII, by an Esc and at the end; a NUL byte between.
        std::string("\xc3"
                    "A\xe2\x96\x1b[A\xf0\x9f"
                    "b\0c\xce",
                    13),
    };
    std::uint8_t seed = 0;
    for (const std::string& stream : streams) {
        for (const std::uint8_t first : {seed, static_cast<std::uint8_t>(seed | 0x80U)}) {
            Bytes input{first};
            input.insert(input.end(), stream.begin(), stream.end());
            out.put(input);
        }
        seed = static_cast<std::uint8_t>(seed + 37);
    }
}

} // namespace fuzz_seeds
