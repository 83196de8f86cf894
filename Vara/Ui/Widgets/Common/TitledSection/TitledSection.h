#pragma once
// The common page body of panels: a header strip (a background image, a
// title and an optional frame of the owner's at its right end) above a
// scrolling view whose page the owner fills. Notifications of the children
// from FRAME_NOTIFY_EX up are passed on as the section's own. With style
// 512 nothing is drawn behind the content; otherwise the standard backdrop.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum TitledSectionChild : uint32_t {
    TITLED_SECTION_CHILD_HEADER_FRAME = 0,
    TITLED_SECTION_CHILD_HEADER_IMAGE = 1,
    TITLED_SECTION_CHILD_TITLE = 2,
    TITLED_SECTION_CHILD_VIEW = 3,
};
constexpr uint32_t TITLED_SECTION_STYLE_NO_BACKDROP = 512;
constexpr uint32_t TITLED_SECTION_HEADER_ART = 630165;
constexpr uint32_t TITLED_SECTION_TITLE_FONT = 5;
constexpr float TITLED_SECTION_TITLE_LEFT = 10, TITLED_SECTION_TITLE_TOP = 6;
constexpr float TITLED_SECTION_SCROLL_ROOM = 10;

class ITitledSection {
public:
    virtual uint32_t GetHeaderFrame() const = 0;
    virtual uint32_t GetContentPage() const = 0;
    virtual uint32_t GetContentView() const = 0;
    virtual uint32_t SetHeaderFrame(FrameProc proc, uint32_t styles, void* createParam) = 0;
    virtual void SetTitle(const char16_t* codedText) = 0;
    // A new view (the game's scrolling view without a proc) with its page
    // of pageProc and pageParam; the page frame.
    virtual uint32_t SetContent(FrameProc viewProc, uint32_t styles, FrameProc pageProc, void* pageParam) = 0;
    virtual void ShowHeader(bool show) = 0;

protected:
    ~ITitledSection() = default;
};

void TitledSectionProc(const FrameMsgHeader* hdr, void* in, void* out);

class TitledSection final : public ITitledSection, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = TitledSectionProc;

    uint32_t GetHeaderFrame() const override { return FrameGetChild(m_frameId, TITLED_SECTION_CHILD_HEADER_FRAME); }
    uint32_t GetContentPage() const override;
    uint32_t GetContentView() const override { return FrameGetChild(m_frameId, TITLED_SECTION_CHILD_VIEW); }
    uint32_t SetHeaderFrame(FrameProc proc, uint32_t styles, void* createParam) override;
    void SetTitle(const char16_t* codedText) override;
    uint32_t SetContent(FrameProc viewProc, uint32_t styles, FrameProc pageProc, void* pageParam) override;
    void ShowHeader(bool show) override;

    bool IsHeaderShown() const { return m_headerShown; }
    // The height of the header strip for a width and height.
    float HeaderHeight(float width, float height) const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    bool ViewScrolls() const;

    bool m_headerShown = true;
    float m_headerHeight = 0;
};

inline TitledSection* TitledSectionGet(uint32_t frameId) {
    return frameId ? static_cast<TitledSection*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
