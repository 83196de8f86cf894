// The game controls' hooks and their neutral answers.

#include "Vara/Ui/Controls/CtlUiHooks.h"

namespace {

// Keeps one installed function or store for each service in file-level variables and forwards
// calls to it, answering false, null or nothing while none is set. Flag listeners are bare
// pointers this code does not own, so each must be removed before it is destroyed.
bool (*s_isFlagSet)(uint32_t flag) = nullptr;
void (*s_playSound)(uint32_t sound) = nullptr;
bool (*s_keyName)(int32_t bindingId, TArray<char16_t>* codedName) = nullptr;
ICtlDialogLayoutStore* s_layoutStore = nullptr;
TArray<ICtlUiFlagNotify*> s_flagListeners;

}  // namespace

void CtlUiSetFlagSource(bool (*isSet)(uint32_t flag)) { s_isFlagSet = isSet; }

bool CtlUiIsFlagSet(uint32_t flag) { return s_isFlagSet && s_isFlagSet(flag); }

void CtlUiAddFlagNotify(ICtlUiFlagNotify* listener) {
    for (ICtlUiFlagNotify* l : s_flagListeners)
        if (l == listener)
            return;
    s_flagListeners.Add(listener);
}

void CtlUiRemoveFlagNotify(ICtlUiFlagNotify* listener) {
    for (unsigned i = 0; i < s_flagListeners.Count(); ++i)
        if (s_flagListeners[i] == listener) {
            s_flagListeners.RemoveAt(i);
            // Adding keeps entries unique, so the first match is the last one possible.
            break;
        }
    if (!s_flagListeners.Count())
        s_flagListeners.Free();
}

void CtlUiNotifyFlagChanged(uint32_t flag, bool set) {
    // A listener may remove itself (or another) while it hears the change.
    TArray<ICtlUiFlagNotify*> listeners;
    // Callbacks may change the shared array, so the outer loop walks a copy. A listener added
    // meanwhile does not hear this change.
    for (ICtlUiFlagNotify* l : s_flagListeners)
        listeners.Add(l);
    for (ICtlUiFlagNotify* l : listeners) {
        bool live = false;
        // An earlier callback may have removed and destroyed this listener, so its pointer is
        // compared with the current list before it is used.
        for (ICtlUiFlagNotify* current : s_flagListeners)
            live = live || current == l;
        if (live)
            l->OnUiFlagChanged(flag, set);
    }
}

void CtlUiSetSoundHook(void (*play)(uint32_t sound)) { s_playSound = play; }

void CtlUiPlaySound(uint32_t sound) {
    if (s_playSound)
        s_playSound(sound);
}

void CtlUiSetKeyNameHook(bool (*keyName)(int32_t bindingId, TArray<char16_t>* codedName)) { s_keyName = keyName; }

bool CtlUiGetKeyName(int32_t bindingId, TArray<char16_t>* codedName) {
    return s_keyName && s_keyName(bindingId, codedName);
}

void CtlDialogSetLayoutStore(ICtlDialogLayoutStore* store) { s_layoutStore = store; }

ICtlDialogLayoutStore* CtlDialogGetLayoutStore() { return s_layoutStore; }
