// Skill fact lines and buff modifier texts over fields made from arbitrary
// bytes (what the content holds): every line is a valid coded string, and
// the modifier tables answer for any evaluation type and profession
// without stopping.
//
// Input: records of 40 bytes: the fact's data type, its flags, its label
// text (two bytes), six cells of a type byte and four value bytes, then an
// evaluation type, a profession, a value (four bytes), the source's power
// and level bytes and a choice byte (brief, source kind, icon record).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/SkillDescription/SdBuffModifier.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFactText.h"
#include "Vara/Ui/Widgets/SkillDescription/SdSource.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

constexpr size_t RECORD = 40;
constexpr uint32_t CELL_TYPES[] = {Ui::SD_CELL_SKILL,        Ui::SD_CELL_ATTRIBUTE, Ui::SD_CELL_INTEGER,
                                   Ui::SD_CELL_INTEGER_PAIR, Ui::SD_CELL_NUMBER,    Ui::SD_CELL_DURATION,
                                   0,                        352};

void CheckText(TextCoded coded) {
    if (!coded.IsEmpty() && !TextValidateCoded(coded.words))
        __builtin_trap();
}

class CFixedSource final : public Ui::CSdSource {
public:
    CFixedSource(uint32_t power, uint32_t level) : m_power(power), m_level(level) {}
    uint32_t GetAttribute(uint32_t attribute) const override { return attribute * m_power; }
    uint32_t GetLevel() const override { return m_level; }
    uint32_t GetProfession() const override { return m_level % 12; }

private:
    uint32_t m_power, m_level;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A damage fact of three hits, then a buff fact with a duration.
        seeds.Add(FuzzBytes{11, 0, 0x84, 0x03, 2, 40, 0, 0, 0, 4, 0, 0, 0x80, 0x3F, 2, 3, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 0, 0, 0x40, 0xC0, 200, 80, 0x03, 0});
        seeds.Add(FuzzBytes{2, 1, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0xB8, 0x0B, 0, 0,
                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 61, 8, 0x66, 0x66, 0x06, 0xC0, 9, 100, 0x05, 0});
    });
    UiFuzzStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + RECORD <= size; at += RECORD) {
        CFuzzReader in(data + at, RECORD);
        Ui::SdFactView fact;
        fact.dataType = in.Byte();
        fact.flags = in.Byte();
        fact.labelText = in.Byte() | uint32_t{in.Byte()} << 8;
        for (Ui::SdFactCell& cell : fact.cells) {
            cell.type = CELL_TYPES[in.Byte() & 7];
            cell.bits = in.Word();
        }
        const uint32_t evalType = in.Byte();
        const uint32_t profession = in.Byte() % 13;
        const float value = in.Float();
        const uint32_t power = in.Byte(), level = in.Byte();
        const uint8_t choice = in.Byte();

        Ui::CSdSourceRef source(choice & 2 ? static_cast<Ui::CSdSource*>(new CFixedSource(power, level))
                                           : new Ui::CSdSource);
        CheckText(Ui::SdFactGetText(fact, choice & 1, nullptr, source.Get()));
        CheckText(Ui::SdFactGetLabel(fact, nullptr, source.Get()));

        const CtlArtName own = CtlArtFileName(0x40000 + power);
        const Ui::SdBuffModifierIcons icons{choice >> 2 & 1u, choice & 8 ? own.chars : nullptr, nullptr};
        (void)Ui::SdBuffModifierFormatClass(evalType);
        (void)Ui::SdBuffModifierIsCountScaled(evalType);
        (void)Ui::SdBuffModifierGetIcon(evalType, profession, choice & 16, choice & 32 ? &icons : nullptr);
        if (Ui::SdBuffModifierGetNameText(evalType, profession) >= TEXT_MAX_TEXT_STRS)
            __builtin_trap();
        CheckText(Ui::SdBuffModifierGetLineText(evalType, profession, value));
        CheckText(Ui::SdBuffModifierGetShortText(evalType, value));
        CheckText(Ui::SdBuffModifierGetTooltipText(evalType, profession, value));
        TextFrameEnd();
    }
    return 0;
}
