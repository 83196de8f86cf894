#pragma once
// The personal-rank page of the Delvane results: the player's place on the
// running Delvane season's ladder (its division's emblem, the bar of its
// tiers, its rule lines) under the season's names. It builds its children
// only when the season's record has a ladder, and follows the player's
// ladder manager (message 250) for its life. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliLadder.h"

namespace CharClient {
class CPlayer;
}

namespace Ui::Delvanes {

enum ResPRChild : uint32_t {
    RESPR_ICON = 0,
    RESPR_BAR = 1,
    RESPR_IMAGE = 2,
    RESPR_RULES = 3,
    RESPR_SEASON_NAME = 4,
    RESPR_RECORD_NAME = 5,
};

class ResPR final : public CtlInstanceBase, private CharClient::ILadderNotify {
public:
    void OnCreate(void*) override;
    void OnDestroy() override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMeasure(FrameMeasureRecord* record) override;

    // Shows the player's progress on the stored ladder: the bar, the
    // division's emblem (dimmed) and its rules. Nothing without a ladder.
    void Refresh();
    const void* GetSeasonRecord() const { return m_season; }
    const LadderDef* GetLadder() const { return m_ladder; }

private:
    void OnSeasonProgressChanged(const CharClient::LadderSeasonProgress&,
                                 const CharClient::LadderSeasonProgress&) override {
        Refresh();
    }
    void OnLadderMgrDestroyed(CharClient::CLadderMgr* mgr) override;

    CharClient::CLadderMgr* m_ladderMgr = nullptr;
    const void* m_season = nullptr;
    const LadderDef* m_ladder = nullptr;
};

}  // namespace Ui::Delvanes
