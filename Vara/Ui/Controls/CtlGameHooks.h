#pragma once
// What the game-level controls ask of services that join the interface
// later: the chat filter level (and its change), the key-binding context's
// pressed and released bindings, the refusal and click sounds of the audio
// context, anchor points, the input method's language and conversion mode,
// the local account's identity and the tooltip content procedures other
// panels register by kind. Each answers neutrally until its owner installs
// it: no filtering, no binding, no sound, no anchor, no input method, no
// account, no tooltip.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

// ---- chat filter ----
struct ICtlChatFilterNotify {
    virtual void OnChatFilterChanged() = 0;

protected:
    ~ICtlChatFilterNotify() = default;
};
void CtlUiSetChatFilterLevelHook(uint32_t (*level)());
// 0 (no filtering) until the chat context installs its level.
uint32_t CtlUiGetChatFilterLevel();
void CtlUiAddChatFilterNotify(ICtlChatFilterNotify* listener);
void CtlUiRemoveChatFilterNotify(ICtlChatFilterNotify* listener);
void CtlUiNotifyChatFilterChanged();

// ---- key bindings ----
constexpr int32_t CTL_KEY_BINDING_NONE = 145;

struct ICtlKeyBindingNotify {
    virtual void OnBindingPressed(int32_t bindingId) = 0;
    virtual void OnBindingReleased(int32_t bindingId) = 0;

protected:
    ~ICtlKeyBindingNotify() = default;
};
void CtlUiAddKeyBindingNotify(ICtlKeyBindingNotify* listener);
void CtlUiRemoveKeyBindingNotify(ICtlKeyBindingNotify* listener);
bool CtlUiHasKeyBindingNotify(ICtlKeyBindingNotify* listener);
// The key-binding context reports a binding to every listener.
void CtlUiNotifyKeyBinding(int32_t bindingId, bool pressed);
// True while the interface takes no bound keys (the root frame's answer).
void CtlUiSetBindingsBlockedHook(bool (*blocked)());
bool CtlUiAreBindingsBlocked();

// ---- audio events ----
// An event of the audio context by its two 64-bit name codes.
void CtlUiSetAudioEventHook(void (*play)(uint64_t code0, uint64_t code1, uint32_t flags));
void CtlUiPlayAudioEvent(uint64_t code0, uint64_t code1, uint32_t flags);
// The icon buttons' shared click script: made from the content record of a
// 16-byte id, one meta-sound played by its code, released with the last
// button. Without scripts installed no script exists.
struct ICtlAudioScripts {
    // Null when the record is missing or not an audio record.
    virtual void* CreateScript(const uint8_t guid[16]) = 0;
    virtual void PlayMetaSound(void* script, uint64_t code, uint32_t arg0, uint32_t arg1) = 0;
    virtual void ReleaseScript(void* script) = 0;

protected:
    ~ICtlAudioScripts() = default;
};
void CtlUiSetAudioScripts(ICtlAudioScripts* scripts);
ICtlAudioScripts* CtlUiGetAudioScripts();

// ---- anchor points ----
constexpr uint32_t CTL_ANCHOR_POINTS = 95;
struct ICtlAnchorPoints {
    virtual void SetFlags(uint32_t anchorPointId, uint32_t flags) = 0;
    virtual void SetFromFrame(uint32_t anchorPointId, uint32_t frameId, Coord2f screenCentre) = 0;

protected:
    ~ICtlAnchorPoints() = default;
};
void CtlUiSetAnchorPoints(ICtlAnchorPoints* anchors);
void CtlUiAnchorPointSetFlags(uint32_t anchorPointId, uint32_t flags);
void CtlUiAnchorPointSetFromFrame(uint32_t anchorPointId, uint32_t frameId);

// ---- input method ----
constexpr uint32_t IME_LANG_CHT = 2;
constexpr uint32_t IME_LANG_CHS = 3;
// The input language and the conversion mode (both 0 without a method).
void CtlUiSetImeStateHook(void (*state)(uint32_t* language, uint32_t* conversionMode));
void CtlUiGetImeState(uint32_t* language, uint32_t* conversionMode);

// ---- the local account ----
// False until the portal client knows the account.
void CtlUiSetLocalAccountHook(bool (*accountId)(uint8_t id[16]));
bool CtlUiGetLocalAccountId(uint8_t id[16]);

// ---- tooltip content procedures by kind ----
// Kinds are the data-link kinds whose tooltips other panels draw; the
// content frame gets the kind's object as its create parameter.
constexpr uint32_t CTL_TOOLTIP_PROC_KINDS = 16;
void CtlUiSetTooltipProc(uint32_t kind, FrameProc proc);
FrameProc CtlUiGetTooltipProc(uint32_t kind);
