#include "formats/shape_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

// A bounded reader over the bytes of one draw: nothing is read past the end.
struct ByteCursor {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;

    [[nodiscard]] std::size_t left() const { return size - at; }
    std::int16_t i16() {
        const std::int16_t value = le_i16(data + at);
        at += 2;
        return value;
    }
};

// The writes of a span list, in the order the list makes them, so that the same pixels end
// up with the same colours as with one canvas call per span or run. Row writes go to the
// canvas at once; column writes (transposed) are gathered and handed over a batch at a time,
// so that the canvas can write neighbouring columns together. The colours of raw spans stay
// where they are in the data; those of run-coded spans are expanded into stage first, so that
// a span of many short runs is one write.
class WriteBatch {
  public:
    WriteBatch(Canvas& canvas, bool transposed) : canvas_(canvas), transposed_(transposed) {}
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    ~WriteBatch() { flush(); }

    // The count pixels of the span at (u, v), their colours at colours.
    void add(const std::uint8_t* colours, int count, int u, int v) {
        if (!transposed_) {
            // A row write is made at once: gathering it would cost more than the call it
            // saves. Nothing waits in stage after it, so stage starts over.
            canvas_row(canvas_, colours, count, u, v);
            staged_ = 0;
            return;
        }
        // Transposed, pixel (x, y) goes to (y, x): the span runs down column v from row u.
        writes_[used_++] = CanvasWrite{colours, v, u, count, 0};
        if (used_ == BATCH) {
            flush();
        }
    }
    // Makes room in stage for one whole run-coded span of count pixels, with the slack that
    // the wide moves below write past its end.
    void make_room(int count) {
        if (STAGE_BYTES - staged_ < static_cast<std::size_t>(count) + MAX_OVERSHOOT + 48) {
            flush();
        }
    }
    // Where the next bytes to stage go. A flush empties stage, so this is asked afresh after
    // every add, never kept across one.
    std::uint8_t* stage_end() { return stage_ + staged_; }
    // Keeps the n bytes from stage_end() until the next flush.
    void keep_staged(std::size_t n) { staged_ += n; }

    void flush() {
        if (used_ > 0) {
            canvas_write_batch(canvas_, writes_, used_, transposed_);
        }
        used_ = 0;
        staged_ = 0;
    }

  private:
    static constexpr int BATCH = 128;
    // The longest span has 16383 pixels, and a last run can carry it 126 past that.
    static constexpr std::size_t MAX_OVERSHOOT = MAX_RUN_PIXELS;
    static constexpr std::size_t STAGE_BYTES = 2 * (MAX_SPAN_PIXELS + MAX_OVERSHOOT + 16);

    Canvas& canvas_;
    bool transposed_;
    int used_ = 0;
    std::size_t staged_ = 0;
    CanvasWrite writes_[BATCH];
    std::uint8_t stage_[STAGE_BYTES];
};

// Hides a loop counter's progress from the optimiser. Without it gcc turns the 16-byte loops
// below back into memcpy and memset and inlines those as `rep movsq`, which costs more than
// the whole run for the short lengths met here.
inline void opaque(int& i) {
#if defined(__GNUC__)
    asm("" : "+r"(i));
#endif
}

// Expands a repeat run into stage, 16 bytes at a time (stage has room past the end).
void stage_repeat(std::uint8_t* out, std::uint8_t colour, int length) {
    const std::uint64_t pattern = colour * 0x0101010101010101ULL;
    alignas(16) const std::uint64_t wide[2] = {pattern, pattern};
    for (int i = 0; i < length; i += 16) {
        opaque(i);
        std::memcpy(out + i, wide, 16);
    }
}

// Copies a literal run into stage: 16 bytes at a time when the data has as many beyond the
// run, else byte by byte, so that nothing past the data is read.
void stage_literal(std::uint8_t* out, const ByteCursor& in, int length) {
    const std::uint8_t* from = in.data + in.at;
    if (in.left() >= static_cast<std::size_t>(length) + 16) {
        for (int i = 0; i < length; i += 16) {
            opaque(i);
            std::memcpy(out + i, from + i, 16);
        }
        return;
    }
    for (int i = 0; i < length; ++i) {
        opaque(i);
        out[i] = from[i];
    }
}

std::uint64_t load8(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

void store8(std::uint8_t* p, std::uint64_t v) {
    std::memcpy(p, &v, 8);
}

// Run-coded pixel data of one span: runs are drawn whole until count pixels are made; a run
// may carry the span past count. Returns false when the data ended inside the span, after
// drawing what there was.
//
// Runs are short (a few to a few dozen pixels) and repeat and literal runs alternate without
// a pattern, so a branch on the kind of run is mispredicted about every other run. Where the
// data has 33 bytes left, a run of up to 32 pixels is expanded without that branch: its first
// 32 pixels are both the colour repeated and the 32 bytes that follow the run byte, and the
// run's flag picks one by mask. Stage has room for the bytes written past the run's end.
bool decode_runs(ByteCursor& in, int count, int u, int v, WriteBatch& batch) {
    constexpr std::size_t FAST_BYTES = 33;
    // The whole span is expanded into stage and written once: even a run of 127 pixels costs
    // less staged than as a write of its own.
    batch.make_room(count);
    std::uint8_t* const stage = batch.stage_end();
    int produced = 0; // pixels of the span made so far, at stage
    bool complete = true;
    while (produced < count) {
        const std::size_t left = in.left();
        const std::uint8_t* p = in.data + in.at;
        std::uint8_t* out = stage + produced;
        if (left >= FAST_BYTES) {
            const unsigned run = p[0];
            const int length = static_cast<int>(run >> 1U);
            const std::uint64_t mask = 0 - static_cast<std::uint64_t>(run & 1U);
            const std::uint64_t pattern = (p[1] * 0x0101010101010101ULL) & mask;
            store8(out, pattern | (load8(p + 1) & ~mask));
            store8(out + 8, pattern | (load8(p + 9) & ~mask));
            store8(out + 16, pattern | (load8(p + 17) & ~mask));
            store8(out + 24, pattern | (load8(p + 25) & ~mask));
            if (length > 32) {
                if ((run & 1U) != 0) {
                    stage_repeat(out + 32, p[1], length - 32);
                } else {
                    if (left < 1 + static_cast<std::size_t>(length)) {
                        // A literal run cut off by the end of the data: what is there.
                        const int have = static_cast<int>(left - 1);
                        ByteCursor rest{in.data, in.size, in.at + 33};
                        stage_literal(out + 32, rest, have - 32);
                        in.at = in.size;
                        produced += have;
                        complete = false;
                        break;
                    }
                    ByteCursor rest{in.data, in.size, in.at + 33};
                    stage_literal(out + 32, rest, length - 32);
                }
            }
            // Two bytes for a repeat run, 1 + length for a literal one, chosen by mask: a
            // branch here would be mispredicted as often as the kind of run changes.
            in.at += 2 + (static_cast<std::size_t>(length - 1) & ~static_cast<std::size_t>(mask));
            produced += length;
            continue;
        }
        // Near the end of the data: one run at a time, reading only what is there.
        if (left < 1) {
            complete = false;
            break;
        }
        const std::uint8_t run = p[0];
        ++in.at;
        const int length = run >> 1U;
        if ((run & 1U) != 0) {
            if (in.left() < 1) {
                complete = false;
                break;
            }
            stage_repeat(out, in.data[in.at++], length);
        } else {
            const int have = static_cast<int>(std::min<std::size_t>(in.left(), length));
            stage_literal(out, in, have);
            in.at += static_cast<std::size_t>(have);
            if (have < length) {
                produced += have;
                complete = false;
                break;
            }
        }
        produced += length;
    }
    if (produced > 0) {
        batch.keep_staged(static_cast<std::size_t>(produced));
        batch.add(stage, produced, u, v);
    }
    return complete;
}

} // namespace

SpanListResult decode_spans(const std::uint8_t* data, std::size_t size, int x0, int y0, int hot_x,
                            int hot_y, bool transposed, Canvas& canvas) {
    ByteCursor in{data, size, 0};
    SpanListResult result;
    WriteBatch batch(canvas, transposed);
    while (in.left() >= 2) {
        const std::int16_t header = in.i16();
        if (header == 0) {
            result.closed = true;
            break;
        }
        if (in.left() < 4) {
            break;
        }
        const int dx = in.i16();
        const int dy = in.i16();
        const int count = header >> 1;
        const int u = wrap16(x0 + dx + hot_x);
        const int v = wrap16(y0 + dy + hot_y);
        if ((header & 1) != 0) {
            if (!decode_runs(in, count, u, v, batch)) {
                break;
            }
        } else if (count > 0) {
            const int have = static_cast<int>(std::min<std::size_t>(in.left(), count));
            batch.add(in.data + in.at, have, u, v);
            in.at += static_cast<std::size_t>(have);
            if (have < count) {
                break;
            }
        }
    }
    batch.flush();
    result.bytes_used = in.at;
    return result;
}

void decode_tile(const std::uint8_t* tile, int x0, int y0, bool transposed, Canvas& canvas) {
    for (int r = 0; r < TILE_SIZE; ++r) {
        // Upright, tile row r is screen row r; transposed, tile row r becomes screen column r.
        if (transposed) {
            canvas_column(canvas, tile + TILE_SIZE * r, TILE_SIZE, x0 + r, y0);
        } else {
            canvas_row(canvas, tile + TILE_SIZE * r, TILE_SIZE, x0, y0 + r);
        }
    }
}
