/*
 * Feeds text commands to a CAvTest over a fake host and checks what the host was asked to do. A
 * test sets the host's answers (the files a search finds, the focus and selected views), passes
 * commands through Run and compares the calls the host wrote down. Those records grow over a test,
 * so the expected sizes are running totals unless the test clears a list. The command object keeps
 * its file lists after the first search, so the order of commands within a test matters.
 */
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Vara/AgentView/AvTest.h"
#include "tests/Vara/AgentView/AvGadgetFakes.h"

#include <gtest/gtest.h>

namespace {

using namespace AgentView;

// Character views stand for themselves by address: the host's answers are
// all the commands see of them.
CAvCharacter* const kFocus = reinterpret_cast<CAvCharacter*>(uintptr_t{0x1000});
CAvCharacter* const kTarget = reinterpret_cast<CAvCharacter*>(uintptr_t{0x2000});

class Host final : public IAvTestHost {
public:
    void ShowLine(const char16_t* text) override { lines.emplace_back(text); }
    // The pattern is counted but filters nothing: whatever a test puts in files answers the effect
    // search and the model search alike.
    void FindFiles(const char16_t* pattern, TArray<AvFoundFile>* out) override {
        ++searches[pattern];
        for (const std::u16string& path : files) {
            AvFoundFile& file = out->New();
            file = {};
            StrCopy(file.path, path.c_str(), 260);
        }
    }
    CAvCharacter* GetFocusCharacterView() override { return focus; }
    CAvCharacter* GetSelectedCharacterView() override { return selected; }
    void SetBobbleHead(bool on) override { bobble.push_back(on); }
    void SetEffectsEnabled(CAvCharacter* view, bool on) override { enabled.push_back({view, on}); }
    // One full record name is known, the moa under Quest Species; 0 stands for no record. The
    // names asked are kept in order so a test can check the folder sequence.
    uint32_t FindSpecies(const char16_t* name) override {
        asked.emplace_back(name);
        return std::u16string(name) == u"Vl2.Common.Species.Quest Species.Moa" ? 7 : 0;
    }
    void SetSpeciesOverride(CAvCharacter* view, uint32_t species) override { overrides.push_back({view, species}); }
    void ClearSpeciesOverride(CAvCharacter* view) override { cleared.push_back(view); }
    // The host keeps ownership and hands out a raw pointer, so the pointers in shownEffects and
    // applied stay good as long as the host lives.
    IAvModel* CreateModel(const char16_t* path) override {
        created.emplace_back(path);
        models.push_back(std::make_unique<avfake::Model>(path));
        return models.back().get();
    }
    void ShowEffectModel(IAvModel* model) override { shownEffects.push_back(model); }
    void ApplyModel(CAvCharacter* view, IAvModel* model) override { applied.push_back({view, model}); }

    std::vector<std::u16string> lines, files, asked, created;
    std::map<std::u16string, int> searches;
    CAvCharacter* focus = kFocus;
    CAvCharacter* selected = nullptr;
    std::vector<bool> bobble;
    std::vector<std::pair<CAvCharacter*, bool>> enabled;
    std::vector<std::pair<CAvCharacter*, uint32_t>> overrides;
    std::vector<CAvCharacter*> cleared;
    std::vector<std::unique_ptr<avfake::Model>> models;
    std::vector<IAvModel*> shownEffects;
    std::vector<std::pair<CAvCharacter*, IAvModel*>> applied;
};

class AvTestCommandTest : public testing::Test {
protected:
    void Run(const char16_t* text) { test.ProcessCommand(text); }
    Host host;
    // Declared after host because it is built with the host's address, and so it is also destroyed
    // first.
    CAvTest test{&host};
};

TEST_F(AvTestCommandTest, AnEmptyOrUnknownCommandShowsTheHelpAndKeywordsMatchInAnyCase) {
    // "effects" and "headx 1" begin with real keywords, which shows that the whole word has to
    // match and not just its start.
    for (const char16_t* text : {u"", u"   ", u"bogus", u"effects", u"headx 1"}) {
        host.lines.clear();
        Run(text);
        ASSERT_EQ(host.lines.size(), 1u);
        EXPECT_EQ(host.lines[0].rfind(u"AgentView commands:\n/.av effect", 0), 0u);
    }
    // Leading blanks are skipped and words after the keyword are ignored, so both lines toggle:
    // on, then off.
    host.lines.clear();
    Run(u"  HeAd");
    Run(u"HEAD ignored");
    EXPECT_TRUE(host.lines.empty());
    EXPECT_EQ(host.bobble, (std::vector<bool>{true, false}));
    EXPECT_FALSE(test.IsBobbleHead()) << "two toggles leave it as it was";
}

TEST_F(AvTestCommandTest, EffectNumbersPlayTheirEntryAndAnythingElseShowsHelpAndList) {
    host.files = {u"R:/Effect/Test/a/fire.tmdl2", u"R:/Effect/Test/b/ice.tmdl2", u"R:/Effect/Test/c.tmdl2"};
    // With three files the valid numbers are 1 to 3, so 0 and 4 sit just outside the range on
    // either side.
    for (const char16_t* text : {u"effect", u"effect 0", u"effect 4", u"EFFECT abc"}) {
        host.lines.clear();
        Run(text);
        ASSERT_EQ(host.lines.size(), 2u) << std::string(text, text + 8).c_str();
        EXPECT_EQ(host.lines[0].rfind(u"AgentView::Effect\n", 0), 0u);
        EXPECT_EQ(host.lines[1], u"Effect list:\n  1 - fire.tmdl2\n  2 - ice.tmdl2\n  3 - c.tmdl2");
    }
    EXPECT_EQ(host.searches[AVTEST_EFFECT_PATTERN], 1) << "the list is built on first use";

    host.lines.clear();
    Run(u"effect 2");
    Run(u"effect 0x3");
    EXPECT_TRUE(host.lines.empty());
    EXPECT_EQ(host.created, (std::vector<std::u16string>{u"R:/Effect/Test/b/ice.tmdl2", u"R:/Effect/Test/c.tmdl2"}));
    EXPECT_EQ(host.shownEffects.size(), 2u);

    // The created count stays at 2, so the command gives up before it makes a model, not merely
    // before it shows one.
    host.focus = nullptr;
    Run(u"effect 1");
    EXPECT_EQ(host.created.size(), 2u) << "nothing plays without a focus character";

    // A file that appears after the list was built is picked up by a refresh, which searches a
    // second time and then shows the new list.
    host.files.push_back(u"R:/Effect/Test/d.tmdl2");
    Run(u"effect Refresh");
    EXPECT_EQ(host.searches[AVTEST_EFFECT_PATTERN], 2);
    EXPECT_EQ(test.GetEffectCount(), 4u);
    EXPECT_EQ(host.lines.back().rfind(u"Effect list:", 0), 0u);
}

TEST_F(AvTestCommandTest, ListLinesAreCutAt63Characters) {
    host.files = {u"R:/Effect/Test/" + std::u16string(100, u'x') + u".tmdl2"};
    Run(u"effect refresh");
    const std::u16string& text = host.lines.at(0);
    const std::u16string line = text.substr(std::u16string(u"Effect list:").size());
    // The count includes the line break: "\n  1 - " takes 7 characters, which leaves 56 of the
    // name's x's and nothing of its extension.
    EXPECT_EQ(line.size(), 63u);
    EXPECT_EQ(line.rfind(u"\n  1 - xxx", 0), 0u);
}

TEST_F(AvTestCommandTest, EnableEffectsGoesToTheTargetOrTheFocusView) {
    // With nothing selected the focus view gets the switch; once a target is selected, the target
    // takes precedence.
    Run(u"enableeffects off");
    host.selected = kTarget;
    Run(u"enableeffects ON");
    EXPECT_EQ(host.enabled, (std::vector<std::pair<CAvCharacter*, bool>>{{kFocus, false}, {kTarget, true}}));
    Run(u"enableeffects maybe");
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_EQ(host.lines[0].rfind(u"AgentView::EnableEffects\n", 0), 0u);
    host.selected = host.focus = nullptr;
    Run(u"enableeffects on");
    EXPECT_EQ(host.enabled.size(), 2u);
    EXPECT_EQ(host.lines.size(), 1u) << "no view: nothing, not even help";
}

TEST_F(AvTestCommandTest, ShapeshiftAppliesModelsAndSpeciesToTheRightView) {
    host.files = {u"R:/Player/VLtest/moa.tmdl2", u"R:/Player/VLtest/golem.tmdl2"};
    // Target mode without a selection falls back to the focus view.
    Run(u"shapeshift TARGET 2");
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_EQ(host.applied[0].first, kFocus);
    EXPECT_EQ(host.created.back(), u"R:/Player/VLtest/golem.tmdl2");
    host.selected = kTarget;
    Run(u"shapeshift target 0x1");
    EXPECT_EQ(host.applied.back().first, kTarget);
    EXPECT_EQ(host.created.back(), u"R:/Player/VLtest/moa.tmdl2");

    // The target is still selected here, but without the word "target" the command goes to the
    // focus view.
    Run(u"shapeshift Moa");
    EXPECT_EQ(host.overrides, (std::vector<std::pair<CAvCharacter*, uint32_t>>{{kFocus, 7}}));
    // The quest folder is the thirteenth name asked, and its hit ends the search.
    EXPECT_EQ(host.asked.size(), 13u) << "folders in order until the first record";
    EXPECT_EQ(host.asked[0], u"Vl2.Common.Species.Cinematic Species.Moa");
    EXPECT_TRUE(host.lines.empty());

    // A name no folder knows is asked for once more without a folder, as the last try, before the
    // help and the list are shown.
    Run(u"shapeshift Nothing");
    EXPECT_EQ(host.asked.back(), u"Vl2.Common.Species.Nothing");
    ASSERT_EQ(host.lines.size(), 2u);
    EXPECT_EQ(host.lines[0].rfind(u"AgentView::Shapeshift\n", 0), 0u);
    EXPECT_EQ(host.lines[1], u"Model list:\n  1 - moa.tmdl2\n  2 - golem.tmdl2");
    Run(u"shapeshift 3");
    EXPECT_EQ(host.lines.size(), 4u) << "a number past the list shows the help";
    EXPECT_EQ(host.searches[AVTEST_MODEL_PATTERN], 1);
}

TEST_F(AvTestCommandTest, ShapeshiftClearRevertsOnlyAViewThatIsThere) {
    // A model number in target mode falls back to the focus view, but clear does not: without a
    // selection no view is reverted.
    Run(u"shapeshift target clear");
    EXPECT_TRUE(host.cleared.empty()) << "target mode without a selection does nothing";
    Run(u"shapeshift Clear");
    host.selected = kTarget;
    Run(u"shapeshift target CLEAR");
    EXPECT_EQ(host.cleared, (std::vector<CAvCharacter*>{kFocus, kTarget}));
    EXPECT_TRUE(host.lines.empty());
}

}  // namespace
