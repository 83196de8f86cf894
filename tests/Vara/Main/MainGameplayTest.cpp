// The gameplay scene's game on the real character context: the local player
// joins through the game server's messages, its character's life events
// come through the agent world, and the scene and its downed part follow.

#include <gtest/gtest.h>

#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/PostProc/PostProc.h"
#include "Vara/AgentView/AvSelection.h"
#include "Vara/AgentView/AvCharClient.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Main/MainCamera.h"
#include "Vara/Main/MainEmblem.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Main/MainGameplay.h"
#include "Vara/Main/MainPick.h"
#include "Vara/Main/MainAgentSelection.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Scenes/Gameplay/GpDownedManager.h"
#include "Vara/Ui/Scenes/Gameplay/GpHosted.h"
#include "Vara/World/Input/IbContext.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Contacts/CntDialog.h"
#include <cstring>
#include "tests/Engine/Frame/FrameFontSupport.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestNullDevice.h"
#include "tests/Vara/AgentView/AvFixture.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Services/Skillbar/Skillbar.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/World/AgentSelection/AsContext.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Widgets/Trait/TraitUnlock.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Engine/Text/TextTestSupport.h"

namespace {

constexpr uint8_t EVENT_DEAD = 37, EVENT_DOWNED = 38, EVENT_ALIVE = 58;
// The agent command's flag of an instant event.
constexpr uint32_t COMMAND_EVENT = 0x10;

class MainGameplayTest : public CharCliLocalTest {
protected:
    void SetUp() override {
        static const bool mail = (CMailContextSlot::Register(), CLfgContextSlot::Register(),
                                  GuildClient::CGuildContextSlot::Register(), true);
        (void)mail;
        CharCliLocalTest::SetUp();
        // The scene's panels (the chat window) draw: the null device.
        m_device = TestNullDeviceOpen(1024, 768);
        ASSERT_TRUE(m_device);
        FrameTestLoadFonts();
        FrameStartForClient(1024, 768);
        GameplayResetKeptFlags();
    }
    void TearDown() override {
        FrameDestroyIfValid(m_scene);
        MainGameplayUninstall();
        FrameShutdown();
        if (m_device)
            GrDeviceRelease(m_device);
        m_device = nullptr;
        CharCliLocalTest::TearDown();
    }
    CGrDevice* m_device = nullptr;
    void MakeScene() {
        m_scene = FrameCreate(FrameGetRootId(), FRAME_STYLE_FILL_PARENT, 10, GameplaySceneProc, nullptr);
        FrameUpdate(0, 0, 0);
        // The view a drawn frame would leave: the agents (at the origin) in
        // the middle of the screen.
        MainPickLookAt(Coord3f{-600, 0, -200}, Coord3f{0, 0, 0});
    }
    // A monster the player fights (attitude 1), its creation finished: an
    // enemy to target.
    void Hostile(uint32_t agentId) {
        CharClient::CCharacter* character = CharClientContext()->CharacterGet(agentId);
        ASSERT_TRUE(character);
        EXPECT_TRUE(Feed(One(136, agentId)));
        character->SetAttitude(1);
    }
    static bool Life(uint32_t agentId, uint8_t event) {
        // A revival is the event and its kind; downs and defeats carry 12.
        std::vector<uint8_t> bytes(event == EVENT_ALIVE ? 2 : 12, 0);
        bytes[0] = event;
        return chartest::PostEvent(agentId, COMMAND_EVENT, bytes);
    }
    static const CGpDownedManager* Downed() {
        return static_cast<const CGpDownedManager*>(GpHostedGet(GP_PART_DOWNED));
    }
    uint32_t m_scene = 0;
};

}  // namespace

TEST_F(MainGameplayTest, WithoutAControlledPlayerEveryAnswerIsTheNeutralOne) {
    MainGameplayInstall();
    MainGameplayInstall();  // again: the same game
    IGameplayGame* game = MainGameplayGame();
    ASSERT_TRUE(game);
    EXPECT_EQ(&GameplayGame(), game);
    MakeScene();
    EXPECT_EQ(game->ControlledCharacter(), 0u);
    EXPECT_EQ(game->PlayerOf(40), 0u);
    EXPECT_FALSE(game->CharacterState(40, 0));
    // No world contexts answer the map query here: a default map.
    EXPECT_FALSE(game->MapNonDefaultMode());
    EXPECT_FALSE(game->MapOtherMode());
    EXPECT_EQ(GameplaySceneCharacter(), 0u);
    ASSERT_TRUE(Downed());
    EXPECT_EQ(Downed()->GetState(), GP_DOWNED_NONE);
    // Every part is there, those whose contexts the client has not built
    // with neutral answers: no match, no WvW map, nothing aimed.
    for (uint32_t slot = 0; slot < GP_PART_SLOTS; ++slot)
        EXPECT_TRUE(GameplaySceneGetPart(static_cast<GpPartSlot>(slot))) << GpPartSlotName(GpPartSlot(slot));
    for (GpPartSlot slot : {GP_PART_AGENT_DEBUG, GP_PART_DEBUG_PROP, GP_PART_DOWNED, GP_PART_GROUND_TARGETING,
                            GP_PART_PVP, GP_PART_PVP_EXTERNAL, GP_PART_TOURNAMENT, GP_PART_WVW})
        EXPECT_TRUE(GpHostedGet(slot)) << GpPartSlotName(slot);
    EXPECT_EQ(GameplaySceneGetPart(GP_PART_GROUND_TARGETING)->OnQuery(GP_QUERY_AIMING), 0u);
    // A skill key aims nothing without a controlled character.
    game->PressSkill(2, 0, 0);
    EXPECT_EQ(GameplaySceneGetPart(GP_PART_GROUND_TARGETING)->OnQuery(GP_QUERY_AIMING), 0u);
    // Selection takes agents the world has, once.
    EXPECT_FALSE(game->SelectTarget(40));
    EXPECT_FALSE(game->ClearSelection());

    MainGameplayUninstall();
    EXPECT_EQ(MainGameplayGame(), nullptr);
    EXPECT_NE(&GameplayGame(), game);
}

TEST_F(MainGameplayTest, TheGameAnswersFromTheMailboxAndLeavesItWhenTheMailboxResets) {
    MainGameplayInstall();
    MakeScene();
    IGameplayGame* game = MainGameplayGame();
    MailClient::CContext* mail = MailClientContext();
    ASSERT_TRUE(mail);
    EXPECT_FALSE(game->MailHasUnopenedParcel());
    ASSERT_TRUE(mail->IncomingParcelHeader(1, 0, 0, 0, u"Ilsa", u"Hi"));
    EXPECT_FALSE(game->MailHasUnopenedParcel()) << "a letter, not a parcel";
    ASSERT_TRUE(mail->IncomingParcelHeader(2, 0, MailClient::PARCEL_FLAG_PARCEL, 0, u"Ilsa", u"A gift"));
    EXPECT_TRUE(game->MailHasUnopenedParcel());
    mail->FindParcel(2)->MarkRead();
    EXPECT_FALSE(game->MailHasUnopenedParcel());
    // A game left empties the mailbox; the game hears the next game's mail.
    MainGameplayGameLeft();
    EXPECT_EQ(mail->GetParcelCount(), 0u);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(mail->IncomingParcelHeader(3, 7, 0, 0, u"Brannoc", u"Again"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Vl2: mail: parcel 3 from \"Brannoc\", \"Again\": 7 coins, 0 items\n"), std::string::npos) << out;
    // The game's listener leaves with a reset (which asserts that all did).
    mail->Reset();
    MainGameplayUninstall();
}

TEST_F(MainGameplayTest, TheServersGroupFindingOfferOpensTheContactsDialogOnlyWhileTheGameIsThere) {
    ScnDialogPanel page;
    page.proc = FrameDefaultProc;
    ScnDialogKindSetPanel(LfgClient::LFG_DIALOG_KIND, page);
    LfgClient::CContext* lfg = LfgClientContext();
    ASSERT_TRUE(lfg);
    // The dialog's title texts come from the string files.
    CTestStrings strings;
    TextSetSource(&strings.Source());
    MainGameplayInstall();
    MakeScene();
    ScnDialogManager* dialogs = ScnDialogManagerGetCommand();
    ASSERT_TRUE(dialogs);
    EXPECT_EQ(dialogs->GetDialogFrame(9), 0u);
    lfg->OpenDialog(nullptr);
    EXPECT_NE(dialogs->GetDialogFrame(9), 0u) << "the contacts dialog";
    dialogs->DestroyDialog(9);
    MainGameplayUninstall();
    // Without the game the offer is only logged.
    lfg->OpenDialog(nullptr);
    EXPECT_EQ(dialogs->GetDialogFrame(9), 0u);
    TextSetSource(nullptr);
    ScnDialogKindSetPanel(LfgClient::LFG_DIALOG_KIND, ScnDialogPanel{});
}

// The hero dialog and the inventory toggle through the interface's dialog
// manager (as the quick-launch tray's buttons, which their keys H and I
// click, toggle them), with their stand-in pages; the hero dialog opens
// where its saved layout puts it.
TEST_F(MainGameplayTest, TheHeroAndInventoryTogglesOpenTheirDialogsWhereTheirLayoutsPutThem) {
    using namespace InputBinding;
    InputBindingContext()->ReloadActions(nullptr, 0);
    InputBindingContext()->PushGroup(4);
    CTestStrings strings;
    TextSetSource(&strings.Source());
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    manager->StartUp();
    MainGameplayInstall();
    MakeScene();
    ScnDialogManager* dialogs = ScnDialogManagerGetCommand();
    ASSERT_TRUE(dialogs);
    const Coord2f screen = FrameGetScreenSize();
    manager->SaveLayout(4, Rect2f{screen.x - 400, 30, screen.x - 40, 300});
    // (This fixture has no graphics device to draw dialogs with: none is
    // drawn, and the closing ones are taken down by hand.)
    const auto key = [manager](uint32_t code) { manager->Toggle(code == 'H' ? 30 : 42); };
    const auto closing = [](uint32_t frame) {
        CtlDialogState state{};
        return CtlDialogGetState(frame, &state) && state.wipeState == CTL_DIALOG_WIPE_CLOSING;
    };
    key('H');
    ASSERT_TRUE(manager->IsDialogOpen(30)) << "the hero dialog";
    const uint32_t hero = dialogs->GetDialogFrame(30);
    ASSERT_NE(hero, 0u);
    const uint32_t parent = FrameGetParent(hero);
    const Coord2f corner = FrameScreenToLocal(parent, Coord2f{screen.x - 400, 30});
    EXPECT_NEAR(FrameGetPos(hero).x, corner.x, 1) << "where its layout puts it";
    EXPECT_NEAR(FrameGetPos(hero).y, corner.y, 1);
    key('I');
    EXPECT_TRUE(manager->IsDialogOpen(42)) << "the inventory";
    const uint32_t inventory = dialogs->GetDialogFrame(42);
    ASSERT_NE(inventory, 0u);
    key('H');
    key('I');
    EXPECT_TRUE(closing(hero)) << "closed by its key";
    EXPECT_TRUE(closing(inventory));
    dialogs->DestroyDialog(30);
    dialogs->DestroyDialog(42);
    EXPECT_FALSE(manager->IsDialogOpen(30));
    EXPECT_FALSE(manager->IsDialogOpen(42));
    MainGameplayUninstall();
    manager->ShutDown();
    TextSetSource(nullptr);
    InputBindingContext()->ReloadActions(nullptr, 0);
}

// The guild's donation and upgrade dialogs open only with the guild
// server's request: the scene's plain opener with a number for their
// kinds opens nothing (the number is no record to read).
TEST_F(MainGameplayTest, TheTraitDialogsOpenInPlayTheUnlockCentredAndThePreviewAtTheTopRight) {
    CTestStrings strings;
    TextSetSource(&strings.Source());
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    manager->StartUp();
    MainGameplayInstall();
    MakeScene();
    ScnDialogManager* dialogs = ScnDialogManagerGetCommand();
    ASSERT_TRUE(dialogs);
    // Any trait record: without content it has no fields, which the
    // dialogs show as their placeholders.
    static const uint8_t trait[ContentSchema::TRAIT_DISPLAY_BYTES] = {};
    ASSERT_TRUE(Ui::TraitUnlockOpen(trait));
    ASSERT_TRUE(manager->IsDialogOpen(Ui::TRAIT_UNLOCK_DIALOG));
    const uint32_t unlock = dialogs->GetDialogFrame(Ui::TRAIT_UNLOCK_DIALOG);
    ASSERT_NE(unlock, 0u);
    EXPECT_TRUE(FrameHasClass(CtlDialogGetPageFrame(unlock), Ui::TraitUnlockProc));
    // Opened again with another trait: the same dialog, refilled.
    static const uint8_t other[ContentSchema::TRAIT_DISPLAY_BYTES] = {};
    ASSERT_TRUE(Ui::TraitUnlockOpen(other));
    EXPECT_EQ(dialogs->GetDialogFrame(Ui::TRAIT_UNLOCK_DIALOG), unlock);
    EXPECT_EQ(static_cast<Ui::TraitUnlock*>(FrameGetInstance(CtlDialogGetPageFrame(unlock)))->GetTrait(), other);
    // The preview opens over the blocking dialog only.
    EXPECT_FALSE(Ui::TraitPreviewOpen(trait, nullptr));
    manager->HoldDialog(Ui::DIALOG_BLOCKING);
    ASSERT_TRUE(Ui::TraitPreviewOpen(trait, nullptr));
    ASSERT_TRUE(manager->IsDialogOpen(Ui::TRAIT_PREVIEW_DIALOG));
    const uint32_t preview = dialogs->GetDialogFrame(Ui::TRAIT_PREVIEW_DIALOG);
    ASSERT_NE(preview, 0u);
    EXPECT_TRUE(FrameHasClass(CtlDialogGetPageFrame(preview), Ui::TraitPreviewProc));
    FrameUpdate(0.05f, 0, 0);
    FrameUpdate(0.05f, 0, 0);
    const Rect2f shown = FrameGetScreenRect(preview);
    const Coord2f screen = FrameGetScreenSize();
    EXPECT_GT(shown.x0, screen.x / 2) << "on the right";
    dialogs->DestroyDialog(Ui::TRAIT_UNLOCK_DIALOG);
    dialogs->DestroyDialog(Ui::TRAIT_PREVIEW_DIALOG);
    manager->ReleaseDialog(Ui::DIALOG_BLOCKING);
    EXPECT_FALSE(manager->IsDialogOpen(Ui::TRAIT_UNLOCK_DIALOG));
    EXPECT_FALSE(manager->IsDialogOpen(Ui::TRAIT_PREVIEW_DIALOG));
    MainGameplayUninstall();
    EXPECT_FALSE(Ui::TraitUnlockOpen(trait)) << "out of play nothing opens it";
    manager->ShutDown();
    TextSetSource(nullptr);
}

TEST_F(MainGameplayTest, TheGuildsRequestDialogsDoNotOpenFromAPlainNumber) {
    CTestStrings strings;
    TextSetSource(&strings.Source());
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    manager->StartUp();
    MainGameplayInstall();
    MakeScene();
    ASSERT_TRUE(ScnDialogManagerGetCommand());
    for (const uint32_t kind : {GuildClient::GUILD_OPEN_DONATION, GuildClient::GUILD_OPEN_HALL_UPGRADE}) {
        MainGameplayGame()->OpenDialog(kind, 0x1234);
        EXPECT_FALSE(manager->IsDialogOpen(kind)) << kind;
    }
    MainGameplayUninstall();
    manager->ShutDown();
    TextSetSource(nullptr);
}

// The contacts toggle (the tray's contacts button, which the key Y clicks)
// opens the contacts dialog (9) with its page, the friends tab selected.
TEST_F(MainGameplayTest, TheContactsToggleOpensTheContactsDialogOnItsFriendsTab) {
    using namespace InputBinding;
    InputBindingContext()->ReloadActions(nullptr, 0);
    InputBindingContext()->PushGroup(4);
    CTestStrings strings;
    TextSetSource(&strings.Source());
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    manager->StartUp();
    MainGameplayInstall();
    MakeScene();
    ScnDialogManager* dialogs = ScnDialogManagerGetCommand();
    ASSERT_TRUE(dialogs);
    const auto key = [manager](uint32_t) { manager->Toggle(MAIN_GAMEPLAY_CONTACTS_DIALOG); };
    key('Y');
    ASSERT_TRUE(manager->IsDialogOpen(MAIN_GAMEPLAY_CONTACTS_DIALOG));
    const uint32_t dialog = dialogs->GetDialogFrame(MAIN_GAMEPLAY_CONTACTS_DIALOG);
    ASSERT_NE(dialog, 0u);
    const uint32_t page = CtlDialogGetPageFrame(dialog);
    EXPECT_TRUE(FrameHasClass(page, Ui::CntDialogProc));
    EXPECT_EQ(Ui::CntDialogGetTab(page), uint32_t{Ui::CNT_TAB_FRIENDS});
    key('Y');
    CtlDialogState state{};
    EXPECT_TRUE(CtlDialogGetState(dialog, &state) && state.wipeState == CTL_DIALOG_WIPE_CLOSING) << "closed by its key";
    dialogs->DestroyDialog(MAIN_GAMEPLAY_CONTACTS_DIALOG);
    EXPECT_FALSE(manager->IsDialogOpen(MAIN_GAMEPLAY_CONTACTS_DIALOG));
    MainGameplayUninstall();
    manager->ShutDown();
    TextSetSource(nullptr);
    InputBindingContext()->ReloadActions(nullptr, 0);
}

TEST_F(MainGameplayTest, TheSceneFollowsTheJoinedPlayerAndTheDownedPartItsCharactersLife) {
    MainGameplayInstall();
    MakeScene();
    ASSERT_TRUE(JoinLocalPlayer(5, 40));
    EXPECT_EQ(GameplaySceneCharacter(), 40u);
    EXPECT_EQ(GameplayScenePlayer(), MAIN_GAMEPLAY_PLAYER_TAG | 5);
    EXPECT_TRUE(MainGameplayGame()->CharacterState(40, 0));
    ASSERT_TRUE(Downed());
    EXPECT_EQ(Downed()->GetCharacter(), 40u);
    EXPECT_EQ(Downed()->GetState(), GP_DOWNED_ALIVE);
    // The screen tint is post-processing's, faded by its parameter updates.
    PostProcResetParams();
    PostProcFadeIn(0);
    const auto settle = [] {
        for (int i = 0; i < 300; ++i)
            PostProcUpdateParams(1.0f / 60.0f);
    };

    // Down, defeated, revived: the character's own events, through both
    // listeners on the one character.
    ASSERT_TRUE(Life(40, EVENT_DOWNED));
    EXPECT_EQ(Downed()->GetState(), GP_DOWNED_GOING_DOWNED);
    settle();
    EXPECT_NEAR(PostProcGetSaturation(), GP_DOWNED_TINT_B.p0, 1e-3) << "the going-down tint";
    EXPECT_NEAR(PostProcGetContrast(), GP_DOWNED_TINT_B.p2, 1e-3);
    // Defeat sets its bit; the player is in no mode (state 3), so the
    // defeated state shows, with the rally button.
    ASSERT_TRUE(Life(40, EVENT_DEAD));
    EXPECT_TRUE(Downed()->GetBits() & 1u << GP_DOWNED_DEFEATED);
    EXPECT_EQ(Downed()->GetState(), GP_DOWNED_DEFEATED);
    EXPECT_TRUE(Downed()->GetChild(GP_DOWNED_CHILD_RALLY));
    EXPECT_FALSE(MainGameplayGame()->CharacterState(40, 0));
    ASSERT_TRUE(Life(40, EVENT_ALIVE));
    EXPECT_EQ(Downed()->GetState(), GP_DOWNED_ALIVE);
    // Alive again: the tint went off and the colour group is neutral.
    settle();
    EXPECT_FALSE(PostProcColorIsFaded());
    EXPECT_EQ(PostProcGetSaturation(), 0.0f);
    EXPECT_EQ(PostProcGetContrast(), 1.0f);
    PostProcResetParams();

    // Another character's life is none of the part's business.
    Monster(41);
    ASSERT_TRUE(Life(41, EVENT_DOWNED));
    EXPECT_EQ(Downed()->GetState(), GP_DOWNED_ALIVE);

    // The scene goes before the character: every listener goes with it,
    // and a later event reaches nobody.
    FrameDestroyIfValid(std::exchange(m_scene, 0));
    EXPECT_EQ(GameplaySceneFrame(), 0u);
    ASSERT_TRUE(Life(40, EVENT_DOWNED));
}

// The watched character goes while the game listens to it (the world's
// agents go before the play ends): the game leaves it on its going-away
// notice, which the character checks.
TEST_F(MainGameplayTest, AWatchedCharacterThatGoesIsLeftOnItsGoingAwayNotice) {
    MainGameplayInstall();
    MakeScene();
    ASSERT_TRUE(JoinLocalPlayer(5, 40));
    ASSERT_TRUE(Downed());
    EXPECT_EQ(Downed()->GetCharacter(), 40u);
    ASSERT_TRUE(chartest::Remove(40));
    chartest::Advance(100);
    EXPECT_EQ(CharClientContext()->CharacterGet(40), nullptr);
    MainGameplayUninstall();
}

TEST_F(MainGameplayTest, TheInputBindingsActionsReachTheScene) {
    using namespace InputBinding;
    // Key T toggles the action camera (action 18).
    static constexpr ActionDef DEFS[] = {{18, 0, 0, 0, {INPUT_BIND_KEY, 84, 0}, {INPUT_BIND_NONE, 0, 0}}};
    InputBindingContext()->ReloadActions(DEFS, 1);
    MainGameplayInstall();
    MakeScene();
    EXPECT_FALSE(GameplaySceneFlags() & GP_FLAG_ACTION_ACTIVE);
    InputBindingContext()->OnKeyDown(84, false);
    InputBindingContext()->OnKeyUp(84);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_TRUE(GameplaySceneFlags() & GP_FLAG_ACTION_ACTIVE);
    // Uninstalled, the bindings reach the scene no more.
    MainGameplayUninstall();
    InputBindingContext()->OnKeyDown(84, false);
    InputBindingContext()->OnKeyUp(84);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_TRUE(GameplaySceneFlags() & GP_FLAG_ACTION_ACTIVE);
    InputBindingContext()->ReloadActions(nullptr, 0);
}

// The player's keys on the joined player's character: Tab targets the
// best enemy on screen and then the next; the first weapon skill's key
// (slot 5) uses the skill on the target (the use goes to the game server,
// which the run command's tour shows). Escape walks
// the cancel chain: with nothing aimed the selection, then the game menu
// opens.
TEST_F(MainGameplayTest, TheSkillTargetingAndEscapeKeysActForTheControlledCharacter) {
    using namespace InputBinding;
    InputBindingContext()->ReloadActions(nullptr, 0);
    InputBindingContext()->PushGroup(4);
    MainGameplayInstall();
    // The menu's page needs the text engine, which this fixture has not:
    // an empty page stands in (the menu's own test is MainUiTest's).
    ScnDialogPanel page;
    page.proc = FrameDefaultProc;
    ScnDialogKindSetPanel(MAIN_GAMEPLAY_MENU_SLOT, page);
    MakeScene();
    ASSERT_TRUE(JoinLocalPlayer(5, 50));
    Monster(51);
    Monster(52);
    Hostile(51);
    Hostile(52);
    testing::internal::CaptureStdout();
    // Tab (engine key 22): the best enemy on screen, then the next.
    InputBindingContext()->OnKeyDown(22, false);
    InputBindingContext()->OnKeyUp(22);
    const uint64_t first = MainGameplaySelected();
    EXPECT_TRUE(first == 51 || first == 52) << first;
    InputBindingContext()->OnKeyDown(22, false);
    InputBindingContext()->OnKeyUp(22);
    EXPECT_NE(MainGameplaySelected(), first);
    EXPECT_NE(MainGameplaySelected(), 0u);
    const uint32_t target = static_cast<uint32_t>(MainGameplaySelected());
    // Key 1 (engine key 49): the first weapon slot.
    InputBindingContext()->OnKeyDown(49, false);
    InputBindingContext()->OnKeyUp(49);
    FrameUpdate(0.016f, 0, 0);
    const auto escape = [&] {
        FrameKeyRecord key{9, 0, 0, 0};
        FrameMsgSend(FrameFromId(GameplaySceneFrame()), FRAME_MSG_KEYCODE_DOWN, &key, nullptr);
    };
    escape();
    EXPECT_EQ(MainGameplaySelected(), 0u) << "the selection first (nothing aimed)";
    ScnDialogManager* dialogs = ScnDialogManagerGetCommand();
    ASSERT_TRUE(dialogs);
    EXPECT_EQ(dialogs->GetDialogFrame(0), 0u);
    // (This fixture has no graphics device to draw the menu with: it goes
    // before the next update.)
    escape();
    EXPECT_NE(dialogs->GetDialogFrame(0), 0u) << "then the game menu";
    EXPECT_TRUE(Ui::DialogManagerGet()->IsDialogOpen(0)) << "open in the interface's dialog manager";
    dialogs->DestroyDialog(0);
    EXPECT_FALSE(Ui::DialogManagerGet()->IsDialogOpen(0));
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string used = "Vl2: the skill in slot 5 is used on agent " + std::to_string(target) + "\n";
    for (const char* line : {" (no name) selected\n", used.c_str(),
                             "Vl2: the selection is cleared\n", "Vl2: the game menu opens\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    InputBindingContext()->PopGroup(4);
}

// One key, one action: the profession keys (F1 to F5) of a character whose
// profession slots hold no skills use nothing (those keys are its
// profession bar's, the Ranger's pet bar), while a weapon key still sends
// its slot's use; the hero key is the tray's button's, not the scene's.
TEST_F(MainGameplayTest, TheProfessionKeysOfEmptyProfessionSlotsUseNothing) {
    using namespace InputBinding;
    InputBindingContext()->ReloadActions(nullptr, 0);
    InputBindingContext()->PushGroup(4);
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    manager->StartUp();
    MainGameplayInstall();
    MakeScene();
    ASSERT_TRUE(JoinLocalPlayer(5, 50));
    Monster(51);
    Hostile(51);
    testing::internal::CaptureStdout();
    const auto key = [](uint32_t code) {
        InputBindingContext()->OnKeyDown(code, false);
        InputBindingContext()->OnKeyUp(code);
    };
    key(22);  // Tab: the Wolf
    for (uint32_t f = 1; f <= 5; ++f)
        key(31 + f);  // F1 to F5: bindings 31 to 35, slots 12 to 16
    key(49);  // 1: slot 5
    key('H');
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Vl2: the skill in slot 5 is used on agent "), std::string::npos) << out;
    for (uint32_t slot = 11; slot <= 18; ++slot)
        EXPECT_EQ(out.find("Vl2: the skill in slot " + std::to_string(slot) + " "), std::string::npos) << slot << "\n" << out;
    EXPECT_FALSE(manager->IsDialogOpen(30)) << "the scene itself toggles no hero dialog";
    MainGameplayUninstall();
    manager->ShutDown();
    InputBindingContext()->PopGroup(4);
    InputBindingContext()->ReloadActions(nullptr, 0);
}

// The game pad plays as the keys do, through the scene's button map: the
// direction pad's right picks the next target, X uses the first weapon
// slot's skill on it (slot 5, as key 1), Start opens the game menu.
TEST_F(MainGameplayTest, TheGamePadsButtonsPickTargetsUseSkillsAndOpenTheMenu) {
    MainGameplayInstall();
    ScnDialogPanel page;
    page.proc = FrameDefaultProc;
    ScnDialogKindSetPanel(MAIN_GAMEPLAY_MENU_SLOT, page);
    MakeScene();
    ASSERT_TRUE(JoinLocalPlayer(5, 50));
    Monster(51);
    Hostile(51);
    testing::internal::CaptureStdout();
    const auto press = [](uint32_t code) {
        const uint32_t words[3] = {1, code, 0};
        FrameDispatchInput(EVENT_PAD_BUTTON_DOWN, words, sizeof words);
        FrameDispatchInput(EVENT_PAD_BUTTON_UP, words, sizeof words);
    };
    press(46);  // the direction pad's right
    EXPECT_EQ(MainGameplaySelected(), 51u);
    press(3);  // X
    ScnDialogManager* dialogs = ScnDialogManagerGetCommand();
    ASSERT_TRUE(dialogs);
    EXPECT_EQ(dialogs->GetDialogFrame(0), 0u);
    press(9);  // Start
    EXPECT_NE(dialogs->GetDialogFrame(0), 0u) << "the game menu";
    dialogs->DestroyDialog(0);
    const std::string out = testing::internal::GetCapturedStdout();
    for (const char* line : {" (no name) selected\n", "Vl2: the skill in slot 5 is used on agent 51\n",
                             "Vl2: the game menu opens\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// The agent views follow the scene's selection: the selected character's
// view carries the selection circle (it turns under the agent the game
// selected), which goes when the selection is cleared; the outline pass's
// colours reach post-processing.
TEST_F(MainGameplayTest, TheSelectedAgentsViewCarriesTheSelectionCircleUntilTheSelectionGoes) {
    using namespace AgentView;
    MainGameplayInstall();
    MakeScene();
    ASSERT_TRUE(JoinLocalPlayer(5, 40));
    avtest::FakeMaker maker;
    AvSetModelMaker(&maker);
    CContext* views = AgentViewContextGet();
    views->Connect();
    // The wolf is the character client's, its view made as the client
    // announces it.
    AvCharClientConnect();
    Monster(51);
    EXPECT_TRUE(Feed(One(136, 51)));
    ASSERT_TRUE(AvCharacterFromAgent(AgentGetOuter(51))) << "the wolf's view";
    IAvModel* circle = CAvSelectionEffect::GetCircleModel();
    ASSERT_TRUE(circle);
    views->Advance(0.04f);
    EXPECT_TRUE(static_cast<avtest::FakeModel*>(circle)->hidden);

    ASSERT_TRUE(MainGameplayGame()->SelectTarget(51));
    EXPECT_EQ(AvHooks()->GetSelectedAgentId(), 51u);
    views->Advance(0.04f);
    EXPECT_FALSE(static_cast<avtest::FakeModel*>(circle)->hidden);
    EXPECT_TRUE(CAvSelectionEffect::IsCircleAgent(51));
    EXPECT_FALSE(CAvSelectionEffect::IsCircleAgent(40));

    ASSERT_TRUE(MainGameplayGame()->ClearSelection());
    views->Advance(0.04f);
    EXPECT_TRUE(static_cast<avtest::FakeModel*>(circle)->hidden);

    const float outline[4] = {0.9f, 0.3f, 0.3f, 0.378f}, interior[4] = {1.55f, 1.55f, 1.55f, 1};
    AvHooks()->SetOutlineColors(true, outline, interior);
    float a[4], b[4];
    PostProcGetSelectionColors(1, a, b);
    EXPECT_EQ(a[3], 0.378f);
    EXPECT_EQ(b[0], 1.55f);

    // The scene's adapter goes, and the views' neutral answers with it.
    FrameDestroyIfValid(std::exchange(m_scene, 0));
    MainGameplayUninstall();
    EXPECT_EQ(AvHooks()->GetSelectedAgentId(), 0u);
    AvCharClientDisconnect();
    views->Disconnect();
    chartest::Remove(51);
    AvCharClientRelease();
    AvSetModelMaker(nullptr);
}

// The action camera on the world's real camera: off, the pointer's relative
// motion leaves the camera alone; toggled on (binding 18), the scene's next
// update takes the camera and every motion turns it, with no button held;
// toggled off, the motion turns it no more. A held mouse look (binding 14)
// turns it without the action camera.
TEST_F(MainGameplayTest, TheActionCameraTurnsTheWorldCameraWithThePointersMotion) {
    CMainPlayCamera camera;
    MainGameplayInstall();
    MakeScene();
    const uint32_t scene = GameplaySceneFrame();
    auto move = [&](float dx) {
        FrameMouseRecord record{};
        record.x = dx;
        record.over = 1;
        FrameMsgSend(FrameFromId(scene), FRAME_MSG_MOUSE_RAW_MOVE, &record, nullptr);
    };
    auto binding = [](uint32_t action, bool down) {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_BINDING, action, down ? 1u : 0u, 0, nullptr});
    };
    const float start = camera.Yaw();
    move(100);
    EXPECT_EQ(camera.Yaw(), start) << "the camera is not the pointer's while the action camera is off";

    binding(18, true);
    binding(18, false);
    FrameUpdate(0.016f, 0, 0);
    ASSERT_TRUE(GameplaySceneFlags() & GP_FLAG_ACTION_ACTIVE);
    move(100);
    const float turned = camera.Yaw();
    EXPECT_LT(turned, start) << "a motion to the right turns the camera's yaw down";
    move(-50);
    EXPECT_NEAR(camera.Yaw(), turned + (start - turned) / 2, 1e-5f);

    binding(18, true);
    binding(18, false);
    FrameUpdate(0.016f, 0, 0);
    ASSERT_FALSE(GameplaySceneFlags() & GP_FLAG_ACTION_ACTIVE);
    const float off = camera.Yaw();
    move(100);
    EXPECT_EQ(camera.Yaw(), off);
    binding(14, true);
    move(100);
    EXPECT_LT(camera.Yaw(), off) << "mouse look held";
    binding(14, false);
    const float released = camera.Yaw();
    move(100);
    EXPECT_EQ(camera.Yaw(), released);
    MainGameplayUninstall();
}

// The pointer's ray picks the agent whose sphere it passes first, none
// behind the ray's end, and a small agent at least as large as the least
// radius.
TEST(MainPickTest, TheRayPicksTheNearestAgentItPassesThrough) {
    const MainPickAgent agents[] = {
        {7, {500, 0, 0}, 40},   // ahead, far
        {8, {200, 0, 0}, 40},   // ahead, near
        {9, {100, 200, 0}, 30}, // to the side
        {10, {50, 45, 0}, 5},   // small: picked as MAIN_PICK_MIN_RADIUS
    };
    // Rays at the height of the spheres' centres, 48 above the feet (up is -z).
    struct Case {
        const char* name;
        Coord3f from, to;
        uint32_t picked;
    } cases[] = {
        {"the nearer of two", {0, -30, -48}, {1000, -30, -48}, 8},
        {"the ray ends before the far one", {300, -30, -48}, {400, -30, -48}, 0},
        {"between them all", {0, 130, -48}, {1000, 130, -48}, 0},
        {"through the one to the side", {0, 190, -48}, {1000, 190, -48}, 9},
        {"the small one by its least radius", {0, 85, -48}, {1000, 85, -48}, 10},
        {"no length", {0, -30, -48}, {0, -30, -48}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainPickAgentOnRay(c.from, c.to, agents, 4), c.picked);
    }
}

namespace {

// The controlled character's skill bar holds the skill content's ground
// skill (skill 4: an area within 50 to 900) in slot 3 and its heal in slot 4.
class MainGameplayGroundTest : public MainGameplayTest {
protected:
    void SetUp() override {
        ContentTestStartup();
        MainGameplayTest::SetUp();
        ASSERT_TRUE(m_content.Open(m_root));
        ASSERT_TRUE(m_content.Load());
    }
    void TearDown() override {
        MainGameplayTest::TearDown();
        m_content.Close();
    }
    CharClient::CSkillbar* Hero() {
        CharClient::CCharacter* hero = JoinLocalPlayer(5, 50);
        EXPECT_TRUE(hero && Feed(One(452, 50)));
        for (const auto& [skill, slot] : {std::pair{SkillContent::GROUND, 3}, std::pair{SkillContent::HEAL, 4}})
            EXPECT_TRUE(Feed(std::string(MsgPeerWriter(448).Packed(skill).Byte(0).Packed(5)) +
                             std::string(MsgPeerWriter(447).Packed(skill).Byte(static_cast<uint8_t>(slot)).Byte(0).Packed(5))));
        return hero ? hero->GetSkillbar() : nullptr;
    }
    static uint64_t Aiming() { return GameplaySceneGetPart(GP_PART_GROUND_TARGETING)->OnQuery(GP_QUERY_AIMING); }
    SkillContent::CArchive m_content;
};

}  // namespace

// The ground skill's key aims its area from the bar's held press; the key
// again asks for the place, and an area refused (here the caster's own
// place, nearer than the least range) keeps the aim though the bar lets
// go. Escape then ends it; another slot's press ends an aim at once.
TEST_F(MainGameplayGroundTest, TheGroundSkillsKeyAimsItsAreaFromTheSkillBarsHeldPress) {
    MainGameplayInstall();
    // An empty page for the game menu (which needs the text engine).
    ScnDialogPanel page;
    page.proc = FrameDefaultProc;
    ScnDialogKindSetPanel(MAIN_GAMEPLAY_MENU_SLOT, page);
    MakeScene();
    CharClient::CSkillbar* bar = Hero();
    ASSERT_TRUE(bar);
    ASSERT_EQ(CharClient::SkillGetId(bar->GetSlotSkillDef(3)), SkillContent::GROUND);
    FrameUpdate(0.016f, 0, 0);
    IGameplayGame* game = MainGameplayGame();
    testing::internal::CaptureStdout();
    std::vector<uint64_t> aims;
    std::vector<bool> held;
    game->PressSkill(3, 0, 0);
    aims.push_back(Aiming());
    held.push_back(bar->IsActivationInputPressed(3));
    game->ReleaseSkill(3);
    held.push_back(bar->IsActivationInputPressed(3));  // the press waits for the point
    game->PressSkill(3, 0, 0);
    aims.push_back(Aiming());  // refused: aiming goes on
    held.push_back(bar->IsActivationInputPressed(3));
    FrameKeyRecord escape{9, 0, 0, 0};
    FrameMsgSend(FrameFromId(GameplaySceneFrame()), FRAME_MSG_KEYCODE_DOWN, &escape, nullptr);
    FrameUpdate(0.016f, 0, 0);
    aims.push_back(Aiming());
    game->PressSkill(3, 0, 0);
    aims.push_back(Aiming());
    game->PressSkill(4, 0, 0);
    aims.push_back(Aiming());
    held.push_back(bar->IsActivationInputPressed(3));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(aims, (std::vector<uint64_t>{1, 1, 0, 1, 0})) << out;
    EXPECT_EQ(held, (std::vector<bool>{true, true, false, false})) << out;
    for (const char* line : {"Vl2: the ground skill in slot 3 (skill 4) is aimed: aiming yes\n",
                             "Vl2: ground targeting says text ", "Vl2: the aimed skill is cancelled\n",
                             "Vl2: the skill in slot 4 (skill 1) is used on agent 0\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("is cast at"), std::string::npos) << out;
}

// A click on a slot whose skill needs a target, with nothing locked and the
// interface choosing targets (UI flag 30), takes the agent selection's best
// enemy near the player and hands it to the selection as the skill's
// target; a key press of the slot takes the chosen target as it is.
TEST_F(MainGameplayGroundTest, AClickWithoutATargetUsesTheBestEnemyNearThePlayer) {
    MainGameplayInstall();
    MakeScene();
    CharClient::CSkillbar* bar = Hero();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(Feed(std::string(MsgPeerWriter(448).Packed(SkillContent::BOLT).Byte(0).Packed(5)) +
                     std::string(MsgPeerWriter(447).Packed(SkillContent::BOLT).Byte(2).Byte(0).Packed(5))));
    ASSERT_EQ(CharClient::SkillGetId(bar->GetSlotSkillDef(2)), SkillContent::BOLT);
    CharClient::CCharacter* wolf = Monster(51);
    ASSERT_TRUE(wolf);
    Hostile(51);
    chartest::SetPosition(wolf->GetAgent(), 300, 0);
    CharClientContext()->Advance(16);  // the attitude is kept for a frame
    struct CAutoTargeting {
        CAutoTargeting() {
            UiStartup();  // the interface's context, for its flags
            UiContextGet()->SetUiFlagOverride(30, true);
        }
        ~CAutoTargeting() { UiContextGet()->ClearUiFlagOverride(30); }
    } autoTargeting;
    AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
    ASSERT_EQ(selection->GetLockedSelection(), 0u);
    EXPECT_EQ(Ui::SkillbarActivateSlot(2, true), nullptr) << "a key press: nothing locked, no target";
    bar->ReleaseActivationInput(2);
    CAgent* target = Ui::SkillbarActivateSlot(2, false);
    EXPECT_EQ(target, wolf->GetAgent());
    EXPECT_EQ(selection->GetSkillTargetSelection(), 51u);
    bar->ReleaseActivationInput(2);
    // Beyond the skill's range the best enemy will not do.
    selection->SetSkillTargetSelection(0);
    chartest::SetPosition(wolf->GetAgent(), 1200, 0);
    EXPECT_EQ(Ui::SkillbarActivateSlot(2, false), nullptr);
    EXPECT_EQ(selection->GetSkillTargetSelection(), 0u);
}

// The game is made again over the guilds the guild client already has (it
// drops them when it goes): a later change of such a guild's emblem, and its
// going, still reach the view of the character playing for it.
TEST_F(MainGameplayTest, AGuildTheClientHadBeforeTheGameWasMadeAgainStillReachesItsCharactersView) {
    using namespace AgentView;
    GuildClient::CContext* guilds = GuildClientContext();
    ASSERT_TRUE(guilds);
    const Guid guild = {0x4E696768, 0x7400, 0x5761, {0x74, 0x63, 0x68, 0, 0, 0, 1, 8}};
    const int32_t colours[3] = {1, 2, 3};
    MainEmblemStart();
    MainGameplayInstall();
    guilds->SetEmblem(guild, 1, 2, colours, 0);
    MainGameplayUninstall();
    MainGameplayInstall();

    avtest::FakeMaker maker;
    AvSetModelMaker(&maker);
    CContext* views = AgentViewContextGet();
    views->Connect();
    AvCharClientConnect();
    ASSERT_TRUE(JoinLocalPlayer(5, 40));
    ASSERT_TRUE(Feed(MsgPeerWriter(318).Packed(5).Raw(std::string(reinterpret_cast<const char*>(&guild), sizeof guild))));
    CAvCharacter* view = AvCharacterFromAgent(AgentGetOuter(40));
    ASSERT_TRUE(view);
    Guid shown = {};
    ASSERT_TRUE(view->GetEmblem(&shown));
    ASSERT_EQ(std::memcmp(&shown, &guild, sizeof guild), 0);

    testing::internal::CaptureStdout();
    guilds->SetEmblem(guild, 4, 5, colours, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Vl2: guild 4E696768-7400-5761-7463-680000000108's emblem changed: 1 character's view shows "
                       "it\n"),
              std::string::npos)
        << out;
    // Its going leaves the default emblem.
    EXPECT_TRUE(guilds->RemoveGuild(guild));
    ASSERT_TRUE(view->GetEmblem(&shown));
    const Guid none = {};
    EXPECT_EQ(std::memcmp(&shown, &none, sizeof none), 0);

    MainGameplayUninstall();
    testing::internal::CaptureStdout();
    MainEmblemStop();
    (void)testing::internal::GetCapturedStdout();
    AvCharClientDisconnect();
    views->Disconnect();
    AvCharClientRelease();
    AvSetModelMaker(nullptr);
}
