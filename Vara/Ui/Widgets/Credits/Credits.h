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

// The credits record (content type 138) and what its entries point at.
namespace CreditsSchema {
constexpr uint32_t CONTENT_TYPE_CREDITS = 138;
constexpr uint32_t CREDITS_ENTRIES = ContentSchema::RECORD_HEADER_BYTES;       // slot: entries
constexpr uint32_t CREDITS_ENTRY_COUNT = ContentSchema::RECORD_HEADER_BYTES + 4;  // u32
constexpr uint32_t CREDITS_RECORD_BYTES = ContentSchema::RECORD_HEADER_BYTES + 8;
// An entry: its type, then the slot of its data.
constexpr uint32_t ENTRY_TYPE = 0, ENTRY_DATA = 4, ENTRY_BYTES = 8;
constexpr uint32_t ENTRY_TYPE_HEADING = 0, ENTRY_TYPE_NAME_LIST = 2;
// A heading: its text id and style.
constexpr uint32_t HEADING_TEXT = 0, HEADING_STYLE = 4, HEADING_BYTES = 8;
// A name list: its title's text id (0: none), columns, the slot of its
// names, their count and its flags (bit 0: the title beside the names).
constexpr uint32_t NAMES_TITLE = 0, NAMES_COLUMNS = 4, NAMES_LIST = 8, NAMES_COUNT = 12, NAMES_FLAGS = 16;
constexpr uint32_t NAMES_BYTES = 20;
constexpr uint32_t NAMES_FLAG_BESIDE = 1;
// A name: the slot of its text.
constexpr uint32_t NAME_TEXT = 0, NAME_BYTES = 8;
}  // namespace CreditsSchema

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
