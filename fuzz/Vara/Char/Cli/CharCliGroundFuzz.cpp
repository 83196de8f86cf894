// Random bytes as a ground-targeted skill's record words and its ability's
// ground block, read as the ground-target aim reads them: the skill content's
// area skill is loaded once, and each input overwrites, in the loaded
// content, the skill's flag word, its ability block's ground slot and the
// bytes of its ground block (the slots are arena offsets, as a pack's raw
// words are), then asks for the skill's ground. Input: the flag word, the
// ground slot (both 32-bit little-endian), then up to the block's 36 bytes
// (fewer keep the block's own rest). An area read back has finite numbers,
// an orientation and highlight kind in range and texts that end inside the
// content; the loaded bytes are put back after each input.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/Basics/Bytes.h"
#include "Engine/Text/Text.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"

namespace {

using namespace CharClient;
using namespace CharCliFuzz;
namespace CS = ContentSchema;

constexpr uint32_t HEAD_BYTES = 8;

SkillContent::CArchive s_content;
std::string s_folder;

// Where the loaded area skill keeps what an input replaces.
struct Layout {
    uint8_t* flags;
    uint8_t* groundSlot;
    uint8_t* block;
    uint8_t saved[HEAD_BYTES + CS::GROUND_BYTES];
};
Layout s_layout;

bool Locate() {
    const void* skill = SkillContent::Skill(SkillContent::GROUND);
    if (!skill)
        return false;
    uint8_t* record = ContentArenaRange(ContentArenaOffsetOf(skill), CS::SKILL_FLAGS + 4);
    uint8_t* ability = record ? ContentArenaRange(BytesLoadLe32(record + CS::SKILL_ABILITY), CS::ABILITY_GROUND_BYTES)
                              : nullptr;
    uint8_t* block = ability ? ContentArenaRange(BytesLoadLe32(ability + CS::ABILITY_GROUND), CS::GROUND_BYTES)
                             : nullptr;
    if (!block)
        return false;
    s_layout.flags = record + CS::SKILL_FLAGS;
    s_layout.groundSlot = ability + CS::ABILITY_GROUND;
    s_layout.block = block;
    std::memcpy(s_layout.saved, s_layout.flags, 4);
    std::memcpy(s_layout.saved + 4, s_layout.groundSlot, 4);
    std::memcpy(s_layout.saved + HEAD_BYTES, block, CS::GROUND_BYTES);
    return true;
}

void Apply(const uint8_t* bytes, size_t size) {
    uint8_t input[sizeof s_layout.saved];
    std::memcpy(input, s_layout.saved, sizeof input);
    std::memcpy(input, bytes, std::min(size, sizeof input));
    std::memcpy(s_layout.flags, input, 4);
    std::memcpy(s_layout.groundSlot, input + 4, 4);
    std::memcpy(s_layout.block, input + HEAD_BYTES, CS::GROUND_BYTES);
}

// The seeds: the loaded bytes as they are, and changed one field at a time.
void MakeSeeds(CFuzzSeeds& seeds) {
    const FuzzBytes loaded(s_layout.saved, s_layout.saved + sizeof s_layout.saved);
    seeds.Add(loaded);
    const auto changed = [&](uint32_t at, uint32_t word) {
        FuzzBytes bytes = loaded;
        BytesStoreLe32(bytes.data() + at, word);
        return bytes;
    };
    const uint32_t block = BytesLoadLe32(loaded.data() + 4);
    const uint32_t nan = 0x7FC00000, inf = 0x7F800000;
    seeds.Add(changed(0, 0));                                           // no longer ground-targeted
    seeds.Add(changed(4, 0));                                           // no ground block
    seeds.Add(changed(4, block + 1));                                   // the block one byte on
    seeds.Add(changed(4, 0xFFFFFFF0u));                                 // outside the content
    seeds.Add(changed(HEAD_BYTES + CS::GROUND_RADIUS, nan));            // a radius that is no number
    seeds.Add(changed(HEAD_BYTES + CS::GROUND_MAX_RANGE, inf));         // an infinite range
    seeds.Add(changed(HEAD_BYTES + CS::GROUND_ORIENTATION, 9));         // orientation out of range
    seeds.Add(changed(HEAD_BYTES + CS::GROUND_HIGHLIGHT, 6));           // highlight kind out of range
    seeds.Add(changed(HEAD_BYTES + CS::GROUND_DECAL_TEXTURES, block + 1));  // a text at an odd offset
    seeds.Add(changed(HEAD_BYTES + CS::GROUND_PREVIEW_MODEL, 0xFFFFFFFEu));  // a text past the content
    seeds.Add(FuzzBytes(loaded.begin(), loaded.begin() + 6));           // a short input
}

// A text of the content ends inside what was handed out.
void CheckText(const char16_t* text) {
    if (!text)
        return;
    const uint32_t at = ContentArenaOffsetOf(text);
    for (uint32_t i = 0;; ++i) {
        const uint8_t* unit = ContentArenaRange(at + 2 * i, 2);
        if (!unit)
            __builtin_trap();  // the text runs out of the content
        if (!unit[0] && !unit[1])
            return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Startup({TextStartup, ContentStartup});
    // The content and its archive go at exit after the property context.
    PropContextForProcess([] {
        s_content.Close();
        unlink((s_folder + "/Skills.dat").c_str());
        rmdir(s_folder.c_str());
    });
    char folder[] = "/tmp/vl-groundfuzz-XXXXXX";
    if (!mkdtemp(folder) || !s_content.Open(s_folder = folder) || !s_content.Load() || !Locate())
        std::abort();
    // The seeds hold the loaded content's own offsets.
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Apply(data, size);
    const void* skill = SkillContent::Skill(SkillContent::GROUND);
    SkillGround ground;
    if (SkillGetGround(skill, &ground)) {
        if (!std::isfinite(ground.radius) || !std::isfinite(ground.minRange) || !std::isfinite(ground.maxRange) ||
            ground.orientation >= SKILL_GROUND_ORIENTATIONS || ground.highlightKind >= SKILL_GROUND_HIGHLIGHT_KINDS)
            __builtin_trap();
        CheckText(ground.decalTextures[0]);
        CheckText(ground.decalTextures[1]);
        CheckText(ground.previewModel);
    }
    Apply(s_layout.saved, sizeof s_layout.saved);
    return 0;
}
