// Packing of group events (kinds 54 to 61) and the packers other modules
// plug in per group type.
#include "Vara/Portal/PlEventInt.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhGroup.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Portal/PortalConst.h"

namespace {

using namespace PlPack;

// Written only during start-up.
PlGroupAppDataKeyPacker s_groupAppDataKeyPackers[PORTAL_GROUP_TYPES];
// Indexed by group type, like the other two tables. An empty slot means that events of that type
// are skipped.
PlGroupEventListPacker s_groupEventListPackers[PORTAL_GROUP_TYPES];
// Uses the same function type as the app data key packers but needs its own table, as role data is
// sent under another kind and with the role name in the argument.
PlGroupAppDataKeyPacker s_groupRoleAppDataKeyPackers[PORTAL_GROUP_TYPES];
PlTournSearchPacker s_tournSearchPacker;

// Without a NewBeginning element the result is 0 whichever parts are present, so an ordinary
// update never reports a part as complete.
uint8_t GroupCompleteParts(const IXmlNode* body) {
    if (!XmlChild(body, "NewBeginning"))
        return 0;
    uint8_t bits = 0;
    PhReadFlag(body, "AppData", &bits, PL_GROUP_PART_APPDATA);
    PhReadFlag(body, "Events", &bits, PL_GROUP_PART_EVENTS);
    PhReadFlag(body, "Members", &bits, PL_GROUP_PART_MEMBERS);
    PhReadFlag(body, "Rules", &bits, PL_GROUP_PART_RULES);
    PhReadFlag(body, "Size", &bits, PL_GROUP_PART_SIZE);
    return bits;
}

// Builds the summary record on the stack, with its name, rules and size on the temp heap. Absent
// rules or size stay null and are left out as optional parts.
void PackGroupRecord(CTempHeap* heap, const IXmlNode* body, uint32_t type, const Guid& groupId,
                     TArray<uint8_t>* msgBuffer, PlEventSink sink, void* user) {
    const uint32_t fullMembers = XmlChildUnsigned(body, "FullMembers", 0);
    // The record stores this count in 16 bits, where 70000 would become 4464. Only this record is
    // dropped; PlEventPackGroup still goes on with the members and the remaining steps.
    DATA_CHECK_VOID(fullMembers <= 0xFFFF, "portal group: %u full members, record dropped", fullMembers);
    PlEvGroup record = {};
    record.groupName = WideChild(heap, body, "GroupName", 119);
    record.groupType = static_cast<uint8_t>(type);
    record.fullMembers = static_cast<uint16_t>(fullMembers);
    if (const IXmlNode* rules = XmlChild(body, "Rules"))
        record.rules = ReadRules(heap, rules);
    record.completeParts = GroupCompleteParts(body);
    // These counts are separate from the FullMembers read above. They are kept in wider fields and
    // so have no such limit.
    if (const IXmlNode* sizeElement = XmlChild(body, "Size")) {
        auto* size = NewZeroed<PlGroupSize>(heap);
        size->fullMembers = XmlChildUnsigned(sizeElement, "FullMembers", 0);
        size->prospects = XmlChildUnsigned(sizeElement, "Prospects", 0);
        size->fullMembersConnected = XmlChildUnsigned(sizeElement, "FullMembersConnected", 0);
        size->prospectsConnected = XmlChildUnsigned(sizeElement, "ProspectsConnected", 0);
        record.size = size;
    }
    Deliver(PL_EVENT_GROUP, &record, sizeof record, msgBuffer, sink, user, &groupId, sizeof groupId);
}

// Sends the members in batches from one reused array. With a batch size of N, 2N + 3 members give
// records of N, N and 3. A Members element without users sends nothing.
void PackGroupMembers(CTempHeap* heap, const IXmlNode* body, const Guid& groupId, TArray<uint8_t>* msgBuffer,
                      PlEventSink sink, void* user) {
    const IXmlNode* membersElement = XmlChild(body, "Members");
    if (!membersElement)
        return;
    auto* members = NewZeroed<PlGroupMember>(heap, PL_GROUP_MEMBERS_PER_RECORD);
    unsigned count = 0;
    // Deliver packs the batch before it returns, so the slots may be overwritten once count is
    // back at 0. The names stay on the temp heap until its owner releases them.
    auto flush = [&] {
        PlEvGroupMembers record = {0, static_cast<uint8_t>(count), members};
        Deliver(PL_EVENT_GROUP_MEMBERS, &record, sizeof record, msgBuffer, sink, user, &groupId, sizeof groupId);
        count = 0;
    };
    for (const IXmlNode* member : XmlChildRange(membersElement, "User")) {
        PlGroupMember& out = members[count++];
        out.userId = PhReadUserId(member);
        out.userName = WideChild(heap, member, "UserName", PL_USER_NAME_CHARS - 1);
        out.role = WideChild(heap, member, "UserRole", PL_ROLE_NAME_CHARS - 1);
        out.joinTime = PhReadJoinTime(member);
        // Flushing as soon as the array is full keeps the next members[count++] within bounds.
        if (count == PL_GROUP_MEMBERS_PER_RECORD)
            flush();
    }
    // Sends the last, partly filled batch, and avoids an empty record when the total is an exact
    // multiple of the batch size.
    if (count)
        flush();
}

// Sends the app data in two forms: first as plain entries through PackAppDataEntries, then child
// by child through the packer registered for the type, if there is one.
void PackGroupAppData(CTempHeap* heap, const IXmlNode* body, uint32_t type, const Guid& groupId,
                      TArray<uint8_t>* msgBuffer, PlEventSink sink, void* user) {
    const IXmlNode* appData = XmlChild(body, "AppData");
    if (!appData)
        return;
    const char* changeText = XmlChildText(body, "ChangeId", nullptr);
    // A missing ChangeId is passed to the packer as 0.
    const uint32_t changeId = changeText ? StrToUnsigned(changeText, nullptr, 0) : 0;
    PackAppDataEntries(heap, appData, PL_EVENT_GROUP_APPDATA, nullptr, msgBuffer, &groupId, sizeof groupId, sink,
                       user);
    const PlGroupAppDataKeyPacker packer = s_groupAppDataKeyPackers[type];
    if (!packer)
        return;
    // A key packer is expected for guilds alone. One registered for another type trips this as
    // soon as such a group brings app data.
    ASSERTMSG(type == NET_PORTAL_GROUP_TYPE_GUILD, "groupType == NET_PORTAL_GROUP_TYPE_GUILD");
    for (const IXmlNode* child = appData->FindChild(nullptr); child; child = child->NextSibling(nullptr)) {
        // Both outputs are reset for each child, so a packer that leaves them alone sends nothing
        // instead of repeating the previous bytes.
        const uint8_t* bytes = nullptr;
        uint32_t count = 0;
        packer(changeId, child, msgBuffer, &bytes, &count);
        if (bytes && count)
            sink(user, PL_EVENT_GROUP_APPDATA_KEYS, &groupId, sizeof groupId, bytes, count);
    }
}

// Makes one sink call for each app data child of each role that yields bytes. The sink argument
// names the group and the role, because the packed bytes come from a packer that is given neither.
void PackGroupRoles(const IXmlNode* body, uint32_t type, const Guid& groupId, TArray<uint8_t>* msgBuffer,
                    PlEventSink sink, void* user) {
    const PlGroupAppDataKeyPacker packer = s_groupRoleAppDataKeyPackers[type];
    if (!packer)
        return;
    for (const IXmlNode* role : XmlChildRange(XmlChild(XmlChild(body, "Rules"), "Roles"), "Role")) {
        // The first argument: the group id, then the role name (UTF-16 with its terminator).
        struct {
            Guid groupId;
            char16_t roleName[PL_ROLE_NAME_CHARS];
        } arg = {groupId, {}};
        StrConvertUtf8ToWide(arg.roleName, XmlChildText(role, "Name", ""), PL_ROLE_NAME_CHARS);
        // Only the used part of the name is sent. For "Duke" that is 16 bytes of id plus 5 units
        // of 2 bytes, 26 in all. This relies on roleName following the Guid without a gap.
        const uint32_t argBytes = sizeof(Guid) + (StrLen(arg.roleName) + 1) * sizeof(char16_t);
        const IXmlNode* appData = XmlChild(role, "AppData");
        for (const IXmlNode* child = appData ? appData->FindChild(nullptr) : nullptr; child;
             child = child->NextSibling(nullptr)) {
            const uint8_t* bytes = nullptr;
            uint32_t count = 0;
            // Role data is packed with a change id of 0, whereas group app data passes on the one
            // from the body.
            packer(0, child, msgBuffer, &bytes, &count);
            if (bytes && count)
                sink(user, PL_EVENT_GROUP_ROLE_APPDATA_KEYS, &arg, argBytes, bytes, count);
        }
    }
}

// Unlike the other steps, this one sends nothing when the group id is zero. Members without app
// data are skipped.
void PackGroupMemberAppData(CTempHeap* heap, const IXmlNode* body, const Guid& groupId, TArray<uint8_t>* msgBuffer,
                            PlEventSink sink, void* user) {
    if (GuidIsZero(groupId))
        return;
    for (const IXmlNode* member : XmlChildRange(XmlChild(body, "Members"), "User")) {
        const IXmlNode* appData = XmlChild(member, "AppData");
        if (!appData)
            continue;
        const Guid memberId = PhReadUserId(member);
        // The member id goes inside the record, while the sink argument remains the group id as in
        // the other group events.
        PackAppDataEntries(heap, appData, PL_EVENT_GROUP_MEMBER_APPDATA, &memberId, msgBuffer, &groupId,
                           sizeof groupId, sink, user);
    }
}

// A body may hold several Events elements. Each is packed and sent by itself, but all get the same
// newBeginning value, since that element belongs to the body.
void PackGroupEvents(const IXmlNode* body, uint32_t type, const Guid& groupId, TArray<uint8_t>* msgBuffer,
                     PlEventSink sink, void* user) {
    const PlGroupEventListPacker packer = s_groupEventListPackers[type];
    if (!packer)
        return;
    const bool newBeginning = XmlChild(body, "NewBeginning") != nullptr;
    for (const IXmlNode* events : XmlChildRange(body, "Events")) {
        const uint8_t* bytes = nullptr;
        uint32_t count = 0;
        packer(events, newBeginning, msgBuffer, &bytes, &count);
        if (bytes && count)
            sink(user, PL_EVENT_GROUP_EVENTS, &groupId, sizeof groupId, bytes, count);
    }
}

}  // namespace

// Sends everything one group body holds, in a fixed order: summary, members, app data, role data,
// member app data, events. The value record comes last even if the earlier steps sent nothing, so
// a sink can take it as the end of the group.
void PlEventPackGroup(const IXmlNode* body, TArray<uint8_t>* msgBuffer, CTempHeap* tempHeap, uint32_t value,
                      PlEventSink sink, void* user) {
    ASSERTMSG(body, "xbody");
    ASSERTMSG(msgBuffer, "msgBuffer");
    ASSERTMSG(tempHeap, "tempHeap");
    ASSERTMSG(sink, "callback");
    const uint32_t type = PhGroupGetTypeId(XmlChildText(body, "Type", nullptr));
    // An unknown type sends nothing, not even the closing value. The check also keeps type within
    // the packer tables that the later steps index without testing it again.
    if (type >= PORTAL_GROUP_TYPES)
        return;
    const Guid groupId = PhGroupReadGroupId(body);
    PackGroupRecord(tempHeap, body, type, groupId, msgBuffer, sink, user);
    PackGroupMembers(tempHeap, body, groupId, msgBuffer, sink, user);
    PackGroupAppData(tempHeap, body, type, groupId, msgBuffer, sink, user);
    PackGroupRoles(body, type, groupId, msgBuffer, sink, user);
    PackGroupMemberAppData(tempHeap, body, groupId, msgBuffer, sink, user);
    PackGroupEvents(body, type, groupId, msgBuffer, sink, user);
    PlEvValue end = {0, value};
    Deliver(PL_EVENT_GROUP_VALUE, &end, sizeof end, msgBuffer, sink, user, &groupId, sizeof groupId);
}

// A slot may be filled once; a second registration for the same type trips the assertion until
// VaraPortalEventClearPackers has emptied the tables.
void VaraPortalEventRegisterGroupAppDataKeyPacker(uint32_t groupType, PlGroupAppDataKeyPacker packer) {
    ASSERTMSG(groupType < PORTAL_GROUP_TYPES, "groupType < arrsize(s_groupAppDataKeyPackers)");
    ASSERTMSG(!s_groupAppDataKeyPackers[groupType], "!s_groupAppDataKeyPackers[groupType]");
    s_groupAppDataKeyPackers[groupType] = packer;
}

void VaraPortalEventRegisterGroupEventListPacker(uint32_t groupType, PlGroupEventListPacker packer) {
    ASSERTMSG(groupType < PORTAL_GROUP_TYPES, "groupType < arrsize(s_groupEventListPackers)");
    ASSERTMSG(!s_groupEventListPackers[groupType], "!s_groupEventListPackers[groupType]");
    s_groupEventListPackers[groupType] = packer;
}

// The packer gets a change id of 0 and one app data child at a time, and it may leave its outputs
// empty to send nothing.
void VaraPortalEventRegisterGroupRoleAppDataKeyPacker(uint32_t groupType, PlGroupAppDataKeyPacker packer) {
    ASSERTMSG(groupType < PORTAL_GROUP_TYPES, "groupType < arrsize(s_groupRoleAppDataKeyPackers)");
    ASSERTMSG(!s_groupRoleAppDataKeyPackers[groupType], "!s_groupRoleAppDataKeyPackers[groupType]");
    s_groupRoleAppDataKeyPackers[groupType] = packer;
}

// There is a single slot here, as tournament searches are not divided by group type.
void VaraPortalEventRegisterTournSearchPacker(PlTournSearchPacker packer) {
    ASSERTMSG(!s_tournSearchPacker, "!s_tournSearchPacker");
    s_tournSearchPacker = packer;
}

// The registered packer gets the sink itself and makes its own calls. With no packer registered
// the sink is not called and value is not reported.
void PlEventPackTournSearch(const IXmlNode* body, uint32_t value, PlEventSink sink, void* user) {
    ASSERTMSG(body, "xbody");
    ASSERTMSG(sink, "callback");
    if (s_tournSearchPacker)
        s_tournSearchPacker(body, value, sink, user);
}

// Empties the search slot and all three tables, so that the same types can be registered again
// without tripping the assertions. Group bodies packed after this still send their standard
// records, but no key or event list data.
void VaraPortalEventClearPackers() {
    s_tournSearchPacker = nullptr;
    for (unsigned type = 0; type < PORTAL_GROUP_TYPES; ++type) {
        s_groupAppDataKeyPackers[type] = nullptr;
        s_groupEventListPackers[type] = nullptr;
        s_groupRoleAppDataKeyPackers[type] = nullptr;
    }
}
