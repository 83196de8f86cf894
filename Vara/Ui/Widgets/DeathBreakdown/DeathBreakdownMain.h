#pragma once
// The death breakdown dialog's content (dialog 13): a drop list of display
// types over one page that lists what hit the player's character, built
// from the damage log when the type is chosen (the hits in order, the top
// skills, or the three strongest attackers' skills). The scene dialog
// manager opens it; the downed health bar's button toggles it.
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui::DeathBreakdown {

constexpr uint32_t DEATH_BREAKDOWN_DIALOG = 13;
constexpr uint32_t DB_TEXT_TITLE = 47675;
constexpr uint32_t DB_TEXT_TYPES[3] = {312349, 312350, 312351};
constexpr float DB_MAIN_WIDTH = 500, DB_MAIN_PAGE_HEIGHT = 410;
enum : uint32_t {
    DB_MAIN_CHILD_TYPE = 0,
    DB_MAIN_CHILD_PANE = 1,
};

void DeathBreakdownMainProc(const FrameMsgHeader* hdr, void* in, void* out);
// Who hears each page the content builds: its display type and the lines
// it lists (the game's log; null: nobody).
using DeathBreakdownPageFn = void (*)(uint32_t displayType, unsigned lines);
void DeathBreakdownSetPageListener(DeathBreakdownPageFn listener);

class CDeathBreakdownMain final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = DeathBreakdownMainProc;
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // The display type shown (its page built now).
    uint32_t GetDisplayType() const { return m_displayType; }
    // Chooses the type in the drop list (the page follows).
    void Select(uint32_t displayType);
    // The page frame now, 0 for none.
    uint32_t GetPage() const;

private:
    void DestroyPage();
    void BuildPage(uint32_t displayType);

    bool m_held = false;
    uint32_t m_displayType = 1;
};

}  // namespace Ui::DeathBreakdown
