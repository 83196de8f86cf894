/*
 * Lays out, allocates, resizes, checks and frees images whose mip levels share one heap block with
 * a table of level pointers. Allocation takes two steps: ImgMemCalcLayout sizes the block and
 * settles the slot count, then ImgMemSetLevelSlots repeats the same walk to write the pointers, so
 * the two must stay in step. Cubes and volumes put a further pointer table ahead of equal 2D
 * blocks in the same allocation. The validity checks redo the arithmetic and compare it with the
 * stored pointers. No state is kept outside the blocks, so level and slot counts are read back
 * from the table itself.
 */
#include "Engine/Gr/Img/ImgMem.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/include/CoreMem.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

constexpr size_t IMG_SLOT_BYTES = sizeof(uint8_t*);
constexpr unsigned IMG_MIN_SLOTS = 12;
constexpr unsigned IMG_EXTRA_SLOTS = 5;
constexpr size_t IMG_MAX_SLACK = 4096;
// The face or slice pointer table ahead of a cube or volume block.
constexpr size_t IMG_CUBE_FACES = 6;

// The mask only works when alignment is a power of two: 100 rounded to 16 is 115 & ~15 = 112,
// while an aligned value stays as it is.
size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// Also true for 0, which is why CheckBlockSize tests for a non-zero side as well.
bool IsPow2(uint32_t v) { return !(v & (v - 1)); }

void CheckBlockSize(Coord2u blockSize) {
    ASSERTMSG(IsPow2(blockSize.x) && blockSize.x, "MathIsPow2(blockSize.x)");
    ASSERTMSG(IsPow2(blockSize.y) && blockSize.y, "MathIsPow2(blockSize.y)");
}

// The table runs at least five slots past the levels, which leaves null entries to end it and room
// for more levels in a later ImgMemSetLevels: 7 levels get 12 slots, 8 levels get 13 before
// rounding.
unsigned StandardSlots(unsigned levels) { return levels + IMG_EXTRA_SLOTS > IMG_MIN_SLOTS ? levels + IMG_EXTRA_SLOTS : IMG_MIN_SLOTS; }

// A request of 0 or of more than the full chain becomes the full chain, so later loops never run
// past the last level.
unsigned CutLevels(Coord2u blockSize, Coord2u dims, unsigned levels) {
    const unsigned full = ImgCalcLevelCount(blockSize, dims);
    return !levels || levels > full ? full : levels;
}

struct ImgFaceLayout {
    unsigned levels;
    unsigned slots;
    size_t total;
    size_t header;
    size_t faceBytes;  // total rounded up to 16
};

// ImgMemCalcLayout may raise face.slots while rounding the table, and the raised number is the one
// ImgMemSetLevelSlots and SlotsMatch must be given.
ImgFaceLayout CalcFace(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned levels) {
    ImgFaceLayout face;
    face.levels = CutLevels(blockSize, dims, levels);
    ASSERT(face.levels);
    face.slots = StandardSlots(face.levels);
    ImgMemCalcLayout(bitCount, blockSize, dims, face.levels, &face.slots, &face.total, &face.header,
                     IMG_MEM_ALIGNMENT);
    face.faceBytes = RoundUp(face.total, IMG_MEM_ALIGNMENT);
    return face;
}

void* AllocChecked(size_t bytes, int category, uint8_t tag, bool zeroFill) {
    ASSERT(bytes < MAX_ALLOC);
    return MemAlloc(tag, bytes, IMG_MEM_ALIGNMENT, zeroFill, __FILE__, __LINE__, category);
}

// A pointer table of `count` entries ahead of count equal blocks.
ImgBits* AllocTable(uint32_t format, Coord2u dims, unsigned levels, size_t count, int category) {
    const unsigned bits = ImgFmtGetBitCount(format);
    const Coord2u blockSize = ImgFmtGetBlockSize(format);
    const ImgFaceLayout face = CalcFace(bits, blockSize, dims, levels);
    const size_t header = RoundUp(count * IMG_SLOT_BYTES, IMG_MEM_ALIGNMENT);
    // Dividing rather than multiplying keeps the test itself from overflowing. The count is never
    // 0 here: cubes pass 6 and volumes assert dims.z.
    ASSERT(face.faceBytes <= (MAX_ALLOC - header) / count);
    auto* table = static_cast<ImgBits*>(AllocChecked(header + count * face.faceBytes, category, 1, false));
    uint8_t* base = reinterpret_cast<uint8_t*>(table) + header;
    // Each block gets its own complete slot table, while the pixels stay unset because the memory
    // is not zero-filled. It is all one allocation, so freeing the outer table frees every block.
    for (size_t i = 0; i < count; ++i) {
        table[i] = reinterpret_cast<ImgBits>(base + i * face.faceBytes);
        ImgMemSetLevelSlots(table[i], bits, blockSize, dims, face.levels, face.slots, face.header, IMG_MEM_ALIGNMENT);
    }
    return table;
}

// Whether one 2D layout sits at `block` within `usable` bytes.
bool SlotsMatch(const uint8_t* block, size_t usable, unsigned bits, Coord2u blockSize, Coord2u dims,
                unsigned levels, unsigned slots) {
    // The whole table has to lie within the usable bytes before any slot may be read.
    if (slots * IMG_SLOT_BYTES > usable)
        return false;
    const uint8_t* const* table = reinterpret_cast<const uint8_t* const*>(block);
    size_t offset = RoundUp(slots * IMG_SLOT_BYTES, IMG_MEM_ALIGNMENT);
    // Same walk as ImgMemSetLevelSlots, comparing instead of writing. Slots hold absolute
    // addresses, so a block copied byte for byte to another address does not match.
    for (unsigned level = levels; level-- > 0;) {
        if (table[level] != block + offset)
            return false;
        offset = RoundUp(offset + ImgCalcLevelSize(bits, blockSize, dims, level), IMG_MEM_ALIGNMENT);
    }
    for (unsigned s = levels; s < slots; ++s) {
        if (table[s])
            return false;
    }
    return true;
}

int ImgCategory() { return MemCategoryGetGrImg(); }

}  // namespace

// Counts halvings of the longer side, measured in blocks: 256 pixels in 4 x 4 blocks are 64
// blocks, giving 7 levels that end on a single block. Both sides are shifted by the width of the
// block.
unsigned ImgCalcLevelCount(Coord2u blockSize, Coord2u dims) {
    ASSERT(dims.x && dims.y);
    const unsigned s = MathHighBitPos(blockSize.x);
    uint32_t m = dims.x >> s > dims.y >> s ? dims.x >> s : dims.y >> s;
    if (!m)
        m = 1;
    const unsigned c = MathHighBitPos(m);
    // A side that is no power of two and has its second highest bit set gets one level more: 48
    // (binary 110000) has c = 5 and gives 7 levels, ending 3, 1, 1, whereas 40 (101000) gives 6.
    if (c > 0 && !IsPow2(m) && (m & (1u << (c - 1))))
        return c + 2;
    return c + 1;
}

unsigned ImgCalcFormatLevelCount(uint32_t format, Coord2u dims) {
    return ImgCalcLevelCount(ImgFmtGetBlockSize(format), dims);
}

// Each side is halved downwards, held at 1 and then rounded up to whole blocks. A 10 x 6 level in
// 4 x 4 blocks at 4 bits per pixel counts as 12 x 8, so 48 bytes. The level < 32 test avoids a
// shift by the full width of the type, which is undefined.
uint64_t ImgCalcLevelSize(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned level) {
    uint64_t w = level < 32 ? dims.x >> level : 0;
    uint64_t h = level < 32 ? dims.y >> level : 0;
    w = w ? w : 1;
    h = h ? h : 1;
    w = (w + blockSize.x - 1) & ~uint64_t{blockSize.x - 1};
    h = (h + blockSize.y - 1) & ~uint64_t{blockSize.y - 1};
    return w * h * bitCount / 8;
}

uint64_t ImgCalcFormatLevelSize(uint32_t format, Coord2u dims, unsigned level) {
    return ImgCalcLevelSize(ImgFmtGetBitCount(format), ImgFmtGetBlockSize(format), dims, level);
}

uint32_t ImgCalcPitch(uint32_t format, uint32_t width, unsigned level) {
    const Coord2u block = ImgFmtGetBlockSize(format);
    ASSERTMSG(block.x, "multiple");
    ASSERTMSG(IsPow2(block.x), "MathIsPow2(multiple)");
    uint32_t w = level < 32 ? width >> level : 0;
    w = w ? w : 1;
    w = (w + block.x - 1) & ~(block.x - 1);
    // Multiplying by block.y gives the bytes of a whole row of blocks: width 10 in 4 x 4 blocks at
    // 4 bits is 12 * 4 * 4 / 8 = 24. The product is formed in 64 bits so that it cannot wrap
    // before the division.
    return static_cast<uint32_t>(uint64_t{w} * block.y * ImgFmtGetBitCount(format) / 8);
}

void ImgCalcPitches(uint32_t format, uint32_t width, unsigned levels, uint32_t* pitchesOut) {
    for (unsigned level = 0; level < levels; ++level)
        pitchesOut[level] = ImgCalcPitch(format, width, level);
}

uint64_t ImgCalcChainSize(uint32_t format, Coord2u dims, unsigned levels) {
    const unsigned full = ImgCalcFormatLevelCount(format, dims);
    levels = !levels || levels > full ? full : levels;
    uint64_t total = 0;
    for (unsigned level = 0; level < levels; ++level)
        total += ImgCalcFormatLevelSize(format, dims, level);
    return total;
}

void ImgMemCalcLayout(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned levels, unsigned* levelSlots,
                      size_t* totalBytes, size_t* headerBytes, unsigned alignment) {
    // At least one slot must be left over, because the null after the last level is what stops
    // ImgMemCountLevels.
    ASSERT(*levelSlots > levels);
    const size_t header = RoundUp(*levelSlots * IMG_SLOT_BYTES, alignment);
    *levelSlots = static_cast<unsigned>(header / IMG_SLOT_BYTES);
    uint64_t offset = header;
    // Smallest level first. For 64 x 64 at 32 bits with 7 levels and 12 slots of 8 bytes, the
    // table takes 96 bytes, the 1 x 1 level sits at 96, 2 x 2 at 112, 4 x 4 at 128, and so on up
    // to 64 x 64 at 5568, for a total of 21952.
    for (unsigned level = levels; level-- > 0;)
        offset = RoundUp(offset + ImgCalcLevelSize(bitCount, blockSize, dims, level), alignment);
    *headerBytes = header;
    *totalBytes = static_cast<size_t>(offset);
}

// Has to receive the same dims, levels and alignment as ImgMemCalcLayout and the slot count and
// header it returned, or the pointers run past the memory that was sized.
void ImgMemSetLevelSlots(ImgBits block, unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned levels,
                         unsigned levelSlots, size_t headerBytes, unsigned alignment) {
    uint8_t* base = reinterpret_cast<uint8_t*>(block);
    size_t offset = headerBytes;
    for (unsigned level = levels; level-- > 0;) {
        block[level] = base + offset;
        offset = RoundUp(offset + ImgCalcLevelSize(bitCount, blockSize, dims, level), alignment);
    }
    for (unsigned s = levels; s < levelSlots; ++s)
        block[s] = nullptr;
}

ImgBits ImgMemAllocBits(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned levels, int category,
                        uint8_t tag, bool zeroFill) {
    // Checked first, because the size arithmetic rounds with masks that need power-of-two block
    // sides.
    CheckBlockSize(blockSize);
    levels = CutLevels(blockSize, dims, levels);
    ASSERT(levels);
    unsigned slots = StandardSlots(levels);
    size_t total, header;
    ImgMemCalcLayout(bitCount, blockSize, dims, levels, &slots, &total, &header, IMG_MEM_ALIGNMENT);
    auto block = static_cast<ImgBits>(AllocChecked(total, category, tag, zeroFill));
    ImgMemSetLevelSlots(block, bitCount, blockSize, dims, levels, slots, header, IMG_MEM_ALIGNMENT);
    return block;
}

ImgBits ImgMemAllocEx(uint32_t format, Coord2u dims, unsigned levels, int category, uint8_t tag, bool zeroFill) {
    return ImgMemAllocBits(ImgFmtGetBitCount(format), ImgFmtGetBlockSize(format), dims, levels, category, tag,
                           zeroFill);
}

ImgBits ImgMemAlloc(uint32_t format, Coord2u dims, unsigned levels, int category) {
    return ImgMemAllocEx(format, dims, levels, category, 1, false);
}

ImgBits* ImgMemAllocCube(uint32_t format, Coord2u dims, unsigned levels, int category) {
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    return AllocTable(format, dims, levels, IMG_CUBE_FACES, category);
}

ImgBits* ImgMemAllocCube(uint32_t format, Coord2u dims, unsigned levels) {
    return ImgMemAllocCube(format, dims, levels, ImgCategory());
}

ImgBits* ImgMemAllocVolume(uint32_t format, ImgDims3 dims, unsigned levels, int category) {
    ASSERT(!(ImgFmtClassify(format) & (IMG_FMT_PALETTED | IMG_FMT_COMPRESSED)));
    ASSERT(dims.z);
    // Each slice carries its own 2D chain, so the number of slices stays dims.z at every level
    // instead of halving with the other sides.
    return AllocTable(format, {dims.x, dims.y}, levels, dims.z, category);
}

unsigned ImgMemCountLevels(const ImgBits block) {
    unsigned count = 0;
    // The limit is 17 + 5 = 22 slots; the null slot kept by the layout normally ends the count
    // earlier.
    while (count < IMG_MAX_LEVELS + IMG_EXTRA_SLOTS && block[count])
        ++count;
    return count;
}

// Expects dims to describe the same image at its new top size, so that the smaller levels are
// shared. An unchanged level count returns at once, without looking at dims.
ImgBits ImgMemSetLevels(ImgBits block, uint32_t format, Coord2u dims, unsigned levels) {
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    const unsigned bits = ImgFmtGetBitCount(format);
    const Coord2u blockSize = ImgFmtGetBlockSize(format);
    levels = CutLevels(blockSize, dims, levels);
    ASSERT(levels);
    const unsigned prevLevels = ImgMemCountLevels(block);
    ASSERT(prevLevels);
    if (levels == prevLevels)
        return block;

    // The smallest level starts right behind the table, so its distance from the block gives the
    // slot count the block was made with.
    const unsigned slotCount =
        static_cast<unsigned>((block[prevLevels - 1] - reinterpret_cast<uint8_t*>(block)) / IMG_SLOT_BYTES);
    // Keeping the old slot count keeps the table's size and with it the offset of each shared
    // level. Going from 7 levels at 64 x 64 to 6 at 32 x 32 leaves the 32 x 32 level at 1472; only
    // the end of the block and the pointers change.
    if (slotCount >= levels + 1) {
        unsigned slots = slotCount;
        size_t total, header;
        ImgMemCalcLayout(bits, blockSize, dims, levels, &slots, &total, &header, IMG_MEM_ALIGNMENT);
        if (total < MAX_ALLOC && MemReallocInPlace(block, total)) {
            ImgMemSetLevelSlots(block, bits, blockSize, dims, levels, slots, header, IMG_MEM_ALIGNMENT);
            return block;
        }
    }

    ImgBits fresh = ImgMemAllocBits(bits, blockSize, dims, levels, ImgCategory(), 1, false);
    const bool growing = levels > prevLevels;
    const unsigned shift = growing ? levels - prevLevels : prevLevels - levels;
    // Levels are matched from the small end. Growing from 6 to 7 copies old 0..5 to new 1..6 and
    // leaves new level 0 unset for the caller to fill; shrinking from 7 to 5 copies old 2..6 to
    // new 0..4.
    for (unsigned j = growing ? shift : 0; j < levels; ++j) {
        const unsigned from = growing ? j - shift : j + shift;
        MemCopy(fresh[j], block[from], static_cast<size_t>(ImgCalcLevelSize(bits, blockSize, dims, j)));
    }
    MEM_FREE(block);
    return fresh;
}

// The slot count is taken from the block and not from StandardSlots, since a block resized in
// place keeps its old table: with 8-byte pointers, 8 levels have 14 slots, and cutting to 7 in
// place still leaves 14.
bool ImgMemIsValid(const void* memory, uint32_t format, Coord2u dims, unsigned levels, bool allowSlack) {
    const unsigned bits = ImgFmtGetBitCount(format);
    const Coord2u blockSize = ImgFmtGetBlockSize(format);
    levels = CutLevels(blockSize, dims, levels);
    if (!memory)
        return false;
    const auto* block = static_cast<const uint8_t*>(memory);
    const size_t usable = MemSize(memory);
    // Guarantees that table[0] and table[levels - 1] can be read below.
    if (usable <= levels * IMG_SLOT_BYTES + IMG_SLOT_BYTES)
        return false;
    const uint8_t* const* table = reinterpret_cast<const uint8_t* const*>(block);
    if (!table[0])
        return false;
    // The smallest level starts right after the slot table.
    const uint8_t* smallest = table[levels - 1];
    if (smallest < block || smallest >= block + usable)
        return false;
    const size_t tableBytes = static_cast<size_t>(smallest - block);
    if (tableBytes % IMG_SLOT_BYTES)
        return false;
    unsigned slots = static_cast<unsigned>(tableBytes / IMG_SLOT_BYTES);
    // Also needed by ImgMemCalcLayout, which asserts that there are more slots than levels.
    if (slots <= levels)
        return false;
    const unsigned declared = slots;
    size_t total, header;
    ImgMemCalcLayout(bits, blockSize, dims, levels, &slots, &total, &header, IMG_MEM_ALIGNMENT);
    // A table that is not a whole multiple of 16 bytes is no layout of ours.
    if (slots != declared)
        return false;
    if (usable < total || (!allowSlack && usable > total + IMG_MAX_SLACK))
        return false;
    return SlotsMatch(block, usable, bits, blockSize, dims, levels, slots);
}

bool ImgMemIsValidCube(const void* memory, uint32_t format, Coord2u dims, unsigned levels) {
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    if (!memory)
        return false;
    const unsigned bits = ImgFmtGetBitCount(format);
    const Coord2u blockSize = ImgFmtGetBlockSize(format);
    // Unlike ImgMemIsValid, this expects the standard slot count in each face, as AllocTable
    // writes it.
    const ImgFaceLayout face = CalcFace(bits, blockSize, dims, levels);
    const size_t header = RoundUp(IMG_CUBE_FACES * IMG_SLOT_BYTES, IMG_MEM_ALIGNMENT);
    const size_t usable = MemSize(memory);
    const size_t least = IMG_CUBE_FACES * face.faceBytes + header;
    if (usable <= face.levels * IMG_SLOT_BYTES + IMG_SLOT_BYTES + header)
        return false;
    if (usable < least || usable > least + IMG_MAX_SLACK)
        return false;
    const auto* base = static_cast<const uint8_t*>(memory);
    const uint8_t* const* faces = reinterpret_cast<const uint8_t* const*>(base);
    for (size_t i = 0; i < IMG_CUBE_FACES; ++i) {
        const uint8_t* faceBlock = base + header + i * face.faceBytes;
        if (faces[i] != faceBlock)
            return false;
        if (!SlotsMatch(faceBlock, face.faceBytes, bits, blockSize, dims, face.levels, face.slots))
            return false;
    }
    return true;
}

void ImgMemFree(void* block) {
    if (block)
        MEM_FREE(block);
}

// Uses the standard slot count, so a block that kept a larger table through an in-place resize can
// take more than this.
size_t ImgMemGetLayoutBytes(uint32_t format, Coord2u dims, unsigned levels) {
    const Coord2u blockSize = ImgFmtGetBlockSize(format);
    levels = CutLevels(blockSize, dims, levels);
    unsigned slots = StandardSlots(levels);
    size_t total, header;
    ImgMemCalcLayout(ImgFmtGetBitCount(format), blockSize, dims, levels, &slots, &total, &header,
                     IMG_MEM_ALIGNMENT);
    return total;
}
