// The emblem's parts and colours from the content: the background and
// foreground definitions and the colour palette found by their guids, parts
// by id (the first part for an unknown one), colours by their dye colour's
// id; a guild whose emblem names a colour the palette lacks has none.

#include <gtest/gtest.h>

#include "Vara/Content/ContentSchema.h"
#include "Vara/Emblem/EmContext.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;

Guid PaletteGuid(const uint32_t (&words)[4]) {
    Guid guid;
    std::memcpy(&guid, words, sizeof guid);
    return guid;
}

class PaletteGuildSource final : public IEmblemGuildSource {
public:
    bool FindGuildEmblem(const Guid&, EmblemRecord* out) override {
        *out = record;
        return true;
    }
    EmblemRecord record;
};

class EmblemContent : public ContentArchiveTest {
protected:
    void SetUp() override {
        ContentArchiveTest::SetUp();
        CContentPackBuilder pack(0);
        for (uint32_t type : {ContentSchema::EMBLEM_PARTS_CONTENT_TYPE, CONTENT_TYPE_DYE_SET, CONTENT_TYPE_DYE_COLOR})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        const char16_t* plain[1] = {u"bg3.dds"};
        const char16_t* two[2] = {u"bg7a.dds", u"bg7b.dds"};
        const CContentPackBuilder::EmblemPartImage backgrounds[2] = {{3, plain, 1}, {7, two, 2}};
        pack.AddEmblemParts(0, PaletteGuid(EMBLEM_BACKGROUND_DEF_GUID), backgrounds, 2);
        const char16_t* layers[4] = {u"fg.dds", u"fg1.dds", u"fg2.dds", u"fgcut.dds"};
        const CContentPackBuilder::EmblemPartImage foregrounds[1] = {{9, layers, 4}};
        pack.AddEmblemParts(0, PaletteGuid(EMBLEM_FOREGROUND_DEF_GUID), foregrounds, 1);
        // The palette: dye colours of ids 1, 2 and 4.
        const uint8_t rgb[3] = {10, 20, 30}, shift[5] = {128, 128, 0, 128, 128};
        uint32_t dyes[3];
        const uint32_t ids[3] = {1, 2, 4};
        for (unsigned i = 0; i < 3; ++i)
            dyes[i] = pack.RecordOffset(pack.AddDyeColor(0, nullptr, nullptr, rgb, shift, 1, ids[i]));
        const Guid palette = PaletteGuid(EMBLEM_PALETTE_DEF_GUID);
        const uint32_t set = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_DYE_SET, 0, &palette, 0, 0, nullptr,
                                                                      nullptr, ContentSchema::DYE_SET_RECORD_BYTES));
        pack.SetLocalSlot(set + ContentSchema::DYE_SET_COLORS, pack.AddColorEntries(dyes, nullptr, 3));
        pack.SetU32(set + ContentSchema::DYE_SET_COLOR_COUNT, 3);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        EmblemSetGuildSource(&m_guilds);
    }
    void TearDown() override {
        EmblemSetGuildSource(nullptr);
        EmblemShutdown();
        ContentArchiveTest::TearDown();
    }
    PaletteGuildSource m_guilds;
};

TEST_F(EmblemContent, PartsAndColoursAreFoundByIdInTheirDefinitions) {
    CEmblemContext* context = EmblemContextGet();
    const EmblemPart* seven = context->FindBackground(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->id, 7u);
    ASSERT_EQ(seven->textureCount, 2u);
    EXPECT_EQ(std::u16string(seven->textures[1]), u"bg7b.dds");
    // An id the definition lacks: its first part.
    const EmblemPart* unknown = context->FindBackground(99);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->id, 3u);
    const EmblemPart* nine = context->FindForeground(9);
    ASSERT_NE(nine, nullptr);
    ASSERT_EQ(nine->textureCount, 4u);
    EXPECT_EQ(std::u16string(nine->textures[3]), u"fgcut.dds");
    for (const auto& [id, found] : {std::pair{1, true}, std::pair{4, true}, std::pair{3, false}, std::pair{0, false}}) {
        const EmblemColor* color = context->FindColor(id);
        EXPECT_EQ(color != nullptr, found) << id;
        if (color) {
            EXPECT_EQ(color->id, id);
            EXPECT_NE(color->dyeColor, nullptr);
        }
    }
}

// A colour the palette lacks gives no emblem texture (the model gets the
// default emblem), and a request hears of none.
TEST_F(EmblemContent, AnEmblemNamingAColourThePaletteLacksHasNone) {
    m_guilds.record = EmblemRecord{7, 9, {1, 2, 3}, 0};
    GrTexture* texture = reinterpret_cast<GrTexture*>(1);
    EmblemGetGuildTexture(Guid{1, 0, 0, {}}, &texture);
    EXPECT_EQ(texture, nullptr);
    class Notify final : public IEmblemNotify {
    public:
        void OnEmblemTexture(GrTexture*) override { ++textures; }
        void OnNoEmblem() override { ++none; }
        unsigned textures = 0, none = 0;
    } notify;
    EmblemRequestGuildTexture(Guid{1, 0, 0, {}}, &notify);
    EXPECT_EQ(notify.none, 1u);
    EXPECT_EQ(notify.textures, 0u);
    EXPECT_EQ(EmblemContextGet()->CachedCount(), 0u);
}

}  // namespace
