#pragma once
// The ladder widgets: a ladder position shown as the row of tiers of its
// division (LdrBar, made of one LdrDivisionSegment), a tier's pips and
// numbered badge (LdrTier, LdrPip, LdrTierBadge), a division's emblem
// (LdrDivisionIcon) and its rule lines (LdrDivisionRules).
//
// A division's display is its content entry (ContentSchema::SeasonRecord):
// its name's text id and the colour its emblem and filled pips show. The
// archive holds no ladder art: pips, badges and emblems are plain quads in
// their colours.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliLadder.h"

namespace Ui::Ladder {

constexpr uint32_t LDR_STYLE_LARGE = 0x200, LDR_STYLE_CENTRED = 0x400;
constexpr uint32_t LDR_PIP_EMPTY = 0, LDR_PIP_FILLED = 1;
constexpr uint32_t LDR_TIER_BADGE = 51;
constexpr uint32_t LDR_SEGMENT_ICON = 0, LDR_SEGMENT_NAME = 1, LDR_SEGMENT_REPEAT = 2, LDR_SEGMENT_TIERS = 3;
constexpr float LDR_STEP_SECONDS = 0.033f, LDR_DONE_SECONDS = 1.0f;
constexpr uint32_t LDR_TEXT_REPEAT = 265686, LDR_TEXT_RULES = 632672, LDR_TEXT_NUMBER = 49780;
constexpr uint32_t LDR_BADGE_LIT = 0xB2000000, LDR_BADGE_UNLIT = 0xBEB2AE91, LDR_NAME_COLOR = 0xFFFFEAB8;
constexpr uint32_t LDR_PIP_EMPTY_COLOR = 0xFF2A3038;

// A division entry's name text id and colour (0 for none).
uint32_t LdrDisplayName(const uint8_t* display);
uint32_t LdrDisplayColor(const uint8_t* display);

class LdrPip : public CtlInstanceBase {
public:
    virtual void SetDisplay(const uint8_t* display);
    virtual void SetState(uint32_t state, bool animate);
    void OnCreate(void*) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    uint32_t GetState() const { return m_state; }

private:
    void Paint();
    const uint8_t* m_display = nullptr;
    uint32_t m_state = 0;
};

class LdrTierBadge : public CtlInstanceBase {
public:
    virtual void SetNumber(uint32_t number);
    virtual void SetLit(bool lit, bool animate);
    void OnCreate(void*) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    bool IsLit() const { return m_lit; }

private:
    bool m_lit = false;
};

class LdrTier : public CtlInstanceBase {
public:
    virtual void Setup(uint32_t number, uint32_t pipCount, const uint8_t* display);
    virtual void SetFill(int32_t count, bool animate);
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    uint32_t GetPipCount() const { return m_pips; }
    // The pips in state 1.
    uint32_t FilledPips() const;

private:
    uint32_t m_pips = 0;
};

class LdrDivisionIcon : public CtlInstanceBase {
public:
    virtual void SetDimmed(bool dimmed);
    // The emblem's colour (0: none drawn).
    virtual void SetDisplay(uint32_t color);
    void OnCreate(void*) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    bool IsDimmed() const { return m_dimmed; }
    uint32_t GetDisplay() const { return m_color; }

private:
    bool m_dimmed = false;
    uint32_t m_color = 0;
};

// What a segment tells its owner: it reached its target and waited a
// second.
class ILdrSegmentNotify {
public:
    virtual void OnSegmentDone(uint32_t childCode) = 0;

protected:
    ~ILdrSegmentNotify() = default;
};

class LdrDivisionSegment : public CtlInstanceBase {
public:
    static constexpr uint32_t TIMER_STEP = 0, TIMER_DONE = 1;
    virtual void SetDivision(const LadderDivisionDef* division, const uint8_t* display, uint32_t points, uint32_t base,
                             uint32_t repeats, bool animate, bool isCurrent);
    virtual void SetDivisionKeepCurrent(const LadderDivisionDef* division, const uint8_t* display, uint32_t points,
                                        uint32_t base, uint32_t repeats, bool animate) {
        SetDivision(division, display, points, base, repeats, animate, m_current);
    }
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    const LadderDivisionDef* GetDivision() const { return m_division; }
    uint32_t ShownPoints() const { return m_shown; }
    uint32_t TargetPoints() const { return m_target; }

private:
    void FillTiers(uint32_t points, bool animate);
    void Done();
    const LadderDivisionDef* m_division = nullptr;
    bool m_current = false;
    uint32_t m_target = 0, m_shown = 0;
};

// A change of division slides the finished division out and the next one
// in over 0.5 s, once the outgoing one has counted to its end.
class LdrBar : public CtlInstanceBase, private ILdrSegmentNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr float SLIDE_SECONDS = 0.5f;
    virtual void SetPosition(const LadderProgress& position, const LadderDivisionDef* selected, bool animate);
    virtual void SetPositionOwnDivision(const LadderProgress& position, bool animate) {
        SetPosition(position, nullptr, animate);
    }
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    const LadderProgress& GetPosition() const { return m_position; }
    void OnCreate(void*) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    // The newest segment (null before the first position) and the one
    // sliding out (null but during a change of division).
    LdrDivisionSegment* Segment() const;
    LdrDivisionSegment* Outgoing() const;
    bool IsSliding() const { return m_sliding; }
    float GetSlide() const { return m_slide; }

private:
    void OnSegmentDone(uint32_t childCode) override;
    void OnScrollDone();
    void StopSlide();
    uint32_t Newest() const { return m_segments ? FrameGetChild(m_frameId, m_segments - 1) : 0; }
    uint32_t Older() const { return m_segments > 1 ? FrameGetChild(m_frameId, m_segments - 2) : 0; }
    uint32_t NewSegment();

    LadderProgress m_position = {};
    const LadderDivisionDef* m_selected = nullptr;
    uint32_t m_segments = 0;
    float m_slide = 0;
    bool m_sliding = false, m_backwards = false;
};

class LdrDivisionRules : public CtlInstanceBase {
public:
    static constexpr uint32_t CHILD_HEADER = 4, CHILD_RULE_1 = 5, CHILD_RULE_3 = 6, CHILD_RULE_2 = 7;
    static constexpr uint32_t CHILD_PIP = 2, CHILD_BADGE = 3;
    virtual void SetDivision(const LadderDivisionDef* division, const uint8_t* display);
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMeasure(FrameMeasureRecord* record) override;
};

}  // namespace Ui::Ladder
