#include "Services/Compress/CmpDict2.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Compress/CmpCodes.h"
#include "Services/Compress/CmpIo.h"

#include <algorithm>
#include <cstring>

namespace {

enum : unsigned {
    STATE_HEADER,
    STATE_LITLEN_COUNT,
    STATE_LITLEN_ITEMS,
    STATE_DIST_COUNT,
    STATE_DIST_ITEMS,
    STATE_BLOCK_SIZE,
    STATE_SYMBOL,
    STATE_LENGTH_EXTRA,
    STATE_DISTANCE,
    STATE_DISTANCE_EXTRA,
    STATE_COPY,
    STATE_LITERAL,
    STATE_END,
    STATE_ERROR,
};

// Long codes beyond this many per table are refused: a valid table has at most
// 285 symbols.
constexpr unsigned CMP_DICT2_MAX_LONG_SYMBOLS = 512;

// Makes at least bitCount (at most 32) bits available. False when the call must
// stop for more input; after the final piece missing bits read as zero.
[[gnu::always_inline]] inline bool CmpDict2NeedBits(CmpDict2State* s, unsigned bitCount, bool final) {
    ASSERT(bitCount <= 8 * sizeof(uint32_t));
    while (s->bitCount < bitCount) {
        if (s->inputBytes >= 4) {
            s->bits |= static_cast<uint64_t>(BytesLoadLe32(s->input)) << (32 - s->bitCount);
            s->input += 4;
            s->inputBytes -= 4;
            s->bitCount += 32;
        } else if (final) {
            s->bitCount = bitCount;  // the buffer already holds zeros there
        } else {
            return false;
        }
    }
    return true;
}

[[gnu::always_inline]] inline uint32_t CmpDict2Take(CmpDict2State* s, unsigned bitCount) {
    if (!bitCount)
        return 0;
    const uint32_t v = static_cast<uint32_t>(s->bits >> (64 - bitCount));
    s->bits <<= bitCount;
    s->bitCount -= bitCount;
    return v;
}

[[gnu::always_inline]] inline uint32_t CmpDict2Peek32(const CmpDict2State* s) {
    return static_cast<uint32_t>(s->bits >> 32);
}

// Keeps the latest CMP_DICT2_HISTORY content bytes, in order from historyPos.
void CmpDict2SaveHistory(CmpDict2State* s, uint32_t written) {
    const uint8_t* end = s->output;
    if (written >= CMP_DICT2_HISTORY) {
        memcpy(s->history, end - CMP_DICT2_HISTORY, CMP_DICT2_HISTORY);
        s->historyPos = 0;
        return;
    }
    const uint8_t* src = end - written;
    const uint32_t first = std::min(written, CMP_DICT2_HISTORY - s->historyPos);
    memcpy(s->history + s->historyPos, src, first);
    memcpy(s->history, src + first, written - first);
    s->historyPos = (s->historyPos + written) % CMP_DICT2_HISTORY;
}

// The longest match: length code 28 (255, no extra bits) plus the largest
// minimum length a header can give (16).
constexpr uint32_t CMP_DICT2_LONGEST_MATCH = 255 + 16;
// Input the fast loop needs for one whole symbol: a literal/length code, its
// extra bits, a distance code and its extra bits, each refill one word.
constexpr uint32_t CMP_DICT2_FAST_INPUT = 4 * sizeof(uint32_t);

// The fast loop's bit buffer: refills take one word without a bounds check,
// the loop having made sure that enough are left.
struct CmpDict2FastBits {
    uint64_t bits;  // left-aligned
    unsigned count;
    const uint8_t* in;

    [[gnu::always_inline]] void Refill() {
        if (count < 32) {
            bits |= static_cast<uint64_t>(BytesLoadLe32(in)) << (32 - count);
            in += 4;
            count += 32;
        }
    }
    [[gnu::always_inline]] uint32_t Peek32() const { return static_cast<uint32_t>(bits >> 32); }
    [[gnu::always_inline]] uint32_t Take(unsigned n) {
        const uint32_t v = n ? static_cast<uint32_t>(bits >> (64 - n)) : 0;
        bits <<= n;
        count -= n;
        return v;
    }
};

// Copies n bytes (n at most `back`) that start `back` bytes before the
// current window, from the history ring; they may wrap past its end.
[[gnu::always_inline]] inline void CmpDict2CopyHistory(const CmpDict2State* s, uint8_t* dst, uint32_t back,
                                                       uint32_t n) {
    const uint32_t at = back <= s->historyPos ? s->historyPos - back : s->historyPos + CMP_DICT2_HISTORY - back;
    const uint32_t first = std::min(n, CMP_DICT2_HISTORY - at);
    memcpy(dst, s->history + at, first);
    memcpy(dst + first, s->history, n - first);
}

// Decodes whole symbols of the current block while the input holds enough
// words for any symbol and the window room for any match, so that nothing in
// the loop has to stop half-way; the working values live in locals, not in the
// state that every output byte could alias. Leaves the state at a symbol
// boundary, or failed, with the same checks and results as the step-by-step
// path.
void CmpDict2DecodeFast(CmpDict2State* s, const uint8_t* windowStart) {
    CmpDict2FastBits b{s->bits, s->bitCount, s->input};
    const uint8_t* const inFastEnd = s->input + s->inputBytes - CMP_DICT2_FAST_INPUT;
    uint8_t* out = s->output;
    uint8_t* const outFastEnd = out + s->outputAvail - CMP_DICT2_LONGEST_MATCH;
    uint32_t symbolsLeft = s->symbolsLeft;
    // Content bytes this loop may still produce.
    uint32_t contentLeft = s->totalUncompressedSize - s->produced;
    const uint32_t producedBefore = s->produced - static_cast<uint32_t>(s->output - windowStart);
    const unsigned minLength = s->minLength;
    const CHuffDecodeTable& litLen = s->litLen;
    const CHuffDecodeTable& distTable = s->dist;
    bool failed = false;

    while (symbolsLeft && contentLeft && b.in <= inFastEnd && out <= outFastEnd) {
        b.Refill();
        unsigned used;
        const uint32_t sym = litLen.Decode(b.Peek32(), &used);
        b.Take(used);
        --symbolsLeft;
        if (sym < CMP_LITERALS) {
            *out++ = static_cast<uint8_t>(sym);
            --contentLeft;
            continue;
        }
        if (!DATA_CHECK_OK(sym < CMP_LITLEN_PLAIN, "compressed data: symbol %u", sym)) {
            failed = true;
            break;
        }
        const unsigned lengthCode = sym - CMP_LITERALS;
        b.Refill();
        const uint32_t length = (s_baseLength[lengthCode] | b.Take(s_extraBitsLength[lengthCode])) + minLength;
        b.Refill();
        const uint32_t code = distTable.Decode(b.Peek32(), &used);
        b.Take(used);
        if (!DATA_CHECK_OK(code < CMP_DISTANCE_CODES, "compressed data: distance code %u", code)) {
            failed = true;
            break;
        }
        b.Refill();
        const uint32_t distance = (CmpDistanceBase(code) | b.Take(CmpDistanceExtraBits(code))) + 1;
        // The source must lie in the content and within the history kept;
        // the match must end inside the content.
        const uint32_t written = static_cast<uint32_t>(out - windowStart);
        if (!DATA_CHECK_OK(distance <= producedBefore + written && distance <= CMP_DICT2_HISTORY &&
                               length <= contentLeft,
                           "compressed data: match of %u bytes %u back after %u of %u", length, distance,
                           producedBefore + written, s->totalUncompressedSize)) {
            failed = true;
            break;
        }
        uint32_t n = length;
        if (distance > written) {
            const uint32_t back = distance - written;
            const uint32_t fromRing = std::min(n, back);
            CmpDict2CopyHistory(s, out, back, fromRing);
            out += fromRing;
            n -= fromRing;
        }
        CmpCopyBack(out, distance, n);
        out += n;
        contentLeft -= length;
    }

    const uint32_t consumed = static_cast<uint32_t>(b.in - s->input);
    const uint32_t wrote = static_cast<uint32_t>(out - s->output);
    s->bits = b.bits;
    s->bitCount = b.count;
    s->input = b.in;
    s->inputBytes -= consumed;
    s->output = out;
    s->outputAvail -= wrote;
    s->produced += wrote;
    s->symbolsLeft = symbolsLeft;
    if (failed)
        s->state = STATE_ERROR;
}

// Reads run items until the table is complete, then builds it.
bool CmpDict2ReadItems(CmpDict2State* s, CHuffDecodeTable& table, bool final, bool* failed) {
    while (!table.Complete()) {
        if (!CmpDict2NeedBits(s, 32, final))
            return false;
        unsigned bits;
        const unsigned item = HuffDecodeItem(CmpDict2Peek32(s), &bits);
        CmpDict2Take(s, bits);
        if (!table.AddItem(item)) {
            *failed = true;
            return true;
        }
    }
    if (!DATA_CHECK_OK(table.LongCodeSymbols() <= CMP_DICT2_MAX_LONG_SYMBOLS, "compressed data: %u long codes",
                       table.LongCodeSymbols()) ||
        !table.Build())
        *failed = true;
    return true;
}

}  // namespace

void CmpDict2Reset(CmpDict2State* s) {
    s->state = STATE_HEADER;
    s->bits = 0;
    s->bitCount = 0;
    s->produced = 0;
    s->historyPos = 0;
    s->symbolsLeft = 0;
    s->current = 0;
    s->distance = 0;
}

bool CmpDict2IsDone(const CmpDict2State* s) { return s->state == STATE_END; }

bool CmpDict2Decode(CmpDict2State* s, bool final) {
    ASSERT(s->input || !s->inputBytes);
    ASSERT(s->output || !s->outputAvail);
    ASSERT(s->totalUncompressedSize > 0);
    const uint32_t availAtEntry = s->outputAvail;
    // Stops the call where it is; the next call resumes the same state.
    auto suspend = [&] {
        CmpDict2SaveHistory(s, availAtEntry - s->outputAvail);
        return true;
    };

    for (;;) {
        switch (s->state) {
            case STATE_HEADER:
                if (!CmpDict2NeedBits(s, 8, final))
                    return suspend();
                CmpDict2Take(s, 4);  // the method: only plain streams come here
                s->minLength = CmpDict2Take(s, 4) + 1;
                s->state = STATE_LITLEN_COUNT;
                break;

            case STATE_LITLEN_COUNT:
            case STATE_DIST_COUNT: {
                const bool litLen = s->state == STATE_LITLEN_COUNT;
                if (litLen && s->produced == s->totalUncompressedSize) {
                    s->state = STATE_END;
                    break;
                }
                if (!CmpDict2NeedBits(s, 16, final))
                    return suspend();
                const uint32_t count = CmpDict2Take(s, 16);
                if (litLen)
                    s->litLen.Begin(count, CMP_LITLEN_PLAIN);
                else
                    s->dist.Begin(count, CMP_DISTANCE_CODES);
                s->state = litLen ? STATE_LITLEN_ITEMS : STATE_DIST_ITEMS;
                break;
            }

            case STATE_LITLEN_ITEMS:
            case STATE_DIST_ITEMS: {
                const bool litLen = s->state == STATE_LITLEN_ITEMS;
                bool failed = false;
                if (!CmpDict2ReadItems(s, litLen ? s->litLen : s->dist, final, &failed))
                    return suspend();
                s->state = failed ? STATE_ERROR : litLen ? STATE_DIST_COUNT : STATE_BLOCK_SIZE;
                break;
            }

            case STATE_BLOCK_SIZE:
                if (!CmpDict2NeedBits(s, 4, final))
                    return suspend();
                s->symbolsLeft = (CmpDict2Take(s, 4) + 1) * CMP_BLOCK_UNIT;
                s->state = STATE_SYMBOL;
                break;

            case STATE_SYMBOL: {
                if (s->inputBytes >= CMP_DICT2_FAST_INPUT && s->outputAvail >= CMP_DICT2_LONGEST_MATCH) {
                    CmpDict2DecodeFast(s, s->output - (availAtEntry - s->outputAvail));
                    if (s->state != STATE_SYMBOL)
                        break;
                }
                if (!s->symbolsLeft) {
                    s->state = STATE_LITLEN_COUNT;
                    break;
                }
                if (s->produced == s->totalUncompressedSize) {
                    s->state = STATE_END;
                    break;
                }
                if (!CmpDict2NeedBits(s, 32, final))
                    return suspend();
                unsigned bits;
                const uint32_t sym = s->litLen.Decode(CmpDict2Peek32(s), &bits);
                CmpDict2Take(s, bits);
                --s->symbolsLeft;
                if (sym < CMP_LITERALS) {
                    s->current = sym;
                    s->state = STATE_LITERAL;
                } else if (DATA_CHECK_OK(sym < CMP_LITLEN_PLAIN, "compressed data: symbol %u", sym)) {
                    s->current = sym - CMP_LITERALS;
                    s->state = STATE_LENGTH_EXTRA;
                } else {
                    s->state = STATE_ERROR;
                }
                break;
            }

            case STATE_LENGTH_EXTRA: {
                const unsigned extra = s_extraBitsLength[s->current];
                if (!CmpDict2NeedBits(s, extra, final))
                    return suspend();
                s->current = (s_baseLength[s->current] | CmpDict2Take(s, extra)) + s->minLength;
                s->state = STATE_DISTANCE;
                break;
            }

            case STATE_DISTANCE: {
                if (!CmpDict2NeedBits(s, 32, final))
                    return suspend();
                unsigned bits;
                const uint32_t code = s->dist.Decode(CmpDict2Peek32(s), &bits);
                CmpDict2Take(s, bits);
                if (!DATA_CHECK_OK(code < CMP_DISTANCE_CODES, "compressed data: distance code %u", code)) {
                    s->state = STATE_ERROR;
                    break;
                }
                s->distance = code;
                s->state = STATE_DISTANCE_EXTRA;
                break;
            }

            case STATE_DISTANCE_EXTRA: {
                const unsigned extra = CmpDistanceExtraBits(s->distance);
                if (!CmpDict2NeedBits(s, extra, final))
                    return suspend();
                s->distance = (CmpDistanceBase(s->distance) | CmpDict2Take(s, extra)) + 1;
                // The source must lie in the content and within the history kept;
                // the match must end inside the content.
                if (!DATA_CHECK_OK(s->distance <= s->produced && s->distance <= CMP_DICT2_HISTORY &&
                                       s->current <= s->totalUncompressedSize - s->produced,
                                   "compressed data: match of %u bytes %u back after %u of %u", s->current,
                                   s->distance, s->produced, s->totalUncompressedSize)) {
                    s->state = STATE_ERROR;
                    break;
                }
                s->state = STATE_COPY;
                break;
            }

            case STATE_COPY:
                while (s->current) {
                    if (!s->outputAvail)
                        return suspend();
                    const uint32_t written = availAtEntry - s->outputAvail;
                    uint32_t n = std::min(s->current, s->outputAvail);
                    if (s->distance <= written) {
                        CmpCopyBack(s->output, s->distance, n);
                    } else {
                        const uint32_t back = s->distance - written;
                        n = std::min(n, back);
                        CmpDict2CopyHistory(s, s->output, back, n);
                    }
                    s->current -= n;
                    s->produced += n;
                    s->outputAvail -= n;
                    s->output += n;
                }
                s->state = STATE_SYMBOL;
                break;

            case STATE_LITERAL:
                if (!s->outputAvail)
                    return suspend();
                *s->output++ = static_cast<uint8_t>(s->current);
                --s->outputAvail;
                ++s->produced;
                s->state = STATE_SYMBOL;
                break;

            case STATE_END:
                if (!DATA_CHECK_OK(!s->inputBytes, "compressed data: %u bytes after the end", s->inputBytes)) {
                    s->state = STATE_ERROR;
                    break;
                }
                return true;

            case STATE_ERROR:
                return false;

            default:
                ASSERT_NO_VALID_CASE(s->state);
                return false;
        }
    }
}
