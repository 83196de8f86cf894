#pragma once
// One piece of floating combat text: a number over an agent drawn from its
// combat event type's digit sheet, that grows in, holds and fades out along
// its path through the world for a fixed lifetime, then destroys its frame.
// The combat text manager makes and fills it. Client context thread only.

#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextFormat.h"

namespace Ui::AgentStatus {

constexpr uint32_t AGENT_STATUS_COMBAT_EVENT_TYPES = 47;

enum : uint32_t {
    COMBAT_EVENT_MSG_GET_POSITION = FRAME_MSG_EX,  // out: Coord3f
    COMBAT_EVENT_MSG_SET_CONTENT = FRAME_MSG_EX + 2,
    COMBAT_EVENT_MSG_SET_PATH,            // in: AsCombatEventPath
    COMBAT_EVENT_MSG_SET_SECOND_CONTENT,
    COMBAT_EVENT_MSG_SET_SKILL,           // in: the skill record
    COMBAT_EVENT_MSG_SET_TYPE,            // in: the type
    COMBAT_EVENT_MSG_SET_VALUES,          // in: uint32_t[2]
    COMBAT_EVENT_MSG_ADD_VALUES,          // in: uint32_t[2]
    COMBAT_EVENT_MSG_RESTART,
};

// Where a floater starts and ends; with a tracked agent both follow it.
struct AsCombatEventPath {
    Coord3f start{0, 0, 0}, end{0, 0, 0};
    uint32_t trackedAgent = 0;
};

// The UI flag of the compact combat text: smaller condition and boon
// floaters, their icons without the skill's art.
constexpr uint32_t AS_UI_FLAG_COMPACT_COMBAT_TEXT = 29;

// The sub type of a floater's skill: 0 a condition, 1 and 2 the two boons
// the configuration names, 3 an accumulating skill, 4 any other or none.
uint32_t AsCombatEventSubType(const void* skill);
// The type's digit sheet (an art file; 0: none), its scale multiplier (1:
// none) and its animation type (0 to 3; 4 without a type), the last two by
// the sub type for types 13 to 20.
uint32_t AsCombatEventSheet(uint32_t type);
float AsCombatEventScaleMultiplier(uint32_t type, uint32_t subType = 4, bool compact = false);
uint32_t AsCombatEventAnimation(uint32_t type, uint32_t subType = 4, bool compact = false);
// The phases of an animation type: fade-in, hold, fade-out seconds; a
// labelled floater holds longer.
void AsCombatEventTimes(uint32_t animation, float* fadeIn, float* hold, float* fadeOut, bool labelled = false,
                        bool compact = false);
// The type's label: its text (empty: none) and colour; the icon art (0:
// none) by type and sub type.
TextCoded AsCombatEventLabel(uint32_t type, uint32_t second, const void* skill, const void* content,
                             const void* secondContent, uint32_t* color);
uint32_t AsCombatEventIcon(uint32_t type, uint32_t subType, const void* skill, bool compact);
// The gain types: experience, karma, luck, amounts, WvW experience.
bool AsCombatEventIsGain(uint32_t type);
// Adds without wrapping: a total stops at the largest value.
uint32_t AsSaturatingAdd(uint32_t a, uint32_t b);

// A row of digit cells, its rightmost first: at most the symbol and the
// ten digits of a 32-bit number, kept in place (a floater lives a second or
// two and rebuilds its rows on every merged hit).
class AsGlyphRow {
public:
    static constexpr unsigned CAPACITY = 11;
    unsigned Count() const { return m_count; }
    const uint32_t* Data() const { return m_cells; }
    const uint32_t* begin() const { return m_cells; }
    const uint32_t* end() const { return m_cells + m_count; }
    void Clear() { m_count = 0; }
    void Add(uint32_t cell) {
        ASSERT(m_count < CAPACITY);
        if (m_count < CAPACITY)
            m_cells[m_count++] = cell;
    }

private:
    uint32_t m_cells[CAPACITY];
    unsigned m_count = 0;
};

void AsCombatEventProc(const FrameMsgHeader* hdr, void* in, void* out);

class CAsCombatEvent final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AsCombatEventProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    // A hit makes one, and a fight dozens a second.
    static constexpr bool POOLED = true;

    uint32_t GetType() const { return m_type; }
    uint32_t GetFirst() const { return m_values[0]; }
    uint32_t GetSecond() const { return m_values[1]; }
    float GetAge() const { return m_age; }
    float GetLifetime() const;
    float GetOpacity() const;
    float GetScale() const;
    uint32_t GetSubType() const { return m_subType; }
    uint32_t GetAnimation() const { return m_animation; }
    uint32_t GetIcon() const;
    // The digit cells of a row (0 or 1), its rightmost first.
    const AsGlyphRow& GetGlyphs(uint32_t row) const { return m_rows[row & 1]; }
    Coord3f GetWorldPosition();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void RebuildGlyphs();
    void RecomputeAnimation();
    void RefreshLabels();
    void RefreshBonus();
    // A text child (the label or the bonus's line) at the floater's depth;
    // colour 0 keeps the text's own.
    uint32_t TextChild(uint32_t code, uint32_t font, uint32_t color);
    void Times(float* in, float* hold, float* out) const;
    void Draw(const Rect2f& rect);

    uint32_t m_type = AGENT_STATUS_COMBAT_EVENT_TYPES;
    uint32_t m_animation = 4;
    uint32_t m_subType = 4;
    bool m_labelled = false;  // the label child exists
    bool m_bonused = false;   // the experience bonus's child exists
    uint32_t m_values[2] = {};
    const void* m_skill = nullptr;
    const void* m_content = nullptr;
    const void* m_secondContent = nullptr;
    float m_age = 0;
    AsGlyphRow m_rows[2];
    AsCombatEventPath m_path;
    Coord3f m_trackedAt{0, 0, 0};
};

}  // namespace Ui::AgentStatus
