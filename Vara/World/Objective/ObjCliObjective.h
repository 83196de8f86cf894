#pragma once
// One objective the game server shows the player (a counter, a kill count,
// an escort, a gadget to defend, a WvW hold, ...): its server-chosen unique
// id, its kind, a hidden flag, an optional leaderboard record and its own
// listeners. The objective context (ObjCliContext.h) holds one reference to
// every objective it lists; a panel that keeps an objective takes one of its
// own, and the objective goes with the last release.
//
//   if (ObjectiveClient::CObjective* objective = ObjectiveClientContext()->GetObjective(id))
//       if (const ObjectiveClient::CObjectiveCounter* counter = objective->GetCounter())
//           fraction = counter->GetPercent();
//
// The kinds (ObjCliKinds.h) derive from CObjective; each kind accessor
// answers null for an objective of another kind. World events follow their
// objectives through each objective's event view.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Vara/World/Event/EvtCliHost.h"
#include "Vara/World/Frame/WldContext.h"

namespace ObjectiveClient {

class CObjective;
class CObjectiveBreakMorale;
class CObjectiveCaptureLocation;
class CObjectiveCollectItems;
class CObjectiveCounter;
class CObjectiveCull;
class CObjectiveDefendGadget;
class CObjectiveEscort;
class CObjectiveEventStatus;
class CObjectiveInteractWithGadget;
class CObjectiveIntimidate;
class CObjectiveIntimidateScaled;
class CObjectiveKillCount;
class CObjectiveLink;
class CObjectiveRepairGadgets;
class CObjectiveTimer;
class CObjectiveTimeRotation;
class CObjectiveTripwire;
class CObjectiveUpgrade;
class CObjectiveWvwHold;
class CObjectiveWvwOrbResetTimer;
class CObjectiveWvwUpgrade;

// The objective types the server and the panels share. The defend-gadget
// kind answers the type its create message named.
enum : uint32_t {
    OBJECTIVE_TYPE_BREAK_MORALE = 0,
    OBJECTIVE_TYPE_CAPTURE_LOCATION = 1,
    OBJECTIVE_TYPE_COLLECT_ITEMS = 2,
    OBJECTIVE_TYPE_KILL_COUNT = 3,
    OBJECTIVE_TYPE_COUNTER = 4,
    OBJECTIVE_TYPE_CULL = 5,
    OBJECTIVE_TYPE_ESCORT = 10,
    OBJECTIVE_TYPE_EVENT_STATUS = 11,
    OBJECTIVE_TYPE_INTERACT_WITH_GADGET = 12,
    OBJECTIVE_TYPE_INTIMIDATE = 13,
    OBJECTIVE_TYPE_INTIMIDATE_SCALED = 14,
    OBJECTIVE_TYPE_LINK = 16,
    OBJECTIVE_TYPE_REPAIR_GADGETS = 18,
    OBJECTIVE_TYPE_TIMER = 19,
    OBJECTIVE_TYPE_TIME_ROTATION = 20,
    OBJECTIVE_TYPE_TRIPWIRE = 21,
    OBJECTIVE_TYPE_WVW_HOLD = 22,
    OBJECTIVE_TYPE_WVW_ORB_RESET_TIMER = 23,
    OBJECTIVE_TYPE_WVW_UPGRADE = 24,
    OBJECTIVE_TYPE_UPGRADE = 28,
};

// The class of a kind object (what the kind accessors test).
enum class EObjectiveKind : uint8_t {
    BREAK_MORALE,
    CAPTURE_LOCATION,
    COLLECT_ITEMS,
    COUNTER,
    KILL_COUNT,
    CULL,
    DEFEND_GADGET,
    ESCORT,
    EVENT_STATUS,
    UPGRADE,
    INTERACT_WITH_GADGET,
    INTIMIDATE,
    INTIMIDATE_SCALED,
    LINK,
    REPAIR_GADGETS,
    TIMER,
    TIME_ROTATION,
    TRIPWIRE,
    WVW_HOLD,
    WVW_ORB_RESET_TIMER,
    WVW_UPGRADE,
};
constexpr unsigned OBJECTIVE_KINDS = 21;

// In slot order; only OnObjectiveDestroyed must be answered.
class IObjectiveNotify {
public:
    // The objective goes (or its context was cleared): unregister here and
    // drop the pointer.
    virtual void OnObjectiveDestroyed(CObjective* objective) = 0;
    // The server set the hidden flag (told for every value, changed or not).
    virtual void OnObjectiveHiddenChanged(CObjective* objective, uint32_t hidden) { (void)objective, (void)hidden; }
    // The kind's data changed, or its timer fired.
    virtual void ObjectiveUpdate(CObjective* objective) { (void)objective; }

protected:
    ~IObjectiveNotify() = default;
};

// A text the server sent, at most 8 characters. An owned text keeps the
// characters; an optional one that came empty reads as null.
class CObjectiveText {
public:
    void Set(const char16_t* text, bool optional) {
        m_present = !optional || (text && *text);
        m_text = m_present && text ? text : u"";
    }
    const char16_t* Get() const { return m_present ? m_text.Str() : nullptr; }

private:
    TString<char16_t> m_text;
    bool m_present = false;
};

// A text kept in the record itself: truncated to 7 characters, always
// terminated, never null.
struct CObjectiveInlineText {
    static constexpr unsigned CHARS = 8;  // with the terminator
    void Set(const char16_t* text) {
        unsigned i = 0;
        for (; text && text[i] && i + 1 < CHARS; ++i)
            chars[i] = text[i];
        chars[i] = 0;
    }
    char16_t chars[CHARS] = {};
};

class CObjective {
public:
    CObjective(const CObjective&) = delete;
    CObjective& operator=(const CObjective&) = delete;

    // A release with no reference left is the caller's mistake: reported,
    // and the objective stays.
    void Release();
    void AddRef() { ++m_refCount; }
    uint32_t GetRefCount() const { return m_refCount; }

    // The leaderboard record a counter was created with, and its entry
    // whose Guid the server named; null otherwise.
    const void* GetContentEntry() const { return m_contentEntry; }
    const void* GetContent() const { return m_content; }
    virtual uint32_t GetObjectiveType() const = 0;
    uint32_t GetUniqueId() const { return m_uniqueId; }
    uint32_t GetHidden() const { return m_hidden; }
    EObjectiveKind GetKind() const { return m_kind; }
    // The owning world event restarted: the kind's live progress returns to
    // its start (nothing for most kinds; no notification).
    virtual void Reset() {}
    // The world event's scale input (1 at first); the escort scales its
    // target with it. No notification.
    void SetScale(uint32_t scale) { m_scale = scale; }
    uint32_t GetScale() const { return m_scale; }
    void RegisterNotify(IObjectiveNotify* notify) { m_notifier.Add(notify); }
    void UnregisterNotify(IObjectiveNotify* notify) { m_notifier.Remove(notify); }
    bool IsRegistered(const IObjectiveNotify* notify) const { return m_notifier.IsRegistered(notify); }
    // Stores the flag and tells every listener, whatever the old value.
    void SetHidden(uint32_t hidden);

    // The kind accessors: the kind object, or null for another kind.
#define VL_OBJECTIVE_ACCESSOR(Name) \
    const CObjective##Name* Get##Name() const; \
    CObjective##Name* Get##Name();
    VL_OBJECTIVE_ACCESSOR(BreakMorale)
    VL_OBJECTIVE_ACCESSOR(CaptureLocation)
    VL_OBJECTIVE_ACCESSOR(Counter)
    VL_OBJECTIVE_ACCESSOR(KillCount)
    VL_OBJECTIVE_ACCESSOR(CollectItems)
    VL_OBJECTIVE_ACCESSOR(Cull)
    VL_OBJECTIVE_ACCESSOR(DefendGadget)
    VL_OBJECTIVE_ACCESSOR(Escort)
    VL_OBJECTIVE_ACCESSOR(EventStatus)
    VL_OBJECTIVE_ACCESSOR(Upgrade)
    VL_OBJECTIVE_ACCESSOR(InteractWithGadget)
    VL_OBJECTIVE_ACCESSOR(Intimidate)
    VL_OBJECTIVE_ACCESSOR(IntimidateScaled)
    VL_OBJECTIVE_ACCESSOR(Link)
    VL_OBJECTIVE_ACCESSOR(RepairGadgets)
    VL_OBJECTIVE_ACCESSOR(Timer)
    VL_OBJECTIVE_ACCESSOR(TimeRotation)
    VL_OBJECTIVE_ACCESSOR(Tripwire)
    VL_OBJECTIVE_ACCESSOR(WvwHold)
    VL_OBJECTIVE_ACCESSOR(WvwOrbResetTimer)
    VL_OBJECTIVE_ACCESSOR(WvwUpgrade)
#undef VL_OBJECTIVE_ACCESSOR

    // Tells every listener the kind's data changed.
    void NotifyUpdate();
    void SetContent(const void* content, const void* entry) {
        m_content = content;
        m_contentEntry = entry;
    }

    // The objective as a world event sees it.
    EventClient::IObjective* GetEventView() { return &m_eventView; }

    // ---- The context's work ----
    // Tells every listener the objective goes, once; a holder's later last
    // release frees it without telling anyone again.
    void NotifyDestroyed();

protected:
    CObjective(EObjectiveKind kind, uint32_t uniqueId) : m_uniqueId(uniqueId), m_kind(kind) {}
    // Kinds free their texts and lists and stop their timers.
    virtual ~CObjective();
    friend struct ::MemAccess;

private:
    // What a world event asks of its objectives: an event-status objective
    // lists the keys of the events it groups; the event's start resets the
    // objective and gives it the event's value as its scale.
    class CEventView final : public EventClient::IObjective {
    public:
        explicit CEventView(CObjective* owner) : m_owner(owner) {}
        uint32_t GetId() const override { return m_owner->m_uniqueId; }
        uint32_t GetType() const override { return m_owner->GetObjectiveType(); }
        unsigned GetEventKeyCount() const override;
        uint32_t GetEventKey(unsigned index) const override;
        void Start() override { m_owner->Reset(); }
        void SetValue(uint32_t value) override { m_owner->SetScale(value); }
        // An event may name an objective twice, or before the server made
        // it, and leaves every objective it names: both are kept to what
        // the list holds.
        void AddListener(EventClient::IObjectiveListener* listener) override {
            if (listener && !m_owner->m_eventListeners.IsRegistered(listener))
                m_owner->m_eventListeners.Add(listener);
        }
        void RemoveListener(EventClient::IObjectiveListener* listener) override {
            if (listener && m_owner->m_eventListeners.IsRegistered(listener))
                m_owner->m_eventListeners.Remove(listener);
        }

    private:
        CObjective* m_owner;
    };

    template <class K, EObjectiveKind KIND>
    K* As() {
        return m_kind == KIND ? static_cast<K*>(this) : nullptr;
    }

    uint32_t m_refCount = 0;
    uint32_t m_hidden = 0;
    const void* m_contentEntry = nullptr;
    const void* m_content = nullptr;
    TWorldListeners<IObjectiveNotify> m_notifier;
    TWorldListeners<EventClient::IObjectiveListener> m_eventListeners;
    uint32_t m_uniqueId;
    uint32_t m_scale = 1;
    EObjectiveKind m_kind;
    bool m_destroyNotified = false;
    CEventView m_eventView{this};
};

}  // namespace ObjectiveClient
