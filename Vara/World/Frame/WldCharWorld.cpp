// The character rules' view of the world over the world contexts.

#include "Vara/World/Frame/WldCharWorld.h"

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/World/Config/CfgContext.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Pvp/PvpCliTeam.h"

namespace WorldCharQuery {

namespace {

constinit CWorld s_world;

// The current map's type, or MAP_TYPES before the server named a map.
uint32_t CurrentMapType() {
    const void* mapDef = MissionCliGetMapDef();
    return mapDef ? MissionMapDefGetType(mapDef) : MissionMap::MAP_TYPES;
}

}  // namespace

bool CWorld::IsCurrentMapNonDefaultMode() const { return MissionIsCurrentMapNonDefaultMode(); }
bool CWorld::IsCurrentMapWvw() const { return MissionIsCurrentMapWvw(); }
bool CWorld::IsCurrentMapPublic() const { return MapTypeIs5Or16(CurrentMapType()); }
bool CWorld::IsCurrentMapTutorial() const { return MapTypeIs7(CurrentMapType()); }
bool CWorld::IsCurrentMapPvp() const { return MissionIsCurrentMapPvp(); }
bool CWorld::IsCurrentMapStoryInstance() const { return MapTypeIsInstance(CurrentMapType()); }

bool CWorld::HasConfigContext() const { return ConfigClientContext() != nullptr; }
bool CWorld::ConfigContextFlag1() const {
    const ConfigClient::CContext* config = ConfigClientContext();
    return config && (config->GetFlags() & ConfigClient::CContext::FLAG_1) != 0;
}

uint32_t CWorld::GetServerValue(const char* name) const { return name ? MissionCliGetClientValue(name, 0) : 0; }

bool CWorld::IsPvpBuildLocked() const {
    const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    return pvp && pvp->AreBuildsLocked();
}

// Gadgets fight too, but only a character's effects are asked for here.
bool CWorld::CharacterHasEffect(uint32_t agentId, uint32_t effect) const {
    const CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* character = characters ? characters->CharacterGet(agentId) : nullptr;
    const CombatClient::CBuffManager* buffs =
        character ? CombatClient::CombatGetBuffManager(character->GetCombatant()) : nullptr;
    return buffs && buffs->IsStatusKeyOn(effect);
}

// Flags the table does not know read as off, as before the first message.
bool CWorld::AccountConfigFlag(uint32_t flag) const {
    return flag < AccountClient::CONFIG_FLAGS && AccountCliTestConfigFlag(flag);
}

}  // namespace WorldCharQuery

void WldCharWorldStartup() { CharSetWorldQuery(&WorldCharQuery::s_world); }

void WldCharWorldShutdown() {
    if (&CharWorld() == &WorldCharQuery::s_world)
        CharSetWorldQuery(nullptr);
}

const WorldCharQuery::CWorld& WldCharWorldGet() { return WorldCharQuery::s_world; }
