// The TTEX writer: the run passes where they pay, then the remaining halves
// raw and split by component. It never writes common-block levels, terrain
// borders or the terrain kind.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/Ttex/ImgTtexCommon.h"

namespace {

// The longest run one code can carry. Lengths 2 to 17 fill the 16 values of the 4-bit field, and
// 18 has a short code of its own; PlanCost and WriteRuns must both split runs here.
constexpr unsigned MAX_RUN = 18;

// Appends bytes and bits to one array. Pending bits stay in m_bitWord until 32 are gathered, so
// FlushBits has to come before a Word or Bytes call that follows runs; otherwise those bytes would
// land ahead of the bits still held.
class CTtexOut {
public:
    CTtexOut(TArray<uint8_t>* out, bool bigEndian) : m_out(out), m_bigEndian(bigEndian) {}

    void Word(uint32_t v, unsigned bytes = 4) {
        // Swapping the value first lets the loop below emit the low byte first in both cases: a
        // 16-bit 0x0100 gives 00 01, or 01 00 for a big-endian target.
        if (m_bigEndian)
            v = bytes == 2 ? __builtin_bswap16(static_cast<uint16_t>(v)) : __builtin_bswap32(v);
        for (unsigned i = 0; i < bytes; ++i)
            m_out->Add(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Bytes(const uint8_t* p, size_t count) {
        const unsigned at = m_out->Count();
        m_out->SetCount(at + static_cast<unsigned>(count));
        std::memcpy(m_out->Data() + at, p, count);
    }
    // Most significant first into 32-bit words.
    void Bits(uint32_t value, unsigned n) {
        for (unsigned i = n; i-- > 0;) {
            m_bitWord = m_bitWord << 1 | ((value >> i) & 1);
            if (++m_bitCount == 32)
                FlushWord();
        }
    }
    void FlushBits() {
        if (m_bitCount) {
            // The pending bits move to the top and zeros fill the rest, so a lone 101 becomes
            // 0xa0000000. The count is 1 to 31 here, which keeps the shift below 32.
            m_bitWord <<= 32 - m_bitCount;
            FlushWord();
        }
    }
    unsigned Count() const { return m_out->Count(); }
    uint8_t* At(unsigned offset) { return m_out->Data() + offset; }

private:
    void FlushWord() {
        // Going through Word gives the bit words the target's byte order as well.
        Word(m_bitWord);
        m_bitWord = 0;
        m_bitCount = 0;
    }

    TArray<uint8_t>* m_out;
    bool m_bigEndian;
    uint32_t m_bitWord = 0;
    unsigned m_bitCount = 0;
};

struct TtexLevel {
    const uint8_t* bits;
    uint32_t format;
    uint32_t blockCount;
    TtexBlockLayout layout;
    // One byte per block, set once a pass has covered that half. Later plans step over marked
    // blocks and the raw loops leave them out.
    TArray<uint8_t> alphaDone, done;

    const uint8_t* Block(uint32_t i) const { return bits + size_t{i} * layout.bytes; }
    const uint8_t* Color(uint32_t i) const { return Block(i) + layout.colorOffset; }
};

// The class of each block a pass covers (0 for blocks it leaves), with the
// parameter; the blocks it steps over are those already marked.
struct PassPlan {
    // The alpha or colour written ahead of the runs; the transparent pass has none and leaves it
    // 0.
    uint32_t parameter = 0;
    TArray<uint8_t> classes;  // per block not stepped over, in order
    // Runs parallel to classes and leads from a plan position back to the block's index in the
    // level.
    TArray<uint32_t> blocks;
    unsigned covered = 0;
};

// Has to agree with WriteRuns, or the choice whether a pass pays rests on wrong sizes.
unsigned RunCodeBits(unsigned length) { return length == 1 ? 1 : length == MAX_RUN ? 2 : 6; }

// Counts the bits WriteRuns would emit, plus the parameter. Twenty blocks of class 1 with two-bit
// classes split into runs of 18 and 2, costing 2 + 2 and 6 + 2, so 12 bits.
uint64_t PlanCost(const PassPlan& plan, unsigned parameterBits, bool twoBitClasses) {
    uint64_t cost = parameterBits;
    for (unsigned i = 0; i < plan.classes.Count();) {
        unsigned j = i + 1;
        while (j < plan.classes.Count() && plan.classes[j] == plan.classes[i] && j - i < MAX_RUN)
            ++j;
        cost += RunCodeBits(static_cast<unsigned>(j - i)) + 1 + (twoBitClasses && plan.classes[i] ? 1 : 0);
        i = j;
    }
    return cost;
}

void WriteRuns(CTtexOut* out, const PassPlan& plan, bool twoBitClasses) {
    for (unsigned i = 0; i < plan.classes.Count();) {
        unsigned j = i + 1;
        while (j < plan.classes.Count() && plan.classes[j] == plan.classes[i] && j - i < MAX_RUN)
            ++j;
        // The leading bits tell the three forms apart: 1, 01, or 00 with a field. Length 2 goes
        // out as 001111 and length 17 as 000000.
        const unsigned length = static_cast<unsigned>(j - i);
        if (length == 1)
            out->Bits(1, 1);
        else if (length == MAX_RUN)
            out->Bits(1, 2);
        else
            out->Bits(17 - length, 6);  // "00" and 4 bits n of 17 - n
        // With two-bit classes, 0 stays a single 0 bit while 1 becomes 10 and 2 becomes 11, so the
        // first bit says whether a second follows.
        const uint8_t c = plan.classes[i];
        if (!twoBitClasses)
            out->Bits(c, 1);
        else if (!c)
            out->Bits(0, 1);
        else
            out->Bits(c == 1 ? 2 : 3, 2);
        i = j;
    }
}

// Lists the unmarked blocks in level order, all starting in class 0. Runs count positions in this
// list, not in the level, so they make sense only with the marks of the earlier passes applied.
void Collect(const TtexLevel& level, const TArray<uint8_t>& skip, PassPlan* plan) {
    for (uint32_t i = 0; i < level.blockCount; ++i) {
        if (!skip[i])
            plan->blocks.Add(i);
    }
    plan->classes.SetCount(plan->blocks.Count());
    for (uint8_t& c : plan->classes)
        c = 0;
}

// The most frequent non-zero value; a value wins only with a strictly
// greater count.
uint32_t MostFrequent(const uint32_t* counts, uint32_t values) {
    // Value 0 is left out because class 1 already stands for it in PlanAlpha. With no other value
    // present the result is 0.
    uint32_t best = 0, bestCount = 0;
    for (uint32_t v = 1; v < values; ++v) {
        if (counts[v] > bestCount) {
            best = v;
            bestCount = counts[v];
        }
    }
    return best;
}

PassPlan PlanTransparent(const TtexLevel& level) {
    PassPlan plan;
    Collect(level, level.done, &plan);
    for (unsigned k = 0; k < plan.blocks.Count(); ++k) {
        const uint8_t* c = level.Color(plan.blocks[k]);
        // All 16 indices are 3, and the first end point does not exceed the second. That order
        // selects the three-colour mode, where index 3 is transparent; in the other order it is an
        // opaque colour.
        if (ImgDxtLoad32(c + 4) == 0xffffffffu && ImgDxtLoad16(c) <= ImgDxtLoad16(c + 2)) {
            plan.classes[k] = 1;
            ++plan.covered;
        }
    }
    return plan;
}

// Passes 2 and 3: blocks whose alpha half is one value throughout.
PassPlan PlanAlpha(const TtexLevel& level, bool explicitAlpha) {
    PassPlan plan;
    Collect(level, level.alphaDone, &plan);
    TArray<int> values;
    values.SetCount(plan.blocks.Count());
    // -1 marks a half with mixed values, which stays in class 0.
    for (int& v : values)
        v = -1;
    uint32_t counts[256] = {};
    for (unsigned k = 0; k < plan.blocks.Count(); ++k) {
        const uint8_t* half = level.Block(plan.blocks[k]);
        if (explicitAlpha) {
            const unsigned first = half[0] & 0xf;
            bool uniform = true;
            // Two 4-bit texels per byte, the low nibble first.
            for (unsigned t = 0; t < 16 && uniform; ++t)
                uniform = ((half[t / 2] >> (4 * (t & 1))) & 0xf) == first;
            if (uniform)
                values[k] = static_cast<int>(first);
        } else {
            const uint64_t bits = ImgDxtLoadAlphaBits(half);
            const unsigned first = bits & 7;
            bool uniform = true;
            for (unsigned t = 1; t < 16 && uniform; ++t)
                uniform = ((bits >> (3 * t)) & 7) == first;
            if (uniform) {
                uint8_t palette[8];
                // Comparing the decoded alpha rather than the index lets blocks with different end
                // points share a class: 200 may be index 0 in one block and index 1 in another.
                ImgDxtDecodeAlphaPalette(palette, half[0], half[1]);
                values[k] = palette[first];
            }
        }
        if (values[k] >= 0)
            ++counts[values[k]];
    }
    plan.parameter = MostFrequent(counts, explicitAlpha ? 16 : 256);
    for (unsigned k = 0; k < plan.blocks.Count(); ++k) {
        // Class 1 is alpha 0 and class 2 the parameter. The test for a positive value keeps mixed
        // halves out before the cast to unsigned.
        if (values[k] == 0)
            plan.classes[k] = 1;
        else if (values[k] > 0 && static_cast<uint32_t>(values[k]) == plan.parameter)
            plan.classes[k] = 2;
        plan.covered += plan.classes[k] != 0;
    }
    return plan;
}

// The decoded colour of a colour half whose 16 indices are one index, when
// it is opaque.
bool UniformColor(const uint8_t* c, bool dxt1, uint32_t* rgb) {
    const uint32_t indices = ImgDxtLoad32(c + 4);
    const unsigned index = indices & 3;
    // The multiplication repeats the two bits 16 times, so index 2 must match 0xaaaaaaaa.
    if (indices != index * 0x55555555u)
        return false;
    uint32_t palette[4];
    ImgDxtDecodeColorPalette(palette, ImgDxtLoad16(c), ImgDxtLoad16(c + 2), dxt1);
    if (dxt1 && !(palette[index] >> 24))
        return false;
    *rgb = palette[index] & 0xffffff;
    return true;
}

// Sends a colour through the solid encoder and back, reading the result through the first texel's
// index. A colour survives the format exactly when it returns unchanged.
uint32_t SolidDecoded(uint32_t rgb, bool dxt1) {
    uint8_t half[8];
    ImgDxtEncodeSolidColorBlock(half, 0xff000000u | rgb, dxt1);
    uint32_t palette[4];
    ImgDxtDecodeColorPalette(palette, ImgDxtLoad16(half), ImgDxtLoad16(half + 2), dxt1);
    return palette[ImgDxtLoad32(half + 4) & 3] & 0xffffff;
}

PassPlan PlanColor(const TtexLevel& level) {
    PassPlan plan;
    Collect(level, level.done, &plan);
    const bool dxt1 = level.format == GR_FORMAT_DXT1;
    TArray<uint32_t> colors;
    TArray<int64_t> blockColor;
    blockColor.SetCount(plan.blocks.Count());
    for (int64_t& c : blockColor)
        c = -1;
    for (unsigned k = 0; k < plan.blocks.Count(); ++k) {
        uint32_t rgb;
        if (UniformColor(level.Color(plan.blocks[k]), dxt1, &rgb)) {
            blockColor[k] = rgb;
            colors.Add(rgb);
        }
    }
    if (!colors.Count())
        return plan;
    // Sorting puts equal colours side by side, so the loop below counts them as stretches. On a
    // tie the colour met first stays.
    colors.Sort();
    uint32_t best = colors[0];
    unsigned bestCount = 0;
    for (unsigned i = 0; i < colors.Count();) {
        unsigned j = i;
        while (j < colors.Count() && colors[j] == colors[i])
            ++j;
        if (j - i > bestCount) {
            best = colors[i];
            bestCount = j - i;
        }
        i = j;
    }
    // The reader rebuilds the colour with the solid encoder: keep only a
    // colour that the encoder's block gives back exactly.
    uint32_t parameter = best;
    // Follows the encoder's answer until it repeats, for at most 8 steps. The colour may drift
    // away from the most frequent one on the way.
    for (int round = 0; round < 8; ++round) {
        const uint32_t next = SolidDecoded(parameter, dxt1);
        if (next == parameter)
            break;
        parameter = next;
    }
    // The loop can also end by running out of rounds, so the result is tested again. Returning
    // here leaves covered at 0, and WriteBlockLevel then drops the pass.
    if (SolidDecoded(parameter, dxt1) != parameter)
        return plan;
    plan.parameter = parameter;
    for (unsigned k = 0; k < plan.blocks.Count(); ++k) {
        if (blockColor[k] == static_cast<int64_t>(parameter)) {
            plan.classes[k] = 1;
            ++plan.covered;
        }
    }
    return plan;
}

// Marks the blocks with a non-zero class in one or two lists; b may be null.
void MarkPlan(const PassPlan& plan, TArray<uint8_t>* a, TArray<uint8_t>* b) {
    for (unsigned k = 0; k < plan.blocks.Count(); ++k) {
        if (plan.classes[k]) {
            (*a)[plan.blocks[k]] = 1;
            if (b)
                (*b)[plan.blocks[k]] = 1;
        }
    }
}

// Tries the passes in flag order, all sharing one bit stream, then writes the halves left over.
// Returns the flags of the passes written; a plan that does not pay leaves no bits and no marks.
uint32_t WriteBlockLevel(CTtexOut* out, TtexLevel& level) {
    uint32_t flags = 0;
    const uint32_t format = level.format;
    if (TtexPassApplies(TTEX_LEVEL_TRANSPARENT, format)) {
        const PassPlan plan = PlanTransparent(level);
        // Each covered block saves an 8-byte half, 64 bits, so the runs must cost less than that.
        // Since the saving is a multiple of 32 bits, padding the last word can't push the payload
        // above the raw size.
        if (plan.covered && PlanCost(plan, 0, false) < 64ull * plan.covered) {
            flags |= TTEX_LEVEL_TRANSPARENT;
            WriteRuns(out, plan, false);
            MarkPlan(plan, &level.alphaDone, &level.done);
        }
    }
    // TtexPassApplies accepts at most one of these two for a format, as their format lists don't
    // overlap.
    for (const uint32_t flag : {TTEX_LEVEL_ALPHA4, TTEX_LEVEL_ALPHA8}) {
        if (!TtexPassApplies(flag, format))
            continue;
        const bool explicitAlpha = flag == TTEX_LEVEL_ALPHA4;
        const PassPlan plan = PlanAlpha(level, explicitAlpha);
        const unsigned parameterBits = explicitAlpha ? 4 : 8;
        if (plan.covered && PlanCost(plan, parameterBits, true) < 64ull * plan.covered) {
            flags |= flag;
            out->Bits(plan.parameter, parameterBits);
            WriteRuns(out, plan, true);
            // Only the alpha half is finished, so the colour half stays open for the colour pass
            // or the raw loop.
            MarkPlan(plan, &level.alphaDone, nullptr);
        }
    }
    // The second half of a 3DC block is another interpolated channel, not two end point colours
    // with 2-bit indices, so UniformColor can't read it.
    if (TtexPassApplies(TTEX_LEVEL_COLOR, format) && format != GR_FORMAT_3DC) {
        const PassPlan plan = PlanColor(level);
        if (plan.covered && PlanCost(plan, 24, false) < 64ull * plan.covered) {
            flags |= TTEX_LEVEL_COLOR;
            out->Bits(plan.parameter, 24);
            WriteRuns(out, plan, false);
            MarkPlan(plan, &level.done, nullptr);
        }
    }
    // Must precede the raw halves, which start on a fresh word after the runs.
    out->FlushBits();
    if (level.layout.alphaHalf) {
        for (uint32_t i = 0; i < level.blockCount; ++i) {
            if (!level.alphaDone[i])
                out->Bytes(level.Block(i), 8);
        }
    }
    if (level.layout.colorHalf) {
        // First the end point pairs of all remaining blocks, then all their index words. Bytes
        // copies them as stored, whatever the target.
        for (const unsigned part : {0u, 4u}) {
            for (uint32_t i = 0; i < level.blockCount; ++i) {
                if (!level.done[i])
                    out->Bytes(level.Color(i) + part, 4);
            }
        }
    }
    return flags;
}

// Copies first and swaps inside the output, so the caller's pixels stay untouched. With unit 2,
// bytes 12 34 become 34 12; a tail shorter than a unit is left as it is.
void WritePixels(CTtexOut* out, const uint8_t* bits, uint64_t bytes, unsigned unit, bool bigEndian) {
    const unsigned at = out->Count();
    out->Bytes(bits, static_cast<size_t>(bytes));
    if (!bigEndian || unit < 2)
        return;
    uint8_t* p = out->At(at);
    for (uint64_t i = 0; i + unit <= bytes; i += unit)
        std::reverse(p + i, p + i + unit);
}

}  // namespace

// Appends the file to out without clearing it. levels must hold levelCount pointers, largest level
// first, each to the full data of its level. The size checks return false before anything is
// appended.
bool ImgTtexWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height,
                  unsigned levelCount, TArray<uint8_t>* out, uint32_t platform, uint32_t flags) {
    if (width > IMG_MAX_SIDE || height > IMG_MAX_SIDE || !width || !height || !levelCount)
        return false;
    ASSERTMSG(format != GR_FORMAT_P_8, "tmpFormat != FORMAT_P_8");
    const uint32_t code = TtexCodeFromFormat(format);
    if (!code)
        ASSERT_NO_VALID_CASE(format);
    const bool bigEndian = ImgPlatformIsBigEndian(platform);
    CTtexOut file(out, bigEndian);

    char kind[4] = {'T', 'T', 'E', 'X'};
    if (flags & IMG_TEXTURE_FLAG_CUBE)
        kind[3] = 'C';
    else if (flags & IMG_TEXTURE_FLAG_P)
        kind[3] = 'P';
    else if (flags & IMG_TEXTURE_FLAG_U)
        kind[3] = 'U';
    else if (flags & IMG_TEXTURE_FLAG_T)
        kind[3] = 'T';
    uint32_t signature = static_cast<uint32_t>(static_cast<uint8_t>(kind[0])) |
                         static_cast<uint32_t>(static_cast<uint8_t>(kind[1])) << 8 |
                         static_cast<uint32_t>(static_cast<uint8_t>(kind[2])) << 16 |
                         static_cast<uint32_t>(static_cast<uint8_t>(kind[3])) << 24;
    // The first letter, 0x54, already has bit 2 set. Clearing gives 0x50, so the flags added next
    // can be read back; with both it is 0x56.
    signature &= ~TTEX_SIGNATURE_FLAGS;
    if (flags & IMG_TEXTURE_FLAG_NO_AUTO_DOWNSIZE)
        signature |= SIGNATURE_FLAG_NO_AUTO_DOWNSIZE;
    if (flags & IMG_TEXTURE_FLAG_HAND_AUTHORED_MIPS)
        signature |= SIGNATURE_FLAG_HAND_AUTHORED_MIPS;
    file.Word(signature);
    file.Word(code);
    file.Word(width, 2);
    file.Word(height, 2);

    const bool compressed = ImgFmtClassify(format) & IMG_FMT_COMPRESSED;
    const unsigned bitCount = ImgFmtGetBitCount(format);
    Coord2u dims = {width, height};
    for (unsigned i = 0; i < levelCount; ++i) {
        // Reserves the 8 head bytes, since the size and flags are known only after the payload is
        // written.
        const unsigned head = file.Count();
        file.Word(0);
        file.Word(0);
        const uint64_t levelSize = ImgCalcLevelSize(bitCount, ImgFmtGetBlockSize(format), dims, 0);
        uint32_t levelFlags = 0;
        if (compressed) {
            TtexLevel level;
            level.bits = levels[i];
            level.format = format;
            level.layout = TtexGetBlockLayout(format);
            level.blockCount = static_cast<uint32_t>(levelSize / level.layout.bytes);
            level.alphaDone.SetCount(level.blockCount);
            level.done.SetCount(level.blockCount);
            for (unsigned b = 0; b < level.blockCount; ++b)
                level.alphaDone[b] = level.done[b] = 0;
            levelFlags = WriteBlockLevel(&file, level);
        } else {
            WritePixels(&file, levels[i], levelSize, TtexSwapUnit(format), bigEndian);
        }
        // Counts from the head, so the 8 head bytes are included.
        const uint32_t bytes = file.Count() - head;
        ASSERT(bytes <= 2 * sizeof(uint32_t) + levelSize + 2 * sizeof(uint32_t) * 4);
        uint8_t* at = file.At(head);
        // These words are copied over the placeholders without passing through Word, so the swap
        // for big-endian targets is done here.
        const uint32_t words[2] = {bigEndian ? __builtin_bswap32(bytes) : bytes,
                                   bigEndian ? __builtin_bswap32(levelFlags) : levelFlags};
        std::memcpy(at, words, 8);
        // Halves each side but never below 1: 5 x 3 goes to 2 x 1, then 1 x 1.
        dims = {dims.x >> 1 ? dims.x >> 1 : 1, dims.y >> 1 ? dims.y >> 1 : 1};
    }
    return true;
}
