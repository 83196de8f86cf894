#pragma once
// The map queue's two dialogs, over the mission context's queue state:
// - the queue prompt (dialog 73, slot 91): join or keep the queue for the
//   queued map; two answers, or three while queued (the queued map's bit 1);
// - the ready dialog (dialog 74, slot 92): a place on the active entry's
//   map is ready; the time left to take it drains as a bar (the dialog
//   closes when it runs out), the game window flashes, and two answers, or
//   three when the entry offers the third (its bit 3).
// Each answer is one byte to the game server (297 or 298, sent only while
// connected; the local flag is cleared either way) and closes the dialog;
// closing without an answer sends nothing. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t DLG_REDIRECT_QUEUE_SLOT = 91, DLG_REDIRECT_QUEUE_DIALOG = 73;
constexpr uint32_t DLG_REDIRECT_READY_SLOT = 92, DLG_REDIRECT_READY_DIALOG = 74;

// The queue prompt's children: answers 0 (only while queued), 1 and 2, the
// question.
constexpr uint32_t DLG_REDIRECT_QUEUE_CHILD_ANSWER_0 = 0;
constexpr uint32_t DLG_REDIRECT_QUEUE_CHILD_ANSWER_1 = 1;
constexpr uint32_t DLG_REDIRECT_QUEUE_CHILD_ANSWER_2 = 2;
constexpr uint32_t DLG_REDIRECT_QUEUE_CHILD_TEXT = 3;
constexpr uint32_t DLG_REDIRECT_QUEUE_TEXT_QUEUED = 18353, DLG_REDIRECT_QUEUE_TEXT_PROMPT = 131764;
constexpr uint32_t DLG_REDIRECT_QUEUE_TEXT_LEAVE = 18355;
constexpr uint32_t DLG_REDIRECT_QUEUE_TEXT_STAY = 223354, DLG_REDIRECT_QUEUE_TEXT_JOIN = 47921;
constexpr uint32_t DLG_REDIRECT_QUEUE_TEXT_LATER = 18357, DLG_REDIRECT_QUEUE_TEXT_NO = 49370;

// The ready dialog's children: the announcement, the bar, answers 0 to 2
// at 2 to 4.
constexpr uint32_t DLG_REDIRECT_READY_CHILD_TEXT = 0;
constexpr uint32_t DLG_REDIRECT_READY_CHILD_BAR = 1;
constexpr uint32_t DLG_REDIRECT_READY_CHILD_ANSWER_0 = 2;
constexpr uint32_t DLG_REDIRECT_READY_CHILD_ANSWER_1 = 3;
constexpr uint32_t DLG_REDIRECT_READY_CHILD_ANSWER_2 = 4;
constexpr uint32_t DLG_REDIRECT_READY_TEXT_THREE = 18354, DLG_REDIRECT_READY_TEXT_TWO = 223349;
constexpr uint32_t DLG_REDIRECT_READY_TEXT_ANSWER_0 = 18355, DLG_REDIRECT_READY_TEXT_ANSWER_1 = 18356;
constexpr uint32_t DLG_REDIRECT_READY_TEXT_ANSWER_2 = 223360;
constexpr uint32_t DLG_REDIRECT_READY_SOUND = 66;
constexpr uint32_t DLG_REDIRECT_READY_BAR_BACK = 0xFF000000, DLG_REDIRECT_READY_BAR_FILL = 0xFFEA990C;

void DlgRedirectQueueProc(const FrameMsgHeader* hdr, void* in, void* out);
void DlgRedirectQueueReadyProc(const FrameMsgHeader* hdr, void* in, void* out);

// What the dialogs ask of the game; each unset one is the game's own: the
// map's coded name text (0 for a map the content lacks), and the window's
// flash (the graphics device's).
struct DlgRedirectSources {
    uint32_t (*mapNameText)(uint32_t mapId) = nullptr;
    void (*flashWindow)() = nullptr;
};
void DlgRedirectSetSources(const DlgRedirectSources& sources);
// The coded name text of a map (0 when the content lacks it).
uint32_t DlgRedirectMapNameText(uint32_t mapId);
// Flashes the game window's taskbar button.
void DlgRedirectFlashWindow();
