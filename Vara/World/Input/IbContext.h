#pragma once
// The input-binding context: turns the player's mouse buttons, keys and pad
// buttons into the 145 game actions (IbConst.h) and tells its listeners
// when an action becomes active and when it stops. Movement, camera, skill
// bar, targeting and the panels listen; the movement and character code
// narrow or widen the actions in force by pushing and popping input groups.
//
// An input is bound to an action with a set of held modifiers. With more
// than one bind on the same input, the one with more held modifiers wins
// (Ctrl+1 over 1 while Ctrl is held); two different binds with the same
// count cancel each other. A higher input group takes an input from a lower
// one, and within a group the lower action id takes it.
//
// The context also owns the rebinding recorder and stores the player's
// binds in the account preference chunk 'inpt'. One context per process
// (InputBindingContext), on the client context thread; no locks.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Pref/Pref.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Input/IbConst.h"

struct PrefPackInputBindingBind;
struct PrefPackInputBinding;

namespace InputBinding {

// One physical input: {kind (EInputBind), button or key}.
struct BindInput {
    uint32_t kind;
    uint32_t value;
    friend bool operator==(const BindInput&, const BindInput&) = default;
};

class CBind {
public:
    void Init(const BindDef* def);
    uint32_t Kind() const { return m_kind; }
    uint32_t Value1() const { return m_value1; }
    uint32_t Value2() const { return m_value2; }
    const BindDef* Default() const { return m_def; }

    void Reset();
    void Clear() { Set(INPUT_BIND_NONE, 0, 0); }
    void SetMouse(uint32_t button, uint32_t modifiers) { Set(INPUT_BIND_MOUSE, button, modifiers); }
    void SetKey(uint32_t key, uint32_t modifiers) { Set(INPUT_BIND_KEY, key, modifiers); }
    void SetGamepad(uint32_t button1, uint32_t button2) { Set(INPUT_BIND_GAMEPAD, button1, button2); }
    void Set(uint32_t kind, uint32_t value1, uint32_t value2);
    bool IsDefault() const;
    bool Equals(const CBind& other) const {
        return m_kind == other.m_kind && m_value1 == other.m_value1 && m_value2 == other.m_value2;
    }
    std::string GetText(uint32_t style) const { return IbBindText(m_kind, m_value1, m_value2, style); }

    // The 3-byte stored form. Pack fails (false, nothing written) when a
    // value does not fit its byte; Unpack ignores modifier bits it does not
    // know and fails on a stored kind above 3 (the bind stays as it was).
    bool Pack(PrefPackInputBindingBind* out) const;
    bool Unpack(const PrefPackInputBindingBind& in);

private:
    const BindDef* m_def = nullptr;
    uint32_t m_kind = INPUT_BIND_NONE;
    uint32_t m_value1 = 0;
    uint32_t m_value2 = 0;
};

class CAction {
public:
    void Init(const ActionDef* def);
    bool Exists() const { return m_def != nullptr; }
    bool InUse() const { return m_def && !(m_def->flags & ACTION_FLAGS_NOT_IN_USE); }
    uint32_t Id() const { return m_def->id; }
    uint32_t Group() const { return m_def->group; }
    uint32_t Category() const { return m_def->category; }
    uint32_t Flags() const { return m_def->flags; }
    CBind& Bind(uint32_t slot);
    const CBind& Bind(uint32_t slot) const { return const_cast<CAction*>(this)->Bind(slot); }
    const char16_t* Name() const { return IbActionToName(m_def->id); }
    // The primary bind's text, else the secondary's, else the unbound text.
    std::string GetText(uint32_t style) const;
    bool IsActive() const { return m_state & 1u; }
    void SetActive(bool active) { m_state = active ? (m_state | 1u) : (m_state & ~1u); }
    bool IsDefault() const { return m_binds[0].IsDefault() && m_binds[1].IsDefault(); }
    bool HasBind() const { return m_binds[0].Kind() != INPUT_BIND_NONE || m_binds[1].Kind() != INPUT_BIND_NONE; }
    void ResetBinds() {
        m_binds[0].Reset();
        m_binds[1].Reset();
    }

private:
    const ActionDef* m_def = nullptr;
    CBind m_binds[BINDS];
    uint32_t m_state = 0;
};

// In slot order; every operation does nothing unless a listener overrides it.
class IContextNotify {
public:
    virtual void OnActionActivate(uint32_t action) { (void)action; }
    virtual void OnActionRelease(uint32_t action) { (void)action; }
    virtual void OnRecordStart(uint32_t action, uint32_t slot) { (void)action, (void)slot; }
    virtual void OnRecordEnd(uint32_t action, uint32_t slot) { (void)action, (void)slot; }
    virtual void OnRecordUpdate(uint32_t action, uint32_t slot) { (void)action, (void)slot; }

protected:
    ~IContextNotify() = default;
};

class CContext;

// The rebinding recorder: the options panel starts it for one action and
// slot, the player presses the new input, and the recorder reports whether
// another action already has it.
class CRecording {
public:
    bool IsActive() const { return m_targetAction != INPUT_ACTIONS; }
    // Empty before anything was recorded; the candidate's full text else.
    std::string GetText() const;
    uint32_t Match() const { return m_match; }
    uint32_t TargetAction() const { return m_targetAction; }
    uint32_t TargetSlot() const { return m_targetSlot; }
    uint32_t ConflictAction() const { return m_conflictAction; }
    uint32_t ConflictSlot() const { return m_conflictSlot; }
    // The candidate as a bind (kind and values of its kind).
    CBind Candidate() const;
    void SetUnbound();
    void SetDefault();

private:
    friend class CContext;
    void Reset();
    void Start(uint32_t action, uint32_t slot);
    void OnDown(BindInput input);
    void OnUp(BindInput input);
    void Evaluate();
    void Cancel();
    void Accept();

    CContext* m_context = nullptr;
    uint32_t m_match = MATCH_NONE;
    uint32_t m_targetAction = INPUT_ACTIONS;
    uint32_t m_targetSlot = BINDS;
    uint32_t m_modifiers = 0;
    uint32_t m_kind = INPUT_BIND_NONE;
    uint32_t m_key = 0, m_keyModifiers = 0;
    uint32_t m_mouseButton = 0, m_mouseModifiers = 0;
    uint32_t m_padValue1 = 0, m_padValue2 = 0;
    uint32_t m_conflictAction = INPUT_ACTIONS;
    uint32_t m_conflictSlot = BINDS;
};

struct Conflict {
    uint32_t action = INPUT_ACTIONS;
    uint32_t slot = BINDS;
    uint32_t match = MATCH_SEARCHING;
};

class CContext : public IPrefNotify {
public:
    enum EState : uint32_t { STATE_ACTIVE = 0, STATE_DISABLED = 1, STATE_RECORD = 2 };

    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Registers with the preference context (when there is one) and hears
    // the keys of the frame layer.
    void StartUp();
    void ShutDown();
    // Rebuilds the actions from the definitions (the defaults, or the
    // caller's table of definitions that must outlive the context's use)
    // and puts group 0 in force.
    void ReloadActions(const ActionDef* defs = nullptr, unsigned count = 0);
    // Sets the category mask to all ones and reloads the default actions.
    void ContentLoaded();
    // Once per frame: forgets which inputs changed.
    void Advance() { m_changed.Clear(); }
    void ResetAllBinds();

    // Null when the id has no action or the action is not in use.
    CAction* GetAction(uint32_t action);
    // A menu entry's text with the action's full-style bind after it,
    // "Say (Enter)"; the text alone when the action is not in use or has no
    // bind.
    std::string DecorateWithBind(const std::string& text, uint32_t action);
    bool IsActionActive(uint32_t action) const;
    void PushGroup(uint32_t group);
    void PopGroup(uint32_t group);
    void Disable();
    void Enable();
    EState State() const { return m_state; }

    void RecordBegin(uint32_t action, uint32_t slot);
    void RecordCancel();
    void RecordAccept();
    CRecording& GetRecording() { return m_recording; }

    uint32_t GetCategoryMask() const { return m_categoryMask; }
    void SetCategoryMask(uint32_t mask) { m_categoryMask = mask; }
    // Which groups of the options' key list are open (bit = group), kept
    // while the program runs.
    uint32_t GetExpandedGroups() const { return m_expandedGroups; }
    void SetExpandedGroups(uint32_t mask) { m_expandedGroups = mask; }

    void AddNotify(IContextNotify* notify) {
        if (!m_notify.IsRegistered(notify))
            m_notify.Add(notify);
    }
    void RemoveNotify(IContextNotify* notify) { m_notify.Remove(notify); }

    // The inputs. A key press with the repeat flag set is ignored.
    void OnInputDown(uint32_t kind, uint32_t value) { OnInput(kind, value, true); }
    void OnInputUp(uint32_t kind, uint32_t value) { OnInput(kind, value, false); }
    void OnKeyDown(uint32_t key, bool repeat) {
        if (!repeat)
            OnInputDown(INPUT_BIND_KEY, key);
    }
    void OnKeyUp(uint32_t key) { OnInputUp(INPUT_BIND_KEY, key); }

    // The frame layer's keys that no frame takes (the game's keys) reach
    // OnKeyDown and OnKeyUp; StartUp and ShutDown call these.
    void ListenToFrameKeys() {
        FrameAddNotifyListener(&m_frameKeys);
        m_frameKeysOn = true;
    }
    // The platform's mouse button events (29 down, 32 up) reach OnInputDown
    // and OnInputUp as mouse inputs; pad button events (45, 46) are heard
    // and bind nothing. StartUp and ShutDown call these.
    void ListenToButtonEvents();
    void StopButtonEvents();
    void StopFrameKeys() {
        if (m_frameKeysOn)
            FrameRemoveNotifyListener(&m_frameKeys);
        m_frameKeysOn = false;
    }

    // The modifier set the held keys make.
    uint32_t HeldModifiers() const;
    bool IsHeld(BindInput input) const;
    bool IsBindSatisfied(const CBind& bind) const;
    // Where the bind is in use by another action in use than the given one:
    // the first one of the same group, else the last of another group.
    bool FindConflict(uint32_t action, const CBind& bind, Conflict* out) const;

    // The 'inpt' chunk: the actions whose binds differ from their defaults.
    // Fills the record's entries into the caller's storage (128 at most).
    void SaveBinds(PrefPackInputBinding* record, TArray<uint8_t>* storage) const;
    // Applies a stored record (at the current version).
    void LoadBinds(const PrefPackInputBinding& record);

    void OnPrefImport(EPrefLocation location, IPackFile* pack) override;
    void OnPrefImportDone(EPrefLocation, uint32_t) override {}
    void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) override;
    void OnPrefCharacterData(const void*, uint32_t) override {}

private:
    friend class CRecording;
    struct CFrameKeys final : IFrameNotify {
        CContext* owner = nullptr;
        void OnKeyDown(const FrameKeyRecord& key) override { owner->OnKeyDown(key.code, key.repeat != 0); }
        void OnKeyUp(const FrameKeyRecord& key) override { owner->OnKeyUp(key.code); }
    };
    void OnInput(uint32_t kind, uint32_t value, bool down);
    void Evaluate(TArray<uint32_t>* out) const;
    void CurrentActive(TArray<uint32_t>* out) const;
    bool IsOutranked(BindInput input, const CBind& bind) const;
    bool InputChanged(const CBind& bind) const;
    void NotifyChanges();
    void ReleaseAll();

    CAction m_actions[INPUT_ACTIONS];
    TArray<BindInput> m_held{16};
    TArray<BindInput> m_changed{16};
    TArray<uint32_t> m_oldActive{64};
    TArray<uint32_t> m_newActive{64};
    TArray<uint32_t> m_groups{6};
    EState m_state = STATE_ACTIVE;
    CRecording m_recording;
    uint32_t m_categoryMask = 0;
    uint32_t m_expandedGroups = 1;
    bool m_startedUp = false;
    TWorldListeners<IContextNotify> m_notify;
    CFrameKeys m_frameKeys;
    bool m_frameKeysOn = false;
    bool m_buttonEventsOn = false;
};

// The process's context.
CContext* InputBindingContext();
// InputBindingContext()->DecorateWithBind, for the chat menus.
std::string IbDecorateWithBind(const std::string& text, uint32_t action);

}  // namespace InputBinding
