// The creation's preview over a recording composite: what a rebuild
// refreshes and what it dresses again, the pieces hidden without their
// flag, the undressed body, the back item, the dyes, the skin tint, and the
// parts that faulty content leaves off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Vara/Param/Param.h"
#include "Vara/World/CharCreate/CcContext.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestRandom.h"

namespace CharCreate {
namespace cc_preview_test {
namespace {

// Bits 0 to 4 and bit 14, 0x401F together. The same mask goes into both questions and into each of
// their options.
constexpr uint32_t ALL = 0x1F | (1u << 14);
constexpr uint32_t RANGER = 4, GROVAK = 1;
// The second number is the answer's id, as GetAnswerItem receives it: 11 and 21 lead to an item
// there, 10 and 20 to none.
const CcOption RANGER_OPTIONS[] = {{ALL, 10}, {ALL, 11}};
const CcOption LEGION_OPTIONS[] = {{ALL, 20}, {ALL, 21}};
const CcQuestion QUESTIONS[] = {
    {u"Profession Ranger", RANGER_OPTIONS, 2, ALL, 0},
    {u"Legion", LEGION_OPTIONS, 2, ALL, 1},
};
// GetQuestionnaire hands out the address of this object and the tests pass SetAnswer pointers into
// its arrays, so all of it has to outlive the fixture.
const CcQuestionnaire QUESTIONNAIRE = {QUESTIONS, 2};

uint64_t Tok(const char* name) { return Token64(name).Bits(); }
// Turns a token back into its text, so that the expected calls can be written with readable names
// instead of numbers.
std::string Name(uint64_t token) {
    char text[32];
    Token64::ToString(text, sizeof text, Token64(token));
    return text;
}

// The braces fill CcItem by position and must follow its member order. A plain piece has no
// extension and no effect file; the fault test sets those members afterwards.
CcItem Armor(uint32_t type, const char* skin) { return CcItem{CC_ITEM_ARMOR, type, true, Tok(skin), 0, nullptr, 0, nullptr}; }
CcItem Back(const char16_t* file) { return CcItem{CC_ITEM_BACK, 0, false, 0, 0, nullptr, 0, file}; }

// Fixed content whose public members a test changes before a build. The context gets a plain
// pointer to it, so it has to stay alive until TearDown takes it away.
class CContent final : public ICharCreateContent {
public:
    // The starter set: a coat (type 0) and the head pieces 3, 6 and 7.
    CcItem coat = Armor(0, "coat"), helm = Armor(3, "helm"), cape = Armor(6, "cape"), mask = Armor(7, "mask");
    // Each entry pairs an item with its equipment slot. The entries point at members of this same
    // object, so a copied CContent would still refer to the original's items. Helm and mask share
    // slot 5.
    std::vector<CcStarterItem> starter = {{&coat, 2}, {&helm, 5}, {&cape, 7}, {&mask, 5}};
    // Answer 11's profession item and answer 21's item of slot 10.
    CcItem professionItem = Back(u"quiver");
    CcItem raceItem = Back(u"banner");
    bool skinTint = true;

    unsigned CountQuestionnaires() override { return 1; }
    const CcQuestionnaire* GetQuestionnaire() override { return &QUESTIONNAIRE; }
    unsigned GetPresets(uint32_t, uint32_t, const CcPreset** presets) override {
        *presets = nullptr;
        return 0;
    }
    // Level 1 tells a normal build from a starter-only one, which asks for the set at level 0;
    // both show up in levels.
    uint32_t GetDefaultLevel(uint32_t, bool, bool, bool) override { return 1; }
    bool CheckAppearance(uint32_t, const uint8_t*, int32_t* bad) override {
        *bad = -1;
        return true;
    }
    bool HasSlider(uint32_t, uint32_t, uint32_t) override { return false; }
    bool IsColor(uint32_t) override { return true; }
    // Dyes exist for slot 2 alone, the coat's. The third channel carries a colour, 103, but is
    // marked unused, so the coat is expected with 0 there: "101,0,104".
    bool GetArmorSkin(uint32_t equipSlot, CcArmorSkin* skin) override {
        if (equipSlot != 2)
            return false;
        *skin = {{101, 102, 103, 104}, {true, true, false, true}};
        return true;
    }
    // The result points into the vector's storage and holds until starter is assigned again. The
    // tests that replace the set do so before their first build.
    unsigned GetStarterSet(uint32_t, uint32_t, uint32_t, uint32_t level, bool, bool, bool,
                           const CcStarterItem** items) override {
        levels.push_back(level);
        *items = starter.data();
        return static_cast<unsigned>(starter.size());
    }
    // Returns the address of a member, so a test that assigns professionItem changes what the next
    // build gets for answer 11. Any other pair of answer and slot has no item.
    const CcItem* GetAnswerItem(uint32_t answerId, uint32_t equipSlot) override {
        if (answerId == 11 && equipSlot == CC_PROFESSION_ITEM_SLOT)
            return &professionItem;
        if (answerId == 21 && equipSlot == 10)
            return &raceItem;
        return nullptr;
    }
    // The first value, 7, is the number that the "body" lines show after the token.
    bool GetBaseMaterial(uint32_t, uint32_t, CcMaterial* material) override {
        *material = CcMaterial{{7, 0, 0, 0}, 1.0f};
        return true;
    }
    // The colour index becomes the green part, which ties the tint to the appearance value: 64 of
    // 255 prints as 0.25 and 128 as 0.50. With skinTint off the colour is still written, but the
    // result says there is none.
    bool GetSkinColor(uint32_t, uint32_t, uint32_t index, uint8_t rgb[3]) override {
        rgb[0] = 255, rgb[1] = static_cast<uint8_t>(index), rgb[2] = 0;
        return skinTint;
    }

    // One entry for each GetStarterSet call, so its length also shows how often a build asks for
    // the set.
    std::vector<uint32_t> levels;
};

// Every call as a line; attached models are numbered from 1.
class CRecorder final : public ICcPreviewBuilder {
public:
    std::vector<std::string> calls;
    // Makes AttachModel fail without leaving a line, as if the model's file could not be found.
    bool missingFiles = false;

    bool NewComposite(const uint8_t*) override { return Say("new"), true; }
    void ReleaseComposite() override { Say("release"); }
    void UpdateAppearance(const uint8_t*) override { Say("look"); }
    // Prints the first value of channels 0, 2 and 3. Channel 1 is left out, so a change to it does
    // not show in the lines.
    void AddPart(uint64_t token, const CcMaterial (&materials)[CHAR_COLOR_SLOTS]) override {
        Say("add " + Name(token) + " " + std::to_string(materials[0].values[0]) + "," +
            std::to_string(materials[2].values[0]) + "," + std::to_string(materials[3].values[0]));
    }
    void RemovePart(uint64_t token) override { Say("remove " + Name(token)); }
    bool TakesNoDye(uint64_t token) override { return token == Tok("mask"); }
    void SetBodyMaterial(uint64_t token, const CcMaterial& material) override {
        Say("body " + Name(token) + " " + std::to_string(material.values[0]));
    }
    // The handle is the running count cast to a pointer. Counting starts at 1, so a success is not
    // null, and a number is not used twice, so "detach 2" names exactly the second model attached.
    void* AttachModel(const char16_t* file, uint64_t point) override {
        if (missingFiles)
            return nullptr;
        std::string name;
        // Cutting each char16_t down to a char is enough for the plain ASCII names used here.
        for (; *file; ++file)
            name += static_cast<char>(*file);
        Say("attach " + name + (point == CC_BACK_ATTACH_POINT ? " back" : " " + Name(point)));
        return reinterpret_cast<void*>(++m_models);
    }
    void DetachModel(void* model) override { Say("detach " + std::to_string(reinterpret_cast<uintptr_t>(model))); }
    void FinishLoading() override { Say("finish"); }
    void ApplyChanges() override { Say("apply"); }
    // Prints the green part and the fourth value, the strength. Red and blue are not part of the
    // line.
    void SetShaderParam(uint32_t hash, const float (&value)[4]) override {
        char text[64];
        std::snprintf(text, sizeof text, "tint %08x %.2f %.2f", hash, value[1], value[3]);
        Say(text);
    }
    // The builder stands for its own model, which lets Build check that the pointer handed out
    // came from here.
    void* GetModel() override { return this; }

    // Moving the vector out leaves it empty, so each Take returns what was called since the one
    // before.
    std::vector<std::string> Take() { return std::move(calls); }

private:
    void Say(std::string line) { calls.push_back(std::move(line)); }
    uintptr_t m_models = 0;
};

using Calls = std::vector<std::string>;

class CcPreviewTest : public TestPlatformFixture {
protected:
    // Content and builder must be in place before Begin. The context is shared, so Release first
    // drops whatever an earlier test left in it. The appearance values come after race and sex
    // because changing either one resets them.
    void SetUp() override {
        TestPlatformFixture::SetUp();
        TestRandomStartup();
        CharCreateSetContent(&m_content);
        CharCreateSetPreviewBuilder(&m_builder);
        m_cc = CharCreateContext();
        m_cc->Release();
        ASSERT_TRUE(m_cc->Begin());
        ASSERT_TRUE(m_cc->SetProfession(RANGER));
        ASSERT_TRUE(m_cc->SetRace(GROVAK));
        ASSERT_TRUE(m_cc->SetSex(0));
        m_cc->SetAppearance(0, 51);   // the tint's strength: 0.40
        m_cc->SetAppearance(37, 64);  // the skin colour's green: 0.25
        // Both first answers have no item, so a test starts without a back item and picks the
        // second option when it wants one.
        m_cc->SetAnswer(&QUESTIONS[0], &RANGER_OPTIONS[0]);
        m_cc->SetAnswer(&QUESTIONS[1], &LEGION_OPTIONS[0]);
    }
    // Release still calls the builder to detach models and drop the composite, so it has to run
    // before the builder and the content are taken away.
    void TearDown() override {
        m_cc->Release();
        CharCreateSetPreviewBuilder(nullptr);
        CharCreateSetContent(nullptr);
        TestPlatformFixture::TearDown();
    }
    // Returns all calls since the last Take, including those that setters made between two builds.
    // A failed expectation here does not stop the test.
    Calls Build(uint32_t flags, bool forceNew = false, bool forceRebuild = false) {
        void* model = nullptr;
        EXPECT_TRUE(m_cc->BuildModel(&model, flags, forceNew, forceRebuild));
        EXPECT_EQ(model, &m_builder);
        return m_builder.Take();
    }

    CContent m_content;
    CRecorder m_builder;
    CCharCreateContext* m_cc = nullptr;
};

// The line for the values set in SetUp: green 64 gives 0.25, and 51 gives the strength 0.40. A
// test that changes race or sex has to set both again to expect it.
const std::string TINT = "tint e5a19c88 0.25 0.40";
const uint32_t DRESSED = CC_BUILD_DRESS | CC_BUILD_SHOW_HEAD_PIECES;

// The lines show which path a build took: a new composite starts with "new" and has a "finish", a
// reused one starts with "look" and has none. Both end with "apply", "look" and the tint.
TEST_F(CcPreviewTest, ARebuildWithTheSameKeyAndFlagsOnlyRefreshesTheLookAndTint) {
    // The coat takes the armour's dyes of slot 2 (channel 2 unused); the
    // mask takes none.
    EXPECT_EQ(Build(DRESSED), (Calls{"new", "add coat 101,0,104", "add helm 0,0,0", "add cape 0,0,0",
                                     "add mask 0,0,0", "finish", "apply", "look", TINT}));
    // No part is removed or added, since neither the model's key nor the flags moved since the
    // last build.
    EXPECT_EQ(Build(DRESSED), (Calls{"look", "apply", "look", TINT}));
    // A flag bit above the low four changes nothing either.
    EXPECT_EQ(Build(DRESSED | 0x10), (Calls{"look", "apply", "look", TINT}));
    // Bit 0 changed: dressed again, the head pieces off.
    EXPECT_EQ(Build(CC_BUILD_DRESS), (Calls{"look", "remove coat", "remove helm", "remove cape", "remove mask",
                                            "add coat 101,0,104", "apply", "look", TINT}));
    // The list has one token per armour type, indexed by type and not by slot; 0 marks a type that
    // is not worn.
    TArray<uint64_t> equip;
    m_cc->GetEquipTokens(&equip);
    EXPECT_EQ(equip.Count(), CC_ARMOR_TYPES);
    EXPECT_EQ(equip[0], Tok("coat"));
    EXPECT_EQ(equip[3], 0u);  // hidden
    EXPECT_FALSE(m_cc->GetArmorPart(3).shown);
    // FindArmorPart takes an equipment slot while GetArmorPart takes an armour type: slot 2 holds
    // the coat, type 0. No piece of the set is worn in slot 4.
    EXPECT_EQ(m_cc->FindArmorPart(2), &m_cc->GetArmorPart(0));
    EXPECT_EQ(m_cc->FindArmorPart(4), nullptr);
    // forceRebuild dresses again at the same flags; forceNew makes a new composite.
    EXPECT_EQ(Build(CC_BUILD_DRESS, false, true),
              (Calls{"look", "remove coat", "add coat 101,0,104", "apply", "look", TINT}));
    // There are no "remove" lines, because the old composite is released whole and its parts go
    // with it.
    EXPECT_EQ(Build(CC_BUILD_DRESS, true),
              (Calls{"release", "new", "add coat 101,0,104", "finish", "apply", "look", TINT}));
    // Another race is another model: a new composite too.
    ASSERT_TRUE(m_cc->SetRace(3));
    EXPECT_EQ(Build(CC_BUILD_DRESS).front(), "release");
    // The tint follows the skin colour; without a tint nothing is set.
    m_cc->SetAppearance(37, 128);
    // With a model built, SetAppearance reaches the builder at once, without another Build. The
    // strength is 0.00 because the race change dropped the 51 from SetUp.
    EXPECT_EQ(m_builder.Take(), (Calls{"look", "tint e5a19c88 0.50 0.00"}));
    // Without a skin colour the change of appearance makes no builder call at all, not even
    // "look".
    m_content.skinTint = false;
    m_cc->SetAppearance(0, 10);
    EXPECT_TRUE(m_builder.Take().empty());
}

// Without the dress bit the build sets the body's material in place of armour, and the quiver of
// answer 11 stays unattached.
TEST_F(CcPreviewTest, UndressedTheBodyTakesItsPlainMaterialAndNothingIsAttached) {
    m_cc->SetAnswer(&QUESTIONS[0], &RANGER_OPTIONS[1]);  // a quiver on the back when dressed
    EXPECT_EQ(Build(0), (Calls{"new", "body bodyskin 7", "finish", "apply", "look", TINT}));
    ASSERT_TRUE(m_cc->SetSex(1));
    // The sex change reset both values; they are set again so that TINT still matches.
    m_cc->SetAppearance(0, 51);
    m_cc->SetAppearance(37, 64);
    // A model already exists, so the setters above called the builder. Those lines are thrown away
    // to keep them out of the next Build's result.
    m_builder.Take();
    // Sex 1 is another model, hence the new composite, and its body takes the material under two
    // tokens, "bodyskinf" first.
    EXPECT_EQ(Build(0), (Calls{"release", "new", "body bodyskinf 7", "body bodyskin 7", "finish", "apply", "look",
                               TINT}));
    // Dressed, then undressed again: every part and the back item leave.
    Calls dressed = Build(CC_BUILD_DRESS);
    EXPECT_NE(std::find(dressed.begin(), dressed.end(), "attach quiver back"), dressed.end());
    // Of the armour just the coat has to leave, since the build before hid the head pieces. Model
    // 1 is the quiver.
    EXPECT_EQ(Build(0), (Calls{"look", "remove coat", "detach 1", "body bodyskinf 7", "body bodyskin 7", "apply",
                               "look", TINT}));
    TArray<uint64_t> equip;
    m_cc->GetEquipTokens(&equip);
    for (uint64_t token : equip)
        EXPECT_EQ(token, 0u);
}

// Follows one set of choices through a normal and a starter-only build, where the model numbers
// show which back item is on.
TEST_F(CcPreviewTest, TheLastBackItemWinsAndTheStarterSetIgnoresOverrides) {
    // Colour 500 for slot 2, channel 0 takes the place of the skin's 101 in the normal build;
    // channels 2 and 3 keep their 0 and 104.
    ASSERT_TRUE(m_cc->SetArmorColor(500, 2, 0));
    m_cc->SetAnswer(&QUESTIONS[0], &RANGER_OPTIONS[1]);
    m_cc->SetAnswer(&QUESTIONS[1], &LEGION_OPTIONS[1]);
    // The coat alone keeps the expected lines short; the head pieces have no part in this test.
    m_content.starter = {{&m_content.coat, 2}};
    // The race question's banner replaces the profession's quiver.
    EXPECT_EQ(Build(CC_BUILD_DRESS), (Calls{"new", "attach quiver back", "detach 1", "attach banner back",
                                            "add coat 500,0,104", "finish", "apply", "look", TINT}));
    // Bit 2: the level-0 set, no profession item, the skin's own colours.
    EXPECT_EQ(Build(CC_BUILD_DRESS | CC_BUILD_STARTER_ONLY),
              (Calls{"look", "remove coat", "detach 2", "attach banner back", "add coat 101,0,104", "apply", "look",
                     TINT}));
    // One set per build: level 1 from GetDefaultLevel, then level 0 for the starter-only one.
    EXPECT_EQ(m_content.levels, (std::vector<uint32_t>{1, 0}));
    // Release lets everything go.
    m_cc->Release();
    // The back item, by now the third model, is detached while its composite still exists.
    EXPECT_EQ(m_builder.Take(), (Calls{"detach 3", "release"}));
    // Starts as a real pointer, so the null afterwards proves that a failed BuildModel clears its
    // output.
    void* model = &m_builder;
    EXPECT_FALSE(m_cc->BuildModel(&model, CC_BUILD_DRESS, false, false));
    EXPECT_EQ(model, nullptr);
}

// Each item breaks in its own way and the build must still succeed with the rest: an extension
// kind it does not take, a slot of 0, and a type without a slot.
TEST_F(CcPreviewTest, ContentFaultsLeaveTheirPartOff) {
    CcItem glowing = Armor(1, "glowgloves");
    glowing.extensionKind = CC_EXTENSION_EFFECT_MODEL;
    glowing.effectFile = u"sparks";
    glowing.effectAttachPoint = Tok("hand");
    // Extension kind 3 leaves the boots off, so type 2 is expected as not shown.
    CcItem odd = Armor(2, "boots");
    odd.extensionKind = 3;
    CcItem beltless = Armor(4, "belt");
    m_content.starter = {{&glowing, 6}, {&odd, 4}, {&m_content.coat, 0}};  // slot 0: not dressed
    m_content.professionItem = beltless;                                  // type 4 has no slot
    m_cc->SetAnswer(&QUESTIONS[0], &RANGER_OPTIONS[1]);
    // Has to exist before the first build, or that build's message about type 4 would be missed.
    CLogCapture log;
    // The effect model is attached before its gloves are added, so a failed attach can still keep
    // the gloves off.
    EXPECT_EQ(Build(CC_BUILD_DRESS), (Calls{"new", "attach sparks hand", "add glowgloves 0,0,0", "finish", "apply",
                                            "look", TINT}));
    EXPECT_FALSE(m_cc->GetArmorPart(2).shown);
    EXPECT_EQ(m_cc->GetArmorPart(4).token, 0u);
    // A missing effect model leaves the gloves off.
    m_builder.missingFiles = true;
    // The flags are the same as before, so the rebuild must be forced for the set to be dressed
    // again. The old gloves and model 1 leave first, and the failed attach adds nothing.
    EXPECT_EQ(Build(CC_BUILD_DRESS, false, true),
              (Calls{"look", "remove glowgloves", "detach 1", "apply", "look", TINT}));
    EXPECT_FALSE(m_cc->GetArmorPart(1).shown);
    // The two messages come from different builds, so the whole log is searched for a part of
    // each.
    bool slotless = false, missing = false;
    for (const std::string& line : CLogCapture::Take()) {
        slotless |= line.find("armour type 4 has no equipment slot") != std::string::npos;
        missing |= line.find("effect model of armour type 1 is missing") != std::string::npos;
    }
    EXPECT_TRUE(slotless);
    EXPECT_TRUE(missing);
    // Type 7 maps to slot 5, the one the starter set gives the mask.
    EXPECT_EQ(ArmorTypeToEquipSlot(7), 5u);
    EXPECT_EQ(ArmorTypeToEquipSlot(4), CC_NO_EQUIP_SLOT);
}

}  // namespace
}  // namespace cc_preview_test
}  // namespace CharCreate
