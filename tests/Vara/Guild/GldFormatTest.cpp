// Guild app data keys and history lists from the portal's XML, and the value
// texts the guild reads.
#include <gtest/gtest.h>

#include <string>

#include "Core/Basics/DataCheck.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Guild/GldFormat.h"
#include "Vara/Guild/GldValues.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Guild/GldTestSupport.h"

namespace {

using namespace Guild;

// Tests the guild's text formats in both directions that matter to the client: portal XML packed
// to bytes and unpacked again, and the value strings read into records. PackKey and PackList run
// the XML through the parser, the packer and the unpacker, and report as not packed anything that
// either step refuses. The value tests call the parse functions directly and often reuse one
// record for good and bad input, so a failed parse must also clear what the previous one left. The
// log is captured because much of the input is malformed on purpose.
struct Packed {
    bool packed = false;
    AppDataEntry entry;
    std::string value;
};

// Packs a single key element and unpacks it again. The element is wrapped in a root because the
// packer is given the root's child, not the root.
Packed PackKey(const std::string& element) {
    XParser parser(1 << 16, 1 << 16);
    // A local, non-const copy, since the parser takes a writable buffer.
    std::string xml = "<AppData>" + element + "</AppData>";
    const IXmlNode* root = parser.Parse(xml.data());
    EXPECT_TRUE(root);
    TArray<uint8_t> buffer;
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    // The 9 is the change value, which the key test expects back in each entry that packs. When
    // the packer refuses the key, bytes stays null and the result keeps packed as false.
    GldPackAppDataKey(9, root->FindChild(nullptr), &buffer, &bytes, &count);
    Packed out;
    if (!bytes)
        return out;
    TArray<uint8_t> unpack;
    out.packed = GldUnpackAppDataEntry(bytes, count, &unpack, &out.entry);
    // Copied out here because both byte arrays are local and end with this function; callers
    // should read value rather than entry.value.
    out.value = out.entry.value;
    return out;
}

TEST(GldFormatTest, KeyNamesPackByTheirTableRowAndIndexSuffix) {
    CLogCapture log;
    struct Case {
        const char* element;
        bool packed;
        EAppDataEntryType type;
        unsigned key, index, second, shard;
    };
    // The numbers are compared just for rows that pack; in the others they are not read. For
    // example mission_5 with scope vl2cn.12 gives key 22, index 5, shard 12, while the same name
    // without a shard is refused. In a range the second number may be hexadecimal: 3-0x10 gives
    // index 3 and second 16.
    const Case cases[] = {
        {"<mission_5 scope='vl2cn'>v</mission_5>", false, APP_DATA_ENTRY_INT, 22, 5, 0, 0},  // sharded key, shard 0
        {"<mission_5 scope='vl2cn.12'>v</mission_5>", true, APP_DATA_ENTRY_INT, 22, 5, 0, 12},
        {"<escrow_totals_3-7 scope='vl2cn'>v</escrow_totals_3-7>", true, APP_DATA_ENTRY_RANGE, 3, 3, 7, 0},
        {"<escrow_totals_3-0x10 scope='vl2cn'>v</escrow_totals_3-0x10>", true, APP_DATA_ENTRY_RANGE, 3, 3, 16, 0},
        {"<build_id scope='vl2cn'>62095</build_id>", true, APP_DATA_ENTRY_PLAIN, 0, 0, 0, 0},
        {"<ghg_1200 scope='vl2cn'>1;x</ghg_1200>", true, APP_DATA_ENTRY_INT, 19, 1200, 0, 0},
        // A leading '_' is the hidden class, which no guild key has.
        {"<_motd scope='vl2cn'>1;x</_motd>", false, APP_DATA_ENTRY_PLAIN, 0, 0, 0, 0},
        // An index the key does not take packs nothing.
        {"<motd_5 scope='vl2cn'>1;x</motd_5>", false, APP_DATA_ENTRY_PLAIN, 0, 0, 0, 0},
        {"<unknown scope='vl2cn'>1</unknown>", false, APP_DATA_ENTRY_PLAIN, 0, 0, 0, 0},
        // Another game's scope: only the tag is taken from there.
        {"<motd scope='other'>1;x</motd>", false, APP_DATA_ENTRY_PLAIN, 0, 0, 0, 0},
        {"<tag scope='other'>1;TAG</tag>", true, APP_DATA_ENTRY_PLAIN, 8, 0, 0, 0},
        {"<motd>1;x</motd>", false, APP_DATA_ENTRY_PLAIN, 0, 0, 0, 0},
        // Shard ids past the word, or 0 written out, are not this game's.
        {"<motd scope='vl2cn.0'>1;x</motd>", false, APP_DATA_ENTRY_PLAIN, 0, 0, 0, 0},
        {"<mission_5 scope='vl2cn.70000'>v</mission_5>", false, APP_DATA_ENTRY_INT, 0, 0, 0, 0},
        {"<motd scope='vl2cnx'>1;x</motd>", false, APP_DATA_ENTRY_PLAIN, 0, 0, 0, 0},
        // Key 29 shares key 27's name: the name finds 27.
        {"<prg_day_pub scope='vl2cn'>1</prg_day_pub>", true, APP_DATA_ENTRY_PLAIN, 27, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const Packed packed = PackKey(c.element);
        // ASSERT ends the whole test at the first wrong row, and the trace above tells which
        // element it was.
        ASSERT_EQ(packed.packed, c.packed);
        if (!c.packed)
            continue;
        EXPECT_EQ(packed.entry.type, c.type);
        EXPECT_EQ(packed.entry.key, c.key);
        EXPECT_EQ(packed.entry.index, c.index);
        EXPECT_EQ(packed.entry.second, c.second);
        EXPECT_EQ(packed.entry.shard, c.shard);
        EXPECT_EQ(packed.entry.changeValue, 9u);
    }
}

TEST(GldFormatTest, AValueOf1280CharactersOrMoreIsRefusedWithADataCheck) {
    CLogCapture log;
    // The counter may already stand above 0 from other tests, so the check compares with this
    // starting value.
    const unsigned failures = DataCheckGetFailures();
    EXPECT_TRUE(PackKey("<motd scope='vl2cn'>" + std::string(1279, 'a') + "</motd>").packed);
    EXPECT_FALSE(PackKey("<motd scope='vl2cn'>" + std::string(1280, 'a') + "</motd>").packed);
    // One more failure for two values: 1279 characters pass silently and 1280 raise the check.
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
}

// Uses a Guid entry, with a change value that fills the high bits and a shard above 255, so that a
// field packed too narrow would show.
TEST(GldFormatTest, EntriesOfEveryTypeComeBackAsWrittenAndMalformedBytesAreRefused) {
    CLogCapture log;
    TArray<uint8_t> buffer, unpack;
    AppDataEntry entry;
    entry.type = APP_DATA_ENTRY_GUID;
    entry.changeValue = 0xABCDEF01;
    entry.key = 31;
    entry.shard = 1002;
    entry.value = "v1,4";
    entry.guidIndex = gldtest::IdOf(7);
    ASSERT_TRUE(GldPackAppDataEntry(entry, &buffer));
    AppDataEntry back;
    ASSERT_TRUE(GldUnpackAppDataEntry(buffer.Data(), buffer.Count(), &unpack, &back));
    EXPECT_EQ(back.changeValue, 0xABCDEF01u);
    EXPECT_EQ(back.shard, 1002u);
    EXPECT_STREQ(back.value, "v1,4");
    EXPECT_EQ(std::memcmp(&back.guidIndex, &entry.guidIndex, sizeof(Guid)), 0);
    // Cut short, a type past 3, one byte: refused.
    EXPECT_FALSE(GldUnpackAppDataEntry(buffer.Data(), buffer.Count() - 3, &unpack, &back));
    // The type is the first byte of a packed entry, and 4 is the first value past the valid ones.
    buffer[0] = 4;
    EXPECT_FALSE(GldUnpackAppDataEntry(buffer.Data(), buffer.Count(), &unpack, &back));
    EXPECT_FALSE(GldUnpackAppDataEntry(buffer.Data(), 1, &unpack, &back));
    EXPECT_FALSE(GldUnpackAppDataEntry(nullptr, 0, &unpack, &back));
}

// The unpacked texts point into the packed bytes, which live as long.
struct ListResult {
    bool packed = false;
    HistoryList list;
    TArray<uint8_t> packedBytes;
    TArray<uint8_t> buffer;
};

// Returns through out because ASSERT_TRUE can be used only in a function returning void. The
// parser and its text end here; the packed bytes stay in the caller's ListResult, where the
// unpacked texts need them.
void PackList(uint32_t now, const std::string& xml, ListResult* out) {
    XParser parser(1 << 20, 1 << 20);
    std::string text = xml;
    const IXmlNode* root = parser.Parse(text.data());
    ASSERT_TRUE(root);
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    // The true comes back as the list's replace flag. now is passed in, not read from a clock, so
    // that event times can be checked exactly.
    GldPackEventListAt(now, root, true, &out->packedBytes, &bytes, &count);
    // Null bytes mean the packer refused the list, and the unpacker is then not called.
    out->packed = bytes && GldUnpackEventList(bytes, count, &out->buffer, &out->list);
}

TEST(GldFormatTest, EventListsPackAtMost100EventsAndSkipTextsOf1024Characters) {
    CLogCapture log;
    std::string xml = "<Events type='influence' scope='vl2cn.3'>";
    // Comes first and is one character too long. It is skipped without using up one of the 100
    // places, so e0 becomes event 0.
    xml += "<Event age='7' changeId='4'>" + std::string(1024, 'x') + "</Event>";
    for (unsigned i = 0; i < 250; ++i)
        xml += "<Event age='" + std::to_string(i) + "' changeId='" + std::to_string(i) + "'>e" + std::to_string(i) +
               "</Event>";
    xml += "</Events>";
    ListResult result;
    PackList(1000, xml, &result);
    ASSERT_TRUE(result.packed);
    EXPECT_EQ(result.list.listId, GUILD_HISTORY_LIST_TYPE_INFLUENCE_SINGLE);
    EXPECT_EQ(result.list.shard, 3u);
    EXPECT_TRUE(result.list.replace);
    ASSERT_EQ(result.list.events.Count(), 100u);
    EXPECT_STREQ(result.list.events[0].text, "e0");
    // The age is counted back from now: 1000 - 5 = 995.
    EXPECT_EQ(result.list.events[5].time, 995u);
    EXPECT_EQ(result.list.events[5].changeId, 5u);

    // A hundred texts of 1,000 characters pass the framework's 64 KiB: the
    // leading ones that fit are packed, not none.
    std::string longXml = "<Events type='motd' scope='vl2cn'>";
    for (unsigned i = 0; i < 100; ++i)
        longXml += "<Event age='1'>" + std::string(1000, 'm') + "</Event>";
    longXml += "</Events>";
    ListResult longResult;
    PackList(1000, longXml, &longResult);
    ASSERT_TRUE(longResult.packed);
    // 65536 / 1000 allows at most 65 texts, and the other bytes of each event may cost a few more.
    // The bounds accept 61 to 65, so the per-event size can change a little without breaking the
    // test.
    EXPECT_GT(longResult.list.events.Count(), 60u);
    EXPECT_LT(longResult.list.events.Count(), 66u);
}

TEST(GldFormatTest, MalformedEventListsLogAndPackNothing) {
    struct Case {
        const char* xml;
        // A piece of the text that the log must contain, naming the check that failed.
        const char* logged;
    };
    // Each row breaks one rule. An influence list must name a shard from 1 to 65535 with nothing
    // after the digits, and a motd list must not name one. An event without an age spoils its
    // whole list, unlike an overlong text, which is merely skipped.
    const Case cases[] = {
        {"<Events scope='vl2cn'/>", "typeStr"},
        {"<Events type='nope' scope='vl2cn'/>", "keyFound"},
        {"<Events type='motd'/>", "scopeStr"},
        {"<Events type='motd' scope='other'/>", "ProgramVaraCodeA"},
        {"<Events type='influence' scope='vl2cn.0'/>", "MAX_WORD"},
        {"<Events type='influence' scope='vl2cn.70000'/>", "MAX_WORD"},
        {"<Events type='influence' scope='vl2cn.1x'/>", "endPtr"},
        {"<Events type='influence' scope='vl2cn'/>", "SHARDED"},
        {"<Events type='motd' scope='vl2cn.4'/>", "SHARDED"},
        {"<Events type='motd' scope='vl2cn'><Event>no age</Event></Events>", "age"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        CLogCapture log;
        ListResult result;
        PackList(1000, c.xml, &result);
        EXPECT_FALSE(result.packed);
        std::string text;
        // Joined into one text, so the prefix and the failed check are found whether or not they
        // share a line.
        for (const std::string& line : CLogCapture::Take())
            text += line + "\n";
        EXPECT_NE(text.find("Failed parsing Guild Event List Data: "), std::string::npos);
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
    }
    // An age past now is an event of now; the roster list takes an empty scope.
    ListResult result;
    PackList(10, "<Events type='roster' scope=''><Event age='99'>a</Event></Events>", &result);
    ASSERT_TRUE(result.packed);
    ASSERT_EQ(result.list.events.Count(), 1u);
    // 10 - 99 would wrap in unsigned arithmetic; the time is held at 0 instead.
    EXPECT_EQ(result.list.events[0].time, 0u);
}

TEST(GldFormatTest, EventListKeysNameTheListAndItsScope) {
    const char* tag = nullptr;
    char scope[32];
    uint32_t limit = 0;
    // List 3 is sharded, so the shard is appended to the scope. The same 12 is passed for lists 2
    // and 4 below and is left out of their scopes.
    ASSERT_TRUE(GldPackEventListKey(3, 12, &tag, scope, sizeof scope, &limit));
    EXPECT_STREQ(tag, "mission");
    EXPECT_STREQ(scope, "vl2cn.12");
    EXPECT_EQ(limit, 50u);
    ASSERT_TRUE(GldPackEventListKey(2, 12, &tag, scope, sizeof scope, &limit));
    EXPECT_STREQ(scope, "vl2cn");
    ASSERT_TRUE(GldPackEventListKey(4, 12, &tag, scope, sizeof scope, &limit));
    EXPECT_STREQ(scope, "");
    // An unknown list number is refused.
    EXPECT_FALSE(GldPackEventListKey(7, 0, &tag, scope, sizeof scope, &limit));
}

TEST(GldValuesTest, RecordsReadTheirFieldsAndMalformedOnesStayAtTheirDefaults) {
    CLogCapture log;
    TString<char16_t> tag;
    GldParseTag("1;VWT", &tag);
    EXPECT_EQ(gldtest::Narrow(tag.Str()), "VWT");
    // tag still holds VWT from the line above, so this also checks that a refused value clears the
    // old text. The next value fails for want of the ';' after the version.
    GldParseTag("0;VWT", &tag);
    EXPECT_TRUE(tag.IsEmpty());
    GldParseTag("1VWT", &tag);
    EXPECT_TRUE(tag.IsEmpty());

    MotdRecord motd;
    // The fields are version, author Guid and text.
    GldParseMotd(("1;" + gldtest::IdText(5) + ";Raid at nine").c_str(), &motd);
    EXPECT_EQ(gldtest::Narrow(motd.text.Str()), "Raid at nine");
    EXPECT_EQ(motd.author.data1, 5u);
    GldParseMotd(("1;" + std::string(1200, 'z')).c_str(), &motd);  // no Guid
    EXPECT_TRUE(motd.text.IsEmpty());
    GldParseMotd(("1;" + gldtest::IdText(5) + ";" + std::string(1200, 'y')).c_str(), &motd);
    // Too long a message is cut to the maximum, whereas a missing Guid above empties it.
    EXPECT_EQ(motd.text.Length(), MOTD_TEXT_MAX);
    // Controls the plain text may not hold leave the message, the rest stays.
    GldParseMotd(("1;" + gldtest::IdText(5) + ";Raid\x01 at\x09 nine").c_str(), &motd);
    EXPECT_EQ(gldtest::Narrow(motd.text.Str()), "Raid at nine");
    GldParseMotd("2;x", &motd);
    EXPECT_TRUE(motd.text.IsEmpty());
    // The raw value is kept even when its version is not understood.
    EXPECT_STREQ(motd.raw.Str(), "2;x");

    MergeStateRecord merge;
    GldParseMergeState(("1;chapter_absorb;0x10;" + gldtest::IdText(9)).c_str(), &merge);
    EXPECT_EQ(merge.state, MERGE_STATE_CHAPTER_ABSORB);
    EXPECT_EQ(merge.value, 16u);
    // The text is rebuilt from the parsed fields, not copied: 0x10 becomes 16 and a closing ';' is
    // added.
    EXPECT_EQ(std::string(merge.text.Str()), "1;chapter_absorb;16;" + gldtest::IdText(9) + ";");
    GldParseMergeState(("1;unknown;3;" + gldtest::IdText(9)).c_str(), &merge);
    EXPECT_EQ(merge.state, MERGE_STATE_INVALID);
    EXPECT_TRUE(merge.text.IsEmpty());
    // A known state name is not enough; a bad Guid makes the whole record invalid.
    GldParseMergeState("1;chapter_absorb;3;not-a-guid", &merge);
    EXPECT_EQ(merge.state, MERGE_STATE_INVALID);
    EXPECT_EQ(GldMergeStateFromName("keycomp_complete"), MERGE_STATE_KEYCOMP_COMPLETE);

    EXPECT_EQ(GldParseUpgradeReference("1;500"), 500u);
    EXPECT_EQ(GldParseUpgradeReference("2;500"), 0u);
    EXPECT_EQ(GldParseUpgradeReference("1500"), 0u);
    EXPECT_EQ(GldParseGuidReference(("1;" + gldtest::IdText(3)).c_str()).data1, 3u);
    EXPECT_EQ(GldParseGuidReference(("0;" + gldtest::IdText(3)).c_str()).data1, 0u);
    // An unreadable Guid and a wrong version both come back with data1 0, and callers get no other
    // sign of failure here.
    EXPECT_EQ(GldParseGuidReference("1;bad").data1, 0u);

    EmblemValue emblem;
    GldParseEmblem("1,2,3,0x10,-5,6", &emblem);
    // The second and third numbers change places: the text 1,2,3 is stored as 1, 3, 2. Hexadecimal
    // and negative numbers are accepted.
    EXPECT_EQ(std::vector<int32_t>(emblem.fields, emblem.fields + 6), (std::vector<int32_t>{1, 3, 2, 16, -5, 6}));
    GldParseEmblem("1,2", &emblem);
    // Too few numbers reset the fields; the 1 from the emblem before must not remain.
    EXPECT_EQ(emblem.fields[0], 0);

    EscrowEventRecord escrow;
    GldParseEscrowEvent(("2;" + gldtest::IdText(4) + ";1;2;3;4;5").c_str(), &escrow);
    EXPECT_EQ(escrow.user.data1, 4u);
    EXPECT_EQ(escrow.count, 5u);
    GldParseEscrowEvent(("2;" + gldtest::IdText(4) + ";1;2").c_str(), &escrow);
    // A record cut short sets both types to 3 and drops even the 1 and 2 it did contain.
    EXPECT_EQ(escrow.poolType, 3u);
    EXPECT_EQ(escrow.resourceType, 3u);

    UpgradeEventRecord upgrade;
    GldParseUpgradeEvent(("1;60;2;-40;" + gldtest::IdText(8) + ";-1;items").c_str(), &upgrade);
    EXPECT_EQ(upgrade.upgradeId, 60u);
    EXPECT_EQ(upgrade.influenceCost, -40);
    // The sign may be -1, but the 3 tried below makes the record malformed, and its event type
    // then reads 5.
    EXPECT_EQ(upgrade.collectiblesSign, -1);
    EXPECT_STREQ(upgrade.items.Str(), "items");
    GldParseUpgradeEvent(("1;60;2;-40;" + gldtest::IdText(8) + ";3;items").c_str(), &upgrade);
    EXPECT_EQ(upgrade.eventType, 5u);

    TArray<InfluenceEntry> influence;
    GldParseInfluenceEventList("1;12;5;-3;2;7;-1;", &influence);
    // After the version come groups of three. The group starting with 12 is dropped and the one
    // after it kept, so a bad kind does not end the list.
    ASSERT_EQ(influence.Count(), 1u);
    EXPECT_EQ(influence[0].kind, 2u);
    EXPECT_EQ(influence[0].value, -1);
    GldParseInfluenceEventList("2;2;7;-1;", &influence);
    EXPECT_EQ(influence.Count(), 0u);
    // Two numbers do not make a group, so nothing is added.
    GldParseInfluenceEventList("1;2;7", &influence);
    EXPECT_EQ(influence.Count(), 0u);

    InfluenceIdList ids;
    // The version and the kind come first, then three numbers, then the ids, each closed by ';'.
    GldParseInfluenceIdList("1;4;10;20;30;AAAAAAAAAAAAAAAAAAAAAA==;", &ids);
    EXPECT_EQ(ids.kind, 4u);
    EXPECT_EQ(ids.values[1], 20u);
    EXPECT_EQ(ids.ids.Count(), 1u);
    GldParseInfluenceIdList("1;15;1;2;3;", &ids);
    // A kind out of range becomes 11. With version 0 below, even kind 4, which was accepted above,
    // reads as 11.
    EXPECT_EQ(ids.kind, 11u);
    GldParseInfluenceIdList("0;4;1;2;3;", &ids);
    EXPECT_EQ(ids.version, 0u);
    EXPECT_EQ(ids.kind, 11u);
}

}  // namespace
