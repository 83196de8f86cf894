// Arbitrary group-finding input: runs of steps, each a selector byte, a
// length byte and that many bytes. Selectors below 5 hand the bytes to the
// app-data record as the value text of key 100 + selector; 5 resets a key;
// the others are the game server's messages 732-734 through the world
// dispatcher. 9 starts the query of the search (bytes: its name); 10 is
// an index entry of the portal's channel listing (a reason byte, a channel
// byte, then a description text and the member texts the portal's own
// parser reads, split at the first 0 byte, UTF-8); 11 enumerates the page
// (the bytes: a search text); 12 removes a channel; 13 is the same index
// entry as the portal sends it (its app data in a channel listing, packed
// by the portal's own packer and applied to the portal model, which tells
// the context). The record's fields
// stay within their bounds (the description cut to a listing's size on a
// character boundary, the leader's name terminated), the server's offers
// only open the dialog, the listings stay within 5,000 and a page within
// 50, and every description a listing keeps fits its size.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Vara/Content/ContentWrite.h"
#include "Vara/Lfg/Cli/LfgCliAppData.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Portal/PortalConst.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

using namespace LfgClient;

WldFuzz::CFamily s_family;
unsigned s_opened = 0;

void MakeSeeds(CFuzzSeeds& seeds) {
    const auto text = [](uint8_t selector, const std::string& value) {
        FuzzBytes step = {selector, static_cast<uint8_t>(value.size())};
        step.insert(step.end(), value.begin(), value.end());
        return step;
    };
    seeds.Add(WldFuzz::Concat({text(0, "12"), text(1, "0x32"), text(3, "2"),
                               text(4, "0123ABCD-4567-89AB-CDEF-0123456789AB,7,Ren\xC3\xA9"), text(5, "\x04")}));
    seeds.Add(text(2, "0123ABCD-4567-89AB-CDEF-0123456789AB;Dungeon run \xE2\x82\xAC"));
    seeds.Add(WldFuzz::Concat({text(9, "0"),
                               text(10, std::string("\x00\x05", 2) + "0123ABCD-4567-89AB-CDEF-0123456789AB;Fractals" +
                                            '\0' + "0123ABCD-4567-89AB-CDEF-0123456789AB;Kes;1;"),
                               text(10, std::string("\x01\x05", 2)), text(11, "frac"), text(12, "cF")}));
    seeds.Add(WldFuzz::Concat({text(9, "0"),
                               text(13, std::string("\x00\x07", 2) + "0123ABCD-4567-89AB-CDEF-0123456789AB;Raid" + '\0' +
                                            "0123ABCD-4567-89AB-CDEF-0123456789AB;Kes;1;"),
                               text(11, ""), text(13, std::string("\x03\x07", 2))}));
    seeds.Add(WldFuzz::Concat({WldFuzz::Step(6, {0x81, 0x02}), WldFuzz::Step(7, {3, 0}),
                               WldFuzz::Step(8, {1, 2, 3, 4, 5, 6, 7, 8, 9})}));
}

// Two reasons, a party and a squad one, as the common content.
void LoadReasons(IFileSystem* archive) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(CONTENT_TYPE_LFG_REASON);
    const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    for (uint32_t groupType : {0u, 1u}) {
        const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_LFG_REASON, ns, nullptr, 0, 0,
                                                                     u"Reason", nullptr, LFG_REASON_RECORD_BYTES));
        pack.SetU32(at + LFG_REASON_ENABLED, 1);
        pack.SetU32(at + LFG_REASON_GROUP_TYPE, groupType);
    }
    TArray<uint8_t> bytes;
    if (!pack.Write(&bytes, 0, nullptr))
        std::abort();
    archive->Write(7000, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    archive->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(7000, 0, name);
    const char16_t* names[] = {name};
    if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr))
        std::abort();
}

std::u16string Wide(const std::string& utf8) {
    std::u16string out(utf8.size() + 1, u'\0');
    StrConvertUtf8ToWide(out.data(), utf8.c_str(), static_cast<unsigned>(out.size()));
    out.resize(StrLen(out.c_str()));
    return out;
}

void IndexEntry(CContext* lfg, const std::string& bytes) {
    if (bytes.size() < 2)
        return;
    const std::string rest = bytes.substr(2);
    const size_t split = rest.find('\0');
    const std::u16string description = Wide(rest.substr(0, split));
    const std::u16string members = split == std::string::npos ? u"" : Wide(rest.substr(split + 1));
    const std::u16string channel = u"c" + std::u16string(1, static_cast<char16_t>(u'A' + bytes[1] % 64));
    PlListingEntry entry{};
    entry.name = channel.c_str();
    entry.lfgOn = static_cast<uint8_t>(bytes[0]) % 4;  // 2 and 3: outside the table
    entry.description = description.c_str();
    entry.mi = members.c_str();
    entry.currentCount = static_cast<uint8_t>(bytes[1]);
    entry.maximumCount = static_cast<uint8_t>(bytes[0]) >> 2;
    PortalClient::ChannelListed listed{};
    listed.query = u"0";
    listed.entry = &entry;
    const char16_t* cursor = members.c_str();
    for (PlMemberInfo& member : listed.members)
        if (!PlUtilParseMemberInfo(&cursor, &member))
            break;
    lfg->OnIndexEntry(listed);
    const CLfgGroupData* listing = lfg->FindListing(channel.c_str());
    if (listing && listing->GetDescription().Count() > LFG_ENCODED_DESCRIPTION_MAX_COUNT)
        std::abort();
}

// Text the XML reader takes as it stands: markup characters dropped.
std::string XmlText(const std::string& bytes) {
    std::string out;
    for (char c : bytes)
        if (c != '<' && c != '>' && c != '&' && c != '\0')
            out += c;
    return out;
}

void ApplyToPortal(void*, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    if (PortalClient::CContext* portal = PortalClientContextGet())
        portal->OnPortalNetEvent(kind, payload.Data(), payload.Count());
}

// The bytes as step 10 reads them, as the app data of one listed channel;
// the group-finding app data (the game's scope) reads a limit and a leader
// from them too.
void PortalIndexEntry(CContext* lfg, const std::string& bytes) {
    if (bytes.size() < 2)
        return;
    const std::string rest = bytes.substr(2);
    const size_t split = rest.find('\0');
    const std::string description = XmlText(rest.substr(0, split));
    const std::string limit = XmlText(rest.substr(0, std::min<size_t>(split, 12)));
    const std::string members = split == std::string::npos ? "" : XmlText(rest.substr(split + 1));
    const uint8_t reason = static_cast<uint8_t>(bytes[0]);
    std::string xml = "<Reply><Query>0</Query><Objects><Channel><Name>c" +
                      std::string(1, static_cast<char>('A' + static_cast<uint8_t>(bytes[1]) % 26)) +
                      "</Name><AppData><LFG-ON>" + std::to_string(reason % 4 == 3 ? reason * 1000u : reason % 4) +
                      "</LFG-ON><DSC>" + description + "</DSC><MI>" + members + "</MI><CrCnt>" +
                      std::to_string(static_cast<uint8_t>(bytes[1])) + "</CrCnt><MxCnt>" + std::to_string(reason >> 2) +
                      "</MxCnt><MxCnt scope='vl2cn'>" + limit + "</MxCnt><Ldr scope='vl2cn'>" +
                      members + "</Ldr></AppData></Channel></Objects></Reply>";
    XParser parser(1 << 16, 1 << 16);
    CTempHeap heap(1 << 16);
    TArray<uint8_t> buffer;
    if (const IXmlNode* root = parser.Parse(xml.data()))
        PlEventPackChannelListing(root, &buffer, &heap, 0, &ApplyToPortal, nullptr);
    const std::u16string channel = u"c" + std::u16string(1, static_cast<char16_t>(u'A' + static_cast<uint8_t>(bytes[1]) % 26));
    const CLfgGroupData* listing = lfg->FindListing(channel.c_str());
    if (listing && listing->GetDescription().Count() > LFG_ENCODED_DESCRIPTION_MAX_COUNT)
        std::abort();
}

void Enumerate(CContext* lfg, const std::string& bytes) {
    LfgFilter filter;
    CContext::InitFilter(&filter, Wide(bytes).c_str(), LfgConstGetReasonByIndex(0));
    int position = 0;
    unsigned shown = 0;
    while (lfg->EnumerateListings(&position, lfg->GetDefaultFilter(), filter))
        if (++shown > LFG_PAGE_SLOTS)
            std::abort();
}

void Check(const LfgAppData& data) {
    const size_t length = strnlen(data.description, LFG_APP_DESCRIPTION_CHARS);
    if (length >= LFG_APP_DESCRIPTION_CHARS)
        std::abort();
    if (data.leaderName[LFG_APP_LEADER_NAME_CHARS] != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartContent();
    IFileSystem* archive = WldFuzz::ArchiveWithMaps();
    MsgStartup();
    WldContextsStartup();
    WldMsgsStartup();
    // The portal model, whose channel listings reach the context.
    PortalModelStartup();
    PortalClient::ContextHooks hooks;
    hooks.clientUserId = [] { return Guid{0x11111111, 0x1111, 0x1111, {1, 1, 1, 1, 1, 1, 1, 1}}; };
    PortalClientSetContextHooks(hooks);
    PortalClientContextStartup();
    LfgCliStartup();
    for (uint16_t id : {732, 733, 734})
        s_family.ids[s_family.count++] = id;
    FuzzSeedsIfAsked(MakeSeeds);
    std::atexit(MsgChannelDestroyAll);
    std::atexit(GcTransDestroyAll);
    WldFuzz::PropContextForProcess();
    LoadReasons(archive);
    LfgSetPortal({});  // the portal's requests go nowhere
    LfgClientContext()->Initialize();
    // Off the portal model before the process's contexts go (the exit list
    // runs backwards), as the client does when its game ends.
    std::atexit([] { LfgClientContext()->Shutdown(); });
    CContext::SetOpenDialogHook([](const LfgReasonRecord*) { ++s_opened; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LfgAppData record;
    std::string messages;
    CContext* lfg = LfgClientContext();
    lfg->SetSearchReason(LfgConstGetReasonByIndex(0));
    for (size_t at = 0; at + 2 <= size;) {
        const uint8_t selector = data[at] % 14;
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const std::string bytes(reinterpret_cast<const char*>(data + at + 2), length);
        at += 2 + length;
        if (selector < 5) {
            record.SetKey(LFG_APP_KEY_MEMBER_COUNT + selector, std::string(bytes.c_str()).c_str());
        } else if (selector == 5) {
            record.ResetKey(LFG_APP_KEY_MEMBER_COUNT + (length ? static_cast<uint8_t>(bytes[0]) % 5 : 0));
        } else if (selector == 9) {
            lfg->OnQueryStarted(Wide(bytes).c_str());
        } else if (selector == 10) {
            IndexEntry(lfg, bytes);
        } else if (selector == 11) {
            Enumerate(lfg, bytes);
        } else if (selector == 12) {
            lfg->RemoveListing(Wide(bytes).c_str());
        } else if (selector == 13) {
            PortalIndexEntry(lfg, bytes);
        } else {
            const uint8_t step[2] = {static_cast<uint8_t>(selector - 6), static_cast<uint8_t>(length)};
            messages.append(reinterpret_cast<const char*>(step), 2).append(bytes);
        }
        Check(record);
        if (lfg->ListingCount() > LFG_LISTINGS_MAX)
            std::abort();
    }
    lfg->ClearSearch();
    lfg->ResetListings();
    WldFuzz::RunFamily(s_family, reinterpret_cast<const uint8_t*>(messages.data()), messages.size());
    return 0;
}
