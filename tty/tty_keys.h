// The keys typed on the terminal, for every display that reads it: standard input read into
// one key decoder for the whole program, so that the same bytes give the same key codes
// whichever display reads them, and keys typed ahead wait there for the next read.
#pragma once

#include "tty/key_decoder.h"

// The decoder, for a display that also looks at the replies it keeps (keep_replies).
KeyDecoder& tty_key_decoder();
// Reads what standard input holds into the decoder; for when tty_wait said it has bytes.
// False at the end of input, on a read error or once the terminal is gone.
bool tty_keys_read();
// The next key decoded: 1-255, or 0 with the PC scan code of the extended key as the next
// one; -1 when none is queued.
int tty_keys_next();
// Milliseconds until the bytes of an unfinished sequence (a lone Esc, say) stop counting as
// one with what follows, 0 once that time is up; -1 when no sequence is under way.
int tty_keys_sequence_ms();
// For a wait that ended without input: once that time is up, a lone Esc becomes the Esc key
// and any other unfinished sequence is dropped. Does nothing before.
void tty_keys_time_out();
// One key in text mode, as a display's read_key gives it (screen/display.h): a terminal on standard
// input is in raw mode for the read (unechoed; Ctrl+C, Ctrl+Z and Ctrl+\ still raise their signals)
// and put back after it; bytes from a pipe or a file are decoded the same way. -1 once SIGINT,
// SIGTERM or SIGHUP came or standard input ended or failed, and from then on at once.
int tty_text_key();
