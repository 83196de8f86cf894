// Loading content packs written by the project's writer, and finding their
// records through the content context.

#include <atomic>
#include <thread>

#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;
using namespace ContentSchema;

// Builds content packs in memory, writes them into the fixture's temporary archive and checks what
// the content context finds after they load as the common set. Writing comes first: WritePacks
// stores each pack and keeps its name, and Load passes those names on in the same order. That
// order matters, because links between packs name their target by its position in the list. The
// tests cover lookup by each kind of key, enciphered and plain packs, short records, failed and
// concurrent loads, mangled names and a context with nothing loaded.
constexpr uint32_t TEXT_SLOT = RECORD_HEADER_BYTES;      // a text of the record
constexpr uint32_t LINK_SLOT = RECORD_HEADER_BYTES + 4;  // a record of another file
constexpr uint32_t FILE_SLOT = RECORD_HEADER_BYTES + 8;  // a file reference
// Three slots of 4 bytes follow the header, hence the 12.
constexpr uint32_t ITEM_BYTES = RECORD_HEADER_BYTES + 12;

class ContentLoad : public ContentArchiveTest {
protected:
    // Two packs: the first plain with the shared tables, the second enciphered
    // when asked. Item 18 links to the bow of the second pack.
    void Build(bool encipherSecond, uint32_t flags = 0) {
        // The builders are made here and not with the fixture, because their constructor takes the
        // flags that each test picks.
        m_first = std::make_unique<CContentPackBuilder>(flags);
        m_second = std::make_unique<CContentPackBuilder>(flags);
        CContentPackBuilder& a = *m_first;
        a.SetStandardTypeInfo(CONTENT_TYPE_ITEM);
        a.SetStandardTypeInfo(CONTENT_TYPE_EFFECT);
        a.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        a.AddFileRef(u"ref.dat");
        // MakeGuid(1) is used twice, so the bow of the second pack carries the same Guid as the
        // sword of the first.
        const Guid sword = MakeGuid(1), shield = MakeGuid(2), effect = MakeGuid(3), again = MakeGuid(1);
        // After the Guid come the uid and the data id: the sword has uid 0 and data id 17, while
        // the effect below has uid 5 and data id 0.
        a.AddStandardRecord(CONTENT_TYPE_ITEM, 0, &sword, 0, 17, u"Items.Weapons.Sword", u"Sword", ITEM_BYTES);
        const uint32_t shieldEntry =
            a.AddStandardRecord(CONTENT_TYPE_ITEM, 0, &shield, 0, 18, u"Items.Shield", nullptr, ITEM_BYTES);
        a.AddStandardRecord(CONTENT_TYPE_EFFECT, 0, &effect, 5, 0, u"Effects.Glow", nullptr);
        // No Guid and both ids 0: this record can't be reached by id but still counts as an item.
        a.AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, 0, u"Items.Nothing", nullptr, ITEM_BYTES);

        CContentPackBuilder& b = *m_second;
        const uint32_t bow =
            b.AddStandardRecord(CONTENT_TYPE_ITEM, 0, &again, 0, 19, u"Items.Bow", nullptr, ITEM_BYTES);
        b.SetTextSlot(b.RecordOffset(bow) + TEXT_SLOT, u"A bow of yew");
        // Index 0 is "ref.dat", which only the first pack adds. The second pack has no file
        // references of its own, so the slot resolves through the shared table.
        b.SetFileRefSlot(b.RecordOffset(bow) + FILE_SLOT, 0);
        // The 1 is the second pack's position in the list given to WritePacks. The link needs the
        // bow's offset, so it can be set only after the bow is added.
        a.SetExternalSlot(a.RecordOffset(shieldEntry) + LINK_SLOT, 1, b.RecordOffset(bow));
        WritePacks({m_first.get(), m_second.get()}, {false, encipherSecond});
    }

    std::unique_ptr<CContentPackBuilder> m_first, m_second;
};

TEST_F(ContentLoad, FindsRecordsByEveryKeyAcrossPlainAndEncipheredPacks) {
    Build(true);
    // One key is passed for the whole set, although the first pack is plain.
    ASSERT_TRUE(Load(true));
    CContext* content = ContentContext();
    const void* sword = content->GetItemDef(17);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(U32(sword, RECORD_TYPE), CONTENT_TYPE_ITEM);
    EXPECT_EQ(NameOf(sword), u"Items.Weapons.Sword");
    EXPECT_EQ(content->FindByUid(CONTENT_TYPE_EFFECT, 5), content->FindByName(ContentName(u"Effects.Glow")));
    EXPECT_EQ(content->GetEffectDef(5), content->FindByUid(CONTENT_TYPE_EFFECT, 5));
    // The only effect has uid 5, so 5 is also the highest.
    EXPECT_EQ(content->GetMaxUid(CONTENT_TYPE_EFFECT), 5u);

    // The deciphered record: its text, its file reference, and the link to it.
    const void* bow = content->FindByDataId(CONTENT_TYPE_ITEM, 19);
    ASSERT_NE(bow, nullptr);
    EXPECT_EQ(std::u16string(Text(bow, TEXT_SLOT)), u"A bow of yew");
    EXPECT_EQ(std::u16string(Text(bow, FILE_SLOT)), u"ref.dat");
    EXPECT_EQ(NameOf(bow), u"Items.Bow");
    const void* shield = content->FindByDataId(CONTENT_TYPE_ITEM, 18);
    // The slot yields the address of the target record itself, here from a plain pack into an
    // enciphered one.
    EXPECT_EQ(ContentLoadSlot<uint8_t>(shield, LINK_SLOT).Get(), bow);

    // The later record of one Guid wins; ids of 0 are never indexed.
    EXPECT_EQ(content->FindByGuid(MakeGuid(1)), bow);
    EXPECT_EQ(content->FindByDataId(CONTENT_TYPE_ITEM, 0), nullptr);
    // Sword, shield, the record without ids and the bow: neither a repeated Guid nor an id of 0
    // takes a record out of the count.
    EXPECT_EQ(content->Count(CONTENT_TYPE_ITEM), 4u);
    // The name exists, but on an item, so asking for an effect finds nothing.
    EXPECT_EQ(content->FindByNameAndType(CONTENT_TYPE_EFFECT, ContentName(u"Items.Shield")), nullptr);
    EXPECT_EQ(content->FindByNameAndType(CONTENT_TYPE_ITEM, ContentName(u"Items.Shield")), shield);
    EXPECT_EQ(content->FindByName(ContentName(u"items.shield")), nullptr);  // the hash is case-sensitive

    // The short name of the name record is filled at load.
    const uint8_t* name = ContentArenaRange(U32(sword, RECORD_NAME), NAME_RECORD_BYTES);
    EXPECT_EQ(std::u16string(ContentArenaText(BytesLoadLe32(name + NAME_SHORT_TEXT))), u"Sword");
}

// An item record shorter than an item (the writer leaves out the fields it
// does not use) reads zeros past its bytes, not the next record's or the next
// pack's, and every reference to a record still reaches it.
TEST_F(ContentLoad, AShortItemReadsZerosPastItsBytesNotTheNextRecords) {
    for (const bool encipher : {false, true}) {
        SCOPED_TRACE(encipher);
        CContentPackBuilder a(0), b(0);
        a.SetStandardTypeInfo(CONTENT_TYPE_ITEM);
        a.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        const Guid guid = MakeGuid(7);
        // Records of the bytes they are given: the writer's own are never short.
        const uint32_t shortEntry = a.AddRecord(CONTENT_TYPE_ITEM, RECORD_HEADER_BYTES, 0);
        // AddRecord takes no ids, so the data id is written into the header by hand;
        // GetItemDef(30) depends on it.
        a.SetU32(a.RecordOffset(shortEntry) + RECORD_DATA_ID, 30);
        const uint32_t next =
            a.AddStandardRecord(CONTENT_TYPE_ITEM, 0, &guid, 0, 31, u"Items.Next", nullptr, ITEM_RECORD_BYTES);
        // A value other than zero right behind the short record, so that a read running past its
        // end would show.
        a.SetU32(a.RecordOffset(next) + ITEM_TYPE, 7);
        const uint32_t holder =
            a.AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, 32, u"Items.Holder", nullptr, ITEM_RECORD_BYTES);
        a.SetLocalSlot(a.RecordOffset(holder) + ITEM_TYPE_DATA, a.RecordOffset(next));
        // The last record of the first pack: past its end there is no further record of this pack,
        // only what follows the pack.
        const uint32_t lastEntry = a.AddRecord(CONTENT_TYPE_ITEM, RECORD_HEADER_BYTES, 0);
        a.SetU32(a.RecordOffset(lastEntry) + RECORD_DATA_ID, 33);
        const uint32_t later = b.AddStandardRecord(CONTENT_TYPE_ITEM, 0, &guid, 0, 34, u"Items.Later", nullptr,
                                                   ITEM_RECORD_BYTES);
        b.SetU32(b.RecordOffset(later) + ITEM_TYPE, 9);
        // Index 0 names the first pack, so this link points back to an earlier pack.
        b.SetExternalSlot(b.RecordOffset(later) + ITEM_TYPE_DATA, 0, a.RecordOffset(next));
        WritePacks({&a, &b}, {false, encipher});
        ASSERT_TRUE(Load(encipher));
        CContext* content = ContentContext();
        for (const uint32_t shortId : {30u, 33u}) {
            const void* item = content->GetItemDef(shortId);
            ASSERT_NE(item, nullptr);
            // Walks the fields behind the header in steps of 4 bytes, up to the size of a full
            // item; the short records hold none of these bytes themselves.
            for (uint32_t field = RECORD_HEADER_BYTES; field < ITEM_RECORD_BYTES; field += 4)
                ASSERT_EQ(U32(item, field), 0u) << "item " << shortId << " field " << field;
        }
        const void* nextItem = content->GetItemDef(31);
        EXPECT_EQ(U32(nextItem, ITEM_TYPE), 7u);
        // Items 31 and 34 share the Guid and the later one wins, yet the links checked below still
        // reach item 31, because they go by position and not by Guid.
        EXPECT_EQ(content->FindByGuid(guid), content->GetItemDef(34));
        EXPECT_EQ(ContentLoadSlot<uint8_t>(content->GetItemDef(32), ITEM_TYPE_DATA).Get(), nextItem);
        EXPECT_EQ(ContentLoadSlot<uint8_t>(content->GetItemDef(34), ITEM_TYPE_DATA).Get(), nextItem);
        EXPECT_EQ(U32(content->GetItemDef(34), ITEM_TYPE), 9u);
    }
    // The writer's own records of such a type have every field.
    CContentPackBuilder pack(0);
    const uint32_t entry = pack.AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, 40, nullptr, nullptr);
    // The offset at which the next bytes land, less the record's own offset, shows how much room
    // the writer gave a record with no size asked for.
    EXPECT_GE(pack.AddBytes(4) - pack.RecordOffset(entry), ITEM_RECORD_BYTES);
}

TEST_F(ContentLoad, AnEncipheredPackWithoutKeyFailsAndALaterLoadStartsOver) {
    Build(true);
    // The counter keeps running across checks, so only its growth during the load tells anything.
    const unsigned failures = DataCheckGetFailures();
    EXPECT_FALSE(Load(false));
    EXPECT_GT(DataCheckGetFailures(), failures);
    // Item 17 lies in the plain first pack, so finding nothing shows that a failed load leaves no
    // part of the set behind.
    EXPECT_EQ(ContentContext()->GetItemDef(17), nullptr);
    ASSERT_TRUE(Load(true));
    EXPECT_NE(ContentContext()->GetItemDef(19), nullptr);
    // Loaded once: a second load answers at once, even with the wrong key.
    EXPECT_TRUE(Load(false));
}

TEST_F(ContentLoad, PlainPacksLoadWithoutKey) {
    Build(false);
    ASSERT_TRUE(Load(false));
    EXPECT_NE(ContentContext()->GetItemDef(19), nullptr);
}

TEST_F(ContentLoad, TwoThreadsLoadingAtOnceShareOneLoad) {
    Build(true);
    std::atomic<int> ready{0};
    const CnContentSet* sets[2] = {};
    auto loader = [&](int slot) {
        // The content context belongs to the current property context, so each thread needs one of
        // its own before it loads.
        PropContext* context = PropContextCreate(0);
        PropContextSet(context);
        ready.fetch_add(1);
        // Spins until both threads have arrived, so that the two loads start as close together as
        // possible.
        while (ready.load() < 2) {
        }
        // EXPECT and not ASSERT: an ASSERT would return from the lambda and skip the cleanup of
        // the context.
        EXPECT_TRUE(Load(true));
        sets[slot] = ContentContext()->GetPool(POOL_TYPE_COMMON);
        EXPECT_NE(ContentContext()->GetItemDef(17), nullptr);
        PropContextSet(nullptr);
        PropContextDestroy(context);
    };
    std::thread first(loader, 0), second(loader, 1);
    first.join();
    second.join();
    // Each thread wrote only its own slot, and both are joined, so reading here needs no lock.
    EXPECT_NE(sets[0], nullptr);
    EXPECT_EQ(sets[0], sets[1]);
}

TEST_F(ContentLoad, MangledNamesAreFoundByTheirPlainText) {
    Build(false, CONTENT_FLAG_MANGLED_NAMES);
    ASSERT_TRUE(Load(false));
    CContext* content = ContentContext();
    const void* sword = content->GetItemDef(17);
    EXPECT_EQ(content->FindByName(ContentName(u"Items.Weapons.Sword")), sword);
    EXPECT_EQ(content->FindByName(ContentName(u"Effects.Glow")), content->GetEffectDef(5));
    char16_t mangled[MANGLE_FULL_NAME_BUFFER_SIZE];
    MangleFullName(u"Items.Weapons.Sword", mangled, MANGLE_FULL_NAME_BUFFER_SIZE);
    EXPECT_EQ(NameOf(sword), mangled);
    // Five characters, the dot at index 5, then five more: 5 + 1 + 5 = 11, although the plain name
    // has three parts.
    EXPECT_EQ(std::u16string(mangled).find(u'.'), 5u);
    EXPECT_EQ(std::u16string(mangled).size(), 11u);
    MangleFullName(u"Sword", mangled, MANGLE_FULL_NAME_BUFFER_SIZE);
    EXPECT_EQ(std::u16string(mangled).size(), 5u);
}

// Nothing is loaded here: the queries must answer as for an empty set, and GetNext must leave the
// cursor where it was.
TEST_F(ContentLoad, EnumerationAndCountWithoutSets) {
    CContext* content = ContentContext();
    uint32_t cursor = 0;
    EXPECT_EQ(content->GetNext(CONTENT_TYPE_ITEM, &cursor), nullptr);
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(content->Count(CONTENT_TYPE_ITEM), 0u);
    EXPECT_EQ(content->FindByName(ContentName(u"Items.Bow")), nullptr);
}

}  // namespace
