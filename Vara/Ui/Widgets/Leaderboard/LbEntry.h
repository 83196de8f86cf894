#pragma once
// One row of a leaderboard's table: the header (column titles) or one
// ranked entry of a board: rank, the user's or group's name, up to five
// values, a band that marks every other row of a block and the focus
// entry, and a green mark on the local client's own row while the board's
// status is 1 or 2. Every row of a table shares the table's grid sizer (the
// create parameter), so that each column is as wide as its widest cell.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Controls/CtlGridSizer.h"

namespace LbClient {
class CLeaderboard;
}
namespace PortalClient {
class CLeader;
}

namespace Ui {

enum LbEntryChild : uint32_t {
    LB_ENTRY_CHILD_ICON = 0,
    LB_ENTRY_CHILD_RANK = 1,
    LB_ENTRY_CHILD_NAME = 2,
    LB_ENTRY_CHILD_VALUE_FIRST = 3,  // 3 to 7
    LB_ENTRY_CHILD_CELLS_END = 8,
    LB_ENTRY_CHILD_BAND = 9,
};
constexpr uint32_t LB_ENTRY_GREY = 0xFFC8C8C8;
constexpr uint32_t LB_ENTRY_FOCUS_COLOR = 0xA3CEB300;
constexpr uint32_t LB_ENTRY_STRIPE_COLOR = 0x20FFFFFF;
constexpr uint32_t LB_ENTRY_ICON_COLOR = 0xFF4EC04E;
constexpr float LB_ENTRY_MIN_WIDTH = 400, LB_ENTRY_PAD = 10, LB_ENTRY_CELL_PAD = 4;

void LbEntryProc(const FrameMsgHeader* hdr, void* in, void* out);

class LbEntry final : public CtlInstanceBase, private IGridSizerNotify {
public:
    static constexpr FrameProc FRAME_PROC = LbEntryProc;
    static constexpr uint32_t FLAG_FOCUS = 0x1, FLAG_STRIPE = 0x2;

    // (Re)builds the cells; entry null: the header.
    void Setup(LbClient::CLeaderboard* leaderboard, PortalClient::CLeader* entry, const uint8_t* board,
               bool stripe);
    uint32_t GetFlags() const { return m_flags; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void OnGridColumnChanged(uint32_t) override { FrameInvalidateArrange(m_frameId); }
    void OnGridRowChanged(uint32_t) override { FrameInvalidateArrange(m_frameId); }
    uint32_t Text(uint32_t code, uint32_t style, const char16_t* coded, bool grey);
    void Place(uint32_t code, const Rect2f& column, bool left);

    CtlGridSizer* m_grid = nullptr;
    uint32_t m_flags = 0;
};

inline LbEntry* LbEntryGet(uint32_t frameId) {
    return frameId ? static_cast<LbEntry*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
