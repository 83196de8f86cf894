#pragma once
// What the game controls ask of the rest of the interface: the UI flags of
// the UI context (with a listener for their changes), interface sounds, the
// key bound to a control, and the dialog manager's saved window layouts.
// Each goes through a hook with a neutral answer until its owner installs
// it: no flag set, no sound, no key bound, no layout stored.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

// ---- UI flags ----
constexpr uint32_t UI_FLAG_CLOSE_KEY = 8;  // the close key closes game dialogs

struct ICtlUiFlagNotify {
    virtual void OnUiFlagChanged(uint32_t flag, bool set) = 0;

protected:
    ~ICtlUiFlagNotify() = default;
};
// The flag source; null restores the neutral one (every flag clear).
void CtlUiSetFlagSource(bool (*isSet)(uint32_t flag));
bool CtlUiIsFlagSet(uint32_t flag);
// A listener added twice is kept once.
void CtlUiAddFlagNotify(ICtlUiFlagNotify* listener);
void CtlUiRemoveFlagNotify(ICtlUiFlagNotify* listener);
// The owner of the flags reports a change to every listener.
void CtlUiNotifyFlagChanged(uint32_t flag, bool set);

// ---- interface sounds ----
void CtlUiSetSoundHook(void (*play)(uint32_t sound));
void CtlUiPlaySound(uint32_t sound);

// ---- key bindings ----
// Writes the coded name of the key bound to the control and answers true,
// or answers false when no key is bound.
void CtlUiSetKeyNameHook(bool (*keyName)(int32_t bindingId, TArray<char16_t>* codedName));
bool CtlUiGetKeyName(int32_t bindingId, TArray<char16_t>* codedName);

// ---- saved window layouts ----
constexpr uint32_t DIALOG_LAYOUT_SLOTS = 17;
constexpr uint32_t DIALOG_LAYOUT_NONE = 17;

struct ICtlDialogLayoutStore {
    // The stored screen rect of the slot ({0, 0, 0, 0} when none).
    virtual Rect2f GetLayoutRect(uint32_t slot) = 0;
    virtual void SaveLayoutRect(uint32_t slot, const Rect2f& rect) = 0;
    // 1 at the left, 2 at the right, anything else centred.
    virtual uint32_t GetLayoutPlacement(uint32_t slot) = 0;

protected:
    ~ICtlDialogLayoutStore() = default;
};
// Null: nothing is stored and every dialog is placed centred.
void CtlDialogSetLayoutStore(ICtlDialogLayoutStore* store);
ICtlDialogLayoutStore* CtlDialogGetLayoutStore();
