// Story-milestone packing.

#include "Vara/Char/CharPref.h"

#include "Core/Basics/Assert.h"

namespace {

// Translates story milestones between a caller's flag word and its packed form by walking one
// table in both directions, so a row added here serves packing and unpacking alike. Bits without a
// row are dropped: 0x0B packs to 0x03.
struct MilestoneRow {
    uint32_t flag;
    uint32_t packedBit;
};
constexpr MilestoneRow MILESTONES[] = {{0x01, 0x01}, {0x02, 0x02}, {0x04, 0x04}};
constexpr uint32_t MAX_BYTE = 255;

}  // namespace

uint8_t PackStoryMilestoneFlags(uint32_t flags) {
    uint32_t packed = 0;
    for (const MilestoneRow& row : MILESTONES) {
        if (flags & row.flag)
            packed |= row.packedBit;
    }
    ASSERTMSG(packed <= MAX_BYTE, "packed <= MAX_BYTE");
    return static_cast<uint8_t>(packed);
}

uint32_t UnpackStoryMilestoneFlags(uint32_t packed) {
    uint32_t flags = 0;
    for (const MilestoneRow& row : MILESTONES) {
        if (packed & 0xFF & row.packedBit)
            flags |= row.flag;
    }
    return flags;
}

