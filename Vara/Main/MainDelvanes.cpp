// The Delvanes in the play.

#include "Vara/Main/MainDelvanes.h"

#include "Core/Platform/Common/Console.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Widgets/Delvanes/Delvanes.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace MainDelvanesFile {

// The scene dialog manager's slots: the Delvane dialog (18), the hub
// adjuster (32), the score summary (34) and the instance offers (the
// launcher at dialog 33 is the offers' slot's own panel).
constexpr uint32_t SLOT_DELVANE_DIALOG = 36, SLOT_HUB_ADJUSTER = 48, SLOT_SUMMARY = 49, SLOT_INSTANCE_JOIN = 52;

// Snapshot of what the step watches. The defaulted comparison covers each field, so a field added
// here is watched as soon as Now() fills it.
struct Seen {
    bool map = false, hub = false, season = false, flag54 = false;
    uint32_t level = 0;
    int32_t score = 0;
    bool operator==(const Seen&) const = default;
};
// The state last told to the scene; the step replaces it when something differs.
Seen s_seen;
bool s_installed = false;

Seen Now() {
    Seen now;
    now.map = MainDelvanesMap();
    now.hub = MainDelvanesInHub();
    now.season = Ui::Delvanes::DelvaneSeasonActive();
    now.flag54 = Ui::Delvanes::DelvaneAccountFlag54();
    now.level = Ui::Delvanes::DelvaneRunLevel();
    now.score = Ui::Delvanes::DelvaneRunScore();
    return now;
}

}  // namespace MainDelvanesFile

uint32_t MainDelvanesHubAdjusterSlot() { return MainDelvanesFile::SLOT_HUB_ADJUSTER; }

bool MainDelvanesMap() { return MissionCurrentMapFlag11(); }

// A level left over outside the season is hidden: level 12 with the season off gives 0.
int32_t MainDelvanesRunLevel() {
    return Ui::Delvanes::DelvaneSeasonActive() ? static_cast<int32_t>(Ui::Delvanes::DelvaneRunLevel()) : 0;
}

// Without an instance context the answer is false.
bool MainDelvanesInHub() {
    const InstanceClient::CContext* instance = InstanceClientContext();
    return instance && instance->IsInfiniteDungeonHubMap();
}

void MainDelvanesInstall() {
    using namespace MainDelvanesFile;
    using namespace Ui::Delvanes;
    // The HUD entry: the run's status panel while a run goes on, the hub's
    // button otherwise.
    GameplaySetPanel(GP_CHILD_SCALED_DUNGEON, DelvaneHudStatusProc);
    GameplaySetPanel(GP_PANEL_SCALED_DUNGEON_SEASON, DelvaneHudButtonProc);
    ScnDialogKindSetPanel(SLOT_DELVANE_DIALOG, ScnDialogPanel{DelvaneDialogProc});
    ScnDialogKindSetPanel(SLOT_HUB_ADJUSTER, ScnDialogPanel{LchHubAdjusterProc});
    ScnDialogKindSetPanel(SLOT_SUMMARY, ScnDialogPanel{SsSummaryDialogProc});
    ScnDialogKindSetPanel(SLOT_INSTANCE_JOIN, ScnDialogPanel{LauncherProc});
    // Starting from an all-off snapshot makes the first step report whatever is already on; if all
    // is off, it stays silent.
    s_seen = Seen{};
    s_installed = true;
}

void MainDelvanesUninstall() {
    using namespace MainDelvanesFile;
    // Without an install the panels are left alone, so a second call does nothing.
    if (!s_installed)
        return;
    GameplaySetPanel(GP_CHILD_SCALED_DUNGEON, nullptr);
    GameplaySetPanel(GP_PANEL_SCALED_DUNGEON_SEASON, nullptr);
    // An empty panel value takes the procedure out of the slot.
    for (uint32_t slot : {SLOT_DELVANE_DIALOG, SLOT_HUB_ADJUSTER, SLOT_SUMMARY, SLOT_INSTANCE_JOIN})
        ScnDialogKindSetPanel(slot, ScnDialogPanel{});
    s_installed = false;
}

// Compares a fresh snapshot with the last one and sends one event however many fields changed.
void MainDelvanesStep() {
    using namespace MainDelvanesFile;
    if (!s_installed)
        return;
    const Seen now = Now();
    if (now == s_seen)
        return;
    // The score is left out of this test: going from 100 to 150 sends the event below but prints
    // no line. Off a Delvane map nothing is printed either.
    if (now.map && (now.hub != s_seen.hub || now.level != s_seen.level || now.season != s_seen.season ||
                    now.flag54 != s_seen.flag54 || now.map != s_seen.map))
        ConsoleLine(CONSOLE_OUT, "Vl2: Delvane: %s, run level %u, score %d, season %s%s",
                    now.hub ? "in the hub" : "not in the hub", now.level, now.score, now.season ? "running" : "off",
                    now.flag54 ? ", switched off for the account" : "");
    // Stored before the event goes out, so a step reached from its handling would find no change.
    s_seen = now;
    // The event carries no values; the scene reads them through the query functions above.
    GameplaySceneEvent(GameplayEvent{GP_EVENT_SCALED_DUNGEON, 0, 0, 0, nullptr});
}
