// The session harness's key script: the script bytes of one input turned into the keys the
// memory display hands the viewer, with lines typed at the prompts and file changes
// queued between keys.
#pragma once

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"

namespace session_fuzz {

// Archive names the harness links to the input's archive: a path of exactly 79 characters,
// and one in a subdirectory with spaces and non-ASCII letters as the file system names it
// (UTF-8).
extern const std::string EXACT_79;
extern const std::string UNICODE_NAME;

// Types the line the choice names at the shape prompt or after "G"; false when input ends
// at the prompt instead.
bool push_session_line(std::uint8_t choice);
// Turns the script bytes into keys.
void push_script(InputReader& script);

} // namespace session_fuzz
