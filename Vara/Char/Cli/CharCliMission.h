#pragma once
// The mission client as the character context needs it: the named values
// the game server sets and the notification that they changed. The mission
// client belongs to the map module; it installs itself here. Without it the
// context reads the named values through the world query (CharWorld.h),
// which cannot tell a value set to 0 from one never set.

#include <cstdint>

namespace CharClient {

class IMissionClientNotify {
public:
    virtual void OnNamedValuesChanged() = 0;

protected:
    ~IMissionClientNotify() = default;
};

class IMissionClient {
public:
    virtual void AddNotify(IMissionClientNotify* notify) = 0;
    virtual void RemoveNotify(IMissionClientNotify* notify) = 0;
    // The named value; false (and *value untouched) when the server set none.
    virtual bool GetNamedValue(const char* name, uint32_t* value) const = 0;

protected:
    ~IMissionClient() = default;
};

// Null removes the installed one. Install it while no game connection
// stands: the context registers on connect and unregisters on disconnect.
void CharCliSetMissionClient(IMissionClient* client);
IMissionClient* CharCliGetMissionClient();

}  // namespace CharClient
