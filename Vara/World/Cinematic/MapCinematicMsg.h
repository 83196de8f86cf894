#pragma once
// The map cinematic messages of the game connection (module 30):
//   767 a cinematic the server starts (groups of objects, sectors),
//   768 a known cinematic repeated,
//   769 the map's floor changers (FloorChanger.h), once per map,
// and the client's 272, sent when a server-started cinematic ends.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t MAP_CINEMATIC_MSG_MODULE = 30;
constexpr unsigned MAP_CINEMATIC_GROUPS_MAX = 5;
constexpr unsigned MAP_CINEMATIC_OBJECTS_MAX = 32;
constexpr unsigned MAP_CINEMATIC_SECTORS_MAX = 32;
constexpr unsigned MAP_CINEMATIC_NAME_CHARS = 8;

#pragma pack(push, 1)
struct McMsgObject {
    uint32_t word1;
    uint32_t word2;
    const char16_t* name;
    uint32_t continent[2];  // float bits
};
struct McMsgGroup {
    const char16_t* name;
    uint32_t keyIdA;
    uint32_t keyIdB;
    uint64_t keyA;
    uint64_t keyB;
    uint8_t objectCount;
    const McMsgObject* objects;
};
struct McMsgSector {
    uint16_t sectorId;
};
struct McMsgSrv767 {
    uint16_t msgId;
    uint32_t cinematicId;
    uint32_t value;
    uint8_t groupCount;
    const McMsgGroup* groups;
    uint8_t sectorCount;
    const McMsgSector* sectors;
    uint16_t value2;
};
struct McMsgSrv768 {
    uint16_t msgId;
    uint32_t cinematicId;
    uint32_t value;
};
struct McMsgFloorChanger {
    uint32_t lowerFloor;
    uint32_t upperFloor;
    uint32_t lowerEnd[3];  // float bits
    uint32_t upperEnd[3];
    uint8_t kind;
};
struct McMsgSrv769 {
    uint16_t msgId;
    uint8_t count;
    const McMsgFloorChanger* changers;
};
struct McMsgCli272 {
    uint16_t msgId;
    uint32_t cinematicId;
};
#pragma pack(pop)
static_assert(sizeof(McMsgSrv767) == 30 && sizeof(McMsgGroup) == 41 && sizeof(McMsgObject) == 24);

void MapCinematicMsgStartup();
