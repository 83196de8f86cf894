#pragma once
// The game's dialogs of instances and travel, one state at a time on a page
// of 480 x 320 UI units, each fed by the game's own contexts in-process
// (the instance context's offers over a world of entry definitions) or by
// the dialogs' sources as the map and the downed HUD would hand them over:
// the instance join dialog with one entry and with several; the dungeon
// dialog with its story and explore modes; the guild hall dialog with two
// usable halls and a closed one; travel to a waypoint that costs more than
// the wallet holds, out of an instance, and to one of three guild halls;
// the map entry notice's first prompt and its map name; the VIP skill
// badge usable and in its cool-down; the parallel copies' dialog; the
// instance's entry vote of another player with two voters, its removal
// notice, its boundary notice and its closing notice; a party's vote with
// the owner's answer first and the player's two; the map queue's prompt and
// its ready place; the megaphone; guest completion. vl2-ui-dump
// --dialogs-ii prints each state; the interface's GL goldens draw them.

#include <cstddef>
#include <cstdint>

enum UiDialogsIIState : uint32_t {
    UI_DIALOGS_II_JOIN_ONE,
    UI_DIALOGS_II_JOIN_SEVERAL,
    UI_DIALOGS_II_DUNGEON,
    UI_DIALOGS_II_GUILD_HALL,
    UI_DIALOGS_II_WAYPOINT_COST,
    UI_DIALOGS_II_WAYPOINT_HALLS,
    UI_DIALOGS_II_MAP_ENTRY_PROMPT,
    UI_DIALOGS_II_MAP_ENTRY_NAME,
    UI_DIALOGS_II_VIP_BADGE,
    UI_DIALOGS_II_VOTE,
    UI_DIALOGS_II_REDIRECT_QUEUE,
    UI_DIALOGS_II_REDIRECT_READY,
    UI_DIALOGS_II_MEGAPHONE,
    UI_DIALOGS_II_GUEST_COMPLETION,
    UI_DIALOGS_II_COPIES,
    UI_DIALOGS_II_ENTRY_VOTE,
    UI_DIALOGS_II_REMOVAL,
    UI_DIALOGS_II_BOUNDARY,
    UI_DIALOGS_II_CLOSING,
    UI_DIALOGS_II_STATES,
};

struct UiDialogsIIText {
    uint32_t id;
    const char16_t* text;
};
// The strings of language 0 the states show.
const UiDialogsIIText* UiDialogsIITexts(size_t* count);

struct UiDialogsIIScene {
    UiDialogsIIState state = UI_DIALOGS_II_STATES;
    // The dialog (or the page holding the notice or the badges).
    uint32_t frame = 0;
};

// A short name of the state ("join-one", ...) and what it shows.
const char* UiDialogsIIStateName(UiDialogsIIState state);
const char* UiDialogsIIStateCaption(UiDialogsIIState state);
// Feeds the state's contexts and sources and opens its dialog under the
// root, centred on the page; after it the caller lets the frames run.
UiDialogsIIScene UiDialogsIISceneBuild(UiDialogsIIState state);
// Closes the dialog and takes the contexts and sources away.
void UiDialogsIISceneDestroy(UiDialogsIIScene* scene);
