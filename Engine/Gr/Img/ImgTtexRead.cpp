// The TTEX reader: a resumable state machine inside the decoding front that
// decodes straight into the caller's image, one level per PROGRESS.
//
// Block levels: the run passes (runs of transparent, constant-alpha and
// constant-colour blocks coded in a few bits), then the remaining halves raw
// and split by component; or the common half-block coding. Every run, count
// and byte of a level is checked against the level and its record: a file
// that breaks them is corrupt.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgDecodeInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/Ttex/ImgTtexCommon.h"

namespace {

// Decodes a texture through numbered states kept in TtexDetail, so the input may stop part-way and
// the next call carries on from there. ImgTtexDecode repeats Step until it needs input, needs the
// caller's image, finishes a level or fails. Step reads signature, format and size, then for each
// level a byte count and flags that choose a route: uncompressed pixels, common half-blocks, or
// run passes followed by raw pieces. On the last route two bit masks tell later stages which
// blocks are already settled. The numbering matters, as some steps move on by adding one to the
// state.
enum TtexState : uint32_t {
    TTEX_SIGNATURE = 0,
    TTEX_FORMAT = 1,
    TTEX_WIDTH = 2,
    TTEX_HEIGHT = 3,
    TTEX_HEADER = 4,
    TTEX_LEVEL_BYTES = 5,
    TTEX_LEVEL_FLAGS = 6,
    TTEX_TERRAIN_MARK = 7,
    TTEX_PASSES = 8,  // 8 to 15: the four run passes
    TTEX_RAW_ALPHA = 16,
    TTEX_RAW_ENDPOINTS = 17,
    TTEX_RAW_INDICES = 18,
    TTEX_TERRAIN_FIX = 19,
    TTEX_COMMON = 20,
    TTEX_UNCOMPRESSED = 22,
    TTEX_LEVEL_DONE = 23,
    TTEX_DONE = 24,
    TTEX_FAILED = 25,
};

// Steps inside a run pass.
enum TtexRunStep : uint32_t {
    RUN_PARAMETER,
    RUN_CODE,
    RUN_CODE_SECOND,
    RUN_LENGTH,
    RUN_CLASS,
    RUN_CLASS_SECOND,
};

// Steps inside a common half-block level.
enum TtexCommonStep : uint32_t {
    COMMON_TABLE,
    COMMON_CODE,
    COMMON_LITERAL,
};

// Indexed by pass, like PASS_PARAMETER_BITS: transparent, 4-bit alpha, 8-bit alpha, colour. The
// order is the order in the stream.
constexpr uint32_t PASS_FLAGS[4] = {TTEX_LEVEL_TRANSPARENT, TTEX_LEVEL_ALPHA4, TTEX_LEVEL_ALPHA8, TTEX_LEVEL_COLOR};
// Size of the one value read at the start of a pass and shared by all its runs; the transparent
// pass has none.
constexpr unsigned PASS_PARAMETER_BITS[4] = {0, 4, 8, 24};

// All that must survive a return for more input. It starts zeroed, which means state
// TTEX_SIGNATURE and masks not yet allocated.
struct TtexDetail {
    uint32_t state;
    // Size of the level's record, counted from levelStart and so including the 4 bytes of this
    // count itself.
    uint32_t levelBytes;
    uint32_t levelFlags;
    uint32_t levelWidth, levelHeight;
    uint32_t levelStart;     // consumed count at the start of the record
    uint32_t blockCount;
    uint32_t maskWords;
    // One bit per block, set when its alpha half needs no raw data.
    uint32_t* alphaDone;
    // One bit per block, set when its colour half needs no raw data.
    uint32_t* done;
    uint32_t maskCapacity;   // words of each mask
    // Run passes.
    uint32_t pass;
    uint32_t runStep;
    uint32_t runLength;
    uint32_t runClass;
    // The pass's alpha or colour; it stays in force until the next pass reads its own.
    uint32_t parameter;
    // Next block to handle, in the run passes and again in each raw stage; it goes back to 0
    // between them.
    uint32_t blockIndex;
    // Common half-blocks.
    uint32_t commonStep;
    // Blocks filled so far, counted apart for the first and the second half of the blocks.
    uint32_t rleBlockCount[2];
    uint32_t rleBlockIndex;
    // In a literal run this counts down the halves still to come.
    uint32_t rleLength;
    // Entries 0 to 3 serve the first half of a block, 4 to 7 the second.
    uint8_t common[8][8];
    uint32_t commonFill;
    uint8_t literal[8];
    uint32_t literalFill;
    // Raw halves and uncompressed levels.
    uint32_t rawFill;
    uint8_t raw[8];
    // Bytes of an uncompressed level read so far.
    uint32_t bytesDone;
    TtexBlockLayout layout;
};

[[gnu::always_inline]] inline TtexDetail* Detail(ImgDecoder* d) { return static_cast<TtexDetail*>(d->detail); }

[[gnu::always_inline]] inline bool Marked(const uint32_t* mask, uint32_t index) { return (mask[index >> 5] >> (index & 31)) & 1; }
[[gnu::always_inline]] inline void Mark(uint32_t* mask, uint32_t index) { mask[index >> 5] |= 1u << (index & 31); }

// The caller's image is an array of pointers, one for each level.
[[gnu::always_inline]] inline uint8_t* LevelBits(ImgDecoder* d) { return static_cast<uint8_t**>(d->bits)[d->level]; }
[[gnu::always_inline]] inline uint8_t* Block(ImgDecoder* d, uint32_t index) { return LevelBits(d) + size_t{index} * d->blockBytes; }

// The failed state sticks: later calls return an error without reading on.
uint32_t Corrupt(ImgDecoder* d, const char* message) {
    Detail(d)->state = TTEX_FAILED;
    return ImgDecodeFail(d, message);
}

// A level may not read past its record.
bool WithinRecord(ImgDecoder* d) {
    // Pushed-back bytes count as consumed but are not used yet, so they are taken off. Going
    // beyond the record is the error; stopping short of it passes.
    const TtexDetail* t = Detail(d);
    return d->consumed - d->reader.pushbackCount - t->levelStart <= t->levelBytes;
}

// What a run of a non-zero class writes into each of its blocks: one half
// (8 bytes at an offset) and the marks it sets. Class 0 writes nothing.
struct RunPattern {
    uint8_t half[DXT_HALF_BYTES];
    unsigned offset;
    bool alphaDone;
    bool done;
};

// The zeroed start matters: offset 0 and a half of zeros are the result wherever a case sets
// nothing else.
RunPattern MakePattern(const ImgDecoder* d, const TtexDetail* t) {
    RunPattern p = {};
    switch (t->pass) {
        case 0:
            // Transparent: the colour half in three-colour mode, every index 3.
            ImgDxtStore16(p.half, 0xfffe);
            // The first colour, 0xfffe, is below the second, 0xffff, which is what selects
            // three-colour mode; there index 3 is transparent.
            ImgDxtStore16(p.half + 2, 0xffff);
            ImgDxtStore32(p.half + 4, 0xffffffff);
            p.offset = t->layout.colorOffset;
            // Both marks are set, so later passes and the raw stages leave the block alone.
            p.alphaDone = p.done = true;
            break;
        case 1:
        case 2:
            // Class 1 keeps the zeroed half, which is alpha 0 in both alpha codings; class 2 takes
            // the pass's parameter.
            if (t->runClass == 2) {
                // Explicit alpha packs two 4-bit texels in a byte, so 0xA * 0x11 = 0xAA fills
                // both.
                if (t->pass == 1)
                    std::memset(p.half, static_cast<int>(t->parameter * 0x11), DXT_HALF_BYTES);
                else
                    ImgDxtSetSolidAlphaBlock(p.half, t->parameter);
            }
            // The colour half is still open, so done is left unset.
            p.alphaDone = true;
            break;
        case 3:
            // The parameter holds 24 bits of colour; the top byte is set to 0xff before encoding.
            ImgDxtEncodeSolidColorBlock(p.half, 0xff000000u | t->parameter, d->format == GR_FORMAT_DXT1);
            p.offset = t->layout.colorOffset;
            p.done = true;
            break;
    }
    return p;
}

// The mask a pass steps over: alpha passes skip blocks whose alpha is set.
const uint32_t* PassMask(const TtexDetail* t) { return t->pass == 1 || t->pass == 2 ? t->alphaDone : t->done; }

[[gnu::always_inline]] inline uint32_t SkipDone(const TtexDetail* t, uint32_t index) {
    const uint32_t* mask = PassMask(t);
    while (index < t->blockCount) {
        // Whole words of marked blocks at once.
        const uint32_t word = mask[index >> 5] >> (index & 31);
        if (!(word & 1))
            break;
        // With blocks 5, 6 and 7 marked and index 5, the inverted word has its lowest set bit at
        // 3, so index becomes 8. A full word is handled apart because counting the trailing zeros
        // of 0 is undefined.
        index += word == ~0u ? 32 : static_cast<uint32_t>(__builtin_ctz(~word));
    }
    // The jump of 32 can land beyond a last word that is only partly in use.
    return index < t->blockCount ? index : t->blockCount;
}

// The blocks the mask leaves free from index to the end of its mask word or
// of the level, as bits from bit 0; *span: how many blocks that covers.
[[gnu::always_inline]] inline uint32_t FreeBits(const uint32_t* mask, uint32_t index, uint32_t count, uint32_t* span) {
    // Needs index below count. Index 40 of 50 blocks is bit 8 of word 1: 24 bits are left in the
    // word but 10 blocks in the level, so the span is 10.
    const uint32_t bit = index & 31;
    *span = 32 - bit < count - index ? 32 - bit : count - index;
    const uint32_t free = ~mask[index >> 5] >> bit;
    // Bits beyond the level are cleared so they can't pass for free blocks. A span of 32 skips the
    // mask, as shifting a 32-bit value by 32 is undefined.
    return *span < 32 ? free & ((1u << *span) - 1) : free;
}

// The index after the n-th block (n >= 1) at or after index that the mask
// does not mark, counting whole words at a time; UINT32_MAX when the level
// ends first.
uint32_t SkipFree(const uint32_t* mask, uint32_t index, uint32_t n, uint32_t count) {
    // Blocks are counted by popcount until the word that holds the n-th one is reached.
    for (;;) {
        if (index >= count)
            return UINT32_MAX;
        uint32_t avail;
        uint32_t free = FreeBits(mask, index, count, &avail);
        const uint32_t ones = static_cast<uint32_t>(__builtin_popcount(free));
        // The n-th free block lies further on: take off this word's free blocks and go to the next
        // word.
        if (ones < n) {
            n -= ones;
            index += avail;
            continue;
        }
        // Clearing the lowest set bit n - 1 times leaves the wanted block lowest. With free bits
        // 1, 3 and 4 and n = 3, bits 1 and 3 go, bit 4 is left, and the result is index + 5.
        while (--n)
            free &= free - 1;
        return index + static_cast<uint32_t>(__builtin_ctz(free)) + 1;
    }
}

// One run of t->runLength blocks of class t->runClass from t->blockIndex,
// stepping over the blocks the pass skips. False when the level ends first.
bool ApplyRun(ImgDecoder* d) {
    TtexDetail* t = Detail(d);
    // Skipped blocks stay unmarked, so a later pass or the raw stages still supply their data.
    if (!t->runClass) {
        // Class 0 leaves its blocks as they are: only the position moves.
        const uint32_t next = SkipFree(PassMask(t), t->blockIndex, t->runLength, t->blockCount);
        if (next == UINT32_MAX)
            return false;
        t->blockIndex = next;
        return true;
    }
    const RunPattern p = MakePattern(d, t);
    const uint32_t* mask = PassMask(t);
    uint8_t* level = LevelBits(d) + p.offset;
    const uint32_t stride = d->blockBytes;
    uint32_t index = t->blockIndex;
    uint32_t n = t->runLength;
    // A mask word at a time: the free blocks of the word up to the run's
    // end get the half, then their marks are set together.
    while (n) {
        // Blocks written before this point stay written; the caller turns the false into a corrupt
        // file.
        if (index >= t->blockCount) {
            t->blockIndex = t->blockCount;
            return false;
        }
        const uint32_t word = index >> 5;
        const uint32_t bit = index & 31;
        uint32_t avail;
        // Taken before any mark of this word is set, since the mask stepped over is also one that
        // the run may update.
        uint32_t free = FreeBits(mask, index, t->blockCount, &avail);
        uint32_t marks = 0;
        uint32_t last = 0;
        for (; free && n; free &= free - 1, --n) {
            last = static_cast<uint32_t>(__builtin_ctz(free));
            std::memcpy(level + size_t{index + last} * stride, p.half, DXT_HALF_BYTES);
            // last counts from index, the mark from the start of the mask word, hence the added
            // bit.
            marks |= 1u << (bit + last);
        }
        if (p.alphaDone)
            t->alphaDone[word] |= marks;
        if (p.done)
            t->done[word] |= marks;
        // With blocks still owed, go on at the next word; otherwise stop right behind the last
        // block written, which may be in mid-word.
        index = n ? index + avail : index + last + 1;
    }
    t->blockIndex = index;
    return true;
}

// Next qualifying pass at or after t->pass; 4 when none.
void NextPass(ImgDecoder* d) {
    TtexDetail* t = Detail(d);
    // A pass has to be flagged in the level and also apply to the format; others take no bits from
    // the stream. The caller moves t->pass on first when a pass has ended.
    while (t->pass < 4 && !((t->levelFlags & PASS_FLAGS[t->pass]) && TtexPassApplies(PASS_FLAGS[t->pass], d->format)))
        ++t->pass;
    t->runStep = RUN_PARAMETER;
    t->blockIndex = 0;
}

// Reads the bit-coded runs of the four passes. A step moves on only after its read succeeds, so a
// call that ran out of input repeats the same read next time. Run lengths are coded as 1 for 1
// block, 01 for 18 blocks, and 00 with 4 bits for 2 to 17 blocks. The class follows the length.
uint32_t RunPasses(ImgDecoder* d) {
    TtexDetail* t = Detail(d);
    while (t->pass < 4) {
        uint32_t v;
        switch (t->runStep) {
            case RUN_PARAMETER:
                if (PASS_PARAMETER_BITS[t->pass] && !ImgDecodeReadBits(d, PASS_PARAMETER_BITS[t->pass], &t->parameter))
                    return IMG_DECODE_NEED_DATA;
                t->runStep = RUN_CODE;
                break;
            case RUN_CODE:
                // Marked blocks are stepped over before looking for the end of the pass: the
                // stream has no end code, and a pass is over when no free block remains.
                t->blockIndex = SkipDone(t, t->blockIndex);
                if (t->blockIndex >= t->blockCount) {
                    ++t->pass;
                    NextPass(d);
                    break;
                }
                if (!ImgDecodeReadBits(d, 1, &v))
                    return IMG_DECODE_NEED_DATA;
                if (v) {
                    t->runLength = 1;
                    t->runStep = RUN_CLASS;
                } else {
                    t->runStep = RUN_CODE_SECOND;
                }
                break;
            case RUN_CODE_SECOND:
                if (!ImgDecodeReadBits(d, 1, &v))
                    return IMG_DECODE_NEED_DATA;
                if (v) {
                    t->runLength = 18;
                    t->runStep = RUN_CLASS;
                } else {
                    t->runStep = RUN_LENGTH;
                }
                break;
            case RUN_LENGTH:
                if (!ImgDecodeReadBits(d, 4, &v))
                    return IMG_DECODE_NEED_DATA;
                // The 4 bits count downwards: 15 gives 2 blocks and 0 gives 17. Lengths 1 and 18
                // have the shorter codes.
                t->runLength = 17 - v;
                t->runStep = RUN_CLASS;
                break;
            case RUN_CLASS:
            case RUN_CLASS_SECOND: {
                if (!ImgDecodeReadBits(d, 1, &v))
                    return IMG_DECODE_NEED_DATA;
                // The alpha passes have three classes: 0 is class 0, 10 is class 1 and 11 is class
                // 2. The other passes use a single bit.
                const bool twoBits = t->pass == 1 || t->pass == 2;
                if (t->runStep == RUN_CLASS && twoBits && v) {
                    t->runStep = RUN_CLASS_SECOND;
                    break;
                }
                // In the second step the first bit is known to be 1, so the new bit adds to class
                // 1.
                t->runClass = t->runStep == RUN_CLASS_SECOND ? 1 + v : v;
                // Checked before the run is applied, so bits from beyond the record never write
                // blocks.
                if (!WithinRecord(d))
                    return Corrupt(d, "TTEX level reads past its record");
                if (!ApplyRun(d))
                    return Corrupt(d, "TTEX run passes the end of the level");
                t->runStep = RUN_CODE;
                break;
            }
        }
    }
    return IMG_DECODE_PROGRESS;
}

// Where a copy of raw pieces stands: the input left and the next block.
struct RawRun {
    // Points into the caller's input; CopyPieces and CopyPiecesAny move it along with avail.
    const uint8_t* in;
    uint32_t avail;
    uint8_t* level;  // the level's bits at the pieces' offset in a block
    uint32_t index;
};

// The pieces of the blocks the mask leaves, while whole pieces are there, a
// mask word at a time: a word without marks copies its 32 pieces without
// looking at each, a word with marks visits only its free blocks.
template <unsigned Bytes, unsigned Stride>
void CopyPieces(RawRun* run, const uint32_t* mask, uint32_t count) {
    // Local copies of the run's position, so each way out has to write them back.
    const uint8_t* in = run->in;
    uint32_t avail = run->avail;
    uint32_t i = run->index;
    while (i < count && avail >= Bytes) {
        uint32_t span;
        uint32_t free = FreeBits(mask, i, count, &span);
        uint8_t* out = run->level + size_t{i} * Stride;
        // All 32 bits can be free only when i starts a mask word and at least 32 blocks are left,
        // so this copy stays within the level. With less input than 32 pieces the loop below takes
        // the word instead.
        if (free == ~0u && avail >= 32 * Bytes) {
            for (unsigned k = 0; k < 32; ++k)
                std::memcpy(out + k * Stride, in + k * Bytes, Bytes);
            in += 32 * Bytes;
            avail -= 32 * Bytes;
            i += 32;
            continue;
        }
        for (; free; free &= free - 1) {
            const uint32_t b = static_cast<uint32_t>(__builtin_ctz(free));
            // Tested per piece, as the outer loop only made sure of one.
            if (avail < Bytes) {
                // The rest waits for more input, from this block on.
                run->in = in;
                run->avail = avail;
                run->index = i + b;
                return;
            }
            std::memcpy(out + size_t{b} * Stride, in, Bytes);
            in += Bytes;
            avail -= Bytes;
        }
        // Covers the marked blocks at the end of the word too.
        i += span;
    }
    run->in = in;
    run->avail = avail;
    run->index = i;
}

// The same copy for sizes without a template instance, one block at a time. It also stops at the
// first free block whose piece is not wholly there.
void CopyPiecesAny(RawRun* run, const uint32_t* mask, uint32_t count, unsigned bytes, uint32_t stride) {
    for (; run->index < count && run->avail >= bytes; ++run->index) {
        if (Marked(mask, run->index))
            continue;
        std::memcpy(run->level + size_t{run->index} * stride, run->in, bytes);
        run->in += bytes;
        run->avail -= bytes;
    }
}

// One raw piece (8 or 4 bytes) per block not yet marked, in block order.
uint32_t RawPieces(ImgDecoder* d, const uint32_t* mask, unsigned offset, unsigned bytes) {
    // mask, offset and bytes must be the same on every call of a stage, as blockIndex and rawFill
    // only make sense with them.
    TtexDetail* t = Detail(d);
    // The common case: whole pieces straight from the input.
    if (!t->rawFill && !d->reader.pushbackCount) {
        // Not used with a half-read piece or pushed-back bytes waiting: those come before the
        // bytes at d->in, and copying from there would put data in the wrong order.
        RawRun run = {d->in, d->inAvail, LevelBits(d) + offset, t->blockIndex};
        if (bytes == 8 && d->blockBytes == 16)
            CopyPieces<8, 16>(&run, mask, t->blockCount);
        else if (bytes == 4 && d->blockBytes == 16)
            CopyPieces<4, 16>(&run, mask, t->blockCount);
        else if (bytes == 4 && d->blockBytes == 8)
            CopyPieces<4, 8>(&run, mask, t->blockCount);
        else
            CopyPiecesAny(&run, mask, t->blockCount, bytes, d->blockBytes);
        // The copy went round the reader, so its input counters are brought up to date by hand.
        d->consumed += d->inAvail - run.avail;
        d->in = run.in;
        d->inAvail = run.avail;
        t->blockIndex = run.index;
    }
    // Finishes what is left, including a piece split between two inputs; rawFill keeps how many of
    // its bytes have come.
    for (; t->blockIndex < t->blockCount; ++t->blockIndex) {
        if (Marked(mask, t->blockIndex))
            continue;
        // On a shortage the record is checked first, so a level that has already overrun it fails
        // instead of asking for more.
        if (!ImgDecodeReadBytes(d, Block(d, t->blockIndex) + offset, bytes, &t->rawFill))
            return WithinRecord(d) ? IMG_DECODE_NEED_DATA : Corrupt(d, "TTEX level reads past its record");
        t->rawFill = 0;
    }
    if (!WithinRecord(d))
        return Corrupt(d, "TTEX level reads past its record");
    // The next raw stage starts again from the first block.
    t->blockIndex = 0;
    return IMG_DECODE_PROGRESS;
}

// Marks the border blocks in both masks before any pass runs, so the stream carries nothing for
// them; TerrainFix fills them at the end.
void TerrainMark(ImgDecoder* d) {
    TtexDetail* t = Detail(d);
    // Levels here are taken as square, with 4-pixel blocks: the same side counts rows and columns.
    const uint32_t side = t->levelWidth / 4;
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            if (TtexIsBorderBlock(x, y)) {
                Mark(t->alphaDone, y * side + x);
                Mark(t->done, y * side + x);
            }
        }
    }
}

// Has to run after the raw stages, because it builds border blocks from other blocks of the same
// level.
void TerrainFix(ImgDecoder* d) {
    const TtexDetail* t = Detail(d);
    const uint32_t side = t->levelWidth / 4;
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            const bool column = (TERRAIN_BORDERS >> (x % 32)) & 1;
            const bool row = (TERRAIN_BORDERS >> (y % 32)) & 1;
            if (!column && !row)
                continue;
            // Flipping the two low bits mirrors a position within its group of four: 4 and 7 trade
            // places, as do 5 and 6. A block on a border row and a border column is mirrored both
            // ways.
            const uint32_t sx = column ? x ^ 3 : x, sy = row ? y ^ 3 : y;
            TtexMirrorDxt3(Block(d, y * side + x), Block(d, sy * side + sx), column, row);
        }
    }
}

// Reads a table of common halves, then code bytes that each start a run of halves, copied from the
// table or given literally. The two halves of the blocks fill independently, so their runs may
// come in any mix.
uint32_t CommonLevel(ImgDecoder* d) {
    TtexDetail* t = Detail(d);
    const bool single = d->format == GR_FORMAT_DXT1 || d->format == GR_FORMAT_DXTA;
    // Four entries of 8 bytes for blocks with one half, eight entries for blocks with two.
    const uint32_t tableBytes = single ? 32 : 64;
    uint8_t byte;
    for (;;) {
        switch (t->commonStep) {
            case COMMON_TABLE:
                while (t->commonFill < tableBytes) {
                    if (!ImgDecodeReadStreamByte(d, &byte))
                        return IMG_DECODE_NEED_DATA;
                    t->common[t->commonFill / 8][t->commonFill % 8] = byte;
                    ++t->commonFill;
                }
                t->rleBlockCount[0] = 0;
                // A format with one half has its second count full from the start. The end test
                // then depends on the first alone, and a run for the second half fails the length
                // check below.
                t->rleBlockCount[1] = single ? t->blockCount : 0;
                t->commonStep = COMMON_CODE;
                break;
            case COMMON_CODE: {
                // The level has no end code; it ends when both halves of all blocks are filled.
                if (t->rleBlockCount[0] >= t->blockCount && t->rleBlockCount[1] >= t->blockCount) {
                    ImgDecodeDropStreamBytes(d);
                    return WithinRecord(d) ? IMG_DECODE_PROGRESS : Corrupt(d, "TTEX level reads past its record");
                }
                if (!ImgDecodeReadStreamByte(d, &byte))
                    return WithinRecord(d) ? IMG_DECODE_NEED_DATA : Corrupt(d, "TTEX level reads past its record");
                // Refused before its bits are taken apart.
                if (byte == 0xff)
                    return Corrupt(d, "TTEX common block code is invalid");
                // Bits 0 to 2 give 1 to 8 directly, or with bit 3 set a power of two from 8 to
                // 1024. Byte 0x5a has low bits 2 and bit 3 set, so its run is 1 << 5 = 32 blocks;
                // bit 6 picks the second half, and bits 4 and 5 give 1, which is table entry 4 + 1
                // = 5.
                t->rleLength = byte & 8 ? 1u << ((byte & 7) + 3) : (byte & 7) + 1u;
                t->rleBlockIndex = (byte >> 6) & 1;
                // Checking the whole run here lets both copy loops go without bounds checks.
                if (t->rleLength > t->blockCount ||
                    t->rleBlockCount[t->rleBlockIndex] + t->rleLength > t->blockCount)
                    return Corrupt(d, "TTEX common block run passes the end of the level");
                if (byte & 0x80) {
                    // A literal run brings its own bytes, so the table bits have no meaning in it.
                    if (byte & RLE_COMMON_MASK)
                        return Corrupt(d, "TTEX literal run names a common block");
                    t->literalFill = 0;
                    t->commonStep = COMMON_LITERAL;
                    break;
                }
                const uint8_t* half = t->common[t->rleBlockIndex * 4 + ((byte >> 4) & 3)];
                const unsigned offset = t->rleBlockIndex ? 8 : 0;
                for (uint32_t k = 0; k < t->rleLength; ++k)
                    std::memcpy(Block(d, t->rleBlockCount[t->rleBlockIndex]++) + offset, half, 8);
                break;
            }
            case COMMON_LITERAL: {
                const unsigned offset = t->rleBlockIndex ? 8 : 0;
                // rleLength and literalFill live in the detail, so a run can stop inside a half
                // and resume there.
                while (t->rleLength) {
                    while (t->literalFill < 8) {
                        if (!ImgDecodeReadStreamByte(d, &byte))
                            return WithinRecord(d) ? IMG_DECODE_NEED_DATA
                                                   : Corrupt(d, "TTEX level reads past its record");
                        t->literal[t->literalFill++] = byte;
                    }
                    std::memcpy(Block(d, t->rleBlockCount[t->rleBlockIndex]++) + offset, t->literal, 8);
                    t->literalFill = 0;
                    --t->rleLength;
                }
                t->commonStep = COMMON_CODE;
                break;
            }
        }
    }
}

// Uncompressed pixels in row order; swapped per unit on big-endian targets.
uint32_t Uncompressed(ImgDecoder* d) {
    TtexDetail* t = Detail(d);
    const uint32_t pixelBytes = d->bitsPerPixel / 8;
    const uint32_t total = t->levelWidth * t->levelHeight * pixelBytes;
    if (!ImgDecodeReadBytes(d, LevelBits(d), total, &t->bytesDone))
        return WithinRecord(d) ? IMG_DECODE_NEED_DATA : Corrupt(d, "TTEX level reads past its record");
    if (!WithinRecord(d))
        return Corrupt(d, "TTEX level reads past its record");
    // Swapping waits until the whole level is in; done on partial data, a resumed call would swap
    // some units twice.
    if (ImgPlatformIsBigEndian(d->platform) && pixelBytes > 1) {
        const unsigned unit = TtexSwapUnit(d->format);
        uint8_t* p = LevelBits(d);
        for (uint32_t i = 0; i + unit <= total; i += unit) {
            // Reverses the bytes of a unit in place: 11 22 33 44 becomes 44 33 22 11.
            for (unsigned a = 0, b = unit - 1; a < b; ++a, --b) {
                const uint8_t x = p[i + a];
                p[i + a] = p[i + b];
                p[i + b] = x;
            }
        }
    }
    t->bytesDone = 0;
    return IMG_DECODE_PROGRESS;
}

// Works out the level's size and block count and returns the next state: its flags, or the end of
// the texture.
uint32_t StartLevel(ImgDecoder* d) {
    TtexDetail* t = Detail(d);
    t->levelWidth = d->width >> d->level;
    t->levelHeight = d->height >> d->level;
    // A level smaller than one block ends the texture: with 4x4 blocks a 16x16 image has levels of
    // 16, 8 and 4, and the 2x2 one is not read.
    if (t->levelWidth < d->blockWidth || t->levelHeight < d->blockHeight || !t->levelWidth || !t->levelHeight)
        return TTEX_DONE;
    // Never past the levels the caller allocated or asked for.
    if (d->level >= ImgDecodeAllocatedLevels(d->bits) || (d->levels && d->level >= d->levels))
        return TTEX_DONE;
    d->blocksPerRow = (t->levelWidth + d->blockWidth - 1) / d->blockWidth;
    t->blockCount = d->blocksPerRow * ((t->levelHeight + d->blockHeight - 1) / d->blockHeight);
    t->maskWords = (t->blockCount + 31) / 32;
    return TTEX_LEVEL_FLAGS;
}

// Does the work of one state. A read that comes up short leaves the state as it is, so the next
// call enters the same case.
uint32_t Step(ImgDecoder* d) {
    TtexDetail* t = Detail(d);
    uint32_t v;
    switch (t->state) {
        case TTEX_SIGNATURE: {
            if (!ImgDecodeReadField(d, 4, &v))
                return IMG_DECODE_NEED_DATA;
            // The flag bits are taken off before the lookup, so one table entry serves a kind with
            // any mix of them.
            const uint32_t kind = v & ~TTEX_SIGNATURE_FLAGS;
            bool found = false;
            for (const TtexKind& k : g_ttexKinds) {
                if (k.code == kind) {
                    d->flags = k.flags;
                    found = true;
                }
            }
            if (!found)
                return Corrupt(d, "invalid TTEX file signature");
            // These add to the kind's flags, so they have to come after the lookup, which
            // overwrites d->flags.
            if (v & SIGNATURE_FLAG_NO_AUTO_DOWNSIZE)
                d->flags |= IMG_TEXTURE_FLAG_NO_AUTO_DOWNSIZE;
            if (v & SIGNATURE_FLAG_HAND_AUTHORED_MIPS)
                d->flags |= IMG_TEXTURE_FLAG_HAND_AUTHORED_MIPS;
            t->state = TTEX_FORMAT;
            return IMG_DECODE_PROGRESS;
        }
        case TTEX_FORMAT: {
            if (!ImgDecodeReadField(d, 4, &v))
                return IMG_DECODE_NEED_DATA;
            const uint32_t format = TtexFormatFromCode(v);
            // GR_FORMATS is the answer for a code that names no format.
            if (format == GR_FORMATS)
                return Corrupt(d, "invalid image format");
            if (format == GR_FORMAT_P_8)
                return Corrupt(d, "GR_FORMAT_P_8 is deprecated");
            // The block measures are set here because the size check and all later layout sums
            // depend on the format.
            d->format = format;
            d->bitsPerPixel = ImgFmtGetBitCount(format);
            const Coord2u block = ImgFmtGetBlockSize(format);
            d->blockWidth = block.x;
            d->blockHeight = block.y;
            d->blockBytes = ImgFmtGetBlockBytes(format);
            t->state = TTEX_WIDTH;
            return IMG_DECODE_PROGRESS;
        }
        case TTEX_WIDTH:
        case TTEX_HEIGHT:
            if (!ImgDecodeReadField(d, 2, &v))
                return IMG_DECODE_NEED_DATA;
            (t->state == TTEX_WIDTH ? d->width : d->height) = v;
            // The size can be judged only when both fields are in.
            if (t->state == TTEX_HEIGHT) {
                if (const char* bad = ImgDecodeCheckSize(d, d->format, d->width, d->height, 1, 1))
                    return Corrupt(d, bad);
            }
            // Width leads to height and height to the header state by their order in the enum.
            ++t->state;
            return IMG_DECODE_PROGRESS;
        case TTEX_HEADER: {
            // The caller now has format and size and must supply the image; until d->bits is set,
            // each call returns here again.
            if (!d->bits)
                return IMG_DECODE_HEADER;
            t->layout = TtexGetBlockLayout(d->format);
            const uint32_t blocks = ((d->width + d->blockWidth - 1) / d->blockWidth) *
                                    ((d->height + d->blockHeight - 1) / d->blockHeight);
            // Sized for level 0, which has the most blocks, so one allocation serves all levels. A
            // 100x60 image in 4x4 blocks has 25 * 15 = 375 blocks and needs 12 words.
            t->maskCapacity = (blocks + 31) / 32;
            t->state = TTEX_LEVEL_BYTES;
            return IMG_DECODE_PROGRESS;
        }
        case TTEX_LEVEL_BYTES:
            // The record starts at its byte count. Taking the position only before the first byte
            // of the field keeps it right when the field arrives in pieces.
            if (!d->reader.fieldFill)
                t->levelStart = d->consumed - d->reader.pushbackCount;
            if (!ImgDecodeReadField(d, 4, &v))
                return IMG_DECODE_NEED_DATA;
            // The smallest record is the byte count and the flags, 4 bytes each.
            if (v < 8)
                return Corrupt(d, "byte count for TtexLevel is too small");
            t->levelBytes = v;
            t->state = StartLevel(d);
            return IMG_DECODE_PROGRESS;
        case TTEX_LEVEL_FLAGS:
            if (!ImgDecodeReadField(d, 4, &v))
                return IMG_DECODE_NEED_DATA;
            t->levelFlags = v;
            // Progress of the level before must not leak into this one.
            t->blockIndex = 0;
            t->rawFill = 0;
            t->bytesDone = 0;
            if (!(ImgFmtClassify(d->format) & IMG_FMT_COMPRESSED)) {
                t->state = TTEX_UNCOMPRESSED;
                return IMG_DECODE_PROGRESS;
            }
            if (!(v & TTEX_LEVEL_COMMON_BLOCKS)) {
                // Allocated at the first level that needs them and used again by later ones. Only
                // the words of this level are cleared, which drops the marks of the level before.
                if (!t->alphaDone) {
                    t->alphaDone = static_cast<uint32_t*>(ImgDecodeAlloc(t->maskCapacity * 4));
                    t->done = static_cast<uint32_t*>(ImgDecodeAlloc(t->maskCapacity * 4));
                }
                std::memset(t->alphaDone, 0, t->maskWords * 4);
                std::memset(t->done, 0, t->maskWords * 4);
            }
            if (v & TTEX_LEVEL_COMMON_BLOCKS) {
                t->commonStep = COMMON_TABLE;
                t->commonFill = 0;
                t->state = TTEX_COMMON;
            } else {
                t->state = TTEX_TERRAIN_MARK;
            }
            return IMG_DECODE_PROGRESS;
        case TTEX_TERRAIN_MARK:
            // Tested again with the same arguments at TTEX_TERRAIN_FIX, so marking and filling go
            // together.
            if (TtexTerrainApplies(t->levelFlags, d->format, t->levelWidth, t->levelHeight))
                TerrainMark(d);
            t->pass = 0;
            NextPass(d);
            t->state = TTEX_PASSES;
            return IMG_DECODE_PROGRESS;
        case TTEX_PASSES: {
            const uint32_t result = RunPasses(d);
            if (result != IMG_DECODE_PROGRESS)
                return result;
            ImgDecodeRealign(d);
            // The passes leave it wherever they ended, and the raw stages begin at block 0.
            t->blockIndex = 0;
            t->state = TTEX_RAW_ALPHA;
            return IMG_DECODE_PROGRESS;
        }
        case TTEX_RAW_ALPHA:
            // Formats without an alpha half have no bytes for this stage.
            if (t->layout.alphaHalf) {
                const uint32_t result = RawPieces(d, t->alphaDone, 0, 8);
                if (result != IMG_DECODE_PROGRESS)
                    return result;
            }
            t->state = TTEX_RAW_ENDPOINTS;
            return IMG_DECODE_PROGRESS;
        case TTEX_RAW_ENDPOINTS:
        case TTEX_RAW_INDICES:
            if (t->layout.colorHalf) {
                // A colour half is two 16-bit endpoints and then 4 bytes of indices. The stream
                // holds the endpoints of all open blocks first, then their indices, so this case
                // runs twice with offsets 4 apart.
                const unsigned offset = t->layout.colorOffset + (t->state == TTEX_RAW_INDICES ? 4 : 0);
                const uint32_t result = RawPieces(d, t->done, offset, 4);
                if (result != IMG_DECODE_PROGRESS)
                    return result;
            }
            // Endpoints lead to indices and indices to the terrain fix by enum order.
            ++t->state;
            return IMG_DECODE_PROGRESS;
        case TTEX_TERRAIN_FIX:
            if (TtexTerrainApplies(t->levelFlags, d->format, t->levelWidth, t->levelHeight))
                TerrainFix(d);
            t->state = TTEX_LEVEL_DONE;
            return IMG_DECODE_PROGRESS;
        case TTEX_COMMON: {
            const uint32_t result = CommonLevel(d);
            if (result != IMG_DECODE_PROGRESS)
                return result;
            t->state = TTEX_LEVEL_DONE;
            return IMG_DECODE_PROGRESS;
        }
        case TTEX_UNCOMPRESSED: {
            ImgDecodeRealign(d);
            const uint32_t result = Uncompressed(d);
            if (result != IMG_DECODE_PROGRESS)
                return result;
            t->state = TTEX_LEVEL_DONE;
            return IMG_DECODE_PROGRESS;
        }
        default:
            ASSERT_NO_VALID_CASE(t->state);
            return IMG_DECODE_ERROR;
    }
}

}  // namespace

// Looks at the kind alone: the flag bits may have any value.
bool ImgTtexIsKind(uint32_t signature) {
    const uint32_t kind = signature & ~TTEX_SIGNATURE_FLAGS;
    for (const TtexKind& k : g_ttexKinds) {
        if (k.code == kind)
            return true;
    }
    return false;
}

// Called again and again with the same decoder. It returns progress after each level, so the
// caller can use that level before the next is read; shorter steps stay inside the loop.
uint32_t ImgTtexDecode(ImgDecoder* d) {
    if (!d->detail) {
        auto* detail = static_cast<TtexDetail*>(ImgDecodeAlloc(sizeof(TtexDetail)));
        std::memset(detail, 0, sizeof *detail);
        d->detail = detail;
    }
    TtexDetail* t = Detail(d);
    for (;;) {
        switch (t->state) {
            case TTEX_LEVEL_DONE:
                // From here d->level counts the finished levels, and it is also the index of the
                // next one.
                ++d->level;
                // Pushed-back bytes are input still to be read, so the file has not ended while
                // there are some.
                if (d->consumed >= d->fileSize && !d->reader.pushbackCount)
                    t->state = TTEX_DONE;
                else
                    t->state = TTEX_LEVEL_BYTES;
                // Once either side has shrunk to 0 there is no further level, even if bytes
                // remain.
                if (!(d->width >> d->level) || !(d->height >> d->level))
                    t->state = TTEX_DONE;
                // A level count given beforehand is kept; 0 means it is taken from what was
                // decoded.
                if (t->state == TTEX_DONE && !d->levels)
                    d->levels = d->level;
                return IMG_DECODE_PROGRESS;
            case TTEX_DONE:
                // Also reached from StartLevel, which can end the texture without passing through
                // TTEX_LEVEL_DONE again.
                if (!d->levels)
                    d->levels = d->level;
                return IMG_DECODE_DONE;
            case TTEX_FAILED:
                return IMG_DECODE_ERROR;
            default: {
                const uint32_t result = Step(d);
                if (result != IMG_DECODE_PROGRESS)
                    return result;
            }
        }
    }
}

void ImgTtexFree(ImgDecoder* d) {
    // There is no detail if decoding never began. The masks go first, since the detail holds the
    // pointers to them.
    if (TtexDetail* t = Detail(d)) {
        ImgDecodeRelease(t->alphaDone);
        ImgDecodeRelease(t->done);
    }
    ImgDecodeRelease(d->detail);
}
