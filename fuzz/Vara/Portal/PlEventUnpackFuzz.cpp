// Arbitrary portal event payloads for the unpacker: the first byte picks the
// record kind, the rest is the payload as the glue posts it (header, first
// argument, packed record). Every text and element of an unpacked record is
// read, so that a pointer past the unpacked data shows.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Services/InetMsg/InetMsg.h"
#include "Services/PortalHelpers/PhStore.h"
#include "Services/Msg/MsgDef.h"
#include "Services/Msg/MsgPack.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// The position in this table is the selector byte of a seed: SeedSink looks a kind up to write the
// byte, and the entry point indexes with it to get the kind back. Reordering or removing entries
// would make stored inputs mean other kinds.
constexpr uint32_t KINDS[] = {PL_EVENT_USER_INFO,       PL_EVENT_USER_CHANNEL,  PL_EVENT_USER_CONTACT,
                              PL_EVENT_USER_GROUP,      PL_EVENT_USER_END,      PL_EVENT_CHANNEL_APPDATA,
                              PL_EVENT_CHANNEL,         PL_EVENT_CHANNEL_VALUE, PL_EVENT_CHANNEL_MEMBER_APPDATA,
                              PL_EVENT_GROUP_APPDATA,   PL_EVENT_GROUP,         PL_EVENT_GROUP_VALUE,
                              PL_EVENT_GROUP_MEMBER_APPDATA, PL_EVENT_GROUP_MEMBERS, PL_EVENT_BROADCAST,
                              PL_EVENT_GROUP_ROLE_APPDATA_KEYS, PL_EVENT_MESSAGE, PL_EVENT_GEM_VAULT, PL_EVENT_LEADER, PL_EVENT_LEADER_BOARD, PL_EVENT_LEADER_END,
                              // Later kinds go at the end, so that earlier seeds keep their kind.
                              PL_EVENT_LOGIN_INFO, PL_EVENT_BOARD_WINDOWS, PL_EVENT_BOARD_ENTRY,
                              PL_EVENT_BOARD_ENTRY_APPDATA, PL_EVENT_BOARD_END, PL_EVENT_CHAT_MESSAGE,
                              PL_EVENT_CHANNEL_LISTING, PL_EVENT_STORE_ITEM, PL_EVENT_SESSION_TEXT};
// Bytes from KIND_COUNT up wrap round, so a longer table changes what those bytes select, while
// the smaller ones keep their kind.
constexpr unsigned KIND_COUNT = sizeof KINDS / sizeof KINDS[0];

// Walk adds whatever it reads to this. The total has no meaning, and as it is unsigned it may
// wrap.
uint32_t s_sum = 0;

// Reads every field of a record by its definition.
const uint8_t* Walk(const MsgFieldDef* def, const uint8_t* slot) {
    // The definition list drives the walk: each entry says how many bytes its field takes in the
    // record, and slot moves on by just that much up to MP_END. A wrong size for one type would
    // shift each field after it.
    for (; def->fieldType != MP_END; ++def) {
        const uint32_t type = def->fieldType;
        if (type == MP_STRING || type == MP_CSTRING || type == MP_OPTIONAL) {
            const void* pointer;
            // Pointers are copied out with memcpy because fields follow one another without
            // padding. After the one-byte count of a small array, for example, the pointer starts
            // at an odd distance from that count.
            std::memcpy(&pointer, slot, sizeof pointer);
            // A null pointer is a valid value for all three types and is passed over. Strings are
            // read up to their terminator, so a missing one leads the read out of the data. An
            // optional part is walked by its own definition, and the position returned is dropped
            // because that part isn't inline in this record.
            if (pointer && type == MP_STRING)
                s_sum += std::char_traits<char16_t>::length(static_cast<const char16_t*>(pointer));
            else if (pointer && type == MP_CSTRING)
                s_sum += static_cast<uint32_t>(std::strlen(static_cast<const char*>(pointer)));
            else if (pointer)
                Walk(def->refTypeDef, static_cast<const uint8_t*>(pointer));
            // The pointer takes up its place in the record even when it is null.
            slot += sizeof pointer;
        } else if (type == MP_ARRAY_VAR_SMALL || type == MP_ARRAY_VAR_LARGE) {
            // The count is cleared first because only its low one or two bytes are copied in; this
            // relies on little-endian order. With 8-byte pointers, a small array takes 1 + 8 = 9
            // bytes of the record and a large one 2 + 8 = 10.
            uint32_t count = 0;
            const unsigned countBytes = type == MP_ARRAY_VAR_SMALL ? 1 : 2;
            std::memcpy(&count, slot, countBytes);
            slot += countBytes;
            const uint8_t* element;
            std::memcpy(&element, slot, sizeof element);
            slot += sizeof element;
            // Elements lie back to back, and the position Walk returns for one is the start of the
            // next, so no element size is needed. With a count of 0 the element pointer is never
            // followed.
            for (uint32_t i = 0; i < count; ++i)
                element = Walk(def->refTypeDef, element);
        } else {
            // The remaining types are stored inline and are read as plain bytes, whatever their
            // meaning.
            const uint32_t bytes = MsgFieldGetSlotSize(type);
            for (uint32_t i = 0; i < bytes; ++i)
                s_sum += slot[i];
            slot += bytes;
        }
    }
    // The first byte after the record, which the array case above uses to step from element to
    // element.
    return slot;
}

// Takes the place of the glue when seeds are made: a packed record is wrapped as a payload and
// stored behind its selector byte. user must be the CFuzzSeeds that MakeSeeds passes along. The
// bytes are copied before this returns, which lets the packers use their buffer again for the next
// record.
void SeedSink(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    // This undoes the lookup KINDS[data[0] % KIND_COUNT]. A kind that isn't in the table leaves
    // selector at KIND_COUNT, which that modulo turns into entry 0, so a new kind should be added
    // to the table before a seed is made for it.
    unsigned selector = 0;
    while (selector < KIND_COUNT && KINDS[selector] != kind)
        ++selector;
    FuzzBytes seed(1, static_cast<uint8_t>(selector));
    seed.insert(seed.end(), payload.Data(), payload.Data() + payload.Count());
    static_cast<CFuzzSeeds*>(user)->Add(seed);
}

// Builds the seeds by running the real packers on small XML bodies, so they follow the packed
// layout whenever it changes. One parser, buffer and heap serve all the calls. That works because
// each body is packed, and its records copied by SeedSink, before ClearAndParse drops it for the
// next.
void MakeSeeds(CFuzzSeeds& seeds) {
    XParser parser(1 << 16, 1 << 16);
    TArray<uint8_t> buffer;
    CTempHeap heap(1 << 14);
    // The bodies are std::string variables and not literals because the parser takes writable
    // text.
    std::string user =
        "<Reply><UserId>01234567-89AB-CDEF-0123-456789ABCDEF</UserId><UserName>Kestrel</UserName>"
        "<Status>online</Status><Aliases><Alias center='3'>Kes</Alias></Aliases><AppData><x_P>1,2</x_P>"
        "<x_GG>guild</x_GG><Other>v</Other></AppData><Channels><Channel><Name>p</Name><Type>vl2:Party.Ui?</Type>"
        "<Role>admin</Role><Vote><Role>member</Role></Vote></Channel></Channels><Contacts><User><UserName>R</UserName>"
        "<Text>hello</Text></User></Contacts><Groups><Group><Name>$01234567-89AB-CDEF-0123-456789ABCDEF;G</Name>"
        "<Type>vl2:Guild</Type><Role>leader</Role></Group></Groups></Reply>";
    PlEventPackUser(parser.ClearAndParse(user.data()), &buffer, 1, 2, &SeedSink, &seeds);
    std::string channel =
        "<Event><Channel>vl2cn:party</Channel><Type>vl2:Squad2.Ui?</Type><NewBeginning/><Rules><Name>r</Name>"
        "<Roles><Role><Name>a</Name><Rank>1</Rank><Flags><Talk/></Flags></Role></Roles></Rules><AppData>"
        "<_W>V2,a,1,2,3</_W><DSC>text</DSC><MI>mi</MI><SI>01234567-89AB-CDEF-0123-456789ABCDEF,x</SI>"
        "<Note scope='vl2cn'>n</Note></AppData><Members><User><UserName>m</UserName><Role>member</Role>"
        "<Vote><Role>captain</Role></Vote><AppData><Ready scope='vl2cn'>1</Ready></AppData></User></Members></Event>";
    PlEventPackChannel(parser.ClearAndParse(channel.data()), &buffer, &heap, 3, &SeedSink, &seeds);
    std::string group =
        "<Event><GroupId>01234567-89AB-CDEF-0123-456789ABCDEF</GroupId><Type>vl2:Guild</Type><GroupName>g</GroupName>"
        "<Size><Prospects>2</Prospects></Size><AppData><Motd scope='vl2cn'>hi</Motd></AppData><Members><User>"
        "<UserName>u</UserName><UserRole>leader</UserRole><AppData><Rank scope='vl2cn'>1</Rank></AppData></User>"
        "</Members></Event>";
    PlEventPackGroup(parser.ClearAndParse(group.data()), &buffer, &heap, 4, &SeedSink, &seeds);
    std::string leader =
        "<Event><LeaderId>User:01234567-89AB-CDEF-0123-456789ABCDEF</LeaderId><Boards><Board id='vl2cn:"
        "86000000-0000-0000-0000-000000000001'><Window id='01234567-89AB-CDEF-0123-456789ABCDEF' sessionId='4'>"
        "<Rank>3</Rank><Reward tierId='01234567-89AB-CDEF-0123-456789ABCDEF'/></Window></Board></Boards></Event>";
    PlEventPackLeader(parser.ClearAndParse(leader.data()), &buffer, &heap, 5, &SeedSink, &seeds);
    std::string board =
        "<Reply><Window><Id>01234567-89AB-CDEF-0123-456789ABCDEF</Id><Session>4</Session><Leader><Key>Group:"
        "01234567-89AB-CDEF-0123-456789ABCDEF</Key><Name>G</Name><Entry><Percentile>9</Percentile><Ratings><Rating>"
        "<Integer>5</Integer></Rating></Ratings><AppData><Kit scope='vl2cn.pvp'>a</Kit></AppData></Entry></Leader>"
        "</Window></Reply>";
    PlEventPackLeaderboard(parser.ClearAndParse(board.data()), Guid{0x86, 0, 0, {}}, &buffer, &heap, 6, 7,
                           &SeedSink, &seeds);
    std::string login = "<Reply><AuthType>2</AuthType><HasPhone/></Reply>";
    // Set by the packers that return their bytes, and read only when the returned pointer isn't
    // null.
    uint32_t count = 0;
    if (const uint8_t* bytes = PlEventPackLogin(parser.ClearAndParse(login.data()), &buffer, &count, 8, Guid{}))
        SeedSink(&seeds, PL_EVENT_LOGIN_INFO, nullptr, 0, bytes, count);
    std::string listing =
        "<Reply><Query>q</Query><NewBeginning/><Objects><Channel><Name>c</Name><AppData><DSC>d</DSC><MI>"
        "01234567-89AB-CDEF-0123-456789ABCDEF;n;1;</MI></AppData></Channel></Objects></Reply>";
    PlEventPackChannelListing(parser.ClearAndParse(listing.data()), &buffer, &heap, 9, &SeedSink, &seeds);
    std::string item = "<Item><TypeId>3</TypeId><DataId>4</DataId><Quantities><Quantity><Count>1</Count><Listings>"
                       "<Listing><Price>9</Price></Listing></Listings></Quantity></Quantities></Item>";
    // No account limits are passed here, a null list with a count of 0, and the item's listing
    // names none.
    if (const uint8_t* bytes = PlEventPackStoreItem(parser.ClearAndParse(item.data()), nullptr, 0, &buffer, &count))
        SeedSink(&seeds, PL_EVENT_STORE_ITEM, nullptr, 0, bytes, count);
    // The one direct call here that passes a first argument, so this seed has a payload with that
    // part filled. sizeof counts bytes and includes the terminator: 12 units of 2 bytes, 24 in
    // all.
    if (const uint8_t* bytes = PlEventPackSessionText(u"sent", 0, 11, 4, 0, &buffer, &count))
        SeedSink(&seeds, PL_EVENT_SESSION_TEXT, u"vl2cn:party", sizeof u"vl2cn:party", bytes, count);
    // The chat packer takes the message along with the body, so the sender's header has to be
    // added before the call.
    CInetMsgHolder msg;
    msg->AddHeader("From", 4, "$01234567-89AB-CDEF-0123-456789ABCDEF;Kestrel");
    std::string chat = "<Message><Text>hi</Text><_Text/></Message>";
    if (const uint8_t* bytes = PlEventPackChatMessage(msg.Get(), parser.ClearAndParse(chat.data()), &buffer, &count))
        SeedSink(&seeds, PL_EVENT_CHAT_MESSAGE, nullptr, 0, bytes, count);
}

// Used for unpacking the fuzzed payloads. It has to outlive Walk, since the record and what it
// points to can lie in it.
MsgBlockHeap s_buffer;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Both startups come before the seeds, because MakeSeeds runs the portal packers and doesn't
    // just store ready bytes.
    TestPlatformStartup();
    PortalModelStartup();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One byte is enough: it selects a kind and leaves an empty payload for the unpacker to deal
    // with.
    if (size < 1 || size > 0x20000)
        return 0;
    // With the 30 kinds of the table, a first byte of 31 gives entry 1, PL_EVENT_USER_CHANNEL.
    const uint32_t kind = KINDS[data[0] % KIND_COUNT];
    PlEventUnpacked out;
    // Walk reads from its slot at once, so a successful unpack without a record must not reach it.
    // The definition has to be that of the same kind, or the fields would be read at the wrong
    // places.
    if (PlEventUnpack(kind, data + 1, static_cast<uint32_t>(size - 1), &s_buffer, &out) && out.record)
        Walk(PlEventGetDef(kind), static_cast<const uint8_t*>(out.record));
    return 0;
}
