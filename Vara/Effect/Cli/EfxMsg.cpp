/*
 * Turns three server messages into work on the calling thread's effect context. A table ties each
 * message id to its field layout, record size and receive function, and EfxMsgStartup registers
 * that table. The receive functions read the packed record and pass plain values on: stop and
 * create go through public functions that also accept values built by hand, while the two-agent
 * message calls the context directly. When the thread has no context, the message has no effect.
 */
#include "Vara/Effect/Cli/EfxMsg.h"

#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Vara/Effect/Cli/EfxContext.h"

namespace EffectClient {

namespace {

// This layout and the next have no message id because they describe only the value behind an
// optional field of the create message.
constinit MsgFieldDef s_defFloat[] = {MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defFloat3[] = {MsgField(MP_DWORD3), MsgEnd()};
constinit MsgFieldDef s_defSrv575[] = {MsgId(EFFECT_MSG_STOP), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
// The field order must match the members of EfxMsgSrv576, since RecvCreate reads the unpacked
// record through that struct. The two optional fields land in its pointer members.
constinit MsgFieldDef s_defSrv576[] = {MsgId(EFFECT_MSG_CREATE),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_BYTE),
                                       MsgField(MP_WORD),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_OPTIONAL, 0, s_defFloat),
                                       MsgField(MP_OPTIONAL, 0, s_defFloat3),
                                       MsgField(MP_DWORD3),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgEnd()};
constinit MsgFieldDef s_defSrv577[] = {MsgId(EFFECT_MSG_AGENTS), MsgField(MP_DWORD_PACKED), MsgField(MP_WORD),
                                       MsgField(MP_WORD), MsgEnd()};

bool Finite(const float* v, unsigned n) {
    for (unsigned i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

void RecvStop(const void* record) {
    const auto* msg = static_cast<const EfxMsgSrv575*>(record);
    EfxMsgStop(msg->trackedId, msg->kill != 0);
}

void RecvCreate(const void* record) {
    const auto* msg = static_cast<const EfxMsgSrv576*>(record);
    EfxMsgCreate create;
    create.defId = msg->defId;
    create.flags = msg->flags;
    create.sourceAgentId = msg->sourceAgentId;
    // The cast turns 0xFFFFFFFF into -1, the value EfxMsgCreateEffect tests for to mean that no
    // duration was given.
    create.durationMs = static_cast<int32_t>(msg->durationMs);
    create.trackedId = msg->trackedId;
    // A null pointer means the optional field was not in the message, so the matching has-flag
    // stays false.
    if (msg->headingBits) {
        create.hasHeading = true;
        create.heading = WldMsgFloat(*msg->headingBits);
    }
    if (msg->angleBits) {
        create.hasAngles = true;
        for (unsigned i = 0; i < 3; ++i)
            create.angles[i] = WldMsgFloat(msg->angleBits[i]);
    }
    for (unsigned i = 0; i < 3; ++i)
        create.position[i] = WldMsgFloat(msg->positionBits[i]);
    create.sectionId = msg->sectionId;
    (void)EfxMsgCreateEffect(create);
}

void RecvAgents(const void* record) {
    const auto* msg = static_cast<const EfxMsgSrv577*>(record);
    CContext* context = EffectClientContextGet();
    if (!context)
        return;
    const uint32_t values[5] = {0, 4, 0, 0, 0};
    context->NotifyAgentEffect(msg->firstAgentId, msg->secondAgentId, msg->defId, values);
}

constexpr WldMsgEntry EFFECT_MESSAGES[] = {
    {EFFECT_MSG_STOP, s_defSrv575, sizeof(EfxMsgSrv575), &RecvStop},
    {EFFECT_MSG_CREATE, s_defSrv576, sizeof(EfxMsgSrv576), &RecvCreate},
    {EFFECT_MSG_AGENTS, s_defSrv577, sizeof(EfxMsgSrv577), &RecvAgents},
};

}  // namespace

void EfxMsgStartup() {
    WldMsgRegister(EFFECT_MSG_MODULE, EFFECT_MESSAGES, sizeof EFFECT_MESSAGES / sizeof *EFFECT_MESSAGES);
}

void EfxMsgStop(uint32_t trackedId, bool kill) {
    CContext* context = EffectClientContextGet();
    if (!context)
        return;
    // An id that no longer names a tracked effect is ignored, so a late or repeated stop does no
    // harm.
    if (CEffect* effect = context->GetTrackedEffect(trackedId))
        context->StopEffect(effect, kill);
}

// False means nothing was attempted, either for lack of a context or because a check failed. True
// means the request was accepted, even if no effect came of it.
bool EfxMsgCreateEffect(const EfxMsgCreate& create) {
    CContext* context = EffectClientContextGet();
    if (!context)
        return false;
    // What the server sends is checked before anything is made: a record it
    // names must exist, the floats must be numbers that make a usable
    // matrix, and the section id a section.
    const EffectDef* def = context->Defs().FindById(create.defId);
    if (!WLD_MSG_CHECK(def, EFFECT_MSG_CREATE, "effectDef"))
        return false;
    if (!WLD_MSG_CHECK(create.sectionId < EFFECT_SECTION_MASK, EFFECT_MSG_CREATE, "sectionId < FLAG_SECTION_MASK"))
        return false;
    // A heading takes precedence over angles, as in the matrix code below, so angles that will not
    // be used are not checked. With neither present the rotation counts as good.
    const bool anglesOk = create.hasHeading ? Finite(&create.heading, 1) : !create.hasAngles || Finite(create.angles, 3);
    if (!WLD_MSG_CHECK(anglesOk && Finite(create.position, 3), EFFECT_MSG_CREATE, "matrix.IsValid()"))
        return false;
    Matrix43 matrix;
    if (create.hasHeading)
        MathMatrixFromEuler(&matrix, {0.0f, 0.0f, create.heading});
    else if (create.hasAngles)
        MathMatrixFromEuler(&matrix, {create.angles[0], create.angles[1], create.angles[2]});
    else
        matrix.SetIdentity();
    // The position goes in the fourth column, after the rotation has been set up.
    matrix.m[0][3] = create.position[0];
    matrix.m[1][3] = create.position[1];
    matrix.m[2][3] = create.position[2];
    // Finite inputs alone do not settle the matter, so the assembled matrix is tested as well.
    if (!WLD_MSG_CHECK(matrix.IsValid(), EFFECT_MSG_CREATE, "matrix.IsValid()"))
        return false;

    IEffectWorld* world = EffectWorld();
    // An agent the world does not know becomes 0 instead of failing the message: the effect is
    // still made at its position, with scale 1, no owner flag and no announcement.
    const uint32_t agent = create.sourceAgentId && world->AgentExists(create.sourceAgentId) ? create.sourceAgentId : 0;
    const float scale = agent ? world->GetAgentScale(agent) : 1.0f;
    uint32_t flags = 0;
    if (create.durationMs == -1)
        flags |= EFFECT_CREATE_NO_DURATION;
    // The post-process and shake effects read this flag in their constructors to decide whether
    // they act for the controlled character.
    if (agent && agent == world->GetControlledAgentId())
        flags |= EFFECT_CREATE_OWN;
    CEffect* effect = context->CreateEffect(def, create.durationMs, flags, agent, agent, create.flags & 1, scale,
                                            create.trackedId);
    // The message itself was valid, so a null effect still reports success.
    if (!effect)
        return true;
    effect->SetTransform(matrix, create.sectionId);
    if (agent)
        context->AnnounceCreated(effect, agent);
    return true;
}

}  // namespace EffectClient
