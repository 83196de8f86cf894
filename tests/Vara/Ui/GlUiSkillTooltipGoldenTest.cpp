// The skill tooltip drawn through the OpenGL back end with the generated
// interface art, read back and compared with a PNG golden at 2/255 a
// channel (VL_UPDATE_GOLDENS=1 writes it again): a skill's name and its
// description, then its facts in their sort order worked out for nobody
// (the plain source), each after its icon: three hits of the least damage
// (its kind's icon), the bleeding it leaves for three seconds (the buff's
// icon, with its two stacks counted over the icon's corner) and its range.

#include <cstring>
#include <initializer_list>

#include "Core/Basics/Bytes.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFactText.h"
#include "Vara/Ui/Widgets/SkillDescription/SdRoot.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkill.h"
#include "tools/ContentServer/ContentSet.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

using namespace ContentSchema;

constexpr uint32_t TT_NAME = 901, TT_TEXT = 902, TT_RANGE = 903, TT_BLEEDING = 904, TT_FLARE = 905, TT_FLARE_TEXT = 906;

uint32_t TtAlloc(uint32_t bytes) { return ContentArenaAlloc(bytes); }
void TtPut(uint32_t at, uint32_t value) { BytesStoreLe32(ContentArenaRange(at, 4), value); }

// A text of the arena holding the icon's file name (0 for none).
uint32_t TtIconText(uint32_t fileId) {
    if (!fileId)
        return 0;
    const CtlArtName name = CtlArtFileName(fileId);
    const uint32_t at = TtAlloc(sizeof name.chars);
    for (uint32_t i = 0; i < 4; ++i)
        BytesStoreLe16(ContentArenaRange(at + 2 * i, 2), name.chars[i]);
    return at;
}

// A skill with a description block of the name and text ids and facts.
uint32_t TtSkillRecord(uint32_t name, uint32_t text, bool buff, uint32_t icon = 0) {
    const uint32_t skill = TtAlloc(SKILL_RECORD_BYTES);
    const uint32_t description = TtAlloc(DESCRIPTION_BYTES);
    TtPut(description + DESCRIPTION_NAME_TEXT, name);
    TtPut(description + DESCRIPTION_TEXT, text);
    TtPut(skill + SKILL_DESCRIPTION, description);
    TtPut(skill + SKILL_ICON_FILE, TtIconText(icon));
    if (buff)
        TtPut(skill + SKILL_BUFF, TtAlloc(16));
    return skill;
}

struct TtTestFact {
    uint32_t head[3];  // data type, label, sort key
    struct {
        uint32_t type, value;
    } cells[3];
    uint32_t kindIcon = 0;
};

void TtFacts(uint32_t skill, std::initializer_list<TtTestFact> facts) {
    const uint32_t entries = TtAlloc(static_cast<uint32_t>(facts.size()) * FACT_BYTES);
    uint32_t at = entries;
    for (const TtTestFact& fact : facts) {
        const auto& head = fact.head;
        const auto& cells = fact.cells;
        TtPut(at + FACT_DATA_TYPE, head[0]);
        TtPut(at + FACT_LABEL_TEXT, head[1]);
        TtPut(at + FACT_SORT_KEY, head[2]);
        TtPut(at + FACT_KIND_ICON_FILE, TtIconText(fact.kindIcon));
        for (uint32_t i = 0; i < 3; ++i) {
            TtPut(at + FACT_CELLS + i * FACT_CELL_BYTES, cells[i].type);
            TtPut(at + FACT_CELLS + i * FACT_CELL_BYTES + 4, cells[i].value);
        }
        at += FACT_BYTES;
    }
    const uint32_t description = BytesLoadLe32(ContentArenaRange(skill + SKILL_DESCRIPTION, 4));
    TtPut(description + DESCRIPTION_FACTS, entries);
    TtPut(description + DESCRIPTION_FACT_COUNT, static_cast<uint32_t>(facts.size()));
}

uint32_t TtBits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

class GlUiSkillTooltipGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        static const struct {
            uint32_t id;
            const char16_t* text;
        } TEXTS[] = {
            {47494, u"%str1%: %str2%"}, {49626, u"%str1% (%str2%s)"}, {129853, u"%str1% (%num1%x)"},
            {47760, u"%num1%"}, {48366, u"Damage"}, {48645, u"%num1%"}, {49780, u"%num1%"}, {49789, u""},
            {49787, u"%str1%"}, {49800, u"?"}, {TT_NAME, u"Bolt"},
            {TT_TEXT, u"Hurl a bolt of force at your foe, opening a wound that bleeds."}, {TT_RANGE, u"Range"},
            {TT_BLEEDING, u"Bleeding"}, {141456, u"Area"}, {73000, u"Single target"}, {TT_FLARE, u"Flare"},
            {TT_FLARE_TEXT, u"Set the ground ablaze."},
            {Ui::SD_ROOT_TEXT_VARIANT_COUNTER, u"%str1%: related skill %num1% of %num2%"},
        };
        for (const auto& t : TEXTS)
            m_strings.Set(0, t.id, t.text);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_tooltip);
        FrameUpdate(0, 0, 0);
    }
    uint32_t m_tooltip = 0;
};

TEST_F(GlUiSkillTooltipGolden, NameDescriptionAndFactsInTheirOrder) {
    ASSERT_TRUE(ContentArenaStartup());
    const uint32_t bleeding = TtSkillRecord(TT_BLEEDING, 0, true, CONTENT_SET_ICON_BLEEDING);
    const uint32_t bolt = TtSkillRecord(TT_NAME, TT_TEXT, false, CONTENT_SET_ICON_BOLT);
    TtFacts(bolt, {{{4, TT_RANGE, 20}, {{Ui::SD_CELL_NUMBER, TtBits(600)}, {0, 0}, {0, 0}}, CONTENT_SET_ICON_FACT_RANGE},
                 {{11, 0, 0},
                  {{Ui::SD_CELL_INTEGER, 180}, {Ui::SD_CELL_NUMBER, TtBits(1)}, {Ui::SD_CELL_INTEGER, 3}},
                  CONTENT_SET_ICON_FACT_DAMAGE},
                 {{2, 0, 10}, {{Ui::SD_CELL_INTEGER, 2}, {Ui::SD_CELL_SKILL, bleeding}, {Ui::SD_CELL_DURATION, 3000}}}});
    TtPut(bolt + SKILL_AREA_TYPE, 0 + 1);  // a single target, after the facts
    m_tooltip = CtlTooltipCreate(FrameGetRootId(), 30, CtlTooltipContent{0, Ui::TtSkillProc, nullptr});
    Ui::TtSkill* content = Ui::TtSkillGet(CtlTooltipGetContentFrame(m_tooltip));
    ASSERT_NE(content, nullptr);
    content->SetSkillDef(nullptr, ContentArenaRange(bolt, SKILL_RECORD_BYTES));
    FrameSetPosSize(m_tooltip, Coord2f{40, 10}, Coord2f{330, 230});
    FrameUpdate(0.1f, 0, 0);
    FrameUpdate(0.5f, 0, 0);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-skill-tooltip"));
}

// A skill with two related skills: its own page counts them, and the page
// of the first (Bolt) follows 10 below it in the same look.
TEST_F(GlUiSkillTooltipGolden, ARelatedSkillsPageFollowsTheSkillsPageWhichCountsThem) {
    ASSERT_TRUE(ContentArenaStartup());
    const uint32_t bolt = TtSkillRecord(TT_NAME, TT_TEXT, false, CONTENT_SET_ICON_BOLT);
    TtFacts(bolt, {{{4, TT_RANGE, 20}, {{Ui::SD_CELL_NUMBER, TtBits(600)}, {0, 0}, {0, 0}}, CONTENT_SET_ICON_FACT_RANGE}});
    const uint32_t flare = TtSkillRecord(TT_FLARE, TT_FLARE_TEXT, false, CONTENT_SET_ICON_FLARE);
    const uint32_t ability = TtAlloc(ABILITY_BYTES);
    TtPut(flare + SKILL_ABILITY, ability);
    const uint32_t slots = TtAlloc(8);
    TtPut(slots, bolt);
    TtPut(slots + 4, flare);
    const uint32_t list = TtAlloc(RELATED_BYTES);
    TtPut(list + RELATED_SKILLS, slots);
    TtPut(list + RELATED_SKILL_COUNT, 2);
    TtPut(ability + ABILITY_RELATED_SKILLS, list);
    m_tooltip = CtlTooltipCreate(FrameGetRootId(), 30, CtlTooltipContent{0, Ui::TtSkillProc, nullptr});
    Ui::TtSkill* content = Ui::TtSkillGet(CtlTooltipGetContentFrame(m_tooltip));
    ASSERT_NE(content, nullptr);
    content->SetSkillDef(nullptr, ContentArenaRange(flare, SKILL_RECORD_BYTES));
    FrameSetPosSize(m_tooltip, Coord2f{40, 10}, Coord2f{330, 300});
    FrameUpdate(0.1f, 0, 0);
    FrameUpdate(0.5f, 0, 0);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-skill-tooltip-related"));
}

}  // namespace
