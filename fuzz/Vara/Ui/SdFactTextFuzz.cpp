// Skill fact lines over random fact entries: any data type, cells of any
// content type and value (skill cells naming any arena offset, two real
// skills among them), for sources of any level and attributes, brief or
// not. Content never stops a description: every entry gives a line that
// validates, and nothing stops the program.
//
// Input: entries of FACT_BYTES, each followed by 8 bytes: the source's
// level and its attributes' value.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFactText.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

using namespace ContentSchema;

constexpr size_t STEP = FACT_BYTES + 8;
uint32_t s_skills[2];

class CFuzzSource final : public Ui::CSdSource {
public:
    CFuzzSource(uint32_t level, uint32_t attributes) : m_level(level), m_attributes(attributes) {}
    uint32_t GetAttribute(uint32_t attribute) const override { return attribute ? m_attributes : 0; }
    uint32_t GetLevel() const override { return m_level; }

private:
    uint32_t m_level, m_attributes;
};

FuzzBytes Entry(uint32_t dataType, std::initializer_list<std::pair<uint32_t, uint64_t>> cells, uint32_t level) {
    FuzzBytes out(STEP, 0);
    BytesStoreLe32(out.data() + FACT_DATA_TYPE, dataType);
    BytesStoreLe32(out.data() + FACT_LABEL_TEXT, 900);
    uint32_t i = 0;
    for (const auto& [type, value] : cells) {
        uint8_t* cell = out.data() + FACT_CELLS + i++ * FACT_CELL_BYTES;
        BytesStoreLe32(cell, type);
        BytesStoreLe32(cell + 4, static_cast<uint32_t>(value));
        BytesStoreLe32(cell + 8, static_cast<uint32_t>(value >> 32));
    }
    BytesStoreLe32(out.data() + FACT_BYTES, level);
    BytesStoreLe32(out.data() + FACT_BYTES + 4, 1000);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UiFuzzStartup();
    if (!ContentArenaStartup())
        std::abort();
    // Two skills with descriptions, the second a buff.
    for (uint32_t i = 0; i < 2; ++i) {
        s_skills[i] = ContentArenaAlloc(SKILL_RECORD_BYTES);
        const uint32_t description = ContentArenaAlloc(DESCRIPTION_BYTES);
        BytesStoreLe32(ContentArenaRange(description + DESCRIPTION_NAME_TEXT, 4), 901 + i);
        BytesStoreLe32(ContentArenaRange(s_skills[i] + SKILL_DESCRIPTION, 4), description);
    }
    BytesStoreLe32(ContentArenaRange(s_skills[1] + SKILL_BUFF, 4), ContentArenaAlloc(16));
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        FuzzBytes seed;
        for (const FuzzBytes& e : {Entry(11, {{338, 200}, {341, 0x3FC00000}, {338, 3}}, 10),
                                   Entry(2, {{338, 2}, {47, s_skills[1]}, {348, 59900}}, 1),
                                   Entry(17, {{338, 1}, {47, s_skills[1]}, {47, s_skills[0]}, {348, 120000}}, 80),
                                   Entry(0, {{338, 5}, {336, 1}, {341, 0x7F7FFFFF}, {341, 0x42C80000}}, 0xFFFFFFFF),
                                   Entry(12, {{348, ~0ull}}, 3), Entry(18, {{47, s_skills[0]}, {47, 12345}}, 2),
                                   Entry(16, {}, 1), Entry(200, {}, 1)})
            seed.insert(seed.end(), e.begin(), e.end());
        seeds.Add(seed);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + STEP <= size; at += STEP) {
        Ui::SdFactView fact;
        Ui::SdFactRead(data + at, &fact);
        Ui::CSdSourceRef source(new CFuzzSource(BytesLoadLe32(data + at + FACT_BYTES),
                                                BytesLoadLe32(data + at + FACT_BYTES + 4)));
        for (bool brief : {false, true}) {
            const TextCoded line = Ui::SdFactGetText(fact, brief, nullptr, source.Get());
            if (!line.words || !TextValidateCoded(line.words))
                __builtin_trap();
        }
        (void)Ui::SdFactGetBuffDuration(fact);
    }
    TextFrameEnd();
    return 0;
}
