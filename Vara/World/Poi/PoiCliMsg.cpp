// The point-of-interest messages: each checks its fields against content
// and hands the change to the calling thread's context.

#include "Vara/World/Poi/PoiCliMsg.h"

#include <cmath>
#include <cstring>

#include "Vara/Content/Content.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Poi/PoiSchema.h"

namespace {

using PointOfInterestClient::CPointOfInterest;

// Turns server messages 880 to 885 into changes of the point-of-interest context. PoiCliMsgStartup
// registers a table that ties each id to its field layout, record size and handler, and a handler
// is later given the decoded record. It resolves the ids it carries to content definitions, checks
// them, and then calls the context; a failed check ends the handler without a change. Messages 882
// and 884 act only on a shrine that 880 has registered before. Nothing is kept here between
// messages.
constinit MsgFieldDef s_defSrv880[] = {MsgId(880), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD4),
                                       MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv881_word[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// The array bound is the same constant that sizes the local buffer in RecvUnlocks, so the layout
// and the handler move together.
constinit MsgFieldDef s_defSrv881[] = {
    MsgId(881),
    MsgField(MP_ARRAY_VAR_LARGE, PointOfInterestClient::CContext::UNLOCK_WORDS_MAX, s_defSrv881_word), MsgEnd()};
constinit MsgFieldDef s_defSrv882[] = {MsgId(882), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv883[] = {MsgId(883), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv884[] = {MsgId(884), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_defSrv885[] = {MsgId(885), MsgEnd()};

// The handlers use the result directly, so the calling thread needs its context before messages
// arrive.
PointOfInterestClient::CContext* Pois() { return PoiClientContext(); }

// Id 0 stands for no point and yields null without asking content.
const void* FindDef(uint32_t poiId) { return poiId ? ContentContext()->GetPointOfInterestDef(poiId) : nullptr; }
// Callers pass the result on unchecked, so team id 0 reaches the context as a null owner.
const void* FindTeam(uint32_t teamId) { return teamId ? ContentContext()->GetDef320(teamId) : nullptr; }

// The registered shrine the message names, or null (the drop logged).
CPointOfInterest* FindShrine(uint16_t msgId, uint32_t poiId) {
    const void* def = FindDef(poiId);
    if (!WLD_MSG_CHECK(def, msgId, "pointOfInterestDef != NULL"))
        return nullptr;
    // Shrines are looked up by the definition's data id, the key RecvRegister files them under,
    // not by the id in the message.
    CPointOfInterest* poi = Pois()->FindMutable(PointOfInterestClient::PoiDefGetDataId(def));
    return WLD_MSG_CHECK(poi, msgId, "pointOfInterest != NULL") ? poi : nullptr;
}

void RecvRegister(const void* record) {
    const auto* msg = static_cast<const PoiMsgSrv880*>(record);
    const void* def = FindDef(msg->poiId);
    if (!WLD_MSG_CHECK(def, msg->msgId, "pointOfInterestDef != NULL") ||
        !WLD_MSG_CHECK(PointOfInterestClient::PoiDefGetType(def) == PoiSchema::TYPE_RES_SHRINE, msg->msgId,
                       "POINT_OF_INTEREST_TYPE_RESURRECTION_SHRINE"))
        return;
    uint32_t words[4];
    // The packed record puts position at byte 6, so it is copied into aligned words before use.
    // Three words are float bits; the fourth, the section, stays an integer.
    std::memcpy(words, msg->position, sizeof words);
    PointOfInterestClient::SectionPoint position;
    position.x = WldMsgFloat(words[0]);
    position.y = WldMsgFloat(words[1]);
    position.z = WldMsgFloat(words[2]);
    position.section = words[3];
    // A position that is not finite would win or lose every distance test.
    if (!WLD_MSG_CHECK(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z),
                       msg->msgId, "position"))
        return;
    const uint32_t dataId = PointOfInterestClient::PoiDefGetDataId(def);
    // Flags 2, for example, registers a shrine that is available but not active. The definition's
    // own flags go along as a separate argument.
    const bool registered = Pois()->RegisterResShrine(
        dataId, def, PointOfInterestClient::PoiDefGetMapId(def), position, FindTeam(msg->teamId),
        (msg->flags & 1) != 0, (msg->flags & 2) != 0, PointOfInterestClient::PoiDefGetFlags(def));
    // The context itself refuses a second registration; its answer is only logged here, as nothing
    // remains to be undone.
    WLD_MSG_CHECK(registered, msg->msgId, "!m_pointsOfInterest.Contains(pointOfInterestDef->GetDataId())");
}

void RecvUnlocks(const void* record) {
    const auto* msg = static_cast<const PoiMsgSrv881*>(record);
    const unsigned count = msg->wordsCount;
    // A null array passes only with a count of 0, which replaces the unlock set with an empty one.
    // The bound must be checked before the copy below, which fills a fixed buffer.
    if (!WLD_MSG_CHECK(msg->words || !count, msg->msgId, "message.pointsOfInterest") ||
        !WLD_MSG_CHECK(count <= PointOfInterestClient::CContext::UNLOCK_WORDS_MAX, msg->msgId,
                       "pointsOfInterestCount"))
        return;
    static_assert(sizeof(PoiMsgSrv881_word) == sizeof(uint32_t));
    uint32_t words[PointOfInterestClient::CContext::UNLOCK_WORDS_MAX];
    for (unsigned i = 0; i < count; ++i)
        words[i] = msg->words[i].word;
    Pois()->ReplaceUnlocks(words, count);
}

void RecvActive(const void* record) {
    const auto* msg = static_cast<const PoiMsgSrv882*>(record);
    if (CPointOfInterest* poi = FindShrine(msg->msgId, msg->poiId))
        Pois()->SetResShrineActive(poi, msg->active != 0);
}

void RecvUnlocked(const void* record) {
    const auto* msg = static_cast<const PoiMsgSrv883*>(record);
    // Looks up only the definition, not a registered shrine, because points of other types can be
    // unlocked too.
    const void* def = FindDef(msg->poiId);
    if (!WLD_MSG_CHECK(def, msg->msgId, "pointOfInterestDef"))
        return;
    Pois()->SetUnlocked(def, msg->flag);
}

void RecvTeam(const void* record) {
    const auto* msg = static_cast<const PoiMsgSrv884*>(record);
    if (CPointOfInterest* poi = FindShrine(msg->msgId, msg->poiId))
        Pois()->SetResShrineTeam(poi, FindTeam(msg->teamId), msg->available != 0, msg->force != 0);
}

void RecvReset(const void*) { Pois()->Reset(); }

// Each size must be that of the struct its handler casts to. 885 carries no fields, hence size 0
// and a handler that ignores its record.
constexpr WldMsgEntry POI_MESSAGES[] = {
    {880, s_defSrv880, sizeof(PoiMsgSrv880), &RecvRegister}, {881, s_defSrv881, sizeof(PoiMsgSrv881), &RecvUnlocks},
    {882, s_defSrv882, sizeof(PoiMsgSrv882), &RecvActive},   {883, s_defSrv883, sizeof(PoiMsgSrv883), &RecvUnlocked},
    {884, s_defSrv884, sizeof(PoiMsgSrv884), &RecvTeam},     {885, s_defSrv885, 0, &RecvReset},
};

}  // namespace

void PoiCliMsgStartup() { WldMsgRegister(POI_MSG_MODULE, POI_MESSAGES, sizeof POI_MESSAGES / sizeof *POI_MESSAGES); }
