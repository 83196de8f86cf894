#pragma once
// The game's first dialogs, one state at a time on a page of 480 x 320 UI
// units, each made as the game makes it and fed in-process: the game menu
// in character selection, in play (with the account page named) and at the
// login; the guild invitation notice naming a guild, and again after the
// guild took a long new name; the network wait's cancel box once its three
// seconds ran out; the container window ready to open a chest with its key,
// after an opening's results and coins were revealed, and a moment into the
// next opening's reveal; the overflow's items and its notice, over an
// inventory of their own; the economy restriction prompt (its full
// variant) while the restriction runs, and its compact variant once it ran
// out; the HUD's travel button in an instance, asking whether to return,
// and with its tooltip counting the instance's countdown down; the support
// dialog on its help page and on its bug report form, in play.
// vl2-ui-dump --dialogs-i prints each state; the
// interface's GL goldens draw them.

#include <cstddef>
#include <cstdint>

enum UiDialogsIState : uint32_t {
    UI_DIALOGS_I_MENU_CHAR_SELECT,
    UI_DIALOGS_I_MENU_PLAY,
    UI_DIALOGS_I_MENU_LOGIN,
    UI_DIALOGS_I_GUILD_INVITE,
    UI_DIALOGS_I_GUILD_INVITE_RENAMED,
    UI_DIALOGS_I_NET_WAIT,
    UI_DIALOGS_I_CONTAINER_READY,
    UI_DIALOGS_I_CONTAINER_REVEALED,
    UI_DIALOGS_I_CONTAINER_REVEALING,
    UI_DIALOGS_I_OVERFLOW,
    UI_DIALOGS_I_OVERFLOW_NOTICE,
    UI_DIALOGS_I_ECON_RESTRICT,
    UI_DIALOGS_I_ECON_RESTRICT_MET,
    UI_DIALOGS_I_CONDUCT_USER,
    UI_DIALOGS_I_CONDUCT_CHANNEL,
    UI_DIALOGS_I_CONDUCT_PARCEL,
    UI_DIALOGS_I_CONDUCT_SERVER,
    UI_DIALOGS_I_TRAVEL_RETURN,
    UI_DIALOGS_I_TRAVEL_COUNTDOWN,
    UI_DIALOGS_I_SUPPORT_HELP,
    UI_DIALOGS_I_SUPPORT_REPORT,
    UI_DIALOGS_I_STATES,
};

struct UiDialogsIText {
    uint32_t id;
    const char16_t* text;
};
// The strings of language 0 the states show.
const UiDialogsIText* UiDialogsITexts(size_t* count);

struct UiDialogsIScene {
    UiDialogsIState state = UI_DIALOGS_I_STATES;
    uint32_t frame = 0;
};

// The page a state stands on: 480 x 320; the container window's and the
// economy restriction prompt's 640 x 560.
struct UiDialogsIPage {
    uint32_t width, height;
};
UiDialogsIPage UiDialogsIStatePage(UiDialogsIState state);
const char* UiDialogsIStateName(UiDialogsIState state);
const char* UiDialogsIStateCaption(UiDialogsIState state);
// Makes the state's dialog under the root, centred on the page; the caller
// lets the frames run (four seconds settle every state).
UiDialogsIScene UiDialogsISceneBuild(UiDialogsIState state);
// A step of the state once it settled (the renamed guild's new name).
void UiDialogsISceneSettled(UiDialogsIScene* scene);
void UiDialogsISceneDestroy(UiDialogsIScene* scene);
