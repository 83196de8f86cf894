// Damaged content packs: every count, index and offset that a pack gives is
// checked before use. A damaged pack fails the load with a logged reason,
// nothing of it stays, and the healthy packs load afterwards.

#include <functional>

#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;
using namespace ContentSchema;

// One way to damage a healthy pair of packs. The function changes the built images in place before
// they are written, so each case differs from the healthy load by that change.
struct DamageCase {
    const char* what;
    std::function<void(ContentPackImage& first, ContentPackImage& second)> damage;
    // Handed to Load; only the two cases with enciphered text set it.
    bool key = false;
};

class ContentDamage : public ContentArchiveTest {
protected:
    // Two packs with one fix-up, reference and text of every kind.
    void Build(CContentPackBuilder* a, CContentPackBuilder* b) {
        // Only the first pack gets type infos, a namespace and a file reference. The record of the
        // second relies on them, so damage to the first pack's tables can also affect the second.
        a->SetStandardTypeInfo(CONTENT_TYPE_ITEM);
        a->AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        a->AddFileRef(u"ref.dat");
        const uint32_t first = a->AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, 1, u"One", nullptr, 48);
        const uint32_t second = b->AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, 2, u"Two", nullptr, 48);
        // Both records have to exist before they are linked, because the slots are found through
        // their offsets. The first record points to the second, in file 1, at byte 36 and holds
        // file reference 0 at byte 40; the second holds a text at byte 36. All of these fit in the
        // 48 bytes of a record.
        a->SetExternalSlot(a->RecordOffset(first) + 36, 1, b->RecordOffset(second));
        a->SetFileRefSlot(a->RecordOffset(first) + 40, 0);
        b->SetTextSlot(b->RecordOffset(second) + 36, u"text");
        b->AddTrackedReference(b->RecordOffset(second) + 36, 0, a->RecordOffset(first));
    }
};

TEST_F(ContentDamage, EveryCheckFailsTheLoadAndAHealthyLoadFollows) {
    // Far past any content built here and close to the largest signed 32-bit value: adding a field
    // offset of 36 gives 0x80000014, which is past it.
    const uint32_t BIG = 0x7FFFFFF0;
    // Some cases move the place that is fixed up and others change the value stored there, since
    // each needs its own check. Several miss by the least amount: Count() - 3 leaves three bytes
    // for a four-byte value, and index 1 is the first past a table with one entry.
    const DamageCase cases[] = {
        {"local fix-up past the content", [=](auto& a, auto&) { a.localOffsets[0].relocOffset = BIG; }},
        {"local fix-up over the last bytes",
         [](auto& a, auto&) { a.localOffsets[0].relocOffset = a.content.Count() - 3; }},
        {"local fix-up to outside the content",
         [=](auto& a, auto&) { BytesStoreLe32(a.content.Data() + a.localOffsets[0].relocOffset, BIG); }},
        {"external fix-up to a missing file", [](auto& a, auto&) { a.externalOffsets[0].targetFileIndex = 2; }},
        {"external fix-up past the target",
         [=](auto& a, auto&) { BytesStoreLe32(a.content.Data() + a.externalOffsets[0].relocOffset, BIG); }},
        {"file index past the references",
         [](auto& a, auto&) { BytesStoreLe32(a.content.Data() + a.fileIndices[0].relocOffset, 1); }},
        {"string index past the strings",
         [](auto&, auto& b) { BytesStoreLe32(b.content.Data() + b.stringIndices[0].relocOffset, 9); }},
        {"string fix-up past the content", [=](auto&, auto& b) { b.stringIndices[0].relocOffset = BIG; }},
        {"record past the content", [=](auto&, auto& b) { b.indexEntries[0].offset = BIG; }},
        {"record field past the content", [](auto&, auto& b) { b.indexEntries[0].offset = b.content.Count() - 8; }},
        {"type field offset past the record", [=](auto& a, auto&) { a.typeInfos[CONTENT_TYPE_ITEM].guidOffset = BIG; }},
        {"record of a type without type info", [](auto&, auto& b) { b.indexEntries[0].type = CONTENT_TYPE_ITEM + 1; }},
        {"record of a type past all types", [](auto&, auto& b) { b.indexEntries[0].type = 5000; }},
        {"namespace past the table", [](auto&, auto& b) { b.indexEntries[0].namespaceIndex = 1; }},
        {"root past the entries", [](auto&, auto& b) { b.indexEntries[0].rootIndex = 1; }},
        {"namespace parent past the table", [](auto& a, auto&) { a.namespaces[0].parentIndex = 3; }},
        {"tracked reference from outside", [=](auto&, auto& b) { b.trackedReferences[0].sourceOffset = BIG; }},
        {"tracked reference to a missing file", [](auto&, auto& b) { b.trackedReferences[0].targetFileIndex = 7; }},
        {"tracked reference past the target", [=](auto&, auto& b) { b.trackedReferences[0].targetOffset = BIG; }},
        {"enciphered text under two characters",
         [](auto&, auto& b) {
             // Once the flag is set, a text needs at least two characters, so one character here
             // and none in the next case must both fail. The |= leaves the other flags of the pack
             // as they were.
             b.flags |= CONTENT_FLAG_ENCRYPTED;
             b.strings[0] = u"x";
         },
         true},
        {"enciphered empty text",
         [](auto&, auto& b) {
             b.flags |= CONTENT_FLAG_ENCRYPTED;
             b.strings[0] = u"";
         },
         true},
    };
    for (const DamageCase& test : cases) {
        SCOPED_TRACE(test.what);
        CContentPackBuilder a(0), b(0);
        Build(&a, &b);
        test.damage(a.Image(), b.Image());
        WritePacks({&a, &b});
        // Both values are taken just before the load. A higher failure count shows that a data
        // check refused the pack, and an unchanged arena mark shows that the memory taken by the
        // failed load was given back.
        const uint32_t mark = ContentArenaMark();
        const unsigned failures = DataCheckGetFailures();
        EXPECT_FALSE(Load(test.key));
        EXPECT_GT(DataCheckGetFailures(), failures);
        EXPECT_EQ(ContentArenaMark(), mark);
        EXPECT_EQ(ContentContext()->GetItemDef(1), nullptr);

        // Loaded into the same context as the damaged pair, without a reset in between, so
        // anything left by the failed load could disturb it.
        CContentPackBuilder healthyA(0), healthyB(0);
        Build(&healthyA, &healthyB);
        WritePacks({&healthyA, &healthyB});
        ASSERT_TRUE(Load());
        const void* one = ContentContext()->GetItemDef(1);
        ASSERT_NE(one, nullptr);
        // The slot at byte 36 must lead to the record from the other pack, and the one at byte 40
        // to the file name in the arena, so the links are resolved and not only the records found.
        EXPECT_EQ(ContentLoadSlot<uint8_t>(one, 36).Get(), ContentContext()->GetItemDef(2));
        EXPECT_EQ(std::u16string(ContentArenaText(BytesLoadLe32(static_cast<const uint8_t*>(one) + 40))),
                  u"ref.dat");
        // The context is taken out of use before it is destroyed, and the common content is
        // released before a new context is made. The next case then finds neither item 1 nor arena
        // contents from this one.
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
        ContentReleaseCommon();
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
    }
}

TEST_F(ContentDamage, BytesThatAreNotAPackFailWithoutACrash) {
    // 200 bytes in a fixed pattern, so the failure is the same on each run.
    TArray<uint8_t> bytes;
    for (unsigned i = 0; i < 200; ++i)
        bytes.Add(static_cast<uint8_t>(i * 7));
    WriteBytes(FIRST_FILE_ID, bytes);
    m_names = {Name(FIRST_FILE_ID), Name(FIRST_FILE_ID + 1)};  // the second does not exist
    EXPECT_FALSE(Load());
    CContentPackBuilder a(0), b(0);
    Build(&a, &b);
    TArray<uint8_t> good;
    ASSERT_TRUE(a.Write(&good, 0, nullptr));
    // The pack is written whole first and then loses its last 5 bytes, so its start is still valid
    // and only the length is wrong.
    good.SetCount(good.Count() - 5);  // cut short
    WriteBytes(FIRST_FILE_ID, good);
    EXPECT_FALSE(Load());
}

}  // namespace
