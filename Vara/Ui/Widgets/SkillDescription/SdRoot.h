#pragma once
// The description of one skill: its name, its description text and one
// line per shown fact of its description block, each worked out for the
// character that uses the skill (the plain source's defaults without one).
// Facts are sorted by their sort key, equal keys in their order; a shown
// fact with the hide-next flag hides the next fact that would be shown.
// After the facts, an ability's activation time (its sequence's activation
// steps), then the lines of the skill's own fields (a flag, its area type
// and interact type, an ability's line value and flag line). Under style SD_ROOT_STYLE_HEADER_ONLY only the name and the text.
//
// Made with CtlInstanceCreateChild<SdRoot>; SetSkill shows a skill. Client
// context thread only.

#include <cstdint>
#include <vector>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFactText.h"
#include "Vara/Ui/Widgets/SkillDescription/SdSource.h"

namespace Ui {

class SdFact;

void SdRootProc(const FrameMsgHeader* hdr, void* in, void* out);

constexpr uint32_t SD_ROOT_STYLE_HEADER_ONLY = 0x200;
constexpr uint32_t SD_ROOT_CHILD_COST = 0;
constexpr uint32_t SD_ROOT_CHILD_FACT_FIRST = 1;
constexpr uint32_t SD_ROOT_CHILD_NAME = 1003;
constexpr uint32_t SD_ROOT_CHILD_DESCRIPTION = 1004;
// Which related skill the tooltip previews and how many there are, with
// the key that shows the next (text 274861, after the fact lines).
constexpr uint32_t SD_ROOT_CHILD_VARIANT_COUNTER = 1006;
constexpr uint32_t SD_ROOT_TEXT_VARIANT_COUNTER = 274861;
// The input action whose key the counter names.
constexpr uint32_t SD_ROOT_VARIANT_ACTION = 2;
constexpr float SD_ROOT_VARIANT_GAP = 4;
constexpr float SD_ROOT_MAX_WIDTH = 300;
constexpr float SD_ROOT_FACT_INSET = 10;
// The description flag that keeps the activation time out of it.
constexpr uint32_t SD_ROOT_DESCRIPTION_NO_ACTIVATION = 0x1;
// The description flags that keep an ability's line value out of it and
// that add its flag line.
constexpr uint32_t SD_ROOT_DESCRIPTION_NO_LINE_VALUE = 0x2, SD_ROOT_DESCRIPTION_FLAG_LINE = 0x4;

// The facts of a skill that its description shows, in their order.
std::vector<SdFactView> SdRootShownFacts(const void* skill);

class SdRoot final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SdRootProc;

    void SetSkill(const void* skillDef, CharClient::CCharacter* character, uint32_t skillbarSlot);
    // Shows "index of count" (index from 1) below the lines; a new skill
    // keeps it.
    void SetVariantCounter(uint32_t index, uint32_t count);
    const void* GetSkill() const { return m_skillDef; }
    CSdSource* GetSource() const { return m_source.Get(); }
    uint32_t GetFactCount() const { return m_nextFactChildCode - SD_ROOT_CHILD_FACT_FIRST; }
    // The creature and gadget sources made for facts so far.
    size_t GetSourceCacheCount() const { return m_sourceCache.size(); }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void DestroyFacts();
    void AddActivationLine(const void* skillDef);
    // The lines of the skill's own fields after its facts: its flag line,
    // area type, interact type, an ability's line value and flag line.
    void AddSkillLines(const void* skillDef);
    // A new line after the last, or null when it cannot be made.
    SdFact* MakeFactLine();
    // The source a fact's numbers are for: the creature's or the gadget's
    // it names (kept for the root's life), else the skill's user's.
    CSdSource* SourceFor(const SdFactView& fact);

    CSdSourceRef m_source;
    std::vector<CSdSourceRef> m_sourceCache;
    const void* m_skillDef = nullptr;
    uint32_t m_skillbarSlot = 0;
    uint32_t m_nextFactChildCode = SD_ROOT_CHILD_FACT_FIRST;
};

inline SdRoot* SdRootGet(uint32_t frameId) {
    return frameId ? static_cast<SdRoot*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
