// A periodic tick that ends the browsing loop's key wait, for frames in motion: the wait
// reports it through the watch's drain as WATCH_TICK (screen/file_watch.h), so that every
// display's wait that follows the watch follows the tick too. Off until set.
#pragma once

// Ticks every ms milliseconds from now on (0 or less: no ticks).
void screen_tick_every(int ms);
// The period set, 0 when off.
int screen_tick_period_ms();
// How long a wait may block before the next tick: -1 when off, else milliseconds (0: due).
int screen_tick_timeout_ms();
// True when a tick is due; it is then taken, and the next falls due one period after it (or
// one period from now when the wait was late by more than a period, so ticks never bunch up).
bool screen_tick_take();
// Scripted ticks, for a display whose script says when time passes (the in-memory one): the
// clock then never makes a tick due, and screen_tick_take reports only ticks fired by
// screen_tick_fire (one each), while ticks are on.
void screen_tick_scripted(bool on);
void screen_tick_fire();
