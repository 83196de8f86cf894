#pragma once
// The alert widgets that are not reward-progress cards: the banner text
// (the banner tray's, on its own timers: in, glow sweep, hold while its
// voice-over plays, out, gone), the invitation and the level announcement
// (shown through the announcement queue, the create parameter a pointer to
// the alert id; each closes when its alert is dismissed).
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/World/Alert/AlertContext.h"

namespace Ui {

void AlAlertContentsBannerProc(const FrameMsgHeader* hdr, void* in, void* out);
void AlAlertContentsInviteProc(const FrameMsgHeader* hdr, void* in, void* out);
void AlAlertContentsLevelProc(const FrameMsgHeader* hdr, void* in, void* out);

// The banner's text and voice-over, sent by the tray right after creation.
constexpr uint32_t AL_BANNER_MSG_SET_TEXT = FRAME_MSG_EX;
struct AlBannerText {
    const char16_t* codedText;
    uint32_t voiceSound;  // 0: none
};
// The banner's timers: in, hold, out (polled while the voice plays), gone.
constexpr uint32_t AL_BANNER_TIMER_IN = 0, AL_BANNER_TIMER_HOLD = 1, AL_BANNER_TIMER_OUT = 2, AL_BANNER_TIMER_GONE = 3;

// Whether a voice-over still plays; the game installs it (null: none plays).
using AlVoicePlaying = bool (*)(uint32_t voiceSound);
using AlVoiceStart = void (*)(uint32_t voiceSound);
void AlSetVoiceHooks(AlVoiceStart start, AlVoicePlaying playing);

// The level announcement's trait points; the game installs it (null: 0).
using AlTraitPoints = uint32_t (*)();
void AlSetTraitPoints(AlTraitPoints points);

// Anchor point of the level announcement's centre.
constexpr uint32_t AL_ANCHOR_LEVEL = 37;
// The icon buttons' art (32 x 32) of the invitation and the level
// announcement: the invitation's accept (a tick), and its decline and the
// level announcement's close (a cross, lighter under the pointer).
constexpr float AL_ICON_BUTTON_SIZE = 32;
constexpr uint32_t AL_ART_ACCEPT = 196261, AL_ART_CLOSE = 197302, AL_ART_CLOSE_HOVER = 197301;
// Texts of the invitation and the level announcement.
constexpr uint32_t AL_TEXT_INVITE_PARTY = 48861, AL_TEXT_INVITE_MEMBER = 47771;
constexpr uint32_t AL_TEXT_LEVEL_OPEN = 46928, AL_TEXT_LEVEL_POINTS = 47385;

}  // namespace Ui
