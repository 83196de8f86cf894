// The character views over the real character client: the client's
// characters get views that follow control and presentation, and what a
// character, its combatant and its inventory say reaches the view's state
// machine, equipment, effects and sound. Characters come from the agent
// world and the server's messages as in the character client's own tests.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "Vara/AgentView/AvCharAnimator.h"
#include "Vara/AgentView/AvCharClient.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Animation/AnimManager.h"
#include "Vara/Animation/AnimPackWriter.h"
#include "Vara/Animation/AvCharMachine.h"
#include "Vara/Char/CharEquipSlots.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliNames.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "tests/Vara/AgentView/AvFixture.h"
#include "tests/Vara/AgentView/AvGearFakes.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

using namespace AgentView;
using CharClient::CCharacter;

namespace {

// The states the character's events lead to, each playing a loop of its own.
AnimPackDesc EventPack() {
    AnimPackDesc pack;
    AnimPackMachine& m = pack.AddMachine();
    const struct {
        const char16_t* state;
        const char* token;
    } states[] = {
        {u"Ground Idle", "idle"},          {u"Ground Death Choking", "death"},
        {u"Ground Downed", "downed"},      {u"Ground Recover Downed", "getup"},
        {u"Ground Resurrect", "resurrect"}, {u"Ground Knockdown Back", "kdback"},
        {u"Ground Knockdown Forward", "kdfront"}, {u"Ground Recover Back", "recback"},
        {u"Ground Recover Forward", "recfront"}, {u"Ground Knockback Forward", "kbfront"},
        {u"Ground Knockback Back", "kbback"}, {u"Ground Blowout", "blowout"},
        {u"Ground Evade Left", "evade"},   {u"Ground Threaten", "threaten"},
        {u"Ground Evade Forward", "evadefront"},
    };
    for (const auto& s : states)
        m.AddState(s.state).actions.Play(s.token, 0.1f, 0.1f, 0x20);
    return pack;
}

// What the content layer would answer: two item records, an emote and a
// species model; buffs are recognised by the address of the combat
// module's record (opaque here).
class FakeCharContent final : public IAvCharContent {
public:
    const AvItemDef* GetItemDef(const CharClient::CInvItemDef* def) override {
        const auto found = items.find(def->id);
        return found != items.end() ? &found->second : nullptr;
    }
    bool GetBuff(const CombatClient::BuffData& data, AvBuff* out) override {
        const auto found = buffs.find(&data);
        if (found == buffs.end())
            return false;
        *out = found->second;
        return true;
    }
    bool GetEmote(uint32_t emoteId, AvCharEmote* out) override {
        if (emoteId != 7)
            return false;
        out->token = Token64("wave");
        out->contentFlags = 0x1;  // never hides equipment
        return true;
    }
    const char16_t* GetSpeciesModelFile(uint32_t speciesId) override {
        return speciesId == 55 ? u"ogre.mdl" : nullptr;
    }
    const AvCharSkillDef* GetSkillDef(const void* skillRecord) override {
        const auto found = skills.find(skillRecord);
        return found != skills.end() ? &found->second : nullptr;
    }
    // Like the game's content: a channel without a dye is left as it is.
    void GetItemDyes(const CharClient::CInvItem* item, CompositeColor out[4]) override {
        const auto found = dyes.find(item->GetId());
        if (found == dyes.end())
            return;
        for (const auto& [channel, color] : found->second)
            out[channel] = color;
    }
    std::map<uint32_t, AvItemDef> items;
    std::map<uint32_t, std::map<unsigned, CompositeColor>> dyes;
    std::map<const void*, AvCharSkillDef> skills;
    std::map<const void*, AvBuff> buffs;
};

class AvCharClientTest : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        ASSERT_TRUE(AnimPackLoad(EventPack(), &m_anims));
        AvUseCharAnimator(&m_anims);
        AvSetHooks(&m_hooks);
        AvSetModelMaker(&m_maker);
        AvSetCharContent(&m_content);
        CharClient::CharCliSetItemContext(&m_store);
        m_hooks.baseModels.push_back({u"human.mdl", {~0u, ~0u, ~0u}});
        context = AgentViewContextGet();
        context->AddNotify(&m_views);
        context->Connect();
    }
    void TearDown() override {
        context->Disconnect();
        context->RemoveNotify(&m_views);
        CharCliLocalTest::TearDown();
        CharClient::CharCliSetItemContext(nullptr);
        AvSetCharContent(nullptr);
        AvSetModelMaker(nullptr);
        AvSetHooks(nullptr);
        AvSetCharAnimatorMaker(nullptr);
    }

    static CAvCharacter* View(uint32_t agentId) { return AvCharacterFromAgent(AgentGetOuter(agentId)); }
    // The monster at agent id 41, finalized by the server.
    CCharacter* Ogre() {
        CCharacter* ogre = Monster(41);
        EXPECT_TRUE(Feed(One(136, 41)));
        return ogre;
    }
    void Frames(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            chartest::Advance(AGENT_TICK_MS);
            context->Advance(0.04f);
        }
    }
    std::u16string State(uint32_t agentId) {
        const char16_t* name = View(agentId)->GetAnimator()->GetStateName();
        return name ? name : u"(none)";
    }
    static void Post(uint32_t agentId, std::vector<uint8_t> event) {
        event.resize(event[0] == 36 ? 22 : event[0] == 35 || event[0] == 58 ? 2 : 12);
        chartest::PostEvent(agentId, 0x10, event);
    }

    // Views made and deleted, as the context's listeners hear of them.
    class CViews final : public IAvContextNotify, public CTestLines {
    public:
        void OnCharacterViewCreated(CAvCharacter* view) override { Add("created", view->GetAgentId()); }
        void OnCharacterViewDestroyed(CAvCharacter* view) override { Add("destroyed", view->GetAgentId()); }
        void OnFocusViewChanged(IAvAgent* view) override { Add("focus", view ? view->GetAgentId() : 0); }

    private:
        void Add(const char* what, uint32_t id) { lines.push_back(std::string(what) + " " + std::to_string(id)); }
    };

    CAnimManager m_anims;
    avtest::FakeHooks m_hooks;
    avtest::FakeMaker m_maker;
    FakeCharContent m_content;
    CharClient::CInvItemStore m_store;
    CViews m_views;
    CContext* context = nullptr;
};

// The client's characters get views as they are finalized and lose them
// when they go or their presentation is switched off; the controlled
// character's view is the focus and follows control; a connect after the
// characters exist still gives each its view.
TEST_F(AvCharClientTest, TheClientsCharactersGetViewsThatFollowControlAndPresentation) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    ASSERT_NE(hero, nullptr);
    CCharacter* ogre = Ogre();
    ASSERT_NE(View(40), nullptr);
    ASSERT_NE(View(41), nullptr);
    EXPECT_EQ(m_views.Take(), (std::vector<std::string>{"created 40", "focus 40", "created 41"}));
    EXPECT_EQ(context->GetControlledCharacterView(), View(40));
    EXPECT_TRUE(View(40)->GetGear().Facts().controlled);
    EXPECT_TRUE(View(40)->GetModelComponent().GetFlags() & AVCHARMODEL_FLAG_PUBLISHED);
    EXPECT_FALSE(View(41)->GetGear().Facts().controlled);
    EXPECT_EQ(View(41)->GetSpeciesModelFile(), std::u16string(u"ogre.mdl"));

    // Control moves to the ogre: both views hear of it, the focus follows.
    Context()->SetControlledCharacter(ogre);
    EXPECT_FALSE(View(40)->GetGear().Facts().controlled);
    EXPECT_TRUE(View(41)->GetGear().Facts().controlled);
    EXPECT_EQ(context->GetControlledCharacterView(), View(41));
    EXPECT_EQ(m_views.Take(), (std::vector<std::string>{"focus 41"}));
    Context()->SetControlledCharacter(hero);
    m_views.Take();

    // Wanted only for preloading: no view; shown again: a new one.
    ASSERT_TRUE(ogre->SetPreloadWanted(true));
    EXPECT_EQ(View(41), nullptr);
    ASSERT_TRUE(ogre->SetPreloadWanted(false));
    EXPECT_NE(View(41), nullptr);
    EXPECT_EQ(m_views.Take(), (std::vector<std::string>{"destroyed 41", "created 41"}));

    ASSERT_TRUE(chartest::Remove(41));
    EXPECT_EQ(View(41), nullptr);
    EXPECT_EQ(m_views.Take(), (std::vector<std::string>{"destroyed 41"}));

    // The views go with the disconnect, silently, and come back with the
    // next connect for the characters that are still there.
    context->Disconnect();
    EXPECT_EQ(View(40), nullptr);
    context->Connect();
    ASSERT_NE(View(40), nullptr);
    EXPECT_EQ(context->GetControlledCharacterView(), View(40));
    // Already controlled when made: the focus before the announcement.
    EXPECT_EQ(m_views.Take(), (std::vector<std::string>{"focus 40", "created 40"}));
}

// Death, downing, revival, knock-downs, knock-backs, blow-outs and evades
// reach the state machine through the character's own events and orders;
// the knock-down flag follows them.
TEST_F(AvCharClientTest, LifeAndOrderEventsDriveTheStateMachine) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Ogre();
    // The hero stands behind the ogre, which faces +x.
    chartest::SetPosition(chartest::Find(40), -200.0f, 0.0f);
    Frames(3);
    ASSERT_EQ(State(41), u"Ground Idle");

    struct Step {
        const char* what;
        std::function<void()> act;
        const char16_t* state;
        bool knockedDown;
    } steps[] = {
        {"knock-down without an attacker", [&] { ogre->NotifyEvent59(0, 0); }, u"Ground Knockdown Back", true},
        {"its recovery", [&] { ogre->NotifyEvent61(); }, u"Ground Recover Back", false},
        {"the same knock-down from behind turns", [&] { ogre->NotifyEvent59(40, 0); },
         u"Ground Knockdown Forward", true},
        {"its end", [&] { ogre->NotifyEvent60(); }, u"Ground Idle", false},
        {"a forward knock-down from behind stays", [&] { ogre->NotifyEvent59(40, 1); },
         u"Ground Knockdown Forward", true},
        {"its recovery", [&] { ogre->NotifyEvent61(); }, u"Ground Recover Forward", false},
        {"knock-back away from an attacker behind", [&] { ogre->NotifyEvent56(40, 50); },
         u"Ground Knockback Forward", false},
        {"blow-out", [&] { ogre->NotifyEvent4(40, 0); }, u"Ground Blowout", true},
        {"its recovery", [&] { ogre->NotifyEvent6(); }, u"Ground Recover Forward", false},
        {"evade to the left", [&] { ogre->NotifyEvent73(6); }, u"Ground Evade Left", false},
        {"downed", [&] { Post(41, {38}); }, u"Ground Downed", false},
        {"up from downed", [&] { Post(41, {58}); }, u"Ground Recover Downed", false},
        {"dead", [&] { Post(41, {37}); }, u"Ground Death Choking", false},
        {"a creature resurrected", [&] { Post(41, {58}); }, u"Ground Resurrect", false},
    };
    for (const Step& step : steps) {
        step.act();
        Frames(2);
        EXPECT_EQ(State(41), step.state) << step.what;
        EXPECT_EQ((View(41)->GetCharFlags() & AVCHAR_FLAG_KNOCKED_DOWN) != 0, step.knockedDown) << step.what;
        // Each state plays out before the next event.
        Frames(30);
    }
}

// Hits reach the sound's combat state and death ends it; a drawn weapon
// state reaches the equipment and effects, an alert plays the weapon
// overlay; an emote plays its record's animation, an unknown one nothing.
TEST_F(AvCharClientTest, HitsWeaponStatesAndEmotesReachTheViewsComponents) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Ogre();
    Frames(3);
    CAvCharacter* view = View(41);
    auto* model = static_cast<avtest::FakeModel*>(view->GetModelComponent().GetShownModel());
    ASSERT_NE(model, nullptr);

    std::vector<uint8_t> hit = {36, 40};
    hit.resize(22);
    hit[11] = 100;  // the first amount
    hit[21] = 1;    // the damage type
    Post(41, hit);
    EXPECT_GT(view->GetGear().Sound().GetCombatTimer(), 0.0f);

    // Weapons drawn (event byte bit 0), then an alert with them drawn (bit 1).
    Post(41, {35, 1});
    EXPECT_TRUE(view->GetGear().Facts().weaponsDrawn);
    model->played.clear();
    Post(41, {35, 3});
    Frames(1);
    bool overlay = false;
    for (uint64_t token : model->played)
        overlay |= (token & ~uint64_t{0x3FF}) == ((uint64_t{0x5} << 32) | 0xC3223400u);
    EXPECT_TRUE(overlay) << "the drawing weapon overlay without a main-hand item";
    Post(41, {35, 0});
    EXPECT_FALSE(view->GetGear().Facts().weaponsDrawn);

    model->played.clear();
    CharClient::CharPlayEmote(*ogre, 7, 0, 1500);
    CharClient::CharPlayEmote(*ogre, 8, 0, 1500);
    Frames(1);
    EXPECT_EQ(std::count(model->played.begin(), model->played.end(), Token64("wave").Bits()), 1);

    Post(41, {37});
    EXPECT_EQ(view->GetGear().Sound().GetCombatTimer(), 0.0f);
}

// The character's locale (from its agent's motion state) sets how high the
// motion carries the model: 3.5 lower on land, level under water.
TEST_F(AvCharClientTest, TheMotionFollowsTheCharactersLocale) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Ogre();
    Frames(3);
    const auto& motion = static_cast<CAvCharAnimator*>(View(41)->GetAnimator())->Motion();
    EXPECT_FLOAT_EQ(motion.GetVerticalOffset(), 3.5f);
    chartest::SetMovementState(ogre->GetAgent(), 6);  // swimming
    ASSERT_EQ(ogre->GetLocale(), 1u);
    Frames(100);
    EXPECT_NEAR(motion.GetVerticalOffset(), 0.0f, 0.05f);
}

// Race and sex come with the core stats and follow their appearance; core
// stats the server withdraws leave the view as it was, logged.
TEST_F(AvCharClientTest, CoreStatsGiveTheViewItsRaceAndMayBeWithdrawn) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    CAvCharacter* view = View(40);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetGear().Facts().race, 0u);
    CharClient::CCoreStats* stats = hero->CreateCoreStats();
    ASSERT_NE(stats, nullptr);
    uint8_t appearance[CharClient::CHAR_APPEARANCES] = {};
    appearance[CharClient::CHAR_APPEARANCE_RACE] = 3;
    stats->SetAppearanceData(appearance);
    hero->Notify(&CharClient::ICharacterNotify::OnCoreStatsReady);
    EXPECT_EQ(view->GetGear().Facts().race, 3u);
    appearance[CharClient::CHAR_APPEARANCE_RACE] = 2;
    stats->SetAppearanceData(appearance);
    EXPECT_EQ(view->GetGear().Facts().race, 2u);

    CLogCapture::Take();
    ASSERT_TRUE(hero->DestroyCoreStats());
    EXPECT_EQ(CLogCapture::Take().size(), 1u);
    EXPECT_EQ(View(40), view);
    Frames(2);
    // New core stats are followed again.
    stats = hero->CreateCoreStats();
    hero->Notify(&CharClient::ICharacterNotify::OnCoreStatsReady);
    appearance[CharClient::CHAR_APPEARANCE_RACE] = 4;
    stats->SetAppearanceData(appearance);
    EXPECT_EQ(view->GetGear().Facts().race, 4u);
}

// The server's scale reaches the model; one that is no number or below 0
// is logged and changes nothing (the model would refuse it).
TEST_F(AvCharClientTest, AScaleThatIsNoNumberOrNegativeIsRefused) {
    JoinLocalPlayer(1, 40);
    CCharacter* ogre = Ogre();
    CLogCapture::Take();
    ogre->SetScale(2.0f);
    EXPECT_EQ(View(41)->GetModelComponent().GetScale(), 2.0f);
    for (float bad : {std::nanf(""), -1.0f, INFINITY}) {
        ogre->SetScale(bad);
        EXPECT_EQ(View(41)->GetModelComponent().GetScale(), 2.0f) << bad;
    }
    EXPECT_EQ(CLogCapture::Take().size(), 3u);
    Frames(2);
}

// Equipped items reach the view through the content's item records, the
// active weapon set gives its hands, and buffs reach the effects.
TEST_F(AvCharClientTest, EquipmentWeaponSetsAndBuffsComeThroughTheContentRecords) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    CharClient::CInventory* inventory = hero->CreateInventory();
    ASSERT_NE(inventory, nullptr);
    hero->Notify(&CharClient::ICharacterNotify::OnInventoryReady);
    CAvCharacter* view = View(40);
    ASSERT_NE(view, nullptr);

    m_store.AddDef(500, CharClient::ItemType::WEAPON);
    m_store.AddDef(501, CharClient::ItemType::TRINKET);  // no record: shows nothing
    AvItemDef sword;
    sword.id = 500;
    sword.itemType = AV_ITEM_TYPE_WEAPON;
    m_content.items[500] = sword;
    const uint32_t mainHand = ConstCharWeaponSetMainhandSlot(0);
    ASSERT_TRUE(inventory->SetActiveWeaponSet(0));
    ASSERT_TRUE(inventory->AddToEquipment(m_store.CreateItem(1, 500), mainHand));
    ASSERT_TRUE(inventory->AddToEquipment(m_store.CreateItem(2, 501), 5));
    EXPECT_EQ(view->GetGear().Facts().slots[5], nullptr);
    ASSERT_NE(view->GetGear().Facts().slots[mainHand], nullptr);
    EXPECT_EQ(view->GetGear().Facts().slots[mainHand]->def->id, 500u);
    EXPECT_EQ(view->GetGear().Facts().mainHandSlot, mainHand);

    ASSERT_TRUE(inventory->SetActiveWeaponSet(1));
    EXPECT_EQ(view->GetGear().Facts().mainHandSlot, ConstCharWeaponSetMainhandSlot(1));

    // The combat module's buff record is opaque to the views.
    const int record = 0;
    const auto& data = reinterpret_cast<const CombatClient::BuffData&>(record);
    m_content.buffs[&data] = AvBuff{77, 41};
    hero->GetCombatant()->ForwardBuffEvent(4, data);
    ASSERT_EQ(view->GetGear().Facts().buffs.size(), 1u);
    EXPECT_EQ(view->GetGear().Facts().buffs[0].skillId, 77u);
    hero->GetCombatant()->ForwardBuffEvent(6, data);
    EXPECT_TRUE(view->GetGear().Facts().buffs.empty());
}

// A worn item's new dyes replace the old ones in the view's record: a
// channel whose dye was taken off goes back to neutral.
TEST_F(AvCharClientTest, AWornItemsRemovedDyeGoesBackToNeutral) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    CharClient::CInventory* inventory = hero->CreateInventory();
    ASSERT_NE(inventory, nullptr);
    hero->Notify(&CharClient::ICharacterNotify::OnInventoryReady);
    CAvCharacter* view = View(40);
    ASSERT_NE(view, nullptr);

    m_store.AddDef(510, CharClient::ItemType::ARMOR);
    AvItemDef coat;
    coat.id = 510;
    m_content.items[510] = coat;
    const CompositeColor red = {0.1f, 1.2f, 0.5f, 0.8f, 1.1f};
    const CompositeColor blue = {-0.2f, 0.9f, 2.0f, 1.3f, 0.7f};
    m_content.dyes[3] = {{0, red}, {2, blue}};
    CharClient::CInvItem* item = m_store.CreateItem(3, 510);
    ASSERT_TRUE(inventory->AddToEquipment(item, 4));
    const AvItem* worn = view->GetGear().Facts().slots[4];
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->dyes[2].hue, blue.hue);

    m_content.dyes[3] = {{0, blue}};
    item->RaiseNotify(CharClient::INV_ITEM_NOTIFY_COLORS, 3);
    ASSERT_EQ(view->GetGear().Facts().slots[4], worn);
    EXPECT_EQ(worn->dyes[0].hue, blue.hue);
    for (unsigned channel : {1u, 2u, 3u}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(worn->dyes[channel].brightness, COMPOSITE_COLOR_NEUTRAL.brightness);
        EXPECT_EQ(worn->dyes[channel].hue, COMPOSITE_COLOR_NEUTRAL.hue);
        EXPECT_EQ(worn->dyes[channel].saturation, COMPOSITE_COLOR_NEUTRAL.saturation);
    }
}

// The controlled character's skill bar answers the view's skill-bar
// queries through the content's skill records: what is on the bar is
// preloaded as it arrives and while the character is controlled, and let go
// when it leaves the bar, when control moves away and when the bar goes.
TEST_F(AvCharClientTest, TheControlledCharactersSkillBarIsPreloaded) {
    avtest::RecordingEffects effects;
    const int boltRecord = 0, shieldRecord = 0;
    const AvAttachEntry boltEntries[] = {{81, 0, {}, 0, 12}, {82, 0, {}, 0, 13}};
    const AvAttachEntry shieldEntries[] = {{83, 0, {}, 0, 3}};
    m_content.skills[&boltRecord] = AvCharSkillDef{5, 0, false, 0, boltEntries, 2};
    m_content.skills[&shieldRecord] = AvCharSkillDef{6, 0, false, 0, shieldEntries, 1};
    const auto loaded = [&effects](AvEffectDef def) { return effects.loaded[def]; };

    CCharacter* hero = JoinLocalPlayer(1, 40);
    CCharacter* ogre = Ogre();
    // The bar comes after control and already holds the bolt when it is
    // announced.
    ASSERT_TRUE(Feed(One(452, 40)));
    CharClient::CSkillbar* bar = hero->GetSkillbar();
    ASSERT_NE(bar, nullptr);
    bar->SetSlot18Skill(&boltRecord);
    EXPECT_EQ(loaded(81), 0);
    ASSERT_TRUE(Feed(One(453, 40)));
    EXPECT_EQ(loaded(81), 1);
    EXPECT_EQ(loaded(82), 1);
    EXPECT_EQ(View(40)->GetGear().GetSkillBarSkill(18), &m_content.skills[&boltRecord]);
    EXPECT_EQ(View(40)->GetGear().GetSkillBarSkill(0), nullptr);

    // A new skill in the slot: loaded, the old one let go.
    bar->SetSlot18Skill(&shieldRecord);
    EXPECT_EQ(loaded(81), 0);
    EXPECT_EQ(loaded(83), 1);

    // Control moves away and back: the bar is let go and loaded again.
    Context()->SetControlledCharacter(ogre);
    EXPECT_EQ(loaded(83), 0);
    EXPECT_EQ(View(41)->GetGear().GetSkillBarSkill(18), nullptr);
    bar->SetSlot18Skill(&boltRecord);  // not heard: not the controlled bar
    EXPECT_EQ(loaded(81), 0);
    Context()->SetControlledCharacter(hero);
    EXPECT_EQ(loaded(81), 1);
    EXPECT_EQ(loaded(82), 1);

    // The bar goes: what it held is let go, and nothing listens to it.
    ASSERT_TRUE(Feed(One(454, 40)));
    EXPECT_EQ(hero->GetSkillbar(), nullptr);
    EXPECT_EQ(loaded(81), 0);
    EXPECT_EQ(loaded(82), 0);
    EXPECT_EQ(View(40)->GetGear().GetSkillBarSkill(18), nullptr);
    Frames(2);
}

// The character's player names the guild whose emblem it shows (318): the
// view's model takes it when it comes, and a view made later starts with it.
TEST_F(AvCharClientTest, ThePlayersGuildIsTheEmblemItsCharactersViewShows) {
    ASSERT_NE(JoinLocalPlayer(1, 40), nullptr);
    ASSERT_NE(View(40), nullptr);
    Guid shown = {1, 0, 0, {}};
    ASSERT_TRUE(View(40)->GetEmblem(&shown));
    const Guid none = {};
    EXPECT_EQ(std::memcmp(&shown, &none, sizeof none), 0);  // no guild: the default emblem
    const Guid guild = {0x4E696768, 0x7400, 0x5761, {0x74, 0x63, 0x68, 0, 0, 0, 1, 8}};
    ASSERT_TRUE(Feed(MsgPeerWriter(318).Packed(1).Raw(std::string(reinterpret_cast<const char*>(&guild), sizeof guild))));
    ASSERT_TRUE(View(40)->GetEmblem(&shown));
    EXPECT_EQ(std::memcmp(&shown, &guild, sizeof guild), 0);
    context->Disconnect();
    context->Connect();
    ASSERT_NE(View(40), nullptr);
    shown = {};
    ASSERT_TRUE(View(40)->GetEmblem(&shown));
    EXPECT_EQ(std::memcmp(&shown, &guild, sizeof guild), 0);
}

// A guild's emblem that changes reaches the views of the characters playing
// for it: their models take the guild's emblem again, and a guild that goes
// away leaves them the default one. Another guild's change touches nothing.
TEST_F(AvCharClientTest, AGuildsEmblemChangeReachesTheViewsOfItsCharactersAndItsGoingLeavesTheDefault) {
    ASSERT_NE(JoinLocalPlayer(1, 40), nullptr);
    const Guid guild = {0x4E696768, 0x7400, 0x5761, {0x74, 0x63, 0x68, 0, 0, 0, 1, 8}};
    const Guid other = {0x0BADF00D, 0, 0, {}};
    ASSERT_TRUE(Feed(MsgPeerWriter(318).Packed(1).Raw(std::string(reinterpret_cast<const char*>(&guild), sizeof guild))));
    ASSERT_NE(View(40), nullptr);
    auto* model = static_cast<avtest::FakeModel*>(View(40)->GetModelComponent().GetShownModel());
    ASSERT_NE(model, nullptr);
    const size_t applied = model->emblems.size();
    ASSERT_GT(applied, 0u);
    EXPECT_EQ(model->emblems.back(), guild.data1);

    EXPECT_EQ(AvCharClientGuildEmblemChanged(other), 0u);
    EXPECT_EQ(model->emblems.size(), applied) << "another guild's emblem";
    EXPECT_EQ(AvCharClientGuildEmblemChanged(guild), 1u);
    ASSERT_EQ(model->emblems.size(), applied + 1) << "the guild's new emblem is applied";
    EXPECT_EQ(model->emblems.back(), guild.data1);

    EXPECT_EQ(AvCharClientGuildGone(guild), 1u);
    ASSERT_EQ(model->emblems.size(), applied + 2);
    EXPECT_EQ(model->emblems.back(), 0u) << "the default emblem";
    Guid shown = guild;
    ASSERT_TRUE(View(40)->GetEmblem(&shown));
    const Guid none = {};
    EXPECT_EQ(std::memcmp(&shown, &none, sizeof none), 0);
    // The player still plays for it: a new emblem of the guild shows again.
    EXPECT_EQ(AvCharClientGuildEmblemChanged(guild), 1u);
    EXPECT_EQ(model->emblems.back(), guild.data1);
}

}  // namespace
