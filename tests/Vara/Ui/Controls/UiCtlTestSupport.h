#pragma once
// The game controls under test: the frame system on the null device with
// the text engine, the controls' hooks answered by the fixture (UI flags it
// sets, sounds it records, a layout store it keeps) and a page procedure
// that records the dialog messages it gets.

#include <map>
#include <vector>

#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

inline std::vector<uint32_t> g_uiSounds;
inline uint64_t g_uiFlags = 0;
inline std::vector<uint32_t> g_pageMsgs;    // dialog ids (0x3169xxxx) the test page got
inline Coord2f g_pageSize{100, 50};         // the test page's native size
inline Coord2f g_pageMeasureMax{0, 0};      // the limits of its last measure

inline void UiTestPageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if ((hdr->msgId & 0xFFFF0000u) == 0x31690000u) {
        g_pageMsgs.push_back(hdr->msgId);
        return;
    }
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        auto* record = static_cast<FrameMeasureRecord*>(in);
        g_pageMeasureMax = Coord2f{record->maxWidth, record->maxHeight};
        *record->nativeSize = g_pageSize;
        return;
    }
    FrameDefaultProc(hdr, in, out);
}
// A second kind of page: a different default look.
inline void UiTestOtherPageProc(const FrameMsgHeader* hdr, void* in, void* out) { UiTestPageProc(hdr, in, out); }

class UiTestLayoutStore final : public ICtlDialogLayoutStore {
public:
    Rect2f GetLayoutRect(uint32_t slot) override {
        ++gets;
        const auto it = rects.find(slot);
        return it == rects.end() ? Rect2f{0, 0, 0, 0} : it->second;
    }
    void SaveLayoutRect(uint32_t slot, const Rect2f& rect) override {
        ++saves;
        rects[slot] = rect;
    }
    uint32_t GetLayoutPlacement(uint32_t slot) override { return placements.count(slot) ? placements[slot] : 0; }

    std::map<uint32_t, Rect2f> rects;
    std::map<uint32_t, uint32_t> placements;
    int gets = 0, saves = 0;
};

class UiCtlTest : public CtlCodedTextTest {
protected:
    void SetUp() override {
        CtlCodedTextTest::SetUp();
        g_uiSounds.clear();
        g_pageMsgs.clear();
        g_ctlNotices.clear();
        g_uiFlags = 0;
        g_pageSize = Coord2f{100, 50};
        CtlUiSetFlagSource([](uint32_t flag) { return (g_uiFlags >> flag & 1) != 0; });
        CtlUiSetSoundHook([](uint32_t sound) { g_uiSounds.push_back(sound); });
        CtlDialogSetLayoutStore(&m_store);
    }
    void TearDown() override {
        CtlCodedTextTest::TearDown();
        CtlUiSetFlagSource(nullptr);
        CtlUiSetSoundHook(nullptr);
        CtlDialogSetLayoutStore(nullptr);
        // The anchor table is the process's: what a test wrote and never
        // flushed would reach the next test's listeners.
        Ui::AnchorPointReset();
    }
    static void SetFlag(uint32_t flag, bool set) {
        g_uiFlags = set ? g_uiFlags | (uint64_t{1} << flag) : g_uiFlags & ~(uint64_t{1} << flag);
        CtlUiNotifyFlagChanged(flag, set);
    }
    // A dialog at (x, y) of the given size, placed.
    uint32_t MakeDialog(uint32_t styles, Coord2f size = {600, 400}, Coord2f pos = {100, 100},
                        FrameProc page = UiTestPageProc) {
        const uint32_t dialog = CtlDialogCreate(m_parent, styles, 5, 0, page, nullptr);
        FrameSetPosSize(dialog, pos, size);
        // Placed in the first update, drawn at its size in the second.
        Update();
        Update();
        return dialog;
    }
    static CtlDialogState State(uint32_t dialog) {
        CtlDialogState state{};
        EXPECT_TRUE(CtlDialogGetState(dialog, &state));
        return state;
    }
    static void Step(float seconds) { FrameUpdate(seconds, 0, 0); }
    static std::vector<CtlArtPiece> Pieces(uint32_t frameId) {
        uint32_t count = 0;
        const CtlArtPiece* pieces = CtlArtGetPieces(frameId, &count);
        return std::vector<CtlArtPiece>(pieces, pieces + count);
    }
    static size_t CountLayer(uint32_t frameId, uint32_t layer) {
        size_t n = 0;
        for (const CtlArtPiece& p : Pieces(frameId))
            n += p.layer == layer;
        return n;
    }
    UiTestLayoutStore m_store;
};
