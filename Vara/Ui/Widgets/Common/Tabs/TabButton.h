#pragma once
// One tab of a tabs widget: an icon, a text or content of the caller's own
// on a background that tells selected, unselected and disabled tabs apart,
// with hover and press feedback, a sound when pressed and a tooltip. A
// click tells the tabs widget (its ITabButtonNotify, the first word of the
// create parameter), which selects the tab.
//
//   CtlCreateParam param{static_cast<ITabButtonNotify*>(tabs), 0};
//   const uint32_t tab = FrameCreate(tabs, 0x130 | options, index + 1, TabButtonProc, &param);
//   TabButtonGet(tab)->SetColor(&color);
//   TabButtonGet(tab)->SetText(Coord2f{0, 30}, tooltipTextId);
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t TAB_BUTTON_STYLE_SPAN = 0x200;      // a selected tab's background spans the parent
constexpr uint32_t TAB_BUTTON_STYLE_ICON = 0x400;      // the icon is drawn with shader 16 and a state
constexpr uint32_t TAB_BUTTON_STYLE_TIP_ALWAYS = 0x800;  // the tooltip also while disabled
constexpr uint32_t TAB_BUTTON_SOUND = 65;
constexpr uint32_t TAB_BUTTON_ICON_SHADER = 16;
// Art (file, material flags, material size) of the backgrounds.
constexpr uint32_t TAB_ART_SPAN = 559908, TAB_ART_EDGES = 559912, TAB_ART_UNSELECTED = 605246,
                   TAB_ART_OVERLAY = 559911, TAB_ART_TOP = 559910;
constexpr uint32_t TAB_UNSELECTED_COLOR = 0xFF505050, TAB_UNSELECTED_DISABLED_COLOR = 0xFF282828;
constexpr float TAB_EDGE_HALF = 4;
// The feedback's durations (seconds).
constexpr float TAB_DISABLE_SECONDS = 0.15f, TAB_HOVER_IN_SECONDS = 0.06f, TAB_HOVER_OUT_SECONDS = 0.2f,
                TAB_PRESS_SECONDS = 0.03f;
enum TabButtonChild : uint32_t {
    TAB_BUTTON_CHILD_CONTENT = 0,
    TAB_BUTTON_CHILD_TOOLTIP = 1,
};

// The tabs widget, as its tabs call it.
class ITabButtonNotify {
public:
    virtual void OnTabClicked(uint32_t childCode) = 0;

protected:
    ~ITabButtonNotify() = default;
};

class ITabButton {
public:
    // Image size, texture rectangle in art pixels, minimum size, art, coded
    // tooltip text (null keeps the old one).
    virtual void SetImage(Coord2f size, const Rect2f& textureRect, Coord2f minSize, uint32_t art,
                          const char16_t* tooltip) = 0;
    virtual void SetImageTextId(Coord2f size, const Rect2f& textureRect, Coord2f minSize, uint32_t art,
                                uint32_t tooltipTextId) = 0;
    // The text child's frame, whose label the caller sets; text id 0 keeps the tooltip.
    virtual uint32_t SetText(Coord2f minSize, uint32_t tooltipTextId) = 0;
    virtual void SetColor(const uint32_t* color) = 0;
    virtual uint32_t SetCustom(Coord2f minSize, FrameProc proc) = 0;
    virtual void SetSelected(bool selected) = 0;

protected:
    ~ITabButton() = default;
};

void TabButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

class TabButton final : public ITabButton, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = TabButtonProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void SetImage(Coord2f size, const Rect2f& textureRect, Coord2f minSize, uint32_t art,
                  const char16_t* tooltip) override;
    void SetImageTextId(Coord2f size, const Rect2f& textureRect, Coord2f minSize, uint32_t art,
                        uint32_t tooltipTextId) override;
    uint32_t SetText(Coord2f minSize, uint32_t tooltipTextId) override;
    void SetColor(const uint32_t* color) override;
    uint32_t SetCustom(Coord2f minSize, FrameProc proc) override;
    void SetSelected(bool selected) override;

    bool IsSelected() const { return m_selected; }
    bool IsPressed() const { return m_pressed; }
    float GetHover() const { return m_hover; }
    float GetPress() const { return m_press; }
    float GetDisabled() const { return m_disabled; }
    bool HasToolTip() const { return m_tooltip.Count() > 1; }
    // The selected span's texture coordinates for a tab and parent rect.
    static Rect2f SpanTexture(const Rect2f& tabScreen, const Rect2f& parentScreen, float height);

    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Rebuild(Coord2f minSize);
    void UpdateIconState();
    void Draw(const Rect2f& rect);
    void Tween(float* value, float target, float seconds);

    TArray<char16_t> m_tooltip;
    Coord2f m_minSize{0, 0};
    uint32_t m_color = 0xFFFFFFFF;
    bool m_selected = false;
    bool m_pressed = false;
    float m_hover = 0, m_press = 0, m_disabled = 0;
};

TabButton* TabButtonGet(uint32_t frameId);

}  // namespace Ui
