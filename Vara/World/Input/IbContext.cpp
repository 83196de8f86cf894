// The input-binding context: evaluation of the active actions, input
// groups, conflicts, the rebinding recorder and the 'inpt' chunk.

#include "Vara/World/Input/IbContext.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"

namespace InputBinding {
namespace {

// Turns key, mouse and pad input into active and released actions, and lets the player change the
// binds. OnInput updates the sorted set of held inputs, Evaluate works out which actions the
// pushed groups and binds allow, and NotifyChanges compares the lists from before and after, sets
// the flags and tells the listeners. While recording, input goes to CRecording instead, which
// builds a candidate bind, looks for conflicts and writes it on acceptance. ReloadActions has to
// supply definitions before anything can activate, and binds that differ from them travel through
// the account preferences.
constexpr uint32_t NOT_FOUND = ~0u;
// The highest stored id the current chunk version knows, plus one.
constexpr uint8_t STORED_LAST_ACTION = 128;

// Orders by kind first, so a set holds mouse buttons, then keys, then pad buttons. HeldModifiers
// depends on the keys lying together.
bool InputLess(const BindInput& a, const BindInput& b) {
    return a.kind != b.kind ? a.kind < b.kind : a.value < b.value;
}

// Gives the position of the input or the place where it belongs, which can be Count(); callers
// have to check the index before reading there.
unsigned LowerBound(const TArray<BindInput>& set, BindInput input) {
    return static_cast<unsigned>(std::lower_bound(set.begin(), set.end(), input, InputLess) - set.begin());
}

bool Contains(const TArray<BindInput>& set, BindInput input) {
    const unsigned index = LowerBound(set, input);
    return index < set.Count() && set[index] == input;
}

// Keeps the set sorted and free of duplicates, so a repeated down event for a held key changes
// nothing and a single release removes it.
void Insert(TArray<BindInput>* set, BindInput input) {
    const unsigned index = LowerBound(*set, input);
    if (index < set->Count() && (*set)[index] == input)
        return;
    set->InsertAt(index) = input;
}

// An input that is not in the set is ignored. This happens when a key went down while input was
// disabled, or was held when ReleaseAll emptied the set.
void Remove(TArray<BindInput>* set, BindInput input) {
    const unsigned index = LowerBound(*set, input);
    if (index < set->Count() && (*set)[index] == input)
        set->RemoveAt(index);
}

unsigned GroupIndex(const TArray<uint32_t>& groups, uint32_t group) {
    for (unsigned i = 0; i < groups.Count(); ++i) {
        if (groups[i] == group)
            return i;
    }
    return NOT_FOUND;
}

// Four inputs never take part in binding: the interface owns them.
bool IsReserved(uint32_t kind, uint32_t value) {
    if (kind == INPUT_BIND_KEY)
        return value == KEY_ESCAPE || value == KEY_RESERVED;
    if (kind == INPUT_BIND_MOUSE)
        return value == MOUSE_BUTTON_LEFT || value == MOUSE_BUTTON_RIGHT;
    return false;
}

bool IsModifierKey(BindInput input) { return input.kind == INPUT_BIND_KEY && IbModifierOfKey(input.value) != 0; }

// Stored kinds: the key was the first bind kind the chunk knew.
constexpr uint8_t s_storedKind[] = {0, 2, 1, 3};  // by kind
// The inverse of the table above, and the two have to stay so: a key bind is kind 2, is stored as
// 1 and comes back as 2.
constexpr uint32_t s_kindOfStored[] = {INPUT_BIND_NONE, INPUT_BIND_KEY, INPUT_BIND_MOUSE, INPUT_BIND_GAMEPAD};

// The stored form numbers Ctrl 1 and Shift 2, the reverse of EModifier, so Shift alone goes from 1
// to 2. Higher bits are passed on unchanged so that a set above 255 fails the range check in Pack.
uint32_t PackModifiers(uint32_t modifiers) {
    return ((modifiers & MODIFIER_CTRL) ? 1u : 0u) | ((modifiers & MODIFIER_SHIFT) ? 2u : 0u) |
           ((modifiers & MODIFIER_ALT) ? 4u : 0u) | (modifiers & ~7u);
}

uint32_t UnpackModifiers(uint8_t stored) {
    return ((stored & 1u) ? MODIFIER_CTRL : 0u) | ((stored & 2u) ? MODIFIER_SHIFT : 0u) |
           ((stored & 4u) ? MODIFIER_ALT : 0u);
}

}  // namespace

// ---- CBind ----

void CBind::Init(const BindDef* def) {
    // The bind keeps the pointer, so the definition has to outlive it; IsDefault and Reset read it
    // again later.
    ASSERTMSG(def, "inputBind");
    m_def = def;
    Reset();
}

void CBind::Reset() {
    if (!m_def || m_def->kind > INPUT_BIND_GAMEPAD) {
        // A missing definition quietly leaves the bind empty; the assertion fires only for a
        // definition with an unknown kind.
        ASSERTMSG(!m_def, "No valid case for switch variable 'Content::EInputBind'");
        Clear();
        return;
    }
    if (m_def->kind == INPUT_BIND_NONE)
        Clear();
    else
        Set(m_def->kind, m_def->value1, m_def->value2);
}

void CBind::Set(uint32_t kind, uint32_t value1, uint32_t value2) {
    m_kind = kind;
    // Values passed along with INPUT_BIND_NONE are dropped, so an unbound slot carries nothing
    // over from its earlier bind.
    m_value1 = kind == INPUT_BIND_NONE ? 0 : value1;
    m_value2 = kind == INPUT_BIND_NONE ? 0 : value2;
}

bool CBind::IsDefault() const {
    if (!m_def || m_kind != m_def->kind)
        return false;
    // For an unbound bind the kind alone decides, whatever values the definition holds.
    return m_kind == INPUT_BIND_NONE || (m_value1 == m_def->value1 && m_value2 == m_def->value2);
}

// Returns false without touching the output when the kind is unknown or a value does not fit in
// its byte; an unbound bind is written as zeros.
bool CBind::Pack(PrefPackInputBindingBind* out) const {
    if (m_kind > INPUT_BIND_GAMEPAD)
        return false;
    uint32_t value1 = 0, value2 = 0;
    if (m_kind == INPUT_BIND_MOUSE || m_kind == INPUT_BIND_KEY) {
        value1 = m_value1;
        value2 = PackModifiers(m_value2);
    } else if (m_kind == INPUT_BIND_GAMEPAD) {
        // Pad binds hold two button numbers, so the second must not go through the modifier
        // translation.
        value1 = m_value1;
        value2 = m_value2;
    }
    if (value1 > 0xFF || value2 > 0xFF)
        return false;
    out->type = s_storedKind[m_kind];
    out->value1 = static_cast<uint8_t>(value1);
    out->value2 = static_cast<uint8_t>(value2);
    return true;
}

bool CBind::Unpack(const PrefPackInputBindingBind& in) {
    // The kind comes from saved data and is checked before it indexes the table. On failure the
    // bind keeps its old contents.
    DATA_CHECK(in.type < std::size(s_kindOfStored), false, "inpt: stored bind kind %u", in.type);
    const uint32_t kind = s_kindOfStored[in.type];
    if (kind == INPUT_BIND_MOUSE || kind == INPUT_BIND_KEY)
        Set(kind, in.value1, UnpackModifiers(in.value2));
    else
        Set(kind, in.value1, in.value2);
    return true;
}

// ---- CAction ----

void CAction::Init(const ActionDef* def) {
    // A null definition takes the action out of the set; its old binds stay in memory untouched
    // until a later definition initializes them.
    m_def = def;
    m_state = 0;
    if (def) {
        m_binds[0].Init(&def->primary);
        m_binds[1].Init(&def->secondary);
    }
}

CBind& CAction::Bind(uint32_t slot) {
    ASSERTMSG(slot < BINDS, "No valid case for switch variable 'EBind'");
    // A slot out of range falls back to the primary bind, so the returned reference is valid even
    // when the assertion is passed over.
    return m_binds[slot < BINDS ? slot : 0];
}

// The primary bind has priority, and the secondary is shown only when the primary is unbound.
std::string CAction::GetText(uint32_t style) const {
    if (m_binds[0].Kind() != INPUT_BIND_NONE)
        return m_binds[0].GetText(style);
    if (m_binds[1].Kind() != INPUT_BIND_NONE)
        return m_binds[1].GetText(style);
    return IbUnboundText();
}

// The text comes back unchanged when the action is not in use or has no bind, so a label "Jump"
// becomes "Jump (Space)" but does not get "(Unbound)" attached.
std::string CContext::DecorateWithBind(const std::string& text, uint32_t action) {
    const CAction* found = GetAction(action);
    if (!found || !found->HasBind())
        return text;
    return text + " (" + found->GetText(0) + ")";
}

// ---- CContext ----

namespace {

// The context whose StartUp took the platform's mouse and pad buttons.
CContext* s_buttonContext = nullptr;

// Mouse button events carry the button number first.
void OnMouseButton(EvtArgs& args, const void* data) {
    uint32_t button;
    // Events with no receiving context or with less data than a button number are dropped before
    // the copy reads from the pointer.
    if (!s_buttonContext || !data || args.bytes < sizeof button)
        return;
    std::memcpy(&button, data, sizeof button);
    if (args.id == EVENT_MOUSE_DOWN)
        s_buttonContext->OnInputDown(INPUT_BIND_MOUSE, button);
    else
        s_buttonContext->OnInputUp(INPUT_BIND_MOUSE, button);
}

// Pad buttons are heard and bind nothing yet: no action has a pad bind.
void OnPadButton(EvtArgs&, const void*) {}

constexpr unsigned BUTTON_EVENTS[] = {EVENT_MOUSE_DOWN, EVENT_MOUSE_UP, EVENT_PAD_BUTTON_DOWN, EVENT_PAD_BUTTON_UP};
// Registration and removal both ask this function, so each event id is removed with the same
// handler it was registered with.
EvtHandler ButtonHandler(unsigned id) {
    return id == EVENT_MOUSE_DOWN || id == EVENT_MOUSE_UP ? &OnMouseButton : &OnPadButton;
}

}  // namespace

CContext::CContext() {
    // The key listener and the recorder both hold the address of this context, so it must not be
    // moved or copied to another place.
    m_frameKeys.owner = this;
    m_recording.m_context = this;
    m_recording.Reset();
}

CContext::~CContext() {
    // The handlers reach the context through stored pointers and have to be stopped before its
    // memory goes away.
    StopFrameKeys();
    StopButtonEvents();
}

void CContext::ListenToButtonEvents() {
    // Without an event system (tools and tests that run the context alone)
    // buttons arrive through OnInputDown and OnInputUp only.
    if (m_buttonEventsOn || !PropContextGet() || !EvtContextGet())
        return;
    for (unsigned id : BUTTON_EVENTS)
        EvtRegisterHandler(id, ButtonHandler(id), 0);
    // Set only after the handlers are registered; while it is set, a second call registers nothing
    // twice.
    m_buttonEventsOn = true;
    s_buttonContext = this;
}

void CContext::StopButtonEvents() {
    if (!m_buttonEventsOn)
        return;
    // If the event system has already gone there is nothing to unregister from, but the flag and
    // the pointer below are still cleared.
    if (PropContextGet() && EvtContextGet())
        for (unsigned id : BUTTON_EVENTS)
            EvtUnregisterHandler(id, ButtonHandler(id));
    m_buttonEventsOn = false;
    // Another context may have taken the buttons since, and then its pointer has to stay.
    if (s_buttonContext == this)
        s_buttonContext = nullptr;
}

// Repeated calls do nothing, so the preference listener is added once. Without a preference
// context input still works, but binds are neither loaded nor saved.
void CContext::StartUp() {
    if (m_startedUp)
        return;
    m_startedUp = true;
    if (CPrefContext* pref = PrefContextGet())
        pref->AddNotify(this);
    ListenToButtonEvents();
    ListenToFrameKeys();
}

void CContext::ShutDown() {
    if (!m_startedUp)
        return;
    m_startedUp = false;
    StopFrameKeys();
    StopButtonEvents();
    if (CPrefContext* pref = PrefContextGet())
        pref->RemoveNotify(this);
}

// Replaces all definitions and resets binds to their defaults. A null array selects the built-in
// table and ignores the count given. The actions point into the array passed in, so it has to stay
// alive as long as they use it.
void CContext::ReloadActions(const ActionDef* defs, unsigned count) {
    if (!defs) {
        defs = IbDefaultActions();
        count = INPUT_ACTIONS;
    }
    for (CAction& action : m_actions)
        action.Init(nullptr);
    // A later definition of the same id replaces the earlier one.
    for (unsigned i = 0; i < count; ++i) {
        // Ids of 145 and above have no place in the array and are skipped.
        if (defs[i].id < INPUT_ACTIONS)
            m_actions[defs[i].id].Init(&defs[i]);
    }
    // The list has to be emptied first, or PushGroup would find group 0 already there and assert.
    m_groups.Clear();
    PushGroup(0);
}

void CContext::ContentLoaded() {
    m_categoryMask = ~0u;
    ReloadActions();
}

void CContext::ResetAllBinds() {
    // Tests Exists, not InUse, so actions whose flags take them out of use are reset too. Nothing
    // is marked for saving here.
    for (CAction& action : m_actions) {
        if (action.Exists())
            action.ResetBinds();
    }
}

CAction* CContext::GetAction(uint32_t action) {
    // Actions that are absent, flagged out of use or out of range all give null, so callers need a
    // single test.
    return action < INPUT_ACTIONS && m_actions[action].InUse() ? &m_actions[action] : nullptr;
}

bool CContext::IsActionActive(uint32_t action) const {
    ASSERTMSG(action < INPUT_ACTIONS && m_actions[action].Exists(), "actionInstance");
    return action < INPUT_ACTIONS && m_actions[action].IsActive();
}

// A group can be in the list once; pushing it again asserts and changes nothing. The list is kept
// in ascending order, which Evaluate relies on for priority, so the order of the pushes does not
// matter.
void CContext::PushGroup(uint32_t group) {
    const unsigned index = GroupIndex(m_groups, group);
    ASSERTMSG(index == NOT_FOUND, "index == MAX_UNSIGNED");
    if (index != NOT_FOUND)
        return;
    // The state before the change has to be evaluated while the list is still the old one; the
    // difference between the two results is what the listeners hear about.
    Evaluate(&m_oldActive);
    m_groups.InsertAt(static_cast<unsigned>(std::lower_bound(m_groups.begin(), m_groups.end(), group) -
                                            m_groups.begin())) = group;
    Evaluate(&m_newActive);
    NotifyChanges();
}

void CContext::PopGroup(uint32_t group) {
    const unsigned index = GroupIndex(m_groups, group);
    ASSERTMSG(index != NOT_FOUND, "index != MAX_UNSIGNED");
    if (index == NOT_FOUND)
        return;
    Evaluate(&m_oldActive);
    // Actions of the removed group appear in the first result but cannot appear in the second, so
    // those still active are released even while their key stays down.
    m_groups.RemoveAt(index);
    Evaluate(&m_newActive);
    NotifyChanges();
}

void CContext::Disable() {
    // From here OnInput drops everything, and ReleaseAll ends what was active so that no action
    // hangs while disabled.
    m_state = STATE_DISABLED;
    ReleaseAll();
}

void CContext::Enable() {
    // Only the disabled state is left this way, so the call cannot break off a recording.
    if (m_state == STATE_DISABLED)
        m_state = STATE_ACTIVE;
}

void CContext::RecordBegin(uint32_t action, uint32_t slot) {
    ASSERTMSG(m_state != STATE_RECORD, "m_state != STATE_RECORD");
    if (m_state == STATE_RECORD)
        return;
    m_state = STATE_RECORD;
    // Ends the running actions and empties the held set before the recorder starts. A modifier
    // already down at this moment does not count for the new bind until it is pressed again.
    ReleaseAll();
    m_recording.Start(action, slot);
}

void CContext::RecordCancel() {
    // The recorder finishes first, so the state is still STATE_RECORD while it sends OnRecordEnd.
    m_recording.Cancel();
    m_state = STATE_ACTIVE;
}

void CContext::RecordAccept() {
    m_recording.Accept();
    m_state = STATE_ACTIVE;
}

// Reserved inputs are turned away before the state is looked at, so they can neither activate an
// action nor be recorded.
void CContext::OnInput(uint32_t kind, uint32_t value, bool down) {
    if (IsReserved(kind, value))
        return;
    const BindInput input = {kind, value};
    switch (m_state) {
    case STATE_ACTIVE:
        // The old list has to be taken from the flags before the held set changes.
        CurrentActive(&m_oldActive);
        if (down)
            Insert(&m_held, input);
        else
            Remove(&m_held, input);
        Insert(&m_changed, input);
        Evaluate(&m_newActive);
        NotifyChanges();
        break;
    case STATE_DISABLED:
        break;
    case STATE_RECORD:
        // The recorder sees a release while the input is still held.
        if (down) {
            Insert(&m_held, input);
            m_recording.OnDown(input);
        } else {
            m_recording.OnUp(input);
            Remove(&m_held, input);
        }
        break;
    }
}

// Left and right keys give the same bit: holding key 1 or key 110 yields MODIFIER_CTRL. The scan
// starts behind the mouse buttons and stops at the first pad button.
uint32_t CContext::HeldModifiers() const {
    // The modifier keys sort first among the keys: codes 0 to 2, then the
    // right-hand keys 109 and 110.
    uint32_t modifiers = 0;
    for (unsigned i = LowerBound(m_held, {INPUT_BIND_KEY, 0}); i < m_held.Count(); ++i) {
        if (m_held[i].kind != INPUT_BIND_KEY)
            break;
        modifiers |= IbModifierOfKey(m_held[i].value);
    }
    return modifiers;
}

bool CContext::IsHeld(BindInput input) const { return Contains(m_held, input); }

// Tells whether another bind on the same input fits the held modifiers at least as well. With Ctrl
// and T down, plain T has count 0 while Ctrl+T has one modifier and it is held, so T is outranked
// and only Ctrl+T acts. Binds of all actions in use are compared, whether or not their group is
// pushed.
bool CContext::IsOutranked(BindInput input, const CBind& bind) const {
    const uint32_t held = HeldModifiers();
    const int count = std::popcount(bind.Value2() & held);
    for (const CAction& action : m_actions) {
        if (!action.InUse())
            continue;
        for (unsigned slot = 0; slot < BINDS; ++slot) {
            const CBind& other = action.Bind(slot);
            if (other.Kind() != input.kind || other.Value1() != input.value || other.Equals(bind))
                continue;
            const uint32_t modifiers = other.Value2();
            // A bind without modifiers outranks nothing. Equal counts do outrank: with Ctrl and
            // Shift both down, Ctrl+X and Shift+X block each other.
            if (modifiers != 0 && (modifiers & held) == modifiers && std::popcount(modifiers) >= count)
                return true;
        }
    }
    return false;
}

bool CContext::IsBindSatisfied(const CBind& bind) const {
    switch (bind.Kind()) {
    case INPUT_BIND_NONE:
        return false;
    case INPUT_BIND_MOUSE:
    case INPUT_BIND_KEY: {
        const BindInput input = {bind.Kind(), bind.Value1()};
        if (!IsHeld(input))
            return false;
        // A modifier key bound as the main key works by itself; its modifier set and rank are not
        // examined, so other modifiers held with it do not matter.
        if (IsModifierKey(input))
            return true;
        const uint32_t modifiers = bind.Value2();
        // Extra modifiers are allowed: W still moves while Shift is down, unless another action is
        // bound to Shift+W.
        return (HeldModifiers() & modifiers) == modifiers && !IsOutranked(input, bind);
    }
    case INPUT_BIND_GAMEPAD:
        // An empty pad bind would otherwise pass the test below, since a zero half counts as
        // fulfilled.
        if (bind.Value1() == 0 && bind.Value2() == 0)
            return false;
        return (bind.Value1() == 0 || IsHeld({INPUT_BIND_GAMEPAD, bind.Value1()})) &&
               (bind.Value2() == 0 || IsHeld({INPUT_BIND_GAMEPAD, bind.Value2()}));
    default:
        return false;
    }
}

// Looks at the main input only, or at both pad buttons; a change of Ctrl alone does not count as a
// change for Ctrl+T.
bool CContext::InputChanged(const CBind& bind) const {
    switch (bind.Kind()) {
    case INPUT_BIND_MOUSE:
    case INPUT_BIND_KEY:
        return Contains(m_changed, {bind.Kind(), bind.Value1()});
    case INPUT_BIND_GAMEPAD:
        return (bind.Value1() != 0 && Contains(m_changed, {INPUT_BIND_GAMEPAD, bind.Value1()})) ||
               (bind.Value2() != 0 && Contains(m_changed, {INPUT_BIND_GAMEPAD, bind.Value2()}));
    default:
        return false;
    }
}

void CContext::CurrentActive(TArray<uint32_t>* out) const {
    // The actions whose flag is set are what an evaluation of the present
    // state gives: every flag is the last evaluation's result, and
    // evaluating again without a change of input, group or action keeps it.
    out->Clear();
    for (const CAction& action : m_actions) {
        if (action.InUse() && action.IsActive())
            out->Add(action.Id());
    }
}

// Collects the actions that should be active without touching their flags, so it can run before
// and after a change. Results are added group by group, and each later action is checked against
// those already chosen.
void CContext::Evaluate(TArray<uint32_t>* out) const {
    out->Clear();
    // A bind is taken when an action already in the list has an equal one that is satisfied. That
    // gives the higher group the input, and within a group the lower action id.
    const auto shadowed = [this, out](const CBind& bind) {
        for (uint32_t id : *out) {
            for (unsigned slot = 0; slot < BINDS; ++slot) {
                const CBind& other = m_actions[id].Bind(slot);
                if (other.Equals(bind) && IsBindSatisfied(other))
                    return true;
            }
        }
        return false;
    };
    // The list is ascending, so going backward visits the highest group first.
    for (unsigned g = m_groups.Count(); g-- > 0;) {
        const uint32_t group = m_groups[g];
        for (const CAction& action : m_actions) {
            if (!action.InUse() || action.Group() != group)
                continue;
            const CBind& primary = action.Bind(BIND_PRIMARY);
            const CBind& secondary = action.Bind(BIND_SECONDARY);
            bool active = false;
            if (InputChanged(primary) || InputChanged(secondary)) {
                // The secondary bind is tried only when the primary is not satisfied. A primary
                // that is satisfied but taken leaves the action inactive even if the secondary
                // would be free.
                if (IsBindSatisfied(primary))
                    active = !shadowed(primary);
                else if (IsBindSatisfied(secondary))
                    active = !shadowed(secondary);
            } else {
                // Without news about its own inputs the action keeps its flag, so pushing a group
                // does not restart or end it.
                active = action.IsActive();
            }
            if (active)
                out->Add(action.Id());
        }
    }
    // The groups were visited from high to low, so the ids are out of order here, and
    // NotifyChanges searches both lists by halving.
    std::sort(out->begin(), out->end());
}

// Releases go out before activations, so a listener sees the old action end before its replacement
// starts.
void CContext::NotifyChanges() {
    if (m_oldActive.Count() == 0 && m_newActive.Count() == 0)
        return;
    for (uint32_t id : m_oldActive) {
        // An evaluation can name an action whose flag is not set, so the flag is checked as well;
        // no release is sent without an earlier activation.
        if (std::binary_search(m_newActive.begin(), m_newActive.end(), id) || !m_actions[id].IsActive())
            continue;
        m_actions[id].SetActive(false);
        m_notify.Notify(&IContextNotify::OnActionRelease, id);
    }
    for (uint32_t id : m_newActive) {
        if (std::binary_search(m_oldActive.begin(), m_oldActive.end(), id) || m_actions[id].IsActive())
            continue;
        // The flag changes before the notification, so a listener that asks IsActionActive gets
        // the new state.
        m_actions[id].SetActive(true);
        m_notify.Notify(&IContextNotify::OnActionActivate, id);
    }
}

void CContext::ReleaseAll() {
    Evaluate(&m_oldActive);
    m_held.Clear();
    // The empty second list makes NotifyChanges release the active actions found above.
    m_newActive.Clear();
    NotifyChanges();
}

// Looks for another action in use with an equal bind. With the default map, giving S to action 0
// finds action 1 in the same group 2, a group conflict; giving it M finds action 91 in group 0,
// which is only MATCH_CONFLICT_OTHER.
bool CContext::FindConflict(uint32_t action, const CBind& bind, Conflict* out) const {
    *out = Conflict{};
    if (bind.Kind() == INPUT_BIND_NONE)
        return false;
    const uint32_t group = action < INPUT_ACTIONS && m_actions[action].Exists() ? m_actions[action].Group() : ~0u;
    for (uint32_t id = 0; id < INPUT_ACTIONS; ++id) {
        const CAction& other = m_actions[id];
        if (!other.InUse() || id == action)
            continue;
        const bool primary = other.Bind(BIND_PRIMARY).Equals(bind);
        const bool secondary = other.Bind(BIND_SECONDARY).Equals(bind);
        // Stored binds can give one action the same bind twice; the primary
        // counts then.
        if (!primary && !secondary)
            continue;
        out->match = other.Group() == group ? MATCH_CONFLICT_GROUP : MATCH_CONFLICT_OTHER;
        out->action = id;
        out->slot = primary ? BIND_PRIMARY : BIND_SECONDARY;
        // A conflict in the same group is the stronger result and ends the search; one in another
        // group is kept while the search goes on, and a later one replaces it.
        if (out->match == MATCH_CONFLICT_GROUP)
            return true;
    }
    return out->action != INPUT_ACTIONS;
}

void CContext::SaveBinds(PrefPackInputBinding* record, TArray<uint8_t>* storage) const {
    // Sized for all actions at once because the record will point into this buffer; the caller has
    // to keep it alive and unresized until the record is written.
    storage->SetCount(INPUT_ACTIONS * sizeof(PrefPackInputBindingAction));
    auto* entries = reinterpret_cast<PrefPackInputBindingAction*>(storage->Data());
    uint32_t count = 0;
    for (const CAction& action : m_actions) {
        // Only changed actions are stored, so unchanged ones follow the definitions if those
        // change later.
        if (!action.Exists() || action.IsDefault())
            continue;
        const uint32_t stored = IbActionToStored(action.Id());
        if (stored == ACTION_PACKED_NONE)
            continue;
        PrefPackInputBindingAction entry = {};
        entry.action = static_cast<uint8_t>(stored);
        // A bind with a value beyond its byte (a modifier set or a pad
        // button the stored form cannot hold) would come back as another
        // bind: the action keeps its defaults in the store instead.
        if (!action.Bind(BIND_PRIMARY).Pack(&entry.primary) || !action.Bind(BIND_SECONDARY).Pack(&entry.secondary)) {
            (void)DataCheckFailed(__FILE__, __LINE__, "inpt: action %u has a bind that cannot be stored",
                                  action.Id());
            continue;
        }
        std::memcpy(&entries[count++], &entry, sizeof entry);
    }
    record->actionCount = count;
    // The pointer is null when there is nothing to store, matching a count of zero.
    record->actions = count ? entries : nullptr;
    record->lastAction = STORED_LAST_ACTION;
}

// Lays the stored binds over the present ones. Actions without an entry are not reset first, so
// they keep the binds they have.
void CContext::LoadBinds(const PrefPackInputBinding& record) {
    // The record lies in pack memory at any address: every field is copied
    // out before use.
    uint32_t count = 0;
    const PrefPackInputBindingAction* actions = nullptr;
    uint8_t lastAction = 0;
    std::memcpy(&count, &record.actionCount, sizeof count);
    std::memcpy(&actions, &record.actions, sizeof actions);
    std::memcpy(&lastAction, &record.lastAction, sizeof lastAction);
    for (uint32_t i = 0; i < count && actions; ++i) {
        PrefPackInputBindingAction entry;
        std::memcpy(&entry, reinterpret_cast<const uint8_t*>(actions) + size_t{i} * sizeof entry, sizeof entry);
        const uint32_t id = IbActionFromStored(entry.action);
        if (id == INPUT_ACTIONS || !m_actions[id].Exists())
            continue;
        // Both binds are unpacked into copies, so an entry whose second bind is bad does not leave
        // the action half changed.
        CBind primary = m_actions[id].Bind(BIND_PRIMARY);
        CBind secondary = m_actions[id].Bind(BIND_SECONDARY);
        if (!primary.Unpack(entry.primary) || !secondary.Unpack(entry.secondary))
            continue;
        m_actions[id].Bind(BIND_PRIMARY) = primary;
        m_actions[id].Bind(BIND_SECONDARY) = secondary;
    }
    // Actions newer than the writer keep a default only where it does not
    // collide with a bind the player chose in the same group.
    for (uint32_t stored = lastAction; stored < ACTION_PACKED_NONE; ++stored) {
        const uint32_t id = IbActionFromStored(stored);
        if (id == INPUT_ACTIONS || !m_actions[id].Exists())
            continue;
        for (unsigned slot = 0; slot < BINDS; ++slot) {
            Conflict conflict;
            if (FindConflict(id, m_actions[id].Bind(slot), &conflict) && conflict.match == MATCH_CONFLICT_GROUP)
                m_actions[id].Bind(slot).Clear();
        }
    }
}

void CContext::OnPrefImport(EPrefLocation location, IPackFile* pack) {
    if (location != PREF_LOCATION_ACCOUNT || !pack)
        return;
    // The preference context hands on only packs it could bring to the
    // current versions; another version here is a chunk it could not.
    const int version = pack->GetChunkVersion(PREF_CHUNK_INPUT_BINDING);
    // A negative version means the pack has no such chunk, which is no error, and the binds stay
    // as they are.
    if (version < 0)
        return;
    DATA_CHECK_VOID(version == static_cast<int>(PREF_INPUT_BINDING_VERSION), "inpt: version %i", version);
    uint32_t bytes = 0;
    const void* data = pack->LockChunk(PREF_CHUNK_INPUT_BINDING, PREF_INPUT_BINDING_VERSION, &bytes);
    if (!data)
        return;
    // A record that is too short is reported and skipped, but control still reaches the unlock
    // below, which has to pair with the lock.
    if (DATA_CHECK_OK(bytes >= sizeof(PrefPackInputBinding), "inpt: record of %u bytes", bytes))
        LoadBinds(*static_cast<const PrefPackInputBinding*>(data));
    pack->UnlockChunk(PREF_CHUNK_INPUT_BINDING);
}

void CContext::OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap*) {
    if (location != PREF_LOCATION_ACCOUNT)
        return;
    PrefPackInputBinding record = {};
    TArray<uint8_t> storage;
    // The record points into the local storage, so the chunk has to be written before this
    // function returns.
    SaveBinds(&record, &storage);
    writer->WriteChunk(PREF_CHUNK_INPUT_BINDING, PREF_INPUT_BINDING_VERSION, PREF_PACK_INPUT_BINDING_V1, &record);
}

// ---- CRecording ----

void CRecording::Reset() {
    // The key, mouse and pad fields are left alone because they are read only after the kind has
    // been set together with them. MATCH_NONE is what makes Accept refuse until a candidate has
    // been evaluated.
    m_match = MATCH_NONE;
    m_targetAction = INPUT_ACTIONS;
    m_targetSlot = BINDS;
    m_modifiers = 0;
    m_kind = INPUT_BIND_NONE;
    m_conflictAction = INPUT_ACTIONS;
    m_conflictSlot = BINDS;
}

CBind CRecording::Candidate() const {
    CBind bind;
    switch (m_kind) {
    case INPUT_BIND_MOUSE:
        bind.SetMouse(m_mouseButton, m_mouseModifiers);
        break;
    case INPUT_BIND_KEY:
        bind.SetKey(m_key, m_keyModifiers);
        break;
    case INPUT_BIND_GAMEPAD:
        bind.SetGamepad(m_padValue1, m_padValue2);
        break;
    default:
        break;
    }
    return bind;
}

std::string CRecording::GetText() const {
    // Separates nothing chosen yet, an empty text, from a deliberate choice of no bind, which
    // reads "Unbound".
    if (m_match == MATCH_NONE)
        return std::string();
    return m_kind == INPUT_BIND_NONE ? IbUnboundText() : Candidate().GetText(0);
}

void CRecording::SetUnbound() {
    // An unbound candidate conflicts with nothing, so Evaluate gives MATCH_FREE and accepting it
    // clears the slot.
    m_kind = INPUT_BIND_NONE;
    Evaluate();
}

void CRecording::SetDefault() {
    const CAction* action = m_targetAction < INPUT_ACTIONS ? &m_context->m_actions[m_targetAction] : nullptr;
    ASSERTMSG(action && action->Exists(), "action");
    if (!action || !action->Exists())
        return;
    // Takes the default of the slot being recorded, not of the action as a whole. It is then
    // checked like any other candidate, since the player may have given that bind to another
    // action.
    const BindDef* def = action->Bind(m_targetSlot).Default();
    m_kind = def->kind;
    if (def->kind == INPUT_BIND_MOUSE) {
        m_mouseButton = def->value1;
        m_mouseModifiers = def->value2;
    } else if (def->kind == INPUT_BIND_KEY) {
        m_key = def->value1;
        m_keyModifiers = def->value2;
    } else if (def->kind == INPUT_BIND_GAMEPAD) {
        m_padValue1 = def->value1;
        m_padValue2 = def->value2;
    }
    Evaluate();
}

void CRecording::Start(uint32_t action, uint32_t slot) {
    // Reset would wipe the target, so it comes before the target is set, and the notification
    // follows once both are in place.
    Reset();
    m_targetAction = action;
    m_targetSlot = slot;
    m_context->m_notify.Notify(&IContextNotify::OnRecordStart, action, slot);
}

// Each press replaces the candidate, except a further modifier. Ctrl first becomes a bind of its
// own with no modifiers; Shift is then only added to the held set, making it 3; T finally gives
// key 84 with modifiers 3, Ctrl+Shift+T.
void CRecording::OnDown(BindInput input) {
    if (input.kind == INPUT_BIND_MOUSE) {
        m_kind = INPUT_BIND_MOUSE;
        m_mouseButton = input.value;
        m_mouseModifiers = m_modifiers;
        Evaluate();
    } else if (input.kind == INPUT_BIND_KEY) {
        const uint32_t modifier = IbModifierOfKey(input.value);
        if (modifier == 0 || m_modifiers == 0) {
            m_kind = INPUT_BIND_KEY;
            m_key = input.value;
            m_keyModifiers = modifier ? 0 : m_modifiers;
            Evaluate();
        }
        // Has to follow the test above, or the first modifier would find itself already held and
        // could not become a bind alone.
        m_modifiers |= modifier;
    }
}

void CRecording::OnUp(BindInput input) {
    // Only the held modifiers change; the candidate stays, so the player can let go of the keys
    // before accepting.
    if (input.kind == INPUT_BIND_KEY)
        m_modifiers &= ~IbModifierOfKey(input.value);
}

void CRecording::Evaluate() {
    ASSERTMSG(m_targetAction < INPUT_ACTIONS && m_context->m_actions[m_targetAction].Exists(), "targetAction");
    if (m_targetAction >= INPUT_ACTIONS)
        return;
    Conflict conflict;
    if (m_context->FindConflict(m_targetAction, Candidate(), &conflict)) {
        m_conflictAction = conflict.action;
        m_conflictSlot = conflict.slot;
        m_match = conflict.match;
    } else {
        // The conflict slot may keep an old value here; Accept reads it only after a group
        // conflict, which sets it.
        m_conflictAction = INPUT_ACTIONS;
        m_match = MATCH_FREE;
    }
    m_context->m_notify.Notify(&IContextNotify::OnRecordUpdate, m_targetAction, m_targetSlot);
}

void CRecording::Cancel() {
    // Sent before Reset so that the listeners still receive the action and slot that were being
    // recorded.
    m_context->m_notify.Notify(&IContextNotify::OnRecordEnd, m_targetAction, m_targetSlot);
    Reset();
}

// Writes the candidate into the target slot and marks the account preferences for saving. When
// there is no acceptable candidate nothing is written, but the recording still ends and the
// listeners are told.
void CRecording::Accept() {
    const bool acceptable = IbMatchIsAcceptable(m_match) && m_targetAction < INPUT_ACTIONS &&
                            m_context->m_actions[m_targetAction].Exists() && m_targetSlot < BINDS;
    ASSERTMSG(acceptable, "MatchIsAcceptable(m_match)");
    if (acceptable) {
        // Only an action in the same group loses its bind; one in another group keeps it, and
        // Evaluate settles by group rank which of them gets the input.
        if (m_match == MATCH_CONFLICT_GROUP && m_conflictAction < INPUT_ACTIONS)
            m_context->m_actions[m_conflictAction].Bind(m_conflictSlot).Clear();
        CAction& target = m_context->m_actions[m_targetAction];
        const CBind candidate = Candidate();
        // Removes the same bind from the action's own slots first, since FindConflict skips the
        // target. Recording W as the secondary of an action with W as primary moves it over
        // instead of holding it twice.
        for (unsigned slot = 0; slot < BINDS; ++slot) {
            if (target.Bind(slot).Equals(candidate))
                target.Bind(slot).Clear();
        }
        target.Bind(m_targetSlot).Set(candidate.Kind(), candidate.Value1(), candidate.Value2());
        if (CPrefContext* pref = PrefContextGet())
            pref->SetDirty(PREF_LOCATION_ACCOUNT, 1);
    }
    m_context->m_notify.Notify(&IContextNotify::OnRecordEnd, m_targetAction, m_targetSlot);
    Reset();
}

CContext* InputBindingContext() {
    // Built on the first call and shared by all callers; definitions and listeners come later
    // through ContentLoaded and StartUp.
    static CContext s_context;
    return &s_context;
}

std::string IbDecorateWithBind(const std::string& text, uint32_t action) {
    return InputBindingContext()->DecorateWithBind(text, action);
}

}  // namespace InputBinding
