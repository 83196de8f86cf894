// Arbitrary portal message bodies for the packers: the first byte picks the
// packer (user, channel, group, leader, gem vault, leaderboard, login
// information, chat message, channel listing, gem-store item), the rest is the XML body as the portal client
// hands it over. Every record delivered is unpacked again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Services/InetMsg/InetMsg.h"
#include "Services/PortalHelpers/PhStore.h"
#include "Services/Msg/MsgPack.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// One heap at file scope serves each unpack that Check does, for as long as the process runs.
MsgBlockHeap s_heap;
unsigned s_delivered = 0;

// Packers that deliver records themselves call this as their sink; for those that return bytes,
// the entry point calls it. Either way the record is first wrapped into a payload with its
// argument, the form PlEventUnpack reads. A refused unpack is not treated as a failure, it just
// isn't counted.
void Check(void*, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    PlEventUnpacked out;
    if (PlEventUnpack(kind, payload.Data(), payload.Count(), &s_heap, &out))
        ++s_delivered;
}

// Puts the selector byte in front of the XML, the layout LLVMFuzzerTestOneInput takes apart again.
// Selectors 0 to 9 survive its modulo unchanged, so a seed reaches the packer its number names.
FuzzBytes Seed(uint8_t selector, const std::string& xml) {
    FuzzBytes out(1, selector);
    out.insert(out.end(), xml.begin(), xml.end());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    PortalModelStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(0, "<Reply><UserId>01234567-89AB-CDEF-0123-456789ABCDEF</UserId><UserName>K</UserName>"
                          "<Status>away</Status><NewBeginning/><Aliases><Alias center='3'>Kes</Alias></Aliases>"
                          "<AppData><x_P>1,2</x_P><LFG/><Other scope='vl2cn.x'>v</Other></AppData><Channels><Channel>"
                          "<Name>p</Name><Type>vl2:Party.Ui?</Type><Role>admin</Role><Vote><Role>member</Role></Vote>"
                          "</Channel></Channels><Contacts><User><UserName>R</UserName><Relation><Follow/></Relation>"
                          "</User></Contacts><Groups><Group><Name>$01234567-89AB-CDEF-0123-456789ABCDEF;G</Name>"
                          "<Type>vl2:Guild</Type><Role>leader</Role></Group></Groups></Reply>"));
        seeds.Add(Seed(1, "<Event><Channel>c</Channel><Type>vl2:Squad2.Ui?</Type><NewBeginning/><Rules><Name>r</Name>"
                          "<Roles><Role><Name>a</Name><Rank>1</Rank><Flags><Talk/></Flags></Role></Roles></Rules>"
                          "<AppData><_W>V2,a,1,2,3,b,4,5,6</_W><LFG-ON>0x10</LFG-ON><DSC>d</DSC><MI>m</MI>"
                          "<SI>01234567-89AB-CDEF-0123-456789ABCDEF,x</SI><Id scope='grp'>01234567-89AB-CDEF-0123-"
                          "456789ABCDEF</Id></AppData><Members><User><UserName>m</UserName><Role>member</Role>"
                          "<AppData><Ready scope='vl2cn'>1</Ready></AppData></User></Members></Event>"));
        seeds.Add(Seed(2, "<Event><GroupId>01234567-89AB-CDEF-0123-456789ABCDEF</GroupId><Type>vl2:Guild</Type>"
                          "<GroupName>g</GroupName><FullMembers>2</FullMembers><Size><Prospects>1</Prospects></Size>"
                          "<AppData><Motd scope='vl2cn'>hi</Motd></AppData><Members><User><UserName>u</UserName>"
                          "<UserRole>leader</UserRole></User></Members></Event>"));
        seeds.Add(Seed(3, "<Event><LeaderId>Group:01234567-89AB-CDEF-0123-456789ABCDEF</LeaderId><Boards><Board "
                          "id='vl2cn:86000000-0000-0000-0000-000000000001'><Window id='01234567-89AB-CDEF-0123-"
                          "456789ABCDEF' sessionId='4'><Percentile>9</Percentile><Reward tierId='01234567-89AB-CDEF-"
                          "0123-456789ABCDEF'/></Window></Board></Boards></Event>"));
        seeds.Add(Seed(4, "<Event Key='01234567-89AB-CDEF-0123-456789ABCDEF'><Balance>12</Balance></Event>"));
        seeds.Add(Seed(5, "<Reply><Window><Id>01234567-89AB-CDEF-0123-456789ABCDEF</Id><Session>4</Session><Leader>"
                          "<Key>User:01234567-89AB-CDEF-0123-456789ABCDEF</Key><Name>K</Name><SubId>1</SubId><Entry>"
                          "<Rank>2</Rank><Ratings><Rating><Component>01234567-89AB-CDEF-0123-456789ABCDEF</Component>"
                          "<DateTime>2015-03-12T10:22:33Z</DateTime></Rating><Rating><Number>1.5</Number></Rating>"
                          "</Ratings><AppData><Wins scope='vl2cn'>3</Wins></AppData></Entry></Leader></Window></Reply>"));
        seeds.Add(Seed(6, "<Reply><AuthTypeName>Totp</AuthTypeName><HasPhone/></Reply>"));
        // The leader's name holds the two bytes C3 A9, a single letter in UTF-8, so the listing
        // seed also carries text outside ASCII. The escape ends at the n because n is no hex
        // digit.
        seeds.Add(Seed(8, "<Reply><Query>q</Query><NewBeginning/><Objects><Channel><Name>c</Name><AppData>"
                          "<LFG-ON>1</LFG-ON><LNG>2</LNG><CrCnt>1</CrCnt>"
                          "<Ldr>01234567-89AB-CDEF-0123-456789ABCDEF,7,R\xC3\xA9n</Ldr>"
                          "<MI>01234567-89AB-CDEF-0123-456789ABCDEF;n;1;</MI></AppData></Channel></Objects></Reply>"));
        // The LimitId here is the same GUID as in the account limit that case 9 hands to the
        // packer, so this seed starts with a listing whose limit can be matched. Changing one of
        // the two means changing the other.
        seeds.Add(Seed(9, "<Item><ContentGuid>01234567-89AB-CDEF-0123-456789ABCDEF</ContentGuid><TypeId>3</TypeId>"
                          "<DataId>4</DataId><Available>2015-03-12T10:22:33Z</Available><Quantities><Quantity><Count>1"
                          "</Count><DiscountPrice>5</DiscountPrice><Listings><Listing><Price>9</Price><LimitId>"
                          "01234567-89AB-CDEF-0123-456789ABCDEF</LimitId><AccountLimit>1</AccountLimit>"
                          "<TotalRemaining>1</TotalRemaining></Listing></Listings></Quantity></Quantities></Item>"));
        // Selector 7 has no case of its own in the switch and gets to the chat message through the
        // default.
        seeds.Add(Seed(7, "<Message><Text>hi</Text><_Text/><AppData><GM scope='vl2cn'/></AppData></Message>"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The selector byte is required. An input of exactly one byte is allowed and gives an empty
    // body.
    if (size < 1 || size > 0x10000)
        return 0;
    // The parser is given a writable, terminated buffer, while the fuzzer's bytes are const and
    // have no terminator. RapidXml parses in place and its nodes can point into the text, so this
    // copy has to live until the packers are done with body.
    std::vector<char> text(data + 1, data + size);
    text.push_back(0);
    // A new parser for each input keeps one input's nodes from reaching the next, so a crash can
    // be repeated from its input alone.
    XParser parser(1 << 16, 1 << 16);
    const IXmlNode* body = parser.Parse(text.data());
    // Text that doesn't parse ends here; the packers are never given a null body.
    if (!body)
        return 0;
    TArray<uint8_t> buffer;
    CTempHeap heap(1 << 14);
    uint32_t count = 0;
    CInetMsgHolder msg;
    // There are two kinds of packer. Those given &Check deliver their records through it, while
    // the login, store item and chat packers return the bytes of one record and its length in
    // count, and are followed by a direct call to Check. As an example, a first byte of 23 gives
    // 23 % 10 = 3, the leader packer.
    switch (data[0] % 10) {
        case 0: PlEventPackUser(body, &buffer, 1, 2, &Check, nullptr); break;
        case 1: PlEventPackChannel(body, &buffer, &heap, 3, &Check, nullptr); break;
        case 2: PlEventPackGroup(body, &buffer, &heap, 4, &Check, nullptr); break;
        case 3: PlEventPackLeader(body, &buffer, &heap, 5, &Check, nullptr); break;
        case 4: PlEventPackGemVault(body, &buffer, 6, &Check, nullptr); break;
        case 5: PlEventPackLeaderboard(body, Guid{7, 0, 0, {}}, &buffer, &heap, 7, 8, &Check, nullptr); break;
        case 6:
            // A null return means there is no record, and Check is skipped. The event kind has to
            // be named here since the packer returns only bytes.
            if (const uint8_t* bytes = PlEventPackLogin(body, &buffer, &count, 9, Guid{}))
                Check(nullptr, PL_EVENT_LOGIN_INFO, nullptr, 0, bytes, count);
            break;
        case 8: PlEventPackChannelListing(body, &buffer, &heap, 10, &Check, nullptr); break;
        case 9: {
            // This is 01234567-89AB-CDEF-0123-456789ABCDEF written out as a Guid, the id the seeds
            // use throughout. With one limit in the list, the packer can meet both a LimitId that
            // matches and one that doesn't.
            const PhAccountLimit limit = {Guid{0x01234567, 0x89AB, 0xCDEF, {1, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
                                          1, 0};
            if (const uint8_t* bytes = PlEventPackStoreItem(body, &limit, 1, &buffer, &count))
                Check(nullptr, PL_EVENT_STORE_ITEM, nullptr, 0, bytes, count);
            break;
        }
        // Only remainder 7 gets here, as the other nine each have a case. A new packer needs a
        // larger modulus as well as a new case, and a larger modulus also changes which packer the
        // bytes from 10 up select.
        default:
            // The chat packer reads the message's headers as well as the XML body, so a sender is
            // supplied here. The number after each header name is the name's length without its
            // terminator: 4 for From, 11 for X-From-Vara. The header values are fixed; the input
            // varies only the body.
            msg->AddHeader("From", 4, "$01234567-89AB-CDEF-0123-456789ABCDEF;Kestrel");
            msg->AddHeader("X-From-Vara", 11, "name=Kes;");
            if (const uint8_t* bytes = PlEventPackChatMessage(msg.Get(), body, &buffer, &count))
                Check(nullptr, PL_EVENT_CHAT_MESSAGE, nullptr, 0, bytes, count);
            break;
    }
    return 0;
}
