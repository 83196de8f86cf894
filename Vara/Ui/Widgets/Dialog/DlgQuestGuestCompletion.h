#pragma once
// Guest completion: dialog 72, opened (slot 90) while the controlled
// player's active quest offers to complete it as a guest. It asks which of
// two stories to follow (the quest's own or the guest's successor) and
// hands the choice to the quest (request 132): the first button chooses 1,
// the second 0. The quest losing the offer, or going, closes it. Client
// context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace CharClient {
class CQuest;
}

constexpr uint32_t DLG_GUEST_COMPLETION_SLOT = 90, DLG_GUEST_COMPLETION_DIALOG = 72;
constexpr uint32_t DLG_GUEST_COMPLETION_CHILD_BUTTON_0 = 0;
constexpr uint32_t DLG_GUEST_COMPLETION_CHILD_BUTTON_1 = 1;
constexpr uint32_t DLG_GUEST_COMPLETION_CHILD_QUESTION = 2;
// With a successor: the question (both names) and the two stories; without
// one: the plain question and its two answers.
constexpr uint32_t DLG_GUEST_COMPLETION_TEXT_CHOICE = 49038;
constexpr uint32_t DLG_GUEST_COMPLETION_TEXT_OTHER = 47885, DLG_GUEST_COMPLETION_TEXT_OWN = 48529;
constexpr uint32_t DLG_GUEST_COMPLETION_TEXT_PLAIN = 49631;
constexpr uint32_t DLG_GUEST_COMPLETION_TEXT_YES = 48707, DLG_GUEST_COMPLETION_TEXT_NO = 47251;

void DlgQuestGuestCompletionProc(const FrameMsgHeader* hdr, void* in, void* out);
// The controlled player's active quest when it offers guest completion,
// else null.
CharClient::CQuest* DlgQuestGuestCompletionQuest();
