// Arbitrary text as a portal reply or event body through every record
// reader of the portal request helpers: the top element and each of its
// children (items, users, channels) are read as each reader expects.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/Platform/Common/Startup.h"
#include "Services/PortalHelpers/PhChannel.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhGroup.h"
#include "Services/PortalHelpers/PhLadder.h"
#include "Services/PortalHelpers/PhPresence.h"
#include "Services/PortalHelpers/PhStore.h"
#include "Services/RapidXml/XParser.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Runs the whole set of readers on one element, whatever kind of record it is, so a reader often
// meets a document meant for another. The values are not checked: they are dropped or added to a
// volatile sum, which keeps them in use.
void PhFuzzRead(const IXmlNode* node) {
    // One pool serves all the text readers in turn, so each runs with whatever the earlier ones
    // left in it.
    TString<char16_t> pool;
    volatile uint32_t sink = PhReadDataCenter(node) + PhReadJoinTime(node) + PhReadUserId(node).data1;
    (void)PhReadText(node, &pool);
    (void)PhReadUserName(node, &pool);
    // Two flag widths, because the mask 0x100 does not fit in 8 bits.
    uint8_t flags8 = 0;
    uint16_t flags16 = 0;
    PhReadFlag(node, "Admin", &flags8, uint8_t(1));
    PhReadFlag(node, "Talk", &flags16, uint16_t(0x100));
    sink = sink + PhGroupReadGroupId(node).data1 + PhAuth2fReadAuthType(node);
    (void)PhGroupReadGroupName(node, &pool);
    (void)PhChannelReadChannel(node, &pool);
    (void)PhChannelReadName(node, &pool);
    sink = sink + PhChannelIsImportant(node) + uint32_t(PhChannelReadSubgroup(node)) + PhChannelReadType(node) +
           PhChannelReadRole(node) + PhChannelReadUserRole(node);
    (void)PhPresenceReadAlias(node, &pool);
    (void)PhPresenceReadAliasCenter(node);
    (void)PhPresenceReadNickname(node, &pool);
    sink = sink + PhPresenceReadRelation(node) + PhPresenceReadStatus(node) + PhPresenceReadOnlineTime(node);
    uint32_t kind;
    Guid id;
    // Only the return value is summed; kind and id are not read, so the reader may leave them
    // unset when it finds no key.
    sink = sink + PhLadderParseLeaderKey(node, "Key", &kind, &id);
    const PhAccountLimit limits[] = {{Guid{}, 1, 0}};
    uint32_t state;
    sink = sink + PhItemSearchGetPrice(node, 1, limits, 1, &state) + state + PhItemSearchHasDiscount(node, 1) +
           PhItemSearchIsNew(node) + uint32_t(PhItemSearchReadDataId(node) + PhItemSearchReadTypeId(node)) +
           PhItemSearchReadContentGuid(node).data1 + PhItemSearchReadStoreGuid(node).data1;
    TArray<PhAccountLimit> read;
    PhDodOreroReadLimits(node, &read);
    (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Each seed gathers the fields of several readers in one document, since a run gives the same
    // element to all of them.
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzText("<Item><Quantities><Quantity><Count>1</Count><DiscountPrice>5</DiscountPrice><Listings>"
                           "<Listing><Price>400</Price><LimitId>00000000-0000-0000-0000-000000000000</LimitId>"
                           "<AccountLimit>2</AccountLimit><TotalRemaining>3</TotalRemaining></Listing></Listings>"
                           "</Quantity></Quantities><Available>2020-01-02T03:04:05.5Z</Available></Item>"));
        // The Key element bears the name that PhFuzzRead passes to PhLadderParseLeaderKey.
        seeds.Add(FuzzText("<U><Aliases><Alias center=\"2\">a</Alias></Aliases><Relation><Keep/></Relation>"
                           "<Status>away</Status><OnlineTimes><Online scope=\"vl2cn\" age=\"5\"/></OnlineTimes>"
                           "<Key>User:00000000-0000-0000-0000-000000000001</Key></U>"));
        seeds.Add(FuzzText("<C><Channel>c</Channel><Subgroup>2</Subgroup><Type>vl2:All</Type><UserRole>admin"
                           "</UserRole><AuthType>0x5</AuthType><Limits><Limit><Count>1</Count></Limit></Limits></C>"));
    });
    // Stands outside the seed callback, so it does not depend on seeds being asked for, and runs
    // before the first input.
    PhCommonStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Parse gets no length and the input has no terminator, so the text is copied into a string,
    // whose closing zero marks the end. The copy also outlives the parser and the nodes read
    // below.
    std::string text(reinterpret_cast<const char*>(data), size);
    XParser parser;
    const IXmlNode* root = parser.Parse(text.data());
    if (!root)
        return 0;
    PhFuzzRead(root);
    // Goes one level down only: a reply holding two items makes three calls of PhFuzzRead, one for
    // the reply and one for each item. The null name asks for children of any name.
    for (const IXmlNode* child = root->FindChild(nullptr); child; child = child->NextSibling())
        PhFuzzRead(child);
    return 0;
}
