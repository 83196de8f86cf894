// The missile messages: each hands its fields to the missile client.

#include "Vara/World/Missile/MslCliMsg.h"

#include <cstring>

#include "Vara/Content/Content.h"

namespace {

// Receives the six missile messages and turns each into one call on the calling thread's missile
// client. The field tables describe the fields of each message in order, the packed structs in the
// header hold the unpacked values, and MISSILE_MESSAGES joins the two with a handler. The handlers
// keep no state, and without a missile client a message is dropped silently. This first table is
// the 64-bit point that message 777 may carry.
constinit MsgFieldDef s_defQword[] = {MsgField(MP_QWORD), MsgEnd()};
// The optional radius of message 782, one 32-bit value that is read as float bits.
constinit MsgFieldDef s_defFloat[] = {MsgField(MP_DWORD), MsgEnd()};
// The order must match MslMsgSrv777: four numbers, then the optional point, which the record holds
// as a pointer that is null when absent.
constinit MsgFieldDef s_defSrv777[] = {MsgId(777),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_OPTIONAL, 0, s_defQword),
                                       MsgEnd()};
constinit MsgFieldDef s_defSrv778[] = {MsgId(778), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// The three-float field and the packed number before the two bytes must line up with MslMsgSrv779,
// whose size the header asserts as 36 bytes.
constinit MsgFieldDef s_defSrv779[] = {MsgId(779),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD3_PACKED),
                                       MsgField(MP_BYTE),
                                       MsgField(MP_BYTE),
                                       MsgEnd()};
constinit MsgFieldDef s_defSrv780[] = {MsgId(780), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv781[] = {MsgId(781), MsgField(MP_DWORD_PACKED), MsgEnd()};
// The speed is the plain MP_DWORD after the target point, landing in speedBits; the flags after it
// are packed. Swapping two fields here without the struct would put values in the wrong members.
constinit MsgFieldDef s_defSrv782[] = {MsgId(782),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_BYTE),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD3_PACKED),
                                       MsgField(MP_DWORD),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_QWORD),
                                       MsgField(MP_BYTE),
                                       MsgField(MP_OPTIONAL, 0, s_defFloat),
                                       MsgEnd()};

SectionPoint Point(const MslMsgPoint& p) { return {p.x, p.y, p.z, p.section}; }

void MslRecvEffectStart(const void* record) {
    const auto* msg = static_cast<const MslMsgSrv777*>(record);
    uint64_t point = 0;
    // Copied bytewise, so the pointer needs no alignment. An absent point is passed on as 0, the
    // same as a point that is zero.
    if (msg->targetPoint)
        std::memcpy(&point, msg->targetPoint, sizeof point);
    if (MissileClient::CContext* missiles = MissileClient::MissileClientContext())
        missiles->EffectStart(msg->missileId, msg->effectId, msg->number, msg->target, point);
}

void MslRecvEffectEnd(const void* record) {
    const auto* msg = static_cast<const MslMsgSrv778*>(record);
    if (MissileClient::CContext* missiles = MissileClient::MissileClientContext())
        missiles->EffectEnd(msg->missileId, msg->number);
}

void MslRecvCreate(const void* record) {
    const auto* msg = static_cast<const MslMsgSrv779*>(record);
    const Content::CContext* content = ContentContext();
    MissileClient::MissileCreate create;
    create.missileId = msg->missileId;
    create.ownerAgentId = msg->ownerAgentId;
    create.skillId = msg->skillId;
    // The definition stays null when there is no content context or the id is 0, and the missile
    // is created all the same; the item below follows the same rule.
    create.skillDef = content && msg->skillId ? content->GetSkillDef(msg->skillId) : nullptr;
    create.itemDef = content && msg->itemId ? content->GetSkinDef(msg->itemId) : nullptr;
    create.position = Point(msg->position);
    create.motionByte = msg->motionByte;
    create.flags = msg->flags;
    if (MissileClient::CContext* missiles = MissileClient::MissileClientContext())
        missiles->Create(create);
}

void MslRecvDestroy(const void* record) {
    // Messages 780 and 781 share one record type, as both carry only the missile's id.
    if (MissileClient::CContext* missiles = MissileClient::MissileClientContext())
        missiles->Destroy(static_cast<const MslMsgSrvMissile*>(record)->missileId);
}

void MslRecvImpact(const void* record) {
    if (MissileClient::CContext* missiles = MissileClient::MissileClientContext())
        missiles->Impact(static_cast<const MslMsgSrvMissile*>(record)->missileId);
}

// Copies the launch without judging it; the kind, speed and target go on as the server sent them.
void MslRecvLaunch(const void* record) {
    const auto* msg = static_cast<const MslMsgSrv782*>(record);
    MissileClient::MissileLaunch launch;
    launch.kind = msg->motion;
    launch.startOffsetMs = msg->startOffsetMs;
    launch.targetAgentId = msg->targetAgentId;
    launch.targetPoint = Point(msg->targetPoint);
    launch.speed = WldMsgFloat(msg->speedBits);
    launch.flags = msg->flags;
    launch.launchPointName = msg->launchPointName;
    launch.launchType = msg->launchType;
    // Without the optional field, launch.radius keeps the value that MissileLaunch gives it.
    if (msg->radiusBits) {
        uint32_t bits;
        std::memcpy(&bits, msg->radiusBits, sizeof bits);
        launch.radius = WldMsgFloat(bits);
    }
    if (MissileClient::CContext* missiles = MissileClient::MissileClientContext())
        missiles->Launch(msg->missileId, launch);
}

// Each row must name the table and the record size of the struct its handler casts to, because the
// handler gets an untyped pointer and cannot check it.
constexpr WldMsgEntry MISSILE_MESSAGES[] = {
    {777, s_defSrv777, sizeof(MslMsgSrv777), &MslRecvEffectStart},
    {778, s_defSrv778, sizeof(MslMsgSrv778), &MslRecvEffectEnd},
    {779, s_defSrv779, sizeof(MslMsgSrv779), &MslRecvCreate},
    {780, s_defSrv780, sizeof(MslMsgSrvMissile), &MslRecvDestroy},
    {781, s_defSrv781, sizeof(MslMsgSrvMissile), &MslRecvImpact},
    {782, s_defSrv782, sizeof(MslMsgSrv782), &MslRecvLaunch},
};

}  // namespace

void MslCliMsgStartup() {
    // The count comes from the array itself, so a new row is registered without a second edit.
    WldMsgRegister(MISSILE_MSG_MODULE, MISSILE_MESSAGES, sizeof MISSILE_MESSAGES / sizeof *MISSILE_MESSAGES);
}
