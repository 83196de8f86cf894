#pragma once
// The commander icon choice of the squad section: a cell with the chosen
// icon; with two or more icons a drop-down marker over it, and a press
// opens a three-column grid of every icon. The choice is kept in the UI
// context between popups; a commander starts from his squad's icon.
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/Common/GridSelect/GridSelect.h"

namespace Ui {

constexpr uint32_t QL_SQUAD_PICKER_CHILD_CELL = 0;
constexpr uint32_t QL_SQUAD_PICKER_CHILD_GRID = 1;
// The grid's three-column style.
constexpr uint32_t QL_SQUAD_PICKER_GRID_STYLE = 6;

void QlSquadIconPickerProc(const FrameMsgHeader* hdr, void* in, void* out);

class CQlSquadIconPicker final : public CtlInstanceBase, private IGridSelectNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlSquadIconPickerProc;
    // The chosen icon (a record of content type 121; null without icons).
    const void* GetSelected() const { return m_selected; }
    uint32_t GetIconCount() const { return m_iconCount; }
    // Chooses the icon: shown in the cell and kept in the UI context. A
    // record that is no icon is refused (false).
    bool Select(const void* icon);
    // Opens the icon grid (false with fewer than two icons); an open grid closes.
    bool Open();
    GridSelect* GetGrid() const { return GridSelectGet(FrameGetChild(m_frameId, QL_SQUAD_PICKER_CHILD_GRID)); }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnEntryChosen(uint32_t gridFrameId, uint32_t entryCode) override;

    const void* m_selected = nullptr;
    uint32_t m_iconCount = 0;
};

CQlSquadIconPicker* QlSquadIconPickerGet(uint32_t frameId);

}  // namespace Ui
