#pragma once
// The interface's root frame, child 0 of the frame layer's root: it shows
// the scene of the current view as its child 10 and swaps it when the view
// changes, holds the persistent scene (child 6) and the connection message
// box (child 8), and hands out child codes for web UI views.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Vara/View/ViewTypes.h"

// The root frame's children by child code.
enum UiRootChild : uint32_t {
    UI_ROOT_CHILD_LOGIN_ERROR = 0,
    UI_ROOT_CHILD_DISCONNECT_ERROR = 2,
    UI_ROOT_CHILD_OPTIONS = 4,
    UI_ROOT_CHILD_PERSISTENT_SCENE = 6,
    UI_ROOT_CHILD_NOTICE = 7,
    UI_ROOT_CHILD_MESSAGE_BOX = 8,
    UI_ROOT_CHILD_SCENE = 10,
    UI_ROOT_CHILD_WEB_UI_VIEWS = 11,
    UI_ROOT_CHILD_WEB_UI_VIEWS_TERM = 100011,
};

// The login context's error (message 0x1000000A): a notice, or an error
// the error service shows.
struct UiLoginErrorMsg {
    View::ViewError error;
    uint32_t notice;  // non-zero: the login notice instead of the error
};

// The scenes' own frame messages until the scene modules come: the
// placeholder scene of a view answers its view to this message.
constexpr uint32_t UI_SCENE_MSG_GET_VIEW = FRAME_MSG_EX + 1;
// The scene kinds that message answers, one per scene procedure.
enum UiSceneKind : uint32_t {
    UI_SCENE_CHAR_CREATE,
    UI_SCENE_CINEMA_PLAY,
    UI_SCENE_CINEMA_LOAD,
    UI_SCENE_CINEMA_CHAR_CREATE_LOAD,
    UI_SCENE_CHAR_SELECT,
    UI_SCENE_GAME_LOAD_SECOND,
    UI_SCENE_EDITOR,
    UI_SCENE_GAME_LOAD,
    UI_SCENE_MAP_CINEMATIC,
    UI_SCENE_GAMEPLAY,
    UI_SCENE_PERSISTENT,
    UI_SCENE_KINDS,
};

void UiRootFrameProc(const FrameMsgHeader* hdr, void* in, void* out);
// The frame procedure of a view's scene, or null (with an assertion) for a
// view that has none.
FrameProc UiRootSceneProc(uint32_t view);
// The root frame (child 0 of the frame layer's root), or 0.
uint32_t UiRootFrame();
// The child code of a new web UI view, past the codes of live children.
uint32_t UiRootNextWebViewCode();
// The options panel's page: the options dialog (dialog kind 62) opens only
// once one is installed.
void UiRootSetOptionsPage(FrameProc page);
// Whether the debug graphs show (staff accounts, key 41).
bool UiRootDebugGraphsShown();
