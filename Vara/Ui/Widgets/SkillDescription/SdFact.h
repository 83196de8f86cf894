#pragma once
// One line of a skill description: an icon, a second icon for the facts
// that name two skills, the line's text and, over the icon's top-right
// corner, the stack count of a buff fact that applies more than one. The
// description root makes one per shown fact and one for an ability's
// activation time. A setter given what the line already shows does nothing;
// the line does not listen to the character, so a caller that wants fresh
// numbers sets it again with a new source. Under SD_FACT_STYLE_BRIEF a buff
// fact shows its buff's short description where it has one.
//
// Made with CtlInstanceCreateChild<SdFact>. Client context thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFactText.h"
#include "Vara/Ui/Widgets/SkillDescription/SdSource.h"

namespace CharClient {
class CCharacter;
}

namespace Ui {

void SdFactProc(const FrameMsgHeader* hdr, void* in, void* out);

// A text child that its parent places and measures and that takes no
// pointer, in the font.
uint32_t SdMakeText(uint32_t parent, uint32_t code, int32_t font);

constexpr uint32_t SD_FACT_STYLE_BRIEF = 0x200;
constexpr uint32_t SD_FACT_CHILD_TEXT = 0, SD_FACT_CHILD_COUNT = 1, SD_FACT_CHILD_ICON = 2,
                   SD_FACT_CHILD_SECOND_ICON = 3;
constexpr uint32_t SD_FACT_TEXT_COLOR = 0xFFB0B0B0;
constexpr float SD_FACT_ICON_SIZE = 32;
// What a line holds when it shows no area type and no interact type.
constexpr uint32_t SD_FACT_NO_AREA_TYPE = SD_NO_AREA_TYPE, SD_FACT_NO_INTERACT_TYPE = SD_NO_INTERACT_TYPE;
// The description flag line SetFlagLine names and the skill flag that has
// a line (SetSkillFlagLine).
constexpr uint32_t SD_FACT_FLAG_LINE_KIND = 4, SD_FACT_SKILL_FLAG_LINE = 0x20;

class SdFact final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SdFactProc;

    // A fact of a skill, for the source (not null) in the skill bar slot
    // whose weapon its damage uses. A fact needs its skill and a skill its
    // fact (both or neither).
    void SetSkillFact(const void* skillDef, const SdFactView* fact, uint32_t skillbarSlot, CSdSource* source);
    // A fact without a skill (a consumable's effect), for the source (not
    // null) or for a new source of the character (not null).
    void SetFact(const SdFactView* fact, CSdSource* source);
    void SetFactForCharacter(const SdFactView* fact, CharClient::CCharacter* character);
    // An ability's activation time, as a duration fact shows it. Only a new
    // skill or source changes the line.
    void SetDurationLine(const void* skillDef, CSdSource* source, uint32_t milliseconds);
    // A flag of the skill's description: kind 4 says what that flag does,
    // other kinds show the missing-name text.
    void SetFlagLine(const void* skillDef, uint32_t kind, CSdSource* source);
    // A flag of the skill's own flag word: SD_FACT_SKILL_FLAG_LINE has a
    // line of its own, others show the missing-name text.
    void SetSkillFlagLine(const void* skillDef, uint32_t flag, CSdSource* source);
    // The kind of thing the skill is used on and the kind of area it strikes.
    void SetInteractType(const void* skillDef, uint32_t interactType, CSdSource* source);
    void SetAreaType(const void* skillDef, uint32_t areaType, CSdSource* source);
    // An ability's line value, rounded; the missing-name text for a skill
    // that is no ability.
    void SetAbilityValueLine(const void* skillDef, CSdSource* source);
    void SetTextColor(uint32_t color);

    // What the line shows of a skill's types (SD_FACT_NO_AREA_TYPE and
    // SD_FACT_NO_INTERACT_TYPE on other lines).
    uint32_t GetAreaType() const { return m_areaType; }
    uint32_t GetInteractType() const { return m_interactType; }

    uint32_t GetStackCount() const { return m_count; }
    // The slot a fact line was last given (0 for the other lines).
    uint32_t GetSkillbarSlot() const { return m_skillbarSlot; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    // Whether a line of a kind for (skill, source) is the one shown.
    bool Holds(const void* skillDef, const SdFactView* fact, CSdSource* source) const;
    void Keep(const void* skillDef, const SdFactView* fact, CSdSource* source);
    void ShowFact(const void* skillDef, const SdFactView* fact, uint32_t skillbarSlot, CSdSource* source);
    enum class Kind { None, Fact, Duration, Flag, SkillFlag, Interact, Area, AbilityValue };
    // Starts a line of a kind other than a fact's for (skill, source) with
    // the types given; false when that line is already the one shown.
    bool BeginLine(Kind kind, const void* skillDef, CSdSource* source, uint32_t areaType, uint32_t interactType);
    void SetContent(const std::u16string& icon, const std::u16string& secondIcon, const TextCoded& text,
                    uint32_t count);

    CSdSourceRef m_source;
    const void* m_skillDef = nullptr;
    std::optional<SdFactView> m_fact;
    Kind m_kind = Kind::None;
    uint32_t m_areaType = SD_FACT_NO_AREA_TYPE;
    uint32_t m_interactType = SD_FACT_NO_INTERACT_TYPE;
    uint32_t m_skillbarSlot = 0;
    uint32_t m_count = 0;
};

inline SdFact* SdFactGet(uint32_t frameId) {
    return frameId ? static_cast<SdFact*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
