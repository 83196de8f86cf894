// Number and quote texts, armour-dye runs and the graphics preference upgrades.

#include "Engine/Text/TextApi.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Services/VaraPrefGraphics.h"
#include "Vara/Services/VaraServices.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

std::u16string Words(TextCoded coded) { return coded.words ? coded.words : u""; }

TEST(VaraServices, ArmorColorRuns) {
    const struct {
        uint16_t index;
        uint32_t color;
    } cases[] = {{0, 1}, {93, 94}, {94, 96}, {146, 148}, {147, 314}, {148, 315}, {451, 1306}};
    for (const auto& c : cases)
        EXPECT_EQ(ArmorColorFromLegacyIndex(c.index), c.color) << c.index;
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(ArmorColorFromLegacyIndex(452), 0u);  // in no run: no dye, logged
    EXPECT_GT(DataCheckGetFailures(), failures);
}

using VaraServicesText = ContentArchiveTest;

TEST_F(VaraServicesText, NumbersAreCutNotRounded) {
    EXPECT_EQ(Words(VaraServicesNumberText(2, 3.14159f)),
              Words(TextEncodeStrWithParams(
                  641119, {TextParam::Coded(13, TextEncodeStrWithParams(49780, {TextParam::Number(1, 3)})),
                           TextParam::Literal(8, TextLiteral(u"14"))})));
    EXPECT_EQ(Words(VaraServicesNumberText(1, -2.5f)),
              Words(TextEncodeStrWithParams(
                  641047, {TextParam::Coded(13, TextEncodeStrWithParams(49780, {TextParam::Number(1, 2)})),
                           TextParam::Literal(8, TextLiteral(u"5"))})));
    EXPECT_EQ(Words(VaraServicesNumberText(3, 1.05f)),
              Words(TextEncodeStrWithParams(
                  641119, {TextParam::Coded(13, TextEncodeStrWithParams(49780, {TextParam::Number(1, 1)})),
                           TextParam::Literal(8, TextLiteral(u"049"))})));
    EXPECT_EQ(Words(VaraServicesNumberText(0, 7.9f)), Words(TextEncodeStrWithParams(49780, {TextParam::Number(1, 7)})));
    EXPECT_EQ(Words(VaraServicesQuoteText(u"")),
              Words(TextEncodeStrWithParams(49787, {TextParam::Literal(7, TextLiteral(u"<quote=0>"))})));
    EXPECT_EQ(Words(VaraServicesQuoteText(u"hi")),
              Words(TextEncodeStrWithParams(49787, {TextParam::Literal(7, TextLiteral(u"<quote=2>hi"))})));
}

TEST(VaraPrefGraphics, EveryStoredVersionUpgradesToTheNewest) {
    PrefPackGraphicsV0 v0 = {};
    v0.mode = 2;
    v0.flags = 0x10;
    v0.windowSize = {1280, 720};
    PrefPackGraphicsV3 v3 = {};
    v3.flags = 0x1234;
    v3.charQuality = 9;
    const struct {
        unsigned version;
        const void* data;
        uint32_t flags;
        uint8_t frameLimit, lodDistance, charLimit, charQuality;
    } cases[] = {
        {0, &v0, 0x10 + 7 + 0x100, 0, 1, 1, 2},  // the byte flags widened and marked
        {3, &v3, 0x1234 | 0x100, 0, 0, 0, 9},
    };
    for (const auto& c : cases) {
        IPackFile* pack = PackFileCreateEmpty(PackFourCC("PRFS"));
        pack->WriteChunk(PREF_PACK_GRAPHICS_CHUNK, c.version, PREF_PACK_GRAPHICS_SCHEMAS[c.version], c.data);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_32));
        pack->Release();
        pack = PackFileCreate(0, bytes.Count(), bytes.Data());
        ASSERT_NE(pack, nullptr);
        ASSERT_TRUE(pack->CanFilter(1, &PREF_PACK_GRAPHICS_FILTER));
        pack->Filter(1, &PREF_PACK_GRAPHICS_FILTER, nullptr);
        uint32_t size = 0;
        const auto* data =
            static_cast<const PrefPackGraphicsV4*>(pack->LockChunk(PREF_PACK_GRAPHICS_CHUNK, 4, &size));
        ASSERT_NE(data, nullptr) << c.version;
        EXPECT_EQ(data->flags, c.flags) << c.version;
        EXPECT_EQ(data->frameLimit, c.frameLimit) << c.version;
        EXPECT_EQ(data->lodDistance, c.lodDistance) << c.version;
        EXPECT_EQ(data->charLimit, c.charLimit) << c.version;
        EXPECT_EQ(data->charQuality, c.charQuality) << c.version;
        if (c.version == 0) {
            EXPECT_EQ(data->mode, 2);
            EXPECT_EQ(data->windowSize.x, 1280);
            EXPECT_EQ(data->windowSize.y, 720);
        }
        pack->UnlockChunk(PREF_PACK_GRAPHICS_CHUNK);
        pack->Release();
    }
}

}  // namespace
