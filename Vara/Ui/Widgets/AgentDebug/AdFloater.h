#pragma once
// Agent debug floaters: a developer's small frame over an agent in the
// world. Collapsed it is an 18 x 18 square with a "+" button; expanded it
// stacks panels about the agent beside the square: its name plate, its
// health (a character's) or its gadget's health and identity, and the agent
// selection's scores and brackets. The gameplay scene's agent-debug part
// creates one per agent it follows while the development context's
// floater flag is on. What the panels read of the agent comes through the
// agent floaters' world (AsEnv). Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"

namespace Ui::AgentDebug {

// The floater's own messages.
enum : uint32_t {
    AD_FLOATER_MSG_GET_AGENT = FRAME_MSG_EX,  // out: uint32_t agent id (required)
    AD_FLOATER_MSG_GET_ANCHOR,                // out: Coord2f, the anchor square's centre
    AD_FLOATER_MSG_SET_AGENT,                 // in: the agent id (uintptr_t)
};
// Every panel takes its subject with this message: an agent id (uintptr_t).
constexpr uint32_t AD_PANEL_MSG_SET = FRAME_MSG_EX;

// The floater's children by code.
enum : uint32_t {
    AD_FLOATER_TOGGLE = 0,
    AD_FLOATER_INITIATIVE = 1,
    AD_FLOATER_ANIMATION = 2,
    AD_FLOATER_AI = 3,
    AD_FLOATER_CHAR_HEALTH = 4,
    AD_FLOATER_MOVEMENT = 5,
    AD_FLOATER_GADGET_HEALTH = 6,
    AD_FLOATER_GADGET_INFO = 7,
    AD_FLOATER_NAME = 8,
    AD_FLOATER_SELECTION_SCORE = 9,
    AD_FLOATER_SELECTION_STATUS = 10,
};

constexpr float AD_ANCHOR = 18;
constexpr uint32_t AD_BACKGROUND_COLOR = 0xC0404040;
// The health bars' colours: health, the trail of damage and of healing,
// the missing part.
constexpr uint32_t AD_HEALTH_COLOR = 0xC0C03030, AD_TRAIL_DAMAGE_COLOR = 0xC0C0C030,
                   AD_TRAIL_HEALING_COLOR = 0xC030C0C0, AD_MISSING_COLOR = 0xC0101010;
constexpr Coord2f AD_HEALTH_SIZE{100, 6};
constexpr float AD_HEALTH_SMOOTHING = 0.25f;
constexpr unsigned AD_INFO_CHARS = 256;
// The selection brackets' colours.
constexpr uint32_t AD_BRACKET_TARGET = 0xF0E0E020, AD_BRACKET_TARGET_LOCKED = 0xF0E05050,
                   AD_BRACKET_HOVER = 0xF0E0E0E0;

// Told when an expand toggle changes, with the toggle's frame.
class IAdToggleNotify {
public:
    virtual void OnToggle(uint32_t toggleFrame) = 0;

protected:
    ~IAdToggleNotify() = default;
};

// A "+"/"-" button of 18 x 18; a click flips it. Made with
// FRAME_STYLE_INSTANCE_PRESET and a CtlCreateParam whose listener is an
// IAdToggleNotify (or null).
class CAdExpandToggle final : public CtlInstanceBase {
public:
    void OnCreate(void*) override;
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{AD_ANCHOR, AD_ANCHOR}; }
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void SetExpanded(bool on);
    bool IsExpanded() const { return (m_flags & 1) != 0; }

private:
    uint32_t m_flags = 0;
};

// The health bar of a character or a gadget, 100 x 6: health, the trail
// the shown value leaves behind as it follows a change, the missing part.
class CAdHealth final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = AD_HEALTH_SIZE; }
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    uint32_t Agent() const { return m_agent; }
    float Smoothed() const { return m_smoothed; }
    float Current() const { return m_current; }
    // Follows the current value for dt seconds (a critically damped spring).
    void Follow(float current, float dt);

private:
    bool ReadCurrent(float* current) const;

    uint32_t m_agent = 0;
    float m_smoothed = 0, m_current = 0, m_velocity = 0;
};

// The quads of one health bar across width w: health, trail, missing, in
// x order; a part of width 0 is not drawn. The trail's colour says damage
// (the shown value above the current one) or healing.
struct AdHealthParts {
    float health = 0, trail = 0, missing = 0;
    uint32_t trailColor = 0;
};
AdHealthParts AdHealthSplit(float maximum, float current, float smoothed, float width, float pixel);

// A panel of a "+"/"-" toggle (child 0) with a text beside it (child 1),
// the short or the full form of what it shows.
class CAdTogglePanel : public CtlInstanceBase, protected IAdToggleNotify {
public:
    void OnCreate(void*) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

protected:
    bool IsExpanded() const;
    // The text as it stands; the panel measures anew.
    void ShowText(const char16_t* text);
};

// A character's advanced movement: whether it is on and, expanded, its
// settings, its modifiers and the 41 parameters with their ranges, read
// from the movement context's proxy every frame.
class CAdCharAdvancedMovementStatus final : public CAdTogglePanel {
public:
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnToggle(uint32_t toggleFrame) override;
    void Refresh();
    uint32_t m_agent = 0;
};
// The movement parameters' names by index (null past the last).
const char16_t* AdMovementParameterName(uint32_t index);
constexpr uint32_t AD_MOVEMENT_PARAMETERS = 41;
// What the movement text shows of a character's proxy record.
struct AdMovementFacts {
    bool enabled = false;
    uint32_t settings = 0;
    TArray<uint32_t> modifiers;
    float current[AD_MOVEMENT_PARAMETERS] = {}, minimum[AD_MOVEMENT_PARAMETERS] = {},
          maximum[AD_MOVEMENT_PARAMETERS] = {};
};
void AdMovementText(const AdMovementFacts& facts, bool expanded, TArray<char16_t>* out);

// A gadget's name, a note when its collision data is missing, its attitude.
class CAdGadgetInfo final : public CtlInstanceBase {
public:
    void OnCreate(void*) override;
    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    uint32_t Agent() const { return m_agent; }

private:
    void Refresh();
    uint32_t m_agent = 0;
    // The text last shown.
    char16_t m_text[AD_INFO_CHARS] = {};
    bool m_shown = false;
};
// The info text: empty without a name.
void AdGadgetInfoText(const char16_t* name, bool missingCollision, uint32_t attitude, char16_t* out, unsigned chars);

// The agent selection's automatic and tab scores of the agent, refreshed
// four times a second.
class CAdSelectionScore final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    void OnCreate(void*) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void BuildLayout(CtlWidgetLayout* layout) override;

private:
    void Refresh();
    uint32_t m_agent = 0;
    float m_sinceRefresh = 0;
};

// Brackets at the corners: the target's (red when it is locked too), and
// the hovered agent's outside them.
class CAdSelectionStatus final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    void OnCreate(void*) override;
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{0, 0}; }
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // The sets of the last draw: bit 0 the target's, bit 1 the hovered one's.
    uint32_t DrawnSets() const { return m_drawn; }
    uint32_t TargetColor() const { return m_targetColor; }

private:
    void Draw(const Rect2f& rect);
    uint32_t m_agent = 0;
    uint32_t m_state = 0, m_drawn = 0, m_targetColor = 0;
};

class CAdFloater final : public CtlInstanceBase, private IAdToggleNotify {
public:
    void OnCreate(void*) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    uint32_t Agent() const { return m_agent; }
    bool IsExpanded() const;
    void SetAgent(uint32_t agent);
    // Shows the panels the agent qualifies for while expanded.
    void UpdateVisibility();

private:
    void OnToggle(uint32_t toggleFrame) override;
    void Draw(const Rect2f& rect);
    // The own character's initiative line, from its combatant's resource
    // values.
    void RefreshInitiative();

    uint32_t m_agent = 0;
};

void AdFloaterProc(const FrameMsgHeader* hdr, void* in, void* out);

}  // namespace Ui::AgentDebug
