// Number and quote texts and armour-dye runs.

#include "Engine/Text/TextApi.h"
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

}  // namespace
