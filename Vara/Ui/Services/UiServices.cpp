// The services the interface starts and stops.

#include "Vara/Ui/Services/UiServices.h"

#include "Core/Basics/Assert.h"
#include "Vara/Ui/Services/AchievementManager/AchManager.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/Services/CombatTracker/DamageLog.h"
#include "Vara/Ui/Services/CompassManager/CompassManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/DyeManager/DmManager.h"
#include "Vara/Ui/Services/Error/ErrorContext.h"
#include "Vara/Ui/Services/MaterialIndex/MaterialIndex.h"
#include "Vara/Ui/Services/Notifications/RecurringNotificationManager.h"
#include "Vara/Ui/Services/Portraits/PortraitManager.h"
#include "Vara/Ui/Services/Pvp/PvpScoreboardController.h"
#include "Vara/Ui/Services/Pvp/PvpServerFilterManager.h"
#include "Vara/Ui/Services/WorldMapManagers/WorldMapManagers.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/AgentStatus/AsController.h"

namespace Ui {

namespace {

// The interface's listeners of the dialog manager hear its requests.
struct CRequestRelay final : IDialogMgrNotify {
    // Null marks the relay as free; UiServicesDialogRegister finds both free and taken relays by
    // this field alone.
    IUiDialogMgrNotify* target = nullptr;
    void DialogRequested(uint32_t dialogId) override {
        if (target)
            target->OnDialogRequested(dialogId);
    }
};
// The dialog manager is given the addresses of these relays, so they are static and never move.
// Their number is also the limit: four listeners can be registered at a time.
CRequestRelay s_relays[4];

}  // namespace

// Ties an interface listener to one of the relays, because the dialog manager takes its own notify
// type and not the interface's. One loop serves both directions: adding takes the first free
// relay, removing the first that points at the listener. Adding does not look for the listener
// among the taken relays, so a listener added twice holds two relays and needs two removals.
void UiServicesDialogRegister(IUiDialogMgrNotify* notify, bool add) {
    for (CRequestRelay& relay : s_relays) {
        // Skips the relays that do not fit: taken ones when adding, those of other listeners when
        // removing.
        if (add ? relay.target != nullptr : relay.target != notify)
            continue;
        // The target changes before the manager is told. A relay is therefore complete when it is
        // added, and one being removed already drops whatever request still reaches it.
        relay.target = add ? notify : nullptr;
        if (add)
            DialogManagerGet()->AddNotify(&relay);
        else
            DialogManagerGet()->RemoveNotify(&relay);
        return;
    }
    // Reached when no relay fitted. Adding a fifth listener is a programming error and asserts;
    // removing one that was never added passes quietly.
    ASSERTMSG(!add, "a free dialog listener relay");
}

// Turns a service id and a direction into the call of the service that owns the id. An id without
// a case here does nothing, so the caller may pass ids that have no work at the start or end of
// play.
void UiServicesPlay(unsigned service, bool start) {
    switch (service) {
        case UI_SERVICE_ACHIEVEMENTS:
            if (start)
                AchievementUiManager()->EnterVara();
            else
                AchievementUiManager()->LeaveVara();
            break;
        case UI_SERVICE_ANIMATION:
            if (start)
                AnimControllerGet()->Bind();
            else
                AnimControllerGet()->Unbind();
            break;
        // The tracker's own state is checked in both directions, so a second start or a stop
        // without a start does nothing.
        case UI_SERVICE_COMBAT_TRACKER: {
            CCombatTracker* tracker = CombatTrackerGet();
            if (start && !tracker->IsInitialized())
                tracker->EnterVara();
            else if (!start && tracker->IsInitialized())
                tracker->LeaveVara();
            break;
        }
        // The damage log listens to the tracker: it starts after it and
        // leaves with the tracker's shutdown.
        case UI_SERVICE_COMBAT_TRACKER_SERVICE2:
            if (start)
                DamageLogGet()->EnterVara();
            else
                DamageLogGet()->LeaveVara();
            break;
        // The crafting material index is read-only while in play.
        case UI_SERVICE_ITEM_MATERIALS:
            if (start)
                MaterialIndexGet()->Rebuild();
            else
                MaterialIndexGet()->Clear();
            break;
        case UI_SERVICE_DIALOG_MANAGER:
            if (start)
                DialogManagerGet()->EnterVara();
            else
                DialogManagerGet()->LeaveVara();
            break;
        // Guarded like the combat tracker: it is initialized once per play and shut down only if
        // it was initialized.
        case UI_SERVICE_DYE_MANAGER:
            if (start && !DyeManagerGet()->IsInitialized())
                DyeManagerGet()->Initialize();
            else if (!start && DyeManagerGet()->IsInitialized())
                DyeManagerGet()->Shutdown();
            break;
        // The agent floaters' policy follows the map and the player's mode
        // from the other services' start on.
        case UI_SERVICE_AGENT_STATUS:
            if (start)
                AgentStatus::AsControllerGet()->Initialize();
            else
                AgentStatus::AsControllerGet()->Shutdown();
            break;
        // The custom server entered, if any, is the newest played one.
        case UI_SERVICE_PVP_SERVER_FILTER:
            // Only the start has work here; the end of play leaves the filter manager as it is.
            if (start)
                PvpServerFilterManagerGet()->RecordPlayedServer();
            break;
        default:
            break;
    }
}

// Passes the frame on to the one service named, in the form that service takes: the achievements
// get no time at all, the animation controller gets both the seconds and the extra value, the
// others the seconds alone. Other ids are ignored, so a service that needs a frame step must be
// added to this chain.
void UiServicesAdvance(unsigned service, float seconds, float value) {
    if (service == UI_SERVICE_ACHIEVEMENTS)
        AchievementUiManager()->Advance();
    else if (service == UI_SERVICE_ANIMATION)
        AnimControllerGet()->Advance(seconds, value);
    else if (service == UI_SERVICE_PORTRAITS)
        PortraitManagerGet()->Advance(seconds);
    else if (service == UI_SERVICE_COMBAT_TRACKER)
        CombatTrackerGet()->Advance(seconds);
    else if (service == UI_SERVICE_COMBAT_TRACKER_SERVICE2)
        DamageLogGet()->Advance(seconds);
}

// The dye manager's start and stop are empty. The material cache is started
// by the interface's start-up itself.
void UiServicesRun(unsigned service, bool start) {
    // Some ids also have a case in UiServicesPlay, with another pair of calls there. A service
    // with work at both times needs a case in each switch; an id without one here falls to the
    // default and does nothing.
    switch (service) {
        case UI_SERVICE_WORLD_MAP:
            if (start)
                WorldMapManagers::WorldMapManagersGet()->StartUp();
            else
                WorldMapManagers::WorldMapManagersGet()->ShutDown();
            break;
        case UI_SERVICE_PVP_SCOREBOARD:
            if (start)
                Pvp::PvpScoreboardControllerGet()->StartUp();
            else
                Pvp::PvpScoreboardControllerGet()->ShutDown();
            break;
        case UI_SERVICE_PORTRAITS:
            if (start)
                PortraitManagerGet()->Start();
            else
                PortraitManagerGet()->Stop();
            break;
        // The outer pair of the dialog manager's two: StartUp and ShutDown go with the interface,
        // EnterVara and LeaveVara in UiServicesPlay with play.
        case UI_SERVICE_DIALOG_MANAGER:
            if (start)
                DialogManagerGet()->StartUp();
            else
                DialogManagerGet()->ShutDown();
            break;
        case UI_SERVICE_RECURRING_NOTIFICATIONS:
            if (start)
                RecurringNotificationManagerGet()->StartUp();
            else
                RecurringNotificationManagerGet()->ShutDown();
            break;
        case UI_SERVICE_COMPASS:
            if (start)
                CompassManager()->Initialize();
            else
                CompassManager()->Shutdown();
            break;
        case UI_SERVICE_ERROR_CONTEXT:
            if (start)
                ErrorContextGet()->StartUp();
            else
                ErrorContextGet()->ShutDown();
            break;
        // Two ids lead to the same filter manager. This one only attaches it to the tournament and
        // detaches it; the next one starts and shuts down the manager itself, so the two can be
        // run at different times.
        case UI_SERVICE_PVP_SERVER_FILTER:
            if (start)
                PvpServerFilterManagerGet()->AttachTournament();
            else
                PvpServerFilterManagerGet()->DetachTournament();
            break;
        case UI_SERVICE_PVP_SERVER_FILTER_PREFS:
            if (start)
                PvpServerFilterManagerGet()->StartUp();
            else
                PvpServerFilterManagerGet()->ShutDown();
            break;
        default:
            break;
    }
}

}  // namespace Ui
