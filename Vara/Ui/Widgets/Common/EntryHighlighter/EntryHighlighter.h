#pragma once
// The animated bar behind a list's selected entry: it wipes in when an
// entry is highlighted and out when none is; switching entries restarts
// the wipe from where the leave left it.
//
// Made with CtlInstanceCreateChild<EntryHighlighter>. Client context
// thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"

namespace Ui {

enum EntryHighlighterMsg : uint32_t {
    ENTRY_HIGHLIGHTER_MSG_SET_ENTRY = 78,  // in: the entry (value)
};
constexpr uint32_t ENTRY_HIGHLIGHTER_FILES[2] = {197368, 197369};
constexpr uint32_t ENTRY_HIGHLIGHTER_SHADER = 10;

class IEntryHighlighter {
public:
    virtual uint32_t GetEntry() const = 0;
    virtual void FinishAnimation() = 0;
    // 0: none.
    virtual void SetEntry(uint32_t entry) = 0;
    virtual void SetColor(uint32_t color) = 0;

protected:
    ~IEntryHighlighter() = default;
};

void EntryHighlighterProc(const FrameMsgHeader* hdr, void* in, void* out);

class EntryHighlighter final : public IEntryHighlighter, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = EntryHighlighterProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t GetEntry() const override { return m_entry; }
    void FinishAnimation() override;
    void SetEntry(uint32_t entry) override;
    void SetColor(uint32_t color) override { m_color = color; }
    const WidgetChannel& GetAppear() const { return m_appear; }
    const WidgetChannel& GetLeave() const { return m_leave; }

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{256, 32}; }
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_entry = 0;
    WidgetChannel m_appear;
    WidgetChannel m_leave;
    uint32_t m_color = 0xFFFFFFFF;
};

}  // namespace Ui
