// Arbitrary guild data from the portal: the first byte picks the reader
// (0 app data keys into the store, with refreshes between them; 1 event
// lists; 2 the value texts, missions' too; 3 rank app data), the rest is the portal's XML or
// the value text. Everything packed is unpacked again and handed on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Services/RapidXml/XParser.h"
#include "Vara/Guild/GldFormat.h"
#include "Vara/Guild/GldHistory.h"
#include "Vara/Guild/GldMissions.h"
#include "Vara/Guild/GldStore.h"
#include "Vara/Guild/GldValues.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// The first byte modulo 4 picks a path, and the rest is copied into zero-terminated text. Value
// texts go straight to the parsers; the other kinds are parsed as XML first. App data elements are
// packed into keys, stored under this one group and delivered to a guild that hands the values to
// those same parsers. Event lists are packed, unpacked and turned into history events. The store,
// guild and XML parser are made anew for an input, so nothing in them is carried over.
constexpr Guid GROUP = {0x01234567, 0x89AB, 0xCDEF, {1, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

// A guild that reads every value it is given with the value readers.
class CReadingGuild final : public GuildClient::IGuildInternal, public GuildClient::IGuildFinder {
public:
    const Guid& GetGroupId() const override { return GROUP; }
    uint16_t GetShardId() const override { return 0xFFFF; }
    void OnRangeAppData(uint32_t, uint32_t, uint32_t, const char* value) override { Read(value); }
    void OnIndexedAppData(uint32_t, uint32_t, const char* value) override { Read(value); }
    void OnGuidAppData(uint32_t, const Guid&, const char* value) override { Read(value); }
    void OnAppData(uint32_t, const char* value) override { Read(value); }
    void OnAppDataComplete() override {}
    // Answers for any group id, so whatever the store looks up ends at this guild.
    GuildClient::IGuildInternal* FindGuildInternal(const Guid&) override { return this; }

    // Gives one text to all the parsers, whichever kind it was meant for, so they must cope with
    // each other's formats. Most results are dropped, because a parser's refusal is as good an
    // outcome as its success. Static, so that value texts can be tried without a store.
    static void Read(const char* value) {
        TString<char16_t> tag;
        Guild::GldParseTag(value, &tag);
        Guild::MotdRecord motd;
        Guild::GldParseMotd(value, &motd);
        Guild::MergeStateRecord merge;
        Guild::GldParseMergeState(value, &merge);
        (void)Guild::GldParseUpgradeReference(value);
        (void)Guild::GldParseGuidReference(value);
        Guild::EmblemValue emblem;
        Guild::GldParseEmblem(value, &emblem);
        Guild::EscrowEventRecord escrow;
        Guild::GldParseEscrowEvent(value, &escrow);
        Guild::UpgradeEventRecord upgrade;
        Guild::GldParseUpgradeEvent(value, &upgrade);
        int64_t influence = 0;
        (void)Guild::GldParseInfluenceValue(value, &influence);
        TArray<Guild::InfluenceEntry> entries;
        Guild::GldParseInfluenceEventList(value, &entries);
        Guild::InfluenceIdList ids;
        Guild::GldParseInfluenceIdList(value, &ids);
        GuildClient::RosterEvent roster;
        GuildClient::GldParseRosterEvent(value, &roster);
        Guild::CAccumulatingCurrency currency;
        // The result of parsing is not looked at, so the amount is also asked of a currency whose
        // text was refused. The negative second argument is deliberate input for the arithmetic.
        currency.Parse(value);
        (void)currency.GetAmount(1000, -5);
        Guild::CollectionRecord collection;
        Guild::GldParseCollection(value, &collection);
        // Mission texts: what reads is written in the current version and
        // reads back the same.
        GuildClient::MissionRecord mission, back;
        // A text that is refused ends here; the round trip applies to missions that were read.
        if (GuildClient::GldParseMission(value, &mission) == GuildClient::MISSION_PARSE_OK) {
            TString<char> text;
            GuildClient::GldWriteMission(mission, &text);
            // The second read must succeed and agree on the number of targets and the generation
            // key. The text itself is not compared, since an older form may be written
            // differently.
            if (GuildClient::GldParseMission(text.Str(), &back) != GuildClient::MISSION_PARSE_OK ||
                back.targets.Count() != mission.targets.Count() || back.generationKey != mission.generationKey)
                __builtin_trap();
        }
        uint64_t stamp = 0;
        (void)GuildClient::GldParseMissionReward(value, &stamp);
        uint32_t cooldown = 0;
        (void)GuildClient::GldParseMissionCooldown(value, &cooldown);
    }
};

// Puts the selector in front of the text, the form in which the entry point takes an input apart.
FuzzBytes Seed(uint8_t selector, const std::string& text) {
    FuzzBytes out(1, selector);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Walks the children in document order, because a refresh mark acts on the keys that come after
// it. Role data takes another packing function but shares the store and the delivery.
void Keys(const IXmlNode* body, bool role) {
    CReadingGuild guild;
    Guild::CAppDataStore store(&guild);
    TArray<uint8_t> buffer;
    for (const IXmlNode* child = body->FindChild(nullptr); child; child = child->NextSibling(nullptr)) {
        // Elements named Refresh and End bracket a refresh of the group.
        if (child->NameLength() == 7 && std::string(child->Name()) == "Refresh") {
            // Nothing here makes the marks come in pairs, so an input can begin a refresh twice or
            // end one that never began.
            store.BeginRefresh(GROUP);
            continue;
        }
        if (child->NameLength() == 3 && std::string(child->Name()) == "End") {
            store.EndRefresh(GROUP);
            continue;
        }
        // Cleared for each child, so an element that packs to nothing cannot store the previous
        // element's key again.
        const uint8_t* bytes = nullptr;
        uint32_t count = 0;
        if (role)
            Guild::GldPackRoleAppDataKey(3, child, &buffer, &bytes, &count);
        else
            Guild::GldPackAppDataKey(3, child, &buffer, &bytes, &count);
        if (bytes)
            store.StoreEntry(GROUP, bytes, count);
    }
    // Delivery comes before removal, as afterwards the group would have no entries left to hand
    // over.
    store.DeliverAll(&guild);
    store.RemoveGroup(GROUP);
}

// The packed form is the sole input of the unpacking step, so an event reaches the history code
// only after passing through both. A list that does not pack leaves the pointer null, and that is
// tested before unpacking.
void Events(const IXmlNode* body) {
    TArray<uint8_t> buffer, unpack;
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    Guild::GldPackEventListAt(500, body, true, &buffer, &bytes, &count);
    Guild::HistoryList list;
    if (!bytes || !Guild::GldUnpackEventList(bytes, count, &unpack, &list))
        return;
    for (const Guild::HistoryEventRecord& record : list.events) {
        // The list's id goes in with the record, since the record alone does not say which list it
        // came from.
        const GuildClient::CHistoryEvent event(list.listId, record);
        (void)event.IsValid(nullptr);
        (void)event.GetInfluenceDelta();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Has keys before, inside and after a refresh, so the store is tried in all three states.
        seeds.Add(Seed(0, "<AppData><build_id scope='vl2cn'>62095</build_id><motd scope='vl2cn'>1;01234567-89AB-CDEF-"
                          "0123-456789ABCDEF;hi</motd><Refresh/><tag scope='other'>1;T</tag><ti_3 scope='vl2cn.65535'>"
                          "4;;1</ti_3><escrow_totals_3-0x7 scope='vl2cn'>v1,2,3,4,5,6</escrow_totals_3-0x7>"
                          "<accumulatingCurrency_0 scope='vl2cn'>3;5000000;100;1000000;10;2.0;1;2;3;600"
                          "</accumulatingCurrency_0><End/><merge_state scope='vl2cn'>1;chapter_absorb;7;01234567-"
                          "89AB-CDEF-0123-456789ABCDEF</merge_state><_motd scope='vl2cn.0'>x</_motd></AppData>"));
        seeds.Add(Seed(1, "<Events type='roster' scope=''><Event age='5' changeId='1'>setRole;01234567-89AB-CDEF-"
                          "0123-456789ABCDEF;officer;member;01234567-89AB-CDEF-0123-456789ABCDEF</Event>"
                          "<Event age='900'>kick</Event></Events>"));
        seeds.Add(Seed(1, "<Events type='influence' scope='vl2cn.12'><Event age='1'>1;4;1;2;3;AAAAAAAAAAAAAAAAAAAAAA"
                          "==;</Event></Events>"));
        seeds.Add(Seed(1, "<Events type='upgrades' scope='vl2cn.3'><Event age='1'>1;60;2;-40;01234567-89AB-CDEF-"
                          "0123-456789ABCDEF;-1;items</Event></Events>"));
        seeds.Add(Seed(2, "2;01234567-89AB-CDEF-0123-456789ABCDEF;1;2;3;4;5"));
        // Negative numbers and a trailing separator, which leaves an empty last field.
        seeds.Add(Seed(2, "1;12;5;-3;2;7;-1;"));
        seeds.Add(Seed(2, "v1,5,0x10,3,4,9"));
        // Two commas in a row leave an empty field in the middle of the text.
        seeds.Add(Seed(2, "v6,3,100,200,77,2,9,01234567-89AB-CDEF-0123-456789ABCDEF,,2,11,12"));
        seeds.Add(Seed(3, "<AppData><permissions scope='vl2cn'>CAABAAAg</permissions><icon scope='vl2cn'>7</icon>"
                          "</AppData>"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One byte is needed for the selector; an input of just that byte goes on with empty text.
    if (size < 1 || size > 0x10000)
        return 0;
    // The readers find the end by the zero, which the input itself need not contain.
    std::vector<char> text(data + 1, data + size);
    text.push_back(0);
    // Any byte works as a selector: 6 leaves 2 and comes here too. This path returns before the
    // XML parser, because a value text need not be XML.
    if (data[0] % 4 == 2) {
        CReadingGuild::Read(text.data());
        return 0;
    }
    XParser parser(1 << 16, 1 << 16);
    const IXmlNode* body = parser.Parse(text.data());
    if (!body)
        return 0;
    // Remainder 2 has already returned, so the default stands for 3, the rank data.
    switch (data[0] % 4) {
        case 0: Keys(body, false); break;
        case 1: Events(body); break;
        default: Keys(body, true); break;
    }
    return 0;
}
