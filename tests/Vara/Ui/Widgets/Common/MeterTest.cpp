// The typed amount meter: the type table's icons, colours and names, the
// currency's own looks, a currency or favor record the content lacks (the
// amount alone, logged once), the no-icon style and the placements.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/Meter/Meter.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

// Puts a `Meter` through `SetMeter` with a type, size and amount, then reads back what it would
// show: plain amount text, coded tooltip, icon file, colour and native size. `Make` builds each
// meter under the shared parent at a fixed 120 x 80, and `Drawn` runs updates before it looks at
// the art pieces. Tooltips are compared in coded form, so `Coded` builds the expected text from a
// string id the way the strings set in `SetUp` are addressed. The log of missing records outlasts
// a single meter, so `SetUp` clears it before each test.
class MeterTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        // Without this the count of log lines in the currency test would depend on which misses
        // earlier tests had already logged.
        MeterForgetLogged();
        m_strings.Set(0, METER_TEXT_AMOUNT, u"%num1%");
        m_strings.Set(0, 46357, u"Gems");
        m_strings.Set(0, 233229, u"Karma");
        m_strings.Set(0, METER_TEXT_COUNTED_TOOLTIP, u"%num1% tokens");
        m_strings.Set(0, 7201, u"Marks");
        m_strings.Set(0, 46240, u"Laurels");
        m_strings.Set(0, 47597, u"Relics");
    }
    Meter* Make(uint32_t styles = 0) {
        // The child code goes up with each meter, so several can live under one parent within a
        // test.
        Meter* meter = CtlInstanceCreateChild<Meter>(m_parent, styles, m_next++, nullptr);
        FrameSetPosSize(meter->m_frameId, Coord2f{100, 100}, Coord2f{120, 80});
        return meter;
    }
    static std::u16string Tip(Meter* meter) {
        const char16_t* coded = meter->TooltipText();
        return coded ? std::u16string(coded) : u"(none)";
    }
    static std::u16string Coded(uint32_t id) {
        // Id 0 gives the same "(none)" that `Tip` gives for a null tooltip, so the two can be
        // compared directly.
        if (!id)
            return u"(none)";
        TArray<char16_t> text;
        TextSetBufferStr(&text, id);
        return text.Data();
    }
    static std::u16string Shown(Meter* meter) {
        TArray<char16_t> out;
        CtlTextGetPlainText(meter->Text(), &out);
        // The count includes the closing null, which is dropped; an empty array gives an empty
        // string instead of a length of -1.
        return std::u16string(out.begin(), out.Count() ? out.Count() - 1 : 0);
    }
    // The drawn icon piece, or null.
    static const CtlArtPiece* Drawn(Meter* meter) {
        // Two update passes run before the pieces are read, so a test may call this straight after
        // `SetMeter`.
        Update();
        Update();
        uint32_t count = 0;
        const CtlArtPiece* pieces = CtlArtGetPieces(meter->m_frameId, &count);
        return count ? pieces : nullptr;
    }
    uint32_t m_next = 50;
};

TEST_F(MeterTest, EachTypeDrawsItsIconAtItsSizeInItsColourAndNamesItselfInTheTooltip) {
    // Type 0 is listed at sizes 0 and 2 with different files but one colour and name: the file
    // depends on type and size, the other two on the type alone.
    const struct {
        uint32_t type, size, file;
        uint32_t color;
        uint32_t name;
    } cases[] = {
        {0, 0, 196298, 0xFF46DC4A, 233229}, {0, 2, 130120, 0xFF46DC4A, 233229}, {2, 1, 197918, 0xFF5FA2FF, 46357},
        {5, 2, 196288, 0xFFEB4DD2, 46240},  {12, 0, 610088, 0xFFFFFFFF, 47597},
    };
    for (const auto& c : cases) {
        Meter* meter = Make();
        meter->SetMeter(c.type, c.size, 1234, 0, nullptr);
        // The amount string is just "%num1%", so the thousands separator comes from the number
        // formatting and not from the string.
        EXPECT_EQ(Shown(meter), u"1,234") << c.type;
        EXPECT_EQ(meter->IconFile(), c.file) << c.type;
        const CtlArtPiece* icon = Drawn(meter);
        ASSERT_NE(icon, nullptr) << c.type;
        EXPECT_EQ(icon->files[0], c.file);
        EXPECT_EQ(meter->GetColor(), c.color) << c.type;
        EXPECT_EQ(Tip(meter), Coded(c.name)) << c.type;
        // A meter with a tooltip takes mouse input; the currency test expects 0 here for a meter
        // that has none.
        EXPECT_EQ(FrameGetMouseInput(meter->m_frameId), 0x100u) << c.type;
    }
    // Type 10 names the amount in its tooltip.
    Meter* tokens = Make();
    tokens->SetMeter(METER_TYPE_COUNTED_TOOLTIP, 1, 1234, 0, nullptr);
    TArray<char16_t> counted;
    // Built with the same amount as a parameter, since a plain `Coded` of the id would lack the
    // number.
    TextSetBufferStrWithParams(&counted, METER_TEXT_COUNTED_TOOLTIP, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, 1234)});
    EXPECT_EQ(Tip(tokens), std::u16string(counted.Data()));
    // Type 2 at size 1 maps its (4, 4)-(28, 28) onto the 32-unit box, so the
    // art reaches 4 / 24 of the box past it.
    Meter* gems = Make();
    gems->SetMeter(2, 1, 5, 0, nullptr);
    const CtlArtPiece* icon = Drawn(gems);
    ASSERT_NE(icon, nullptr);
    const Rect2f box = gems->IconBox(FrameGetSize(gems->m_frameId));
    EXPECT_FLOAT_EQ(box.x1, 120);
    // The 24 units of art are scaled by 32 / 24, so the margin of 4 becomes about 5.33 and the
    // piece ends near x 125.33, beyond the meter's own width of 120.
    EXPECT_NEAR(icon->rect.x1 - box.x1, 4 * 32.0f / 24, 1e-4f);
}

TEST_F(MeterTest, ACurrencyShowsItsOwnLooksAndOneTheContentLacksShowsTheAmountAloneLoggedOnce) {
    TArray<char16_t> name;
    TextSetBufferStr(&name, 7201);
    const MeterCurrency marks{name.Data(), 612345, 0xFF30C0E0};
    Meter* meter = Make();
    // The currency's record is handed in by the caller, so name, file and colour must all come
    // from it and not from the type table.
    meter->SetMeter(METER_TYPE_CURRENCY, 2, 40, 0, &marks);
    EXPECT_EQ(Tip(meter), Coded(7201));
    EXPECT_EQ(meter->GetColor(), 0xFF30C0E0u);
    const CtlArtPiece* icon = Drawn(meter);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->files[0], 612345u);
    // The icon fills the whole 64-unit box of size 2, with none of the overhang that type 2 has.
    EXPECT_FLOAT_EQ(icon->rect.x1 - icon->rect.x0, 64);
    CLogCapture log;
    // Two meters miss the same record, so a second log line would appear if the miss were logged
    // per meter.
    for (int i = 0; i < 2; ++i) {
        Meter* unknown = Make();
        unknown->SetMeter(METER_TYPE_CURRENCY, 1, 7, 0, nullptr);
        EXPECT_EQ(Shown(unknown), u"7");
        EXPECT_EQ(unknown->TooltipText(), nullptr);
        EXPECT_EQ(FrameGetMouseInput(unknown->m_frameId), 0u);
        EXPECT_EQ(Drawn(unknown), nullptr);
    }
    // The favor meter's records are not in the test's content either.
    Meter* favor = Make();
    favor->SetMeter(METER_TYPE_FAVOR, 0, 3, 0, nullptr);
    EXPECT_EQ(Drawn(favor), nullptr);
    EXPECT_EQ(favor->TooltipText(), nullptr);
    // A second miss at another size must not add a line: four calls without a record leave two
    // lines, one for currency and one for favor.
    favor->SetMeter(METER_TYPE_FAVOR, 1, 3, 0, nullptr);
    const auto lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("currency"), std::string::npos);
    EXPECT_NE(lines[1].find("favor"), std::string::npos);
    // Each call has one argument at the first value past its range and the other valid, so each
    // trips its own check.
    EXPECT_ASSERTION(favor->SetMeter(METER_TYPES, 0, 0, 0, nullptr), "meterType < METER_TYPES");
    EXPECT_ASSERTION(favor->SetMeter(0, METER_SIZES, 0, 0, nullptr), "meterSize < METER_SIZES");
}

TEST_F(MeterTest, TheIconSitsBesideOrAboveTheAmountAndTheNoIconStyleLeavesNoRoom) {
    Meter* right = Make();
    right->SetMeter(0, 1, 99, 0, nullptr);
    // The wide gap is what makes this meter's distance between icon and amount 5 instead of 2.
    Meter* left = Make(METER_STYLE_ICON_LEFT | METER_STYLE_WIDE_GAP);
    left->SetMeter(0, 1, 99, 0, nullptr);
    Meter* stacked = Make();
    stacked->SetMeter(0, 2, 99, 0, nullptr);
    Meter* bare = Make(METER_STYLE_NO_ICON);
    bare->SetMeter(0, 1, 99, 0, nullptr);
    Update();
    Update();
    // The three meters at size 1 show the same 99, so one text width serves for all of them.
    const Coord2f text = FrameGetNativeSize(right->Text());
    EXPECT_FLOAT_EQ(FrameGetNativeSize(right->m_frameId).x, text.x + 32 + 2);
    EXPECT_FLOAT_EQ(FrameGetNativeSize(left->m_frameId).x, text.x + 32 + 5);
    // Only the 32 of the icon goes; the gap of 2 stays in the native width.
    EXPECT_FLOAT_EQ(FrameGetNativeSize(bare->m_frameId).x, text.x + 2);
    EXPECT_EQ(Drawn(bare), nullptr);
    const Coord2f stackedText = FrameGetNativeSize(stacked->Text());
    EXPECT_FLOAT_EQ(FrameGetNativeSize(stacked->m_frameId).y, stackedText.y + 64 + 2);
    // Icon at the right with the amount at the left, or the other way; at
    // size 2 the icon heads the amount.
    EXPECT_FLOAT_EQ(FrameGetRect(right->Text()).x0, 0);
    EXPECT_FLOAT_EQ(right->IconBox(Coord2f{120, 80}).x1, 120);
    EXPECT_FLOAT_EQ(FrameGetRect(left->Text()).x1, 120);
    EXPECT_FLOAT_EQ(left->IconBox(Coord2f{120, 80}).x0, 0);
    const Rect2f top = stacked->IconBox(Coord2f{120, 80});
    EXPECT_FLOAT_EQ(top.y1, 80);
    // Centred over the amount: (120 - 64) / 2 = 28. The y axis runs upward, so the icon's top edge
    // is at 80 and the amount's bottom edge at 0.
    EXPECT_FLOAT_EQ(top.x0, 28);
    EXPECT_FLOAT_EQ(FrameGetRect(stacked->Text()).y0, 0);
}

}  // namespace
