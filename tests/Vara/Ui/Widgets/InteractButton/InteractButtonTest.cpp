// The interact prompt: what it offers for each kind of target (hover art,
// the loot texts and their automatic form, the server's records it needs)
// and the prompt wiping in and out as the offer comes and goes.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlText.h"

#include "Vara/Ui/Widgets/InteractButton/InteractButton.h"
#include "Vara/World/Input/IbContext.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace InteractButtonTests {

using namespace Ui;

namespace {

// The smallest facts the offer tests build on: something available, a target that is not 0, and
// its kind. Each test then adds only the fields its case depends on.
InteractFacts Ready(uint32_t kind) {
    InteractFacts f;
    f.available = true;
    f.target = 51;
    f.kind = kind;
    return f;
}

TEST(InteractOffer, EachTargetGetsItsArtAndTextAndHoverTakesTheOtherArt) {
    InteractFacts attack = Ready(INTERACT_KIND_CHARACTER);
    attack.attackable = true;
    InteractFacts own = Ready(INTERACT_KIND_GADGET);
    own.gadgetKnown = own.ownGadget = true;
    InteractFacts node = Ready(INTERACT_KIND_GADGET);
    node.gadgetKnown = node.hasNode = true;
    node.gadgetKind = INTERACT_GADGET_RESOURCE_NODE;
    node.nodeType = 1;
    InteractFacts item = Ready(INTERACT_KIND_ITEM);
    item.itemName = u"Pelt";
    // A pending request makes an offer without any target, so the target is set back to 0 here.
    InteractFacts request = Ready(INTERACT_KIND_CHARACTER);
    request.target = 0;
    request.pendingRequest = true;
    const struct {
        const char* what;
        InteractFacts facts;
        uint32_t art, textId;
    } cases[] = {
        {"attack", attack, 0x305B2, 47476},    {"talk", Ready(INTERACT_KIND_CHARACTER), 0x305C7, 46686},
        {"own gadget", own, 0x305B6, 47087},    {"node type 1", node, 0x305BF, 46686},
        {"item", item, 0x305C3, 46321},         {"request", request, 0x305B8, 318697},
    };
    // The second argument of InteractChooseOffer is the hover state. Hovering takes the art id one
    // above the plain one, for example 0x305B2 becomes 0x305B3 for an attack.
    for (const auto& c : cases) {
        InteractOffer offer;
        ASSERT_TRUE(InteractChooseOffer(c.facts, false, false, &offer)) << c.what;
        EXPECT_EQ(offer.art, c.art) << c.what;
        EXPECT_EQ(offer.textId, c.textId) << c.what;
        ASSERT_TRUE(InteractChooseOffer(c.facts, true, false, &offer)) << c.what;
        EXPECT_EQ(offer.art, c.art + 1) << c.what;
    }
}

TEST(InteractOffer, LootTextsFollowTheTypeTheCurrentLootableAndTheAutomaticForm) {
    InteractFacts loot = Ready(INTERACT_KIND_GADGET);
    loot.lootable = true;
    loot.lootType = 2;
    InteractOffer offer;
    // The third argument is the automatic flag, off here. No gadget record is set in these facts:
    // being lootable with a known loot type is enough for an offer.
    ASSERT_TRUE(InteractChooseOffer(loot, false, false, &offer));
    EXPECT_TRUE(offer.loot);
    EXPECT_FALSE(offer.automatic);
    EXPECT_EQ(offer.textId, 46607u);
    // UI flag 1: the automatic form.
    ASSERT_TRUE(InteractChooseOffer(loot, false, true, &offer));
    EXPECT_TRUE(offer.automatic);
    EXPECT_EQ(offer.textId, 252585u);
    // The loot context's current lootable reads 47001 whatever the flag.
    loot.lootCurrent = true;
    ASSERT_TRUE(InteractChooseOffer(loot, false, true, &offer));
    EXPECT_EQ(offer.textId, 47001u);
    // A resource node is never looted automatically.
    InteractFacts node = loot;
    node.lootCurrent = false;
    node.gadgetKind = INTERACT_GADGET_RESOURCE_NODE;
    ASSERT_TRUE(InteractChooseOffer(node, false, true, &offer));
    EXPECT_FALSE(offer.automatic);
    EXPECT_EQ(offer.textId, 46607u);
}

// Each of these facts lacks or breaks just one thing, such as a loot type of 6 or a target of kind
// 7. A refusal returns false and leaves the art at 0, so a caller finds no picture in the offer
// either.
TEST(InteractOffer, WhatTheServerLeftOutOffersNothing) {
    InteractFacts badLoot = Ready(INTERACT_KIND_GADGET);
    badLoot.lootable = true;
    badLoot.lootType = 6;
    InteractFacts gadget = Ready(INTERACT_KIND_GADGET);  // no gadget record
    InteractFacts node = Ready(INTERACT_KIND_GADGET);
    node.gadgetKnown = true;
    node.gadgetKind = INTERACT_GADGET_RESOURCE_NODE;  // no node record
    InteractFacts container = Ready(INTERACT_KIND_GADGET);
    container.gadgetKnown = true;
    container.gadgetKind = INTERACT_GADGET_CONTAINER;  // no container record
    InteractFacts other = Ready(7);
    InteractFacts refused = Ready(INTERACT_KIND_ITEM);
    refused.itemRefused = true;
    InteractFacts away = Ready(INTERACT_KIND_CHARACTER);
    away.available = false;
    for (const InteractFacts& f : {badLoot, gadget, node, container, other, refused, away}) {
        InteractOffer offer;
        EXPECT_FALSE(InteractChooseOffer(f, false, false, &offer));
        EXPECT_EQ(offer.art, 0u);
    }
}

// What the prompt is told about its target. FakeFacts copies it out at each call, so a test can
// change the target under an open prompt by assigning to it.
InteractFacts g_facts;
bool FakeFacts(InteractFacts* out) {
    *out = g_facts;
    return true;
}

class InteractButtonTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_facts = Ready(INTERACT_KIND_CHARACTER);
        g_facts.attackable = true;
        // The reader is in place before a test creates its prompt, so the prompt's first look at
        // the facts already finds the attackable character.
        InteractButtonSetReader(FakeFacts);
        // The prompt names the interact action's key: the default bindings.
        InputBinding::InputBindingContext()->ReloadActions();
    }
    void TearDown() override {
        // Takes the fake reader out again so that g_facts does not feed prompts created by later
        // tests.
        InteractButtonSetReader(nullptr);
        UiCtlTest::TearDown();
    }
};

TEST_F(InteractButtonTest, TheOfferWipesInAndARefusedItemWipesItOutOfUse) {
    const uint32_t frame = FrameCreate(m_parent, 16, 9, InteractButtonProc, nullptr);
    FrameSetPosSize(frame, Coord2f{400, 200}, Coord2f{INTERACT_WIDTH, INTERACT_HEIGHT});
    auto* prompt = static_cast<CInteractButton*>(FrameGetInstance(frame));
    ASSERT_NE(prompt, nullptr);
    Update();
    EXPECT_TRUE(prompt->HasOffer());
    // Ten steps of 0.1 s give the wipe a full second to finish. Only then is the state compared
    // with SHOWN, and the prompt must take the mouse by that time.
    for (int i = 0; i < 10; ++i)
        Step(0.1f);
    EXPECT_EQ(prompt->GetWipeState(), static_cast<uint32_t>(WIPE_STATE_SHOWN));
    EXPECT_NE(FrameGetMouseInput(frame), 0u);
    // The target becomes an item the character's filter refuses.
    g_facts = Ready(INTERACT_KIND_ITEM);
    // Changing the facts does nothing by itself. The words are still there when they are read
    // below, because the prompt has not run since; the next Step makes it see the refusal.
    g_facts.itemRefused = true;
    TArray<char16_t> words;
    CtlTextGetCodedText(FrameGetChild(frame, INTERACT_CHILD_TEXT), &words);
    EXPECT_GT(words.Count(), 1u);
    // One short step is enough to drop the offer and start the wipe, but not to end it, so the
    // state is OUT and not yet HIDDEN.
    Step(0.05f);
    EXPECT_FALSE(prompt->HasOffer());
    EXPECT_EQ(prompt->GetWipeState(), static_cast<uint32_t>(WIPE_STATE_OUT));
    // The words went with the offer.
    CtlTextGetCodedText(FrameGetChild(frame, INTERACT_CHILD_TEXT), &words);
    // Cleared text may be no characters at all or a lone terminator; both count as empty.
    EXPECT_TRUE(words.Count() == 0 || words[0] == 0);
    for (int i = 0; i < 10; ++i)
        Step(0.1f);
    EXPECT_EQ(prompt->GetWipeState(), static_cast<uint32_t>(WIPE_STATE_HIDDEN));
    // Once hidden, the prompt must also give up the mouse, or an invisible frame would go on
    // taking clicks.
    EXPECT_EQ(FrameGetMouseInput(frame), 0u);
    // The key's use then does nothing, and says so.
    uint32_t took = 7;
    FrameSendMsg(frame, INTERACT_MSG_USE, nullptr, &took);
    EXPECT_EQ(took, 0u);
    FrameDestroy(frame);
}

}  // namespace
}  // namespace InteractButtonTests
