/*
 * Expands a block-compressed stream into a buffer whose size is known in advance, mixing literal
 * bytes, copies of earlier output and, in delta mode, copies from an older source buffer. Both
 * entry points run one shared loop and differ only in whether the delta parts are on. Each block
 * brings its own decode tables, then a symbol count, then the symbols. The output position and the
 * old-source prediction carry over from block to block.
 */
#include "Core/Basics/DataCheck.h"
#include "Services/Compress/CmpCodes.h"
#include "Services/Compress/CmpDict.h"
#include "Services/Compress/CmpHuff.h"
#include "Services/Compress/CmpIo.h"

#include <cstring>

namespace {

// The OR equals a sum only while the base has zeros in the low bits that the extra bits fill.
inline uint32_t CmpReadLength(CCmpBitReader& reader, unsigned code) {
    return s_baseLength[code] | reader.Read(s_extraBitsLength[code]);
}

inline uint32_t CmpReadDistance(CCmpBitReader& reader, unsigned code) {
    return CmpDistanceBase(code) | reader.Read(CmpDistanceExtraBits(code));
}

// The lowest bit of the symbol is the sign and the rest is a distance code: symbol 7 reads the
// magnitude of code 3 and negates it. The magnitude is widened to 64 bits first, so the negation
// cannot wrap.
inline int64_t CmpReadDelta(CCmpBitReader& reader, unsigned symbol) {
    const unsigned k = symbol >> 1;
    const int64_t magnitude = CmpDistanceBase(k) | reader.Read(CmpDistanceExtraBits(k));
    return (symbol & 1) ? -magnitude : magnitude;
}

[[gnu::always_inline]] inline uint32_t CmpDecodeSymbol(const CHuffDecodeTable& table, CCmpBitReader& reader) {
    reader.Refill();
    unsigned bits;
    const uint32_t sym = table.Decode(reader.Peek32(), &bits);
    reader.Consume(bits);
    return sym;
}

// Decodes blocks of either method until the output is full. Every size taken
// from the stream is checked against what exists before a byte is copied.
bool CmpDictDecode(CCmpBitReader& reader, uint8_t* output, size_t outputBytes, bool delta,
                   const uint8_t* oldSource, size_t oldSourceBytes) {
    const unsigned minLength = reader.Read(4) + 1;
    // This field is in the stream only in delta mode; reading it in plain mode would shift all
    // that follows.
    const unsigned minLengthOld = delta ? reader.Read(4) + 1 : 0;
    const unsigned litLenAlphabet = delta ? CMP_LITLEN_DELTA : CMP_LITLEN_PLAIN;
    // Old-source matches that follow within this many bytes of the previous one
    // move the prediction with them.
    const int64_t nearOld = static_cast<int64_t>(minLengthOld) + 255;

    CHuffDecodeTable litLen;
    CHuffDecodeTable distance;
    CHuffDecodeTable deltaTable;
    // Old-source offset that the next delta is added to. Literals and output copies advance it in
    // step with the output.
    int64_t predicted = 0;
    int64_t previous = 0;
    size_t pos = 0;
    while (pos < outputBytes) {
        if (!litLen.Read(reader, litLenAlphabet) || !distance.Read(reader, CMP_DISTANCE_CODES))
            return false;
        if (delta && !deltaTable.Read(reader, CMP_DELTA_CODES))
            return false;
        uint32_t symbols = (reader.Read(4) + 1) * CMP_BLOCK_UNIT;
        // The symbols run on a copy of the reader that nothing else sees, so
        // that its bits stay in registers.
        CCmpBitReader r = reader;
        for (; symbols && pos < outputBytes; --symbols) {
            const uint32_t sym = CmpDecodeSymbol(litLen, r);
            if (sym < CMP_LITERALS) {
                output[pos++] = static_cast<uint8_t>(sym);
                ++predicted;
                continue;
            }
            if (sym < CMP_LITLEN_PLAIN) {
                const size_t length = CmpReadLength(r, sym - CMP_LITERALS) + minLength;
                const uint32_t code = CmpDecodeSymbol(distance, r);
                DATA_CHECK(code < CMP_DISTANCE_CODES, false, "compressed data: distance code %u at %zu", code, pos);
                const uint32_t dist = CmpReadDistance(r, code);
                // The stored distance is one less than the real one, so `dist < pos` keeps the
                // source inside the output: at pos 5 the largest value is 4, which reaches byte 0.
                DATA_CHECK(length <= outputBytes - pos && dist < pos, false,
                           "compressed data: match of %zu bytes %u back at %zu of %zu", length, dist + 1, pos,
                           outputBytes);
                CmpCopyBack(output + pos, size_t{dist} + 1, length);
                pos += length;
                predicted += static_cast<int64_t>(length);
                continue;
            }
            // CMP_SYMBOL_INVALID lies above both ranges tested before, so bits that match no code
            // end here too.
            DATA_CHECK(delta && sym < CMP_LITLEN_DELTA, false, "compressed data: symbol %u at %zu", sym, pos);
            const size_t length = CmpReadLength(r, sym - CMP_LITLEN_PLAIN) + minLengthOld;
            const uint32_t deltaSym = CmpDecodeSymbol(deltaTable, r);
            DATA_CHECK(deltaSym < CMP_DELTA_CODES, false, "compressed data: delta code %u at %zu", deltaSym, pos);
            // 64-bit arithmetic: a position predicted past 4 GiB or a delta below
            // zero must fail the bound check, not wrap into the old source.
            const int64_t oldPos = predicted + CmpReadDelta(r, deltaSym);
            DATA_CHECK(length <= outputBytes - pos && oldPos >= 0 && static_cast<uint64_t>(oldPos) <= oldSourceBytes &&
                           length <= oldSourceBytes - static_cast<uint64_t>(oldPos),
                       false, "compressed data: old-source match of %zu bytes at %I64i of %zu", length, oldPos,
                       oldSourceBytes);
            memcpy(output + pos, oldSource + oldPos, length);
            pos += length;
            // With minLengthOld 4, nearOld is 259: a 10-byte match at 1000 after one at 900 sets
            // the prediction to 1010. After a jump of 5000 the prediction only advances by the
            // length, but `previous` still moves, so a second match near the new place takes the
            // prediction there.
            const int64_t gap = oldPos - previous;
            if (gap <= nearOld && gap >= -nearOld)
                predicted = oldPos + static_cast<int64_t>(length);
            else
                predicted += static_cast<int64_t>(length);
            previous = oldPos;
        }
        // The next block's tables start where the copy stopped, so its position must be handed
        // back.
        reader = r;
    }
    return true;
}

}  // namespace

// The null old source is never read, because the loop rejects old-source symbols when delta is
// off.
bool CmpDictDecompress(CCmpBitReader& reader, uint8_t* output, size_t outputBytes) {
    return CmpDictDecode(reader, output, outputBytes, false, nullptr, 0);
}

bool CmpDictDecompressDelta(CCmpBitReader& reader, uint8_t* output, size_t outputBytes, const uint8_t* oldSource,
                            size_t oldSourceBytes) {
    return CmpDictDecode(reader, output, outputBytes, true, oldSource, oldSourceBytes);
}
