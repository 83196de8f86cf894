#pragma once
// A row of tab buttons of which one is selected, with an underline to the
// left and to the right of the selected tab so that it stands open towards
// the content below. Tab i (from 0) is child i + 1; the underlines are
// children 0 and 102. Every Select tells the owner (its ITabsNotify, the
// first word of the create parameter), also when the index did not change.
//
//   CtlCreateParam param{static_cast<ITabsNotify*>(page), 0};
//   const uint32_t tabs = FrameCreate(page, 0x100 | styles, code, TabsProc, &param);
//   TabsGet(tabs)->AddTabText(Coord2f{0, 30}, textId);
//   TabsGet(tabs)->SelectFirst();
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/Common/Tabs/TabButton.h"

namespace Ui {

constexpr uint32_t TABS_CHILD_UNDERLINE_LEFT = 0;
constexpr uint32_t TABS_CHILD_UNDERLINE_RIGHT = 102;
constexpr uint32_t TABS_UNDERLINE_ART = 559909;
constexpr Coord2f TABS_UNDERLINE_DIMS{256, 4};
constexpr float TABS_SPACING = 4;
constexpr float TABS_UNDERLINE_MIN_WIDTH = 15;  // narrower underlines are hidden
constexpr uint32_t TABS_STYLE_TIP_ALWAYS = 0x400;  // the tabs show their tooltips while disabled
constexpr uint32_t TABS_STYLE_BUTTON_MASK = 0x600;  // styles the tabs hand on to their buttons
constexpr uint32_t TABS_STYLE_LEFT = 0x1000;        // the row sits at the left, else centred

class ITabsNotify {
public:
    virtual void OnTabSelected(int32_t index) = 0;

protected:
    ~ITabsNotify() = default;
};

class ITabs {
public:
    // Each adds a tab and returns its button's frame.
    virtual uint32_t AddTab(Coord2f size, FrameProc contentProc) = 0;
    virtual uint32_t AddTabText(Coord2f size, uint32_t textId) = 0;
    virtual uint32_t AddTabIcon(Coord2f dims, const Rect2f& textureRect, Coord2f size, uint32_t art,
                                const char16_t* tooltip) = 0;
    virtual uint32_t AddTabIconTextId(Coord2f dims, const Rect2f& textureRect, Coord2f size, uint32_t art,
                                      uint32_t tooltipTextId) = 0;
    virtual void SelectFirst() = 0;
    virtual void SetColor(const uint32_t* color) = 0;
    virtual void Select(int32_t index) = 0;
    virtual void SetTabEnabled(uint32_t tabIndex, bool enabled) = 0;

protected:
    ~ITabs() = default;
};

void TabsProc(const FrameMsgHeader* hdr, void* in, void* out);

class Tabs final : public ITabs, public ITabButtonNotify, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = TabsProc;

    uint32_t AddTab(Coord2f size, FrameProc contentProc) override;
    uint32_t AddTabText(Coord2f size, uint32_t textId) override;
    uint32_t AddTabIcon(Coord2f dims, const Rect2f& textureRect, Coord2f size, uint32_t art,
                        const char16_t* tooltip) override;
    uint32_t AddTabIconTextId(Coord2f dims, const Rect2f& textureRect, Coord2f size, uint32_t art,
                              uint32_t tooltipTextId) override;
    void SelectFirst() override;
    void SetColor(const uint32_t* color) override;
    void Select(int32_t index) override;
    void SetTabEnabled(uint32_t tabIndex, bool enabled) override;

    void OnTabClicked(uint32_t childCode) override;

    uint32_t GetTabCount() const { return m_numTabs; }
    int32_t GetSelected() const { return m_selected; }
    uint32_t GetTab(uint32_t index) const { return FrameGetChild(m_frameId, index + 1); }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    TabButton* NewTab();
    void PlaceUnderline(uint32_t childCode, const Rect2f& rect);

    uint32_t m_numTabs = 0;
    int32_t m_selected = -1;
    uint32_t m_color = 0xFFFFFFFF;
};

inline Tabs* TabsGet(uint32_t frameId) { return frameId ? static_cast<Tabs*>(FrameGetInstance(frameId)) : nullptr; }

}  // namespace Ui
