#include "Services/Compress/CmpDict2.h"

#include "Core/Basics/Assert.h"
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
bool CmpDict2NeedBits(CmpDict2State* s, unsigned bitCount, bool final) {
    ASSERT(bitCount <= 8 * sizeof(uint32_t));
    while (s->bitCount < bitCount) {
        if (s->inputBytes >= 4) {
            s->bits |= static_cast<uint64_t>(CmpLoadWord(s->input)) << (32 - s->bitCount);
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

uint32_t CmpDict2Take(CmpDict2State* s, unsigned bitCount) {
    if (!bitCount)
        return 0;
    const uint32_t v = static_cast<uint32_t>(s->bits >> (64 - bitCount));
    s->bits <<= bitCount;
    s->bitCount -= bitCount;
    return v;
}

uint32_t CmpDict2Peek32(const CmpDict2State* s) { return static_cast<uint32_t>(s->bits >> 32); }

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
    if (table.LongCodeSymbols() > CMP_DICT2_MAX_LONG_SYMBOLS || !table.Build())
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
                } else if (sym < CMP_LITLEN_PLAIN) {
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
                if (code >= CMP_DISTANCE_CODES) {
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
                if (s->distance > s->produced || s->distance > CMP_DICT2_HISTORY ||
                    s->current > s->totalUncompressedSize - s->produced) {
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
                    const uint8_t* src;
                    uint32_t n;
                    if (s->distance <= written) {
                        src = s->output - s->distance;
                        n = s->current;
                    } else {
                        const uint32_t back = s->distance - written;
                        if (back <= s->historyPos) {
                            src = s->history + s->historyPos - back;
                            n = std::min(s->current, back);
                        } else {
                            src = s->history + CMP_DICT2_HISTORY - (back - s->historyPos);
                            n = std::min(s->current, back - s->historyPos);
                        }
                    }
                    n = std::min(n, s->outputAvail);
                    // Forward byte copy: an overlapping source repeats data.
                    for (uint32_t i = 0; i < n; ++i)
                        s->output[i] = src[i];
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
                if (s->inputBytes) {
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
