// The map cinematic messages: 767 builds and caches the cinematic, 768
// repeats one; 272 answers the end of a server-started one.

#include "Vara/World/Cinematic/MapCinematicMsg.h"

#include <cmath>
#include <cstring>

#include "Services/Msg/MsgConn.h"
#include "Vara/Content/Content.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Cinematic/MapCinematic.h"
#include "Vara/World/Floor/FloorChanger.h"
#include "Vara/World/Sector/SctCliContext.h"

namespace {

// Turns three server messages into calls on the cinematic cache and the floor changer set, and
// sends the one client message that reports a cinematic's end. The tables describe the fields on
// the wire, and each handler casts the decoded record to the matching struct, so table, struct and
// handler have to change together. RecvCinematic builds a whole cinematic and gives it to the
// cache, RecvReplay only names one already there, and RecvFloorChangers filters its entries before
// loading them. MapCinematicMsgStartup has to run before any of these messages can be dispatched.
constinit MsgFieldDef s_defObject[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_STRING, MAP_CINEMATIC_NAME_CHARS), MsgField(MP_DWORD2), MsgEnd()};
// The object array field points at s_defObject, so a nested table has to be declared before the
// table that uses it.
constinit MsgFieldDef s_defGroup[] = {MsgField(MP_STRING, MAP_CINEMATIC_NAME_CHARS),
                                      MsgField(MP_DWORD_PACKED),
                                      MsgField(MP_DWORD_PACKED),
                                      MsgField(MP_QWORD),
                                      MsgField(MP_QWORD),
                                      MsgField(MP_ARRAY_VAR_SMALL, MAP_CINEMATIC_OBJECTS_MAX, s_defObject),
                                      MsgEnd()};
constinit MsgFieldDef s_defSector[] = {MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_def767[] = {MsgId(767),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_ARRAY_VAR_SMALL, MAP_CINEMATIC_GROUPS_MAX, s_defGroup),
                                    MsgField(MP_ARRAY_VAR_SMALL, MAP_CINEMATIC_SECTORS_MAX, s_defSector),
                                    MsgField(MP_WORD),
                                    MsgEnd()};
constinit MsgFieldDef s_def768[] = {MsgId(768), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defFloorChanger[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                             MsgField(MP_DWORD3),       MsgField(MP_DWORD3),
                                             MsgField(MP_BYTE),         MsgEnd()};
constinit MsgFieldDef s_def769[] = {MsgId(769),
                                    MsgField(MP_ARRAY_VAR_SMALL, FloorChanger::MAX_PER_MAP, s_defFloorChanger),
                                    MsgEnd()};
constinit MsgFieldDef s_cli272[] = {MsgId(272), MsgField(MP_DWORD_PACKED), MsgEnd()};

void RecvCinematic(const void* record) {
    const auto* msg = static_cast<const McMsgSrv767*>(record);
    // A null array is accepted only with a count of zero: three groups with a null pointer are
    // refused, none with a null pointer are fine.
    if (!WLD_MSG_CHECK((msg->groups || !msg->groupCount) && (msg->sectors || !msg->sectorCount), msg->msgId,
                       "cinematic"))
        return;
    // Every object array is checked before the first allocation, so a refused message leaves
    // nothing to free and no half-built cinematic.
    for (unsigned g = 0; g < msg->groupCount; ++g)
        if (!WLD_MSG_CHECK(msg->groups[g].objects || !msg->groups[g].objectCount, msg->msgId, "group"))
            return;
    // A sector that names no record is left out of the list (and the
    // cinematic does not count it as known).
    MapCinematic::CCinematic* cinematic =
        MemNew<MapCinematic::CCinematic>(WldMemCategory(), uint32_t{msg->cinematicId}, uint32_t{msg->value2});
    for (unsigned g = 0; g < msg->groupCount; ++g) {
        const McMsgGroup& from = msg->groups[g];
        MapCinematic::CGroup* group = cinematic->AddGroup();
        // A missing name becomes an empty string, so the string is never assigned from null.
        group->name = from.name ? from.name : u"";
        group->keyIdA = from.keyIdA;
        group->keyIdB = from.keyIdB;
        for (unsigned o = 0; o < from.objectCount; ++o) {
            MapCinematic::CObject* object = MemNew<MapCinematic::CObject>(WldMemCategory());
            object->name = from.objects[o].name ? from.objects[o].name : u"";
            object->word1 = from.objects[o].word1;
            object->word2 = from.objects[o].word2;
            object->continent[0] = WldMsgFloat(from.objects[o].continent[0]);
            object->continent[1] = WldMsgFloat(from.objects[o].continent[1]);
            group->objects.Add(object);
        }
    }
    for (unsigned s = 0; s < msg->sectorCount; ++s) {
        const uint32_t id = msg->sectors[s].sectorId;
        const void* sectorDef = ContentContext()->GetSectorDef(id);
        if (!WLD_MSG_CHECK(sectorDef, msg->msgId, "sectorDef")) {
            // An unknown sector still adds a null entry, which keeps count and positions equal to
            // the message: with the second of three ids unknown, GetSectorCount gives 3 and
            // GetSector(1) gives null. It also clears the known flag.
            cinematic->AddSector(nullptr, false);
            continue;
        }
        const SectorClient::CContext* sectors = SectorClientContext();
        // Without a sector context, the sector counts as not revealed.
        cinematic->AddSector(sectorDef, sectors && sectors->IsRevealed(id));
    }
    // Ownership passes to the cache, which deletes the cinematic if its id is already present, so
    // the pointer must not be used after this call.
    MapCinematicContext()->AddServerCinematic(cinematic, msg->value);
}

void RecvReplay(const void* record) {
    const auto* msg = static_cast<const McMsgSrv768*>(record);
    // An id that is not cached starts nothing and changes no flags.
    const bool known = MapCinematicContext()->ReplayServerCinematic(msg->cinematicId, msg->value);
    (void)WLD_MSG_CHECK(known, msg->msgId, "cinematic");
}

// Ends must be finite: the path search measures distances between them.
void RecvFloorChangers(const void* record) {
    const auto* msg = static_cast<const McMsgSrv769*>(record);
    if (!WLD_MSG_CHECK(msg->changers || !msg->count, msg->msgId, "floorChangers"))
        return;
    FloorChanger::Element elements[FloorChanger::MAX_PER_MAP];
    unsigned count = 0;
    // count tracks the accepted entries and is also the write position, so a refused entry is
    // overwritten by the next one. If the second of three is bad, the first and third end up at 0
    // and 1 with count 2. The second condition keeps writes inside the fixed array.
    for (unsigned i = 0; i < msg->count && count < FloorChanger::MAX_PER_MAP; ++i) {
        const McMsgFloorChanger& from = msg->changers[i];
        FloorChanger::Element& to = elements[count];
        to = {from.lowerFloor,
              from.upperFloor,
              {WldMsgFloat(from.lowerEnd[0]), WldMsgFloat(from.lowerEnd[1]), WldMsgFloat(from.lowerEnd[2])},
              {WldMsgFloat(from.upperEnd[0]), WldMsgFloat(from.upperEnd[1]), WldMsgFloat(from.upperEnd[2])},
              from.kind};
        const float coords[] = {to.lowerEnd.x, to.lowerEnd.y, to.lowerEnd.z, to.upperEnd.x, to.upperEnd.y, to.upperEnd.z};
        bool finite = true;
        // A comparison with NaN is false, so this single test refuses NaN, both infinities and any
        // magnitude above 1e9.
        for (float c : coords)
            finite &= std::fabs(c) <= 1e9f;
        if (WLD_MSG_CHECK(finite, msg->msgId, "floorChanger position"))
            ++count;
    }
    // Also reached with a count of zero, when the message is empty or every entry was refused.
    FloorChangerSet()->Load(elements, count);
}

// Each row's size must be that of the struct its handler casts to.
constexpr WldMsgEntry CINEMATIC_MESSAGES[] = {
    {767, s_def767, sizeof(McMsgSrv767), &RecvCinematic},
    {768, s_def768, sizeof(McMsgSrv768), &RecvReplay},
    {769, s_def769, sizeof(McMsgSrv769), &RecvFloorChangers},
};
MsgFieldDef* const CINEMATIC_SENDS[] = {s_cli272};

}  // namespace

// True means the record was passed to the connection, not that the server received it. Without a
// connection nothing is sent or kept for later.
bool MapCinematicSendFinished(uint32_t id) {
    MsgConn* conn = NetVaraClientGetVaraConn();
    if (!conn)
        return false;
    // The message id comes first in the record, just as MsgId(272) comes first in its table.
    const McMsgCli272 record = {272, id};
    MsgConnSend(conn, sizeof record, &record);
    return true;
}

void MapCinematicMsgStartup() {
    // The number of received messages follows from the array, but the send count is a literal 1
    // and must grow with CINEMATIC_SENDS.
    WldMsgRegister(MAP_CINEMATIC_MSG_MODULE, CINEMATIC_MESSAGES, sizeof CINEMATIC_MESSAGES / sizeof *CINEMATIC_MESSAGES,
                   CINEMATIC_SENDS, 1);
}
