#pragma once
// What a world event needs from the rest of the client and reaches through
// one host interface: the objectives it lists (the objective tracker fills
// them), the sound effects it plays, the chat log it writes to, and the map
// markers that can give it an icon. The host is installed per context; the
// default host finds objectives in the objective context, writes lines to
// the world contexts' chat sink and answers "none" to the rest, so that
// events work before the audio and marker modules are up.

#include <cstdint>

#include "Engine/Text/TextFormat.h"

namespace EventClient {

class CEvent;
class IObjective;

// An event's view of an objective's changes, in slot order.
class IObjectiveListener {
public:
    virtual void OnObjectiveRemoved(IObjective* objective) = 0;
    virtual void OnObjectiveIgnored() {}
    virtual void OnObjectiveChanged(IObjective* objective) = 0;

protected:
    ~IObjectiveListener() = default;
};

// One objective as an event reads it.
class IObjective {
public:
    // The type of a group objective, whose list names events by key.
    static constexpr uint32_t TYPE_GROUP = 11;

    virtual uint32_t GetId() const = 0;
    virtual uint32_t GetType() const = 0;
    // The event keys of a group objective.
    virtual unsigned GetEventKeyCount() const { return 0; }
    virtual uint32_t GetEventKey(unsigned index) const { (void)index; return 0; }
    // The event went active with the server's value.
    virtual void Start() {}
    virtual void SetValue(uint32_t value) { (void)value; }
    virtual void AddListener(IObjectiveListener* listener) = 0;
    virtual void RemoveListener(IObjectiveListener* listener) = 0;

protected:
    ~IObjective() = default;
};

class IEventHost {
public:
    virtual IObjective* FindObjective(uint32_t objectiveId) { (void)objectiveId; return nullptr; }

    // Starts the sounds of an effect definition (each with its parameters)
    // and writes their handles, at most max; how many started.
    virtual unsigned StartEffectSounds(uint32_t effectId, uint64_t* sounds, unsigned max) {
        (void)effectId, (void)sounds, (void)max;
        return 0;
    }
    // Stops and releases one started sound.
    virtual void StopSound(uint64_t sound) { (void)sound; }

    // Adds a coded line to the chat log under the category.
    virtual void AddChatLine(TextCoded text, uint32_t category) { (void)text, (void)category; }

    // The icon file name of a marker of the map that stands for the event
    // (its content id is the event key, it is shown, and its definition is
    // not the default marker definition), or null.
    virtual const char16_t* FindEventMarkerIcon(uint32_t eventKey) { (void)eventKey; return nullptr; }
    // An event without icon asks to hear of new markers
    // (CEvent::OnMarkerIcon), and stops asking once it has one.
    virtual void WatchMarkers(CEvent* event, bool watch) { (void)event, (void)watch; }

protected:
    ~IEventHost() = default;
};

}  // namespace EventClient
