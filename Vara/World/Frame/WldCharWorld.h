#pragma once
// The character rules' view of the world (ICharWorldQuery) over the world
// contexts of the calling thread, installed by the world contexts' start-up
// and taken back at the client's shutdown:
//
//   WldCharWorldStartup();              // in the world contexts' start-up
//   CharWorld().IsPvpBuildLocked();     // the PvP game context's answer
//
// Each answer comes from its context each time it is asked; on a thread
// without that context it is the neutral one (false, 0):
//  - the current map's kind (non-default mode, PvP, WvW, public, tutorial,
//    story instance) from the mission context's map definition;
//  - the configuration context's existence and its flag bit 1;
//  - the server's named values from the mission context's client values;
//  - the PvP build lock from the PvP game context's locked-builds query;
//  - a character's effect from the status keys of its combatant's buffs,
//    which the combat messages keep (a gadget's buffs are no character's).
//  - the account's configuration flags from the account context (off before
//    the server's first configuration flags message).

#include <cstdint>

#include "Vara/Char/CharWorld.h"

namespace WorldCharQuery {

class CWorld final : public ICharWorldQuery {
public:
    bool IsCurrentMapNonDefaultMode() const override;
    bool IsCurrentMapWvw() const override;
    bool IsCurrentMapPublic() const override;
    bool IsCurrentMapTutorial() const override;
    bool HasConfigContext() const override;
    bool ConfigContextFlag1() const override;
    uint32_t GetServerValue(const char* name) const override;
    bool IsCurrentMapPvp() const override;
    bool IsPvpBuildLocked() const override;
    bool IsCurrentMapStoryInstance() const override;
    bool CharacterHasEffect(uint32_t agentId, uint32_t effect) const override;
    bool AccountConfigFlag(uint32_t flag) const override;
};

}  // namespace WorldCharQuery

// Installs the world's query for the character rules (in the world
// contexts' start-up) and takes it back again, leaving any other query a
// test or tool installed in place.
void WldCharWorldStartup();
void WldCharWorldShutdown();
const WorldCharQuery::CWorld& WldCharWorldGet();
