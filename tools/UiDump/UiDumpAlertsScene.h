#pragma once
// The alert trays and the alert widgets, one state at a time on a page of
// 640 x 360 UI units, fed through the process's alert context as its
// sources feed it: a banner; the red feedback line under three yellow
// update lines; the reward-progress cards of each kind family (the
// unlocks; events, points of interest and skill challenges; awards, magic
// find and tasks); a party's invitation; the level announcement with its
// points; the credits roll held in place, a heading over a list beside its
// title and a grid of three columns; a definition announcement mid-flight,
// its visual beside two lines over its band; three held rewards' chests in
// their row, the newest at the right; two recurring
// notification icons; the adventure prompt in its three modes (an offer,
// a timed choice counting down, the dialog's) over the gull race's
// leaderboard as the content server writes it; the other unlock cards
// (an achievement, a finisher, a mail carrier; a minipet, an outfit, a
// reward track), each with its record's icon. vl2-ui-dump --alerts prints
// each state;
// the interface's GL goldens draw them.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

enum UiAlertsState : uint32_t {
    UI_ALERTS_BANNER,
    UI_ALERTS_FEEDBACK_UPDATES,
    UI_ALERTS_UNLOCK_CARDS,
    UI_ALERTS_PROGRESS_CARDS,
    UI_ALERTS_AWARD_CARDS,
    UI_ALERTS_INVITE,
    UI_ALERTS_LEVEL,
    UI_ALERTS_CREDITS,
    UI_ALERTS_ANNOUNCEMENT,
    UI_ALERTS_CHESTS,
    UI_ALERTS_RECURRING,
    UI_ALERTS_ADVENTURE_OFFER,
    UI_ALERTS_ADVENTURE_TIMED,
    UI_ALERTS_ADVENTURE_DIALOG,
    UI_ALERTS_COLLECTION_CARDS,
    UI_ALERTS_WARDROBE_CARDS,
    UI_ALERTS_STATES,
};

struct UiAlertsText {
    uint32_t id;
    const char16_t* text;
};
// The strings of language 0 the states show.
const UiAlertsText* UiAlertsTexts(size_t* count);

struct UiAlertsScene {
    UiAlertsState state = UI_ALERTS_STATES;
    // The page holding the state's trays or widget.
    uint32_t page = 0;
};

// Registers the content and leaderboard contexts the adventure states
// read; before the caller's property context is made.
void UiAlertsStartup();
// A short name of the state ("banner", ...) and what it shows.
const char* UiAlertsStateName(UiAlertsState state);
const char* UiAlertsStateCaption(UiAlertsState state);
// Starts the alert context, builds the state's trays or widget on a page
// under the root and adds the state's alerts; after it the caller lets the
// frames run (UiAlertsRun).
UiAlertsScene UiAlertsSceneBuild(UiAlertsState state);
// Steps the frames and the tween clock the scene installed by the seconds
// (20 steps a second), the text engine's lookups with them.
void UiAlertsRun(float seconds);
// The gull race's leaderboard definition, its pack written and loaded from
// a folder of its own (null when it cannot be), and the pack unloaded and
// its folder removed; for the other forms that open the adventure prompt.
const void* UiAlertsLoadLeaderboard();
void UiAlertsUnloadLeaderboard();
// A credits record in the content arena (after ContentArenaStartup), built
// from its entries: a heading's text and style; a name list's title (0:
// none), columns and names (null: a name without its text); the record
// holding the entries in order, each its type and its data's offset.
struct UiCreditsEntry {
    uint32_t type, data;
};
uint32_t UiCreditsHeading(uint32_t text, uint32_t style);
uint32_t UiCreditsNames(uint32_t title, uint32_t columns, std::initializer_list<const char16_t*> names);
const void* UiCreditsRecord(std::initializer_list<UiCreditsEntry> entries);
// Destroys the page and shuts the alert context down.
void UiAlertsSceneDestroy(UiAlertsScene* scene);
