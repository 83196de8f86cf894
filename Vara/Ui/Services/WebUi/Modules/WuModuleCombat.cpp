/*
 * Shows a page the combat tracker's combatants and events, and tells it when its character enters
 * or leaves combat. Tracker callbacks rebuild the "combatants" property through Publish and send
 * events through Raise; both do nothing without a binder. The combat state comes from the
 * controlled character, so the module listens either to that character (m_character) or, while
 * there is none, to the character context (m_waiting), never to both. Bind sets up these
 * registrations, and Unbind or the destructor must take down whichever still stand, since they
 * hold a pointer to the module.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleCombat.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Agent/AgAgent.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliGadget.h"

namespace Ui {

namespace {

// Widens byte by byte, which is right for plain ASCII only. Text beyond 47 characters is cut, and
// the last element stays zero as the terminator.
void CombatSetAscii(TwWebObject* object, const char16_t* key, const char* text) {
    char16_t wide[48] = {};
    for (unsigned i = 0; text[i] && i + 1 < sizeof wide / sizeof wide[0]; ++i)
        wide[i] = static_cast<char16_t>(text[i]);
    object->SetString(key, wide);
}

// A content record's Guid text (its first 16 bytes); null without a record.
void CombatSetRecordGuid(TwWebObject* object, const char16_t* key, const void* record) {
    if (!record)
        return object->SetNull(key);
    Guid id;
    // Copied rather than read through a Guid pointer, so the record's bytes need no particular
    // alignment.
    std::memcpy(&id, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_GUID, sizeof id);
    char16_t text[40];
    GuidToStr(id, text, 40);
    object->SetString(key, text);
}

// Id 0 means no agent and becomes null. Other ids survive as a number exactly, since a double
// holds every 32-bit integer.
void CombatSetAgentId(TwWebObject* object, const char16_t* key, uint32_t agentId) {
    if (agentId)
        object->SetDouble(key, agentId);
    else
        object->SetNull(key);
}

// A profession's name as pages read it: 10 is "Monster", 0 and values past
// the table none.
void CombatSetProfession(TwWebObject* object, uint32_t profession) {
    const char* name = profession == 10 ? "Monster" : ConstCharProfessionName(profession);
    if (name)
        CombatSetAscii(object, u"profession", name);
    else
        object->SetNull(u"profession");
}

// Missing words become an empty string, so the page finds a string under the key in either case.
void CombatSetCoded(TwWebObject* object, const char16_t* key, TextCoded coded) {
    object->SetString(key, coded.words ? coded.words : u"");
}

// Describes one combatant. Every kind has "agentId", but the other keys depend on the agent's
// type, and a type outside the switch gets no "type" key at all. The agent must not be null.
TRef<TwWebObject> CombatCombatantValue(CAgent* agent) {
    TRef<TwWebObject> object = TwWebNewObject();
    object->SetDouble(u"agentId", agent->GetAgentId());
    switch (agent->GetType()) {
    case COMBAT_AGENT_TYPE_CHARACTER: {
        object->SetString(u"type", u"character");
        CharClient::CContext* characters = CharClientContext();
        // The agent can be in the tracker while no character is found for it. The entry is still
        // made then: not a player, with the zero GUID as species and a null profession.
        CharClient::CCharacter* character = characters ? characters->CharacterGet(agent->GetAgentId()) : nullptr;
        // Declared outside the call so that words built in it still exist when CombatSetCoded
        // reads them.
        TArray<char16_t> buffer;
        CombatSetCoded(object.Get(), u"codedName", WebUiMakeCodedText(character ? character->GetName() : nullptr, &buffer));
        object->SetBool(u"isPlayer", character && character->IsPlayer());
        const Content::CContext* content = ContentContext();
        const uint32_t species = character ? character->GetSpeciesId() : 0;
        const void* speciesDef =
            content && species ? content->FindByDataId(Content::CONTENT_TYPE_SPECIES, species) : nullptr;
        // A missing species is written as the zero GUID's text, not as the null
        // CombatSetRecordGuid would give, so "speciesDef" is a string for every character.
        if (speciesDef) {
            CombatSetRecordGuid(object.Get(), u"speciesDef", speciesDef);
        } else {
            char16_t zero[40];
            GuidToStr(Guid{}, zero, 40);
            object->SetString(u"speciesDef", zero);
        }
        const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
        CombatSetProfession(object.Get(), stats ? stats->GetProfession() : 0);
        break;
    }
    case COMBAT_AGENT_TYPE_GADGET:
    case COMBAT_AGENT_TYPE_ATTACK_TARGET: {
        const bool gadget = agent->GetType() == COMBAT_AGENT_TYPE_GADGET;
        object->SetString(u"type", gadget ? u"gadget" : u"attack_target");
        GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext();
        // An attack target's agent is looked up with the call that also accepts an owner, so it
        // can show the name of the gadget it belongs to. Without a context or a gadget the name is
        // empty.
        GadgetClient::CGadget* owner =
            !gadgets ? nullptr : gadget ? gadgets->GetGadgetOfAgent(agent) : gadgets->GetGadgetOrOwnerOfAgent(agent);
        CombatSetCoded(object.Get(), u"codedName", owner ? owner->GetNameText() : TextCoded());
        break;
    }
    default:
        break;
    }
    return object;
}

}  // namespace

// Builds the list anew from the tracker; a null tracker gives an empty list. An agent passed as
// leaving is skipped because the tracker still enumerates it: with A and B held and B leaving, the
// page gets only A.
TRef<TwWebArray> WebUiCombatantsValue(const CCombatTracker* tracker, const CAgent* leaving) {
    TRef<TwWebArray> list = TwWebNewArray();
    unsigned cursor = 0;
    while (CAgent* agent = tracker ? tracker->EnumCombatants(&cursor) : nullptr)
        if (agent != leaving)
            list->InsertObject(CombatCombatantValue(agent).Get(), TW_WEB_END);
    return list;
}

// Copies an event's data into a page object; a null event gives a null value. Names and records
// that are missing are written as null, so these keys are present on every event. The delta keys
// are the exception and depend on the event's type.
TRef<TwWebValue> WebUiCombatEventValue(const CCombatTrackerEvent* event) {
    if (!event)
        return TwWebNewNull();
    TRef<TwWebObject> object = TwWebNewObject();
    object->SetDouble(u"age", event->GetAge());
    CombatSetRecordGuid(object.Get(), u"attackComboDef", event->GetAttackComboDef());
    const uint32_t type = event->GetEventType();
    const char* typeName = CombatTrackerEventTypeName(type);
    // An empty name means the type has none, and the page reads null instead of "".
    if (typeName[0])
        CombatSetAscii(object.Get(), u"type", typeName);
    else
        object->SetNull(u"type");
    const char* resistance = CombatTrackerResistanceName(event->GetResistance());
    if (resistance[0])
        CombatSetAscii(object.Get(), u"resistance", resistance);
    else
        object->SetNull(u"resistance");
    object->SetDouble(u"score", event->GetScore());
    CombatSetRecordGuid(object.Get(), u"pvpStatDef", event->GetPvpStatDef());
    // The id is passed on only while the event still yields the agent itself; otherwise 0 goes in
    // and the page reads null, even if the event has kept an id.
    CombatSetAgentId(object.Get(), u"sourceAgent", event->GetSourceAgent() ? event->GetSourceAgentId() : 0);
    CombatSetRecordGuid(object.Get(), u"sourceSkillDef", event->GetSourceSkillDef());
    CombatSetAgentId(object.Get(), u"targetAgent", event->GetTargetAgent() ? event->GetTargetAgentId() : 0);
    // Each adjustment carries only its own delta.
    switch (type) {
    case COMBAT_TRACKER_EVENT_TYPE_ENERGY_ADJUSTMENT:
        object->SetDouble(u"targetEnergyPointsDelta", event->GetEnergyDelta());
        break;
    case COMBAT_TRACKER_EVENT_TYPE_EXPERIENCE_ADJUSTMENT:
        object->SetDouble(u"targetExperiencePointsBaseDelta", event->GetExperienceBaseDelta());
        object->SetDouble(u"targetExperiencePointsBonusDelta", event->GetExperienceBonusDelta());
        break;
    case COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT:
        // The page gets one sum for the event's two amounts: 30 and 12 arrive as 42.
        object->SetDouble(u"targetHealthPointsDelta", event->GetFirstAmount() + event->GetSecondAmount());
        break;
    case COMBAT_TRACKER_EVENT_TYPE_KARMA_ADJUSTMENT:
        object->SetDouble(u"targetKarmaPointsDelta", event->GetKarmaDelta());
        break;
    case COMBAT_TRACKER_EVENT_TYPE_LUCK_ADJUSTMENT:
        object->SetDouble(u"targetLuckPointsDelta", event->GetLuckDelta());
        break;
    case COMBAT_TRACKER_EVENT_TYPE_WVW_WORLD_EXPERIENCE_ADJUSTMENT:
        object->SetDouble(u"targetWvwExperiencePointsDelta", event->GetWvwWorldExperienceDelta());
        break;
    default:
        break;
    }
    float position[3];
    event->GetPosition(position);
    TRef<TwWebObject> at = TwWebNewObject();
    at->SetDouble(u"x", position[0]);
    at->SetDouble(u"y", position[1]);
    at->SetDouble(u"z", position[2]);
    object->SetObject(u"targetPosition", at.Get());
    object->SetBool(u"isBonus", event->IsBonus());
    object->SetBool(u"isConditionDamage", event->IsConditionDamage());
    object->SetBool(u"isCritical", event->IsCritical());
    object->SetBool(u"isDisplayedBuffDamage", event->IsDisplayedBuffDamage());
    object->SetBool(u"isFumble", event->IsFumble());
    return TwWebNewObjectValue(object.Get());
}

// Without a tracker of its own the module takes the shared one. That may be null as well, which is
// why Bind tests m_tracker before registering.
WuModuleCombat::WuModuleCombat(CCombatTracker* tracker) : m_tracker(tracker ? tracker : CombatTrackerGet()) {}

// The flag, not the pointer, decides whether to unregister: Unbind or OnShutdown may already have
// ended the registration.
WuModuleCombat::~WuModuleCombat() {
    if (m_trackerRegistered)
        m_tracker->UnregisterNotify(this);
    StopWatching();
}

// Serves one page at a time, so Unbind must come before another Bind. The closing Publish gives
// the page its first list at once, as the tracker reports only later changes.
void WuModuleCombat::Bind(TwWebBinder* binder) {
    ASSERTMSG(!m_binder, "m_binder == NULL");
    m_binder = binder;
    if (m_tracker && !m_trackerRegistered) {
        m_tracker->RegisterNotify(this);
        m_trackerRegistered = true;
    }
    WatchControlled();
    Publish();
}

void WuModuleCombat::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    // Cleared first, so a callback that arrives during the rest of the teardown no longer reaches
    // the page.
    m_binder = nullptr;
    if (m_trackerRegistered) {
        m_tracker->UnregisterNotify(this);
        m_trackerRegistered = false;
    }
    // The character listened to, whichever is controlled now.
    StopWatching();
}

// Moves the module to the controlled character, or to the context when there is none. Call it only
// while m_character is null: a character already held would be overwritten with its registration
// still in place.
void WuModuleCombat::WatchControlled() {
    CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* controlled = characters ? characters->GetControlledCharacter() : nullptr;
    if (controlled) {
        if (m_waiting) {
            // The casts choose which of the module's listener bases is registered. Adding and
            // removing must name the same one, or the pointers would not match.
            m_waiting->RemoveNotify(static_cast<CharClient::IContextNotify*>(this));
            m_waiting = nullptr;
        }
        m_character = controlled;
        m_character->AddNotify(static_cast<CharClient::ICharacterNotify*>(this));
    } else if (characters && !m_waiting) {
        // Not in the world yet: the page hears the character that comes.
        m_waiting = characters;
        m_waiting->AddNotify(static_cast<CharClient::IContextNotify*>(this));
    }
}

// Ends whichever registration stands and clears both pointers, so calling it again, as the
// destructor does after Unbind, has no effect.
void WuModuleCombat::StopWatching() {
    if (m_character)
        m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
    m_character = nullptr;
    if (m_waiting)
        m_waiting->RemoveNotify(static_cast<CharClient::IContextNotify*>(this));
    m_waiting = nullptr;
}

void WuModuleCombat::Publish(const CAgent* leaving) {
    if (m_binder)
        m_binder->SetProperty(u"combatants",
                              TwWebNewArrayValue(WebUiCombatantsValue(m_tracker, leaving).Get()).Get());
}

// A null value raises the event with an empty argument list; otherwise the value is its one
// argument.
void WuModuleCombat::Raise(const char16_t* name, TRef<TwWebValue> value) {
    if (!m_binder)
        return;
    TRef<TwWebArray> args = TwWebNewArray();
    if (value)
        args->Insert(value, TW_WEB_END);
    m_binder->TriggerEvent(name, args.Get());
}

void WuModuleCombat::OnCombatantAdded(CAgent*) {
    // The property is replaced before "changed" is raised, so a handler that reads "combatants"
    // finds the new list.
    Publish();
    Raise(u"changed", nullptr);
}

// The tracker tells before the combatant leaves its list.
void WuModuleCombat::OnCombatantRemoved(CAgent* agent) {
    Publish(agent);
    Raise(u"changed", nullptr);
}

void WuModuleCombat::OnEventAdded(CCombatTrackerEvent* event) { Raise(u"eventCreate", WebUiCombatEventValue(event)); }

// The event is turned into page values during the callback, so what the page receives holds no
// pointer to the event being removed.
void WuModuleCombat::OnEventRemoved(CCombatTrackerEvent* event) { Raise(u"eventDestroy", WebUiCombatEventValue(event)); }

// Clearing the flag keeps a later Unbind or destructor from calling the tracker again, and lets a
// new Bind register once more.
void WuModuleCombat::OnShutdown() {
    if (m_trackerRegistered)
        m_tracker->UnregisterNotify(this);
    m_trackerRegistered = false;
}

// Enter and exit are two event names without arguments; the character is not passed on, since only
// the watched one is listened to.
void WuModuleCombat::OnState20Changed(CharClient::CCharacter*, bool inCombat) {
    Raise(inCombat ? u"combatEnter" : u"combatExit", nullptr);
}

void WuModuleCombat::OnCharacterDestroyed(CharClient::CCharacter* character) {
    // Only the watched character matters; for another one the registration has to stay.
    if (character != m_character)
        return;
    m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
    m_character = nullptr;
    // The next character played (after a map change) is heard again; this
    // one is going away even while it is still the controlled one.
    CharClient::CContext* characters = CharClientContext();
    // Waits on the context directly instead of calling WatchControlled, which could pick up the
    // dying character again. Without a binder nothing new is registered, so an unbound module does
    // not start listening.
    if (m_binder && characters && !m_waiting) {
        m_waiting = characters;
        m_waiting->AddNotify(static_cast<CharClient::IContextNotify*>(this));
    }
}

void WuModuleCombat::OnControlledCharacterChanged(CharClient::CCharacter* previous) {
    CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* controlled = characters ? characters->GetControlledCharacter() : nullptr;
    // Acts only when bound and watching no one, which keeps WatchControlled's precondition.
    // Comparing with previous keeps the character just left from being taken up again; the wait on
    // the context then simply goes on.
    if (m_binder && !m_character && controlled && controlled != previous)
        WatchControlled();
}

}  // namespace Ui
