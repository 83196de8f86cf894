#pragma once
// The game's first dialogs, one state at a time on a page of 480 x 320 UI
// units, each made as the game makes it and fed in-process: the game menu
// in character selection, in play (with the account page named) and at the
// login; the guild invitation notice naming a guild, and again after the
// guild took a long new name; the network wait's cancel box once its three
// seconds ran out. vl2-ui-dump --dialogs-i prints each state; the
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

const char* UiDialogsIStateName(UiDialogsIState state);
const char* UiDialogsIStateCaption(UiDialogsIState state);
// Makes the state's dialog under the root, centred on the page; the caller
// lets the frames run (four seconds settle every state).
UiDialogsIScene UiDialogsISceneBuild(UiDialogsIState state);
// A step of the state once it settled (the renamed guild's new name).
void UiDialogsISceneSettled(UiDialogsIScene* scene);
void UiDialogsISceneDestroy(UiDialogsIScene* scene);
