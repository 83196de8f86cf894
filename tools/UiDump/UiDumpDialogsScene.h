#pragma once
// The dialogs form's scene: the hero dialog (30), the inventory (42) and the
// mail dialog (56) opened through the interface's dialog manager with their
// stand-in pages, under a scene frame whose scene dialog manager is the
// manager's command; the mail dialog dragged by its caption to the right
// edge; the layouts exported as the account chunk "dlog", imported again
// after a resize and the dialogs that were open brought back by the
// gameplay view. vl2-ui-dump --dialogs prints it; the interface's GL golden
// draws it. The caller keeps the thread's text and random number contexts.

#include <cstdint>
#include <vector>

#include "Core/Basics/MathTypes.h"

class ScnDialogManager;

constexpr uint32_t UI_DIALOGS_HERO = 30, UI_DIALOGS_INVENTORY = 42, UI_DIALOGS_MAIL = 56;

struct UiDialogsScene {
    uint32_t scene = 0;
    ScnDialogManager* dialogs = nullptr;
};

// The manager started, the stand-in pages and the scene frame over the
// whole screen, in the gameplay view; the three dialogs opened.
UiDialogsScene UiDialogsSceneBuild();
// The mail dialog, opened last and so on top, by its caption to the right
// edge and let go, with a frame update between the pointer's steps.
void UiDialogsSceneDragMail(const UiDialogsScene& scene);
std::vector<uint8_t> UiDialogsSceneExport();
// Every dialog goes and the view leaves play; resize makes the screen the
// new size (its frame update included); the chunk comes back and the
// gameplay view reopens the dialogs that were open.
void UiDialogsSceneReopen(const UiDialogsScene& scene, Coord2u screen, void (*resize)(Coord2u screen),
                          const std::vector<uint8_t>& chunk);
void UiDialogsSceneCloseDialogs(const UiDialogsScene& scene);
void UiDialogsSceneDestroy(UiDialogsScene* scene);
