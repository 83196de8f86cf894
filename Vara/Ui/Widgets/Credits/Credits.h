#pragma once
// The credits roll: one column of headings and name lists built from a
// credits record of the content, scrolled across its frame at 32 UI units a
// second from below, destroying its frame once the column has passed (or,
// held, laid out in place and left to its parent). The gameplay scene makes
// it when the game server names the credits, and hands it the record's
// data id in message FRAME_MSG_EX (a uint64).
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Content/ContentSchema.h"

namespace Ui {

// The credits record (ContentSchema.h).
namespace CreditsSchema = ContentSchema::CreditsRecord;

// The roll's speed (UI units a second).
constexpr float CREDITS_SCROLL_SPEED = 32.0f;
// The column widths of the name lists and of a style-3 heading.
constexpr float CREDITS_SIDE_WIDTH = 350.0f, CREDITS_GRID_WIDTH = 185.0f, CREDITS_WIDE_HEADING = 512.0f;
constexpr uint32_t CREDITS_COLUMNS_MAX = 3;

void CreditsProc(const FrameMsgHeader* hdr, void* in, void* out);
void CreditsHeadingProc(const FrameMsgHeader* hdr, void* in, void* out);
void CreditsNameListProc(const FrameMsgHeader* hdr, void* in, void* out);

class Credits final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    void OnCreate(void* createParam) override;
    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // The record (an arena address, null: logged, nothing shown).
    void SetCredits(const void* creditsDef, bool hold);
    // The scroll step of one frame.
    void Step(float dt);

    float Offset() const { return m_offset; }
    float ScrollEnd() const { return m_scrollEnd; }

private:
    TArray<uint32_t> m_codes;  // the entries' child codes, in order
    float m_offset = 0;
    float m_scrollEnd = 0;
    uint32_t m_hold = 0;
};

class CreditsHeading final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void BuildLayout(CtlWidgetLayout* layout) override;
    // The heading record's arena offset.
    void SetEntry(uint32_t heading);

private:
    int32_t m_font = 7;
    float m_gap = 0;
    float m_width = 0;  // 0: natural
    bool m_set = false;
};

class CreditsNameList final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    // The name list record's arena offset.
    void SetEntry(uint32_t list);

    bool SideBySide() const { return m_sideBySide; }
    uint32_t Columns() const { return m_columns; }

private:
    uint32_t m_count = 0;
    uint32_t m_columns = 1;
    bool m_hasTitle = false;
    bool m_sideBySide = false;
};

}  // namespace Ui
