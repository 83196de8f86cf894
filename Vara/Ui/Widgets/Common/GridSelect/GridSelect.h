#pragma once
// A popup grid of entries (frames the owner makes with its own procedure)
// that opens from the widget's own spot: upwards, or to the right in the
// horizontal style, and the other way when the widget sits in the upper
// (right) half of the screen. One entry can be marked selected: by style it
// either becomes the widget's face, or stays in the grid disabled at half
// opacity. A title text may head the grid. An entry reports a click with
// GridSelectEntryClicked; the owner hears IGridSelectNotify::OnEntryChosen.
//
// Made with CtlInstanceCreateChild<GridSelect>. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t GRID_SELECT_STYLES = 7;
constexpr uint32_t GRID_SELECT_CHILD_TITLE = 0;
constexpr uint32_t GRID_SELECT_CHILD_ENTRY_TERM = 100000;
constexpr float GRID_SELECT_SPACING = 7;
constexpr float GRID_SELECT_TITLE_GAP = 9;

struct GridSelectStyle {
    uint32_t art[3];         // start, middle, end
    Coord2f artSize[3];
    float endTrim;
    float band, inner;       // across the opening direction
    uint32_t columns;
    float cell, face;
    Coord2f faceOffset;
    float inset;
    float anchorOffset;
    bool horizontal;
    bool selectedAsFace;
};
const GridSelectStyle& GridSelectGetStyle(uint32_t style);

class IGridSelectNotify {
public:
    virtual void OnEntryChosen(uint32_t gridFrameId, uint32_t entryCode) = 0;

protected:
    ~IGridSelectNotify() = default;
};

void GridSelectProc(const FrameMsgHeader* hdr, void* in, void* out);

class GridSelect final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = GridSelectProc;

    virtual uint32_t GetEntryFrame(uint32_t entryCode) const;
    // Creates the entry frame (styles | 0x30) with the caller's procedure;
    // 0 for a repeated code or a full grid.
    virtual uint32_t AddEntry(uint32_t styles, uint32_t entryCode, FrameProc proc, void* createParam, bool selected);
    virtual void SetStyle(uint32_t style);
    // Null removes the title.
    virtual void SetTitle(const char16_t* codedText);

    uint32_t GetEntryCount() const { return m_entryCodes.Count(); }
    // The selected entry's index, -1 for none.
    int32_t GetSelected() const { return m_selected; }
    uint32_t GetStyleIndex() const { return m_style; }
    // The background's three pieces as last arranged (frame-local; an empty
    // middle has no height); true when the popup opens the other way.
    const Rect2f* GetPieces() const { return m_pieces; }
    bool IsMirrored() const { return m_mirrored; }
    // Entries in the grid: all but a selected face.
    uint32_t GridEntryCount() const;
    float CellHeight() const;

    // Reports the entry frame's click to the grid's owner.
    void EntryClicked(uint32_t entryFrameId);

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    bool FaceShown() const;
    void Draw(const Rect2f& rect);
    bool Hit(Coord2f point, Coord2f size) const;

    int32_t m_selected = -1;
    TArray<uint32_t> m_entryCodes{64};
    uint32_t m_style = 0;
    Rect2f m_pieces[3] = {};
    bool m_mirrored = false;
};

inline GridSelect* GridSelectGet(uint32_t frameId) {
    return frameId ? static_cast<GridSelect*>(FrameGetInstance(frameId)) : nullptr;
}
// The entry frame's click: finds the grid that holds it and tells its owner.
void GridSelectEntryClicked(uint32_t entryFrameId);

}  // namespace Ui
