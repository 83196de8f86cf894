#pragma once
// Four parts of other panels, one state at a time on a page of its own
// size, each fed as the game feeds it:
// - the Delvane run's score rows, filled by the breakdowns the instance
//   context hands its listeners at a run's end (a first one, then a second
//   that replaces its rows: the scale's score, an event of 5, -2 and 10, an
//   event of one value, the bonus and a penalty) and revealed as the score
//   summary reveals them;
// - the personal-rank page beside them, over the running Delvane season of
//   the season context and the controlled player's standing on its ladder
//   (best 15, 9 points), then the server's ladder message raising it to 11;
// - the adventure prompt over the gull race's leaderboard as the content
//   server writes it, its mastery tab counting the controlled player's done
//   mastery achievement (the character context's done bit);
// - the credits roll held in place, from a credits record of the content: a
//   wide line of style 3, a list beside its title (columns 1), a list of
//   columns 0 without a title, and one of columns 7 whose second name has
//   no text;
// - the guild window's overview of the player's guild with the message the
//   guild's data carries, and the message editor its edit button opens,
//   with a short save label and with one wider than the editor's box.
// vl2-ui-dump --hud prints each state; the interface's GL goldens draw them.

#include <cstddef>
#include <cstdint>

enum UiHudPanelsState : uint32_t {
    UI_HUD_PANELS_RESULT_ROWS,
    UI_HUD_PANELS_RESULT_RANK,
    UI_HUD_PANELS_MASTERY_TAB,
    UI_HUD_PANELS_CREDITS,
    UI_HUD_PANELS_MOTD,
    UI_HUD_PANELS_MOTD_WIDE,
    UI_HUD_PANELS_STATES,
};

struct UiHudPanelsScene {
    UiHudPanelsState state = UI_HUD_PANELS_STATES;
    // The page under the root holding the state's panel, and the panel.
    uint32_t page = 0, frame = 0;
};

struct UiHudPanelsText {
    uint32_t id;
    const char16_t* text;
};
// The strings of language 0 the state shows (the save label differs
// between the two editor states).
const UiHudPanelsText* UiHudPanelsTexts(UiHudPanelsState state, size_t* count);

// Registers the contexts the states read (content, leaderboards, portal,
// guilds, characters; the rank page brings its season and characters); once, before the caller's property context is made.
void UiHudPanelsStartup();
const char* UiHudPanelsStateName(UiHudPanelsState state);
const char* UiHudPanelsStateCaption(UiHudPanelsState state);
void UiHudPanelsPageSize(UiHudPanelsState state, uint32_t* width, uint32_t* height);
// Builds the state's panel on a page under the root; then the caller lets
// the frames run (UiHudPanelsRun).
UiHudPanelsScene UiHudPanelsSceneBuild(UiHudPanelsState state);
// Steps the frames and the tween clock by the seconds (20 steps a second),
// the text engine's lookups with them.
void UiHudPanelsRun(float seconds);
void UiHudPanelsSceneDestroy(UiHudPanelsScene* scene);
