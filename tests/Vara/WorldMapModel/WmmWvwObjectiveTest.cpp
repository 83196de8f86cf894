// WvW objectives: the team colour, the state and guild badges per renderer,
// highlight and rotation, and the objectives the context makes on WvW maps.

#include <cmath>

#include "Vara/WorldMapModel/WmmWvwObjective.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

namespace wmmtest {
namespace {

using WmmWvwObjectiveTest = WmmTest;

const int s_keep = 0;  // the objective's definition: any record address
// Only the address serves as the key: the claimables are looked up by this pointer, and the int
// behind it is never read here.
const void* const DEF = &s_keep;

// Only the first word of the guild's id is filled in, the other three stay zero, so a guildWord of
// 0 gives an all-zero claim, which the guild badge takes as unclaimed.
WmmWvwClaimable Claim(uint32_t state, uint32_t guildWord, const char16_t* name = nullptr, bool mine = false) {
    return {state, {guildWord, 0, 0, 0}, name, mine};
}

// States 0 to 3 select texture 17621958 + state (state 2 gives 17621960). State 4 keeps its badge
// on the renderer but transparent, whereas an objective with no claimable has its badge not added
// at all.
TEST_F(WmmWvwObjectiveTest, TheStateBadgeFollowsTheClaimablesState) {
    struct Case {
        bool claimable;
        uint32_t state;
        bool added;
        uint32_t texture;
    };
    const Case cases[] = {
        {true, 0, true, 17621958}, {true, 2, true, 17621960},  {true, 3, true, 17621961},
        {true, 4, true, WMM_TEXTURE_TRANSPARENT},              {false, 0, false, WMM_TEXTURE_TRANSPARENT},
    };
    for (const Case& c : cases) {
        // The fake game is shared by all the cases, so without this the last one would still find
        // the claimable of the case before it.
        game.claimables.clear();
        if (c.claimable)
            game.claimables[DEF] = Claim(c.state, 0);
        FakeRenderer panel;
        {
            // The inner block ends the objective's life before the live quads are counted, while
            // the panel it drew on is still there.
            WmmWvwObjective objective(&game, {DEF, 2});
            objective.AddRenderer(&panel, 10, 0.0f);
            objective.ShowOnRenderer(&panel);
            const WmmWvwBadge* badge = objective.GetBadge(&panel, WmmWvwBadge::STATE);
            ASSERT_NE(badge, nullptr);
            EXPECT_EQ(badge->IsAdded(), c.added) << c.state;
            EXPECT_EQ(badge->GetTexture(), c.texture) << c.state;
            if (c.added) {
                EXPECT_EQ(panel.items.at(const_cast<WmmWvwBadge*>(badge)), 11u);  // one above the icon
            }
            if (c.texture == WMM_TEXTURE_TRANSPARENT) {
                // The badge has a quad even when it isn't added, so the colour can be checked in
                // both transparent cases.
                EXPECT_EQ(badge->GetRendererModel(&panel)->GetColor(), 0u);
            }
            objective.RemoveRenderer(&panel);
        }
        EXPECT_EQ(CWmmQuad::GetLiveCount(), 0u);
    }
}

// The texture follows the name first, then whether the guild is the player's own, then falls back
// to the common one, which a null name gets too. It is chosen even when unclaimed; the claim
// decides only whether the badge is added.
TEST_F(WmmWvwObjectiveTest, TheGuildBadgeShowsOnlyWhileAGuildHoldsTheClaim) {
    struct Case {
        WmmWvwClaimable claim;
        bool added;
        uint32_t texture;
    };
    const Case cases[] = {
        {Claim(1, 0, u"Tolmerin"), false, WMM_TEXTURE_WVW_GUILD_TOLMERIN},  // unclaimed: no badge
        {Claim(1, 5, u"Tolmerin", true), true, WMM_TEXTURE_WVW_GUILD_TOLMERIN},
        {Claim(1, 5, u"tolmerin", true), true, WMM_TEXTURE_WVW_GUILD_OWN},  // exact name only
        {Claim(1, 5, u"Tolmerins"), true, WMM_TEXTURE_WVW_GUILD_OTHER},
        {Claim(1, 5), true, WMM_TEXTURE_WVW_GUILD_OTHER},
    };
    for (const Case& c : cases) {
        game.claimables[DEF] = c.claim;
        FakeRenderer a, b;
        WmmWvwObjective objective(&game, {DEF, 2});
        for (FakeRenderer* panel : {&a, &b}) {
            objective.AddRenderer(panel, 10, 0.0f);
            objective.ShowOnRenderer(panel);
            const WmmWvwBadge* badge = objective.GetBadge(panel, WmmWvwBadge::GUILD);
            EXPECT_EQ(badge->IsAdded(), c.added);
            EXPECT_EQ(badge->GetTexture(), c.texture);
        }
        // The claim is lost: every renderer's badge goes.
        game.claimables[DEF].claim[0] = 0;
        // A single call has to reach the badges on both renderers, as the claim belongs to the
        // objective and not to a panel.
        objective.OnClaimChanged();
        EXPECT_FALSE(objective.GetBadge(&a, WmmWvwBadge::GUILD)->IsAdded());
        EXPECT_FALSE(objective.GetBadge(&b, WmmWvwBadge::GUILD)->IsAdded());
        objective.RemoveRenderer(&a);
        objective.RemoveRenderer(&b);
    }
}

TEST_F(WmmWvwObjectiveTest, HighlightAndRotationScaleAndTurnTheBadges) {
    game.claimables[DEF] = Claim(2, 5);
    game.objectivePosition = {100.0f, 200.0f};
    FakeRenderer panel, other;
    WmmWvwObjective objective(&game, {DEF, 2});
    objective.AddRenderer(&panel, 0, 0.0f);
    objective.AddRenderer(&other, 0, 0.0f);
    objective.ShowOnRenderer(&panel);
    // The pointer is kept through the highlight and the rotation below, so the badge must be moved
    // in place and not made anew.
    const WmmWvwBadge* guild = objective.GetBadge(&panel, WmmWvwBadge::GUILD);
    EXPECT_EQ(guild->GetPosition().x, 110.0f);
    EXPECT_EQ(guild->GetPosition().y, 210.0f);
    objective.SetHighlighted(&panel, true);
    // Highlighting scales by 1.2: the icon goes from 32 to 38.4, the state badge's offset from -12
    // to -14.4 and the guild badge's from 10 to 12.
    EXPECT_FLOAT_EQ(objective.GetSize(&panel).x, 38.4f);
    EXPECT_FLOAT_EQ(objective.GetSize(&other).x, 32.0f);  // per renderer
    EXPECT_FLOAT_EQ(objective.GetBadge(&panel, WmmWvwBadge::STATE)->GetPosition().y, 200.0f - 14.4f);
    EXPECT_FLOAT_EQ(guild->GetPosition().x, 112.0f);
    // The highlight goes off first so that the turn below starts from the plain offset of 10 and
    // not 12.
    objective.SetHighlighted(&panel, false);
    objective.SetRotation(&panel, 0.5f);
    // The angle is stored negated: 0.5 set reads back as -0.5, and the badges turn by that stored
    // value.
    EXPECT_EQ(objective.GetRotation(&panel), -0.5f);
    EXPECT_EQ(objective.GetRotation(&other), 0.0f);
    // (10, 10) turned by -0.5.
    const float c = std::cos(-0.5f), s = std::sin(-0.5f);
    // With cos about 0.878 and sin about -0.479, the badge lands near (113.57, 203.98).
    EXPECT_FLOAT_EQ(guild->GetPosition().x, 100.0f + 10.0f * c - 10.0f * s);
    EXPECT_FLOAT_EQ(guild->GetPosition().y, 200.0f + 10.0f * s + 10.0f * c);
    objective.RemoveRenderer(&panel);
    objective.RemoveRenderer(&other);
}

TEST_F(WmmWvwObjectiveTest, TheIconTakesTheOwnersColourAndShowsOnEveryFloor) {
    FakeRenderer panel;
    panel.floor = {3, 3, 3, 1.0f};
    WmmWvwObjective objective(&game, {DEF, 2});
    objective.AddRenderer(&panel, 0, 0.0f);
    objective.ShowOnRenderer(&panel);
    CWmmQuad* icon = objective.GetRendererModel(&panel);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetTextureFileId(), 102030u);
    EXPECT_EQ(icon->GetColor(), 0xFFFFFFFFu);  // no owner: left as it is
    EXPECT_EQ(objective.GetRendererAlpha(&panel), 1.0f);
    // The owner's colour carries no alpha; the icon adds a full one, so 0x3366CC becomes
    // 0xFF3366CC.
    game.ownerColor = 0x3366CCu;
    objective.OnOwnerChanged();
    EXPECT_EQ(icon->GetColor(), 0xFF3366CCu);
    objective.RemoveRenderer(&panel);

    // An objective type without an icon draws nothing.
    game.typeIcon = 0;
    // Adding, showing and removing a renderer must all work although no quad is ever made.
    WmmWvwObjective unknown(&game, {DEF, 3});
    unknown.AddRenderer(&panel, 0, 0.0f);
    unknown.ShowOnRenderer(&panel);
    EXPECT_EQ(unknown.GetRendererModel(&panel), nullptr);
    unknown.RemoveRenderer(&panel);
}

TEST_F(WmmWvwObjectiveTest, TheContextMakesTheObjectivesOfAWvwMapAndForwardsChanges) {
    // Equal in value to the first definition but at another address, so it counts as a different
    // objective.
    const int other = 0;
    // Four entries make two objectives: the repeated pair and the null definition are dropped.
    game.objectives = {{DEF, 2}, {&other, 2}, {DEF, 2}, {nullptr, 2}};
    model->Start();
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_WVW_OBJECTIVE), 0u);  // not a WvW map
    // Objectives are made in Start, so the model has to be shut down and started again to take in
    // the changed map kind.
    model->Shutdown();
    game.wvw = true;
    model->Start();
    ASSERT_EQ(Count(WORLD_MAP_MODEL_TYPE_WVW_OBJECTIVE), 2u);
    WmmWvwObjective* objective = model->FindWvwObjective(DEF, 2);
    ASSERT_NE(objective, nullptr);
    FakeRenderer panel;
    objective->AddRenderer(&panel, 0, 0.0f);
    objective->ShowOnRenderer(&panel);
    // The objective exists before its claimable is known; the badges come on only with the change
    // forwarded below.
    EXPECT_FALSE(objective->GetBadge(&panel, WmmWvwBadge::STATE)->IsAdded());
    game.claimables[DEF] = Claim(1, 9);
    model->OnWvwClaimablesChanged();
    EXPECT_EQ(objective->GetBadge(&panel, WmmWvwBadge::STATE)->GetTexture(), 17621959u);
    EXPECT_TRUE(objective->GetBadge(&panel, WmmWvwBadge::GUILD)->IsAdded());
    game.ownerColor = 0x00FF00u;
    model->OnWvwOwnerChanged(&other, 2);  // another objective: this one keeps its colour
    EXPECT_EQ(objective->GetRendererModel(&panel)->GetColor(), 0xFFFFFFFFu);
    model->OnWvwOwnerChanged(DEF, 2);
    EXPECT_EQ(objective->GetRendererModel(&panel)->GetColor(), 0xFF00FF00u);
    // The renderer is taken off before Shutdown, which does away with the objective this pointer
    // refers to.
    objective->RemoveRenderer(&panel);
    model->Shutdown();
    EXPECT_EQ(CWmmQuad::GetLiveCount(), 0u);
}

}  // namespace
}  // namespace wmmtest
