// The user menu open on a user while the portal's news arrive in any
// order: user records of the menu's user, the client and a third user with
// any party and squad memberships, roles, contact relations and statuses,
// and now and then a choice of one of the entries shown. While the menu
// stands it is on its own user, shows exactly the entries its masks name
// (greyed ones among them), and shows nothing on oneself but the five
// self entries; no assertion fires.
//
// Input: a byte naming the menu's user (0 the client, else another), then
// steps of five bytes: whose record (0 client, 1 the menu's user, 2 a third
// user), the party role, the squad role and type, the contact relation
// and status, a choice (its low bits pick among the shown entries).

#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/Basics/StrGuid.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/PlObject.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/Widgets/ContextMenu/CmUser.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

const char* const IDS[3] = {"C0000000-0000-0000-0000-000000000001", "70000000-0000-0000-0000-000000000007",
                            "70000000-0000-0000-0000-000000000008"};
const char* const ROLES[4] = {"", "member", "admin", "invited"};
const char* const RELATIONS[4] = {"", "<Follow/>", "<Block/>", "<Follow/><Follower/>"};
const char* const STATUSES[2] = {"online", "offline"};
constexpr uint64_t SELF_ENTRIES = (uint64_t{1} << 10) | (uint64_t{1} << 21) | (uint64_t{1} << 23) |
                                  (uint64_t{1} << 37) | (uint64_t{1} << 38);

Guid Id(unsigned index) {
    Guid guid{};
    GuidFromStr(IDS[index], &guid);
    return guid;
}

void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
}

void UserRecord(PortalClient::CContext* portal, unsigned who, uint8_t party, uint8_t squad, uint8_t contact) {
    std::string xml = std::string("<Event><UserId>") + IDS[who] + "</UserId><UserName>User" + std::to_string(who) +
                      "</UserName><Status>" + STATUSES[contact >> 7] + "</Status><NewBeginning/><Channels>";
    if (party % 4)
        xml += std::string("<Channel><Name>vl2cn:party") + std::to_string(party / 4 % 2) +
               "</Name><Type>vl2:Party.Ui?</Type><Role>" + ROLES[party % 4] + "</Role></Channel>";
    if (squad % 4)
        xml += std::string("<Channel><Name>vl2cn:squad</Name><Type>") +
               (squad & 4 ? "vl2:Squad2.Ui?" : "vl2:Squad?") + "</Type><Role>" + ROLES[squad % 4] +
               "</Role></Channel>";
    xml += "</Channels>";
    // The client's record carries its contacts of the two others.
    if (who == 0)
        for (unsigned other = 1; other < 3; ++other)
            if (const unsigned relation = (contact >> (2 * other)) % 4)
                xml += std::string("<Contacts><User><UserId>") + IDS[other] + "</UserId><UserName>User" +
                       std::to_string(other) + "</UserName><Relation>" + RELATIONS[relation] +
                       "</Relation></User></Contacts>";
    xml += "</Event>";
    XParser parser(1 << 16, 1 << 16);
    TArray<uint8_t> buffer;
    PlEventPackUser(parser.Parse(xml.data()), &buffer, 0, contact & 1, &Apply, portal);
}

// The menu's entries as its children show them.
uint64_t Shown(uint32_t menu) {
    uint64_t mask = 0;
    for (uint32_t c = FrameGetRelated(menu, FRAME_REL_FIRST_CHILD, 0); c;
         c = FrameGetRelated(menu, FRAME_REL_NEXT_CHILD, c))
        mask |= uint64_t{1} << FrameGetChildCode(c);
    return mask;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // On another user: the client in a party and leading a squad, the
        // user joining the party, then followed, then blocked, a choice.
        seeds.Add(FuzzBytes{1, 0, 2, 6, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0x04, 0, 0, 0, 0, 0x08, 0x81});
        // On oneself: in a party and the squad.
        seeds.Add(FuzzBytes{0, 0, 2, 5, 0, 0});
        // A third user's news between two of the user's.
        seeds.Add(FuzzBytes{1, 1, 1, 0, 1, 0, 2, 1, 5, 0x80, 0, 1, 0, 0, 0, 0x03});
    });
    PortalModelStartup();
    PortalClientContextStartup();
    PortalClient::ContextHooks hooks;
    hooks.clientUserId = [] { return Id(0); };
    PortalClientSetContextHooks(hooks);
    UiFuzzStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    PortalClient::CContext* portal = PortalClientContextGet();
    if (!portal)
        __builtin_trap();
    portal->Reset();
    const uint32_t parent = UiFuzzBegin();
    UserRecord(portal, 0, 2, 0, 0);
    portal->ResolveClientObjects();
    const unsigned target = data[0] % 2 ? 1 : 0;
    const Guid user = Id(target);
    uint32_t menu = Ui::CmUserOpen(parent, 3, user, Coord2f{300, 600}, Ui::CM_USER_STYLE_GROUP_EXTRAS, nullptr);
    for (size_t at = 1; at + 5 <= size && menu; at += 5) {
        UserRecord(portal, data[at] % 3, data[at + 1], data[at + 2], data[at + 3]);
        if (!FrameIsValid(menu))
            break;
        Ui::CmUser* controller = Ui::CmUserGet(menu);
        if (!controller || !GuidEqual(controller->GetUser(), user))
            __builtin_trap();
        const Ui::CmUserMasks& masks = controller->GetMasks();
        if (Shown(menu) != masks.show || (masks.disable & ~masks.show) || !masks.show)
            __builtin_trap();
        if (target == 0 && (masks.show & ~SELF_ENTRIES))
            __builtin_trap();
        // A choice among the shown entries, but the creator's callback (28), which this menu has not.
        const uint8_t choice = data[at + 4];
        if (choice & 0x80) {
            uint32_t pick = choice % 39, tries = 0;
            while (tries++ < 39 && (!(masks.show >> pick & 1) || pick == 28))
                pick = (pick + 1) % 39;
            if (masks.show >> pick & 1 && pick != 28) {
                controller->Choose(pick);
                menu = 0;
            }
        }
    }
    FrameDestroyIfValid(menu);
    UiFuzzEnd();
    return 0;
}
