// The profession part of vl2-ui-dump --hud: a character client of the
// tool's own over a local game connection, fed the game server's messages
// that announce one player character of each of the nine professions
// (tests/Peers/VaraGameProfessions.h), and one profession bar bound to each
// as the HUD binds the controlled character's. After each step it prints
// the frame tree, the draw list and the art each display drew; the steps
// move the mechanics as the server does in play: an attunement, a legend
// swap (and the swap key), a pet out and back, pips and bars falling and
// filling.

#include "tools/UiDump/UiDumpHud.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Input/Input.h"
#include "Engine/Text/Text.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Ui/Widgets/AgentStatus/AsExperienceBar.h"
#include "Vara/Ui/Widgets/Common/FlyTo/FlyTo.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfession.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfessionReckoner.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"
#include "Vara/World/Input/IbContext.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Peers/VaraGameProfessions.h"
#include "tests/Services/Msg/MsgTestSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;
using namespace Ui::AgentStatus;

namespace {

constexpr uint32_t SCENE_CODE = 31, BAR_STYLE = 0x10;  // the HUD root's
// The input group of the skill keys, in force while the character can use skills.
constexpr uint32_t INPUT_GROUP_SKILLS = 4;
constexpr uint32_t PLAYER_KEY = 3u << 28, MONSTER_KEY = 2u << 28;
constexpr uint32_t PET_AGENT = 70, PET_SPECIES = 55;
// The Reckoner is the controlled character: its swap key and button act
// for the controlled character only.
constexpr uint32_t CONTROLLED = AS_PROFESSION_RECKONER;

constexpr TextEntry TEXTS[] = {{49780, u"%num1%"}, {AS_RECKONER_TEXT_PERCENT, u"%str1%"}};

uint32_t s_nowMs = 0;

void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
        s_nowMs += 50;
        FrameUpdate(0.05f, 0, 0);
    }
}

uint32_t AgentOf(uint32_t profession) { return GamePlayPeerProfessionCharacter(profession).agentId; }

void Feed(CLocalCharClient& client, const std::string& messages, const char* what) {
    if (!client.Feed(messages))
        std::printf("the client refused %s\n", what);
}

}  // namespace

void UiDumpHudProfessionsRun() {
    TextStartup();
    ContentStartup();
    // The attention animations draw random numbers from their fixed seeds.
    RandomStartup();
    char folder[] = "/tmp/vl2-ui-dump-hud-XXXXXX";
    if (!mkdtemp(folder)) {
        std::printf("no folder for the content\n");
        return;
    }
    // The content goes into the client's property context.
    CLocalCharClient client;
    if (!client.Start()) {
        std::printf("the local game connection did not start\n");
        return;
    }
    SkillContent::CArchive content;
    if (!content.Open(folder) || !content.Load()) {
        std::printf("the skill content did not load\n");
        client.Stop();
        return;
    }
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    FrameSetTweenClock([] { return s_nowMs; });
    CharClient::CharCliSetSkillChatSink([](uint32_t, uint32_t, uint32_t text) {
        std::printf("the chat gets text %u\n", text);
    });
    InputBinding::CContext* input = InputBinding::InputBindingContext();
    if (input) {
        // The default bindings, the skills' group in force as while the
        // character can use skills; no preferences here: only the keys.
        input->ContentLoaded();
        input->PushGroup(INPUT_GROUP_SKILLS);
        input->ListenToFrameKeys();
    }

    // The mechanics' palettes (the configuration's entries 420 to 444) all
    // name Bolt for any slot, which every player knows.
    struct Palettes final : IContentConfigTable {
        const ContentValueCell* GetValue(uint32_t entry) override {
            return (entry >= 420 && entry <= 426) || (entry >= 431 && entry <= 436) || entry == 443 || entry == 444
                       ? &cell
                       : nullptr;
        }
        ContentValueCell cell = {};
    } palettes;
    palettes.cell = ContentValueInitRecord(CharClient::CHAR_PROFESSION_RESOURCE_TYPE,
                                           CharClient::SkillGetPalette(CharClient::SkillFind(SkillContent::BOLT)));
    ContentConfigSetTable(&palettes);

    // The server announces the nine; the agent layer has made their agents.
    for (uint32_t p = 1; p <= GAME_PEER_PROFESSIONS; ++p) {
        const GamePeerProfessionCharacter& c = GamePlayPeerProfessionCharacter(p);
        chartest::CreateChar(c.agentId, PLAYER_KEY | c.playerId);
        Feed(client, GamePlayPeerProfessionMessages(c, p == CONTROLLED, SkillContent::BOLT),
             "a character's announcement");
    }
    // The Ranger's pet, a beast of its own, not out yet.
    chartest::CreateChar(PET_AGENT, MONSTER_KEY | PET_SPECIES);
    Feed(client, MsgPeerWriter(136).Packed(PET_AGENT).Bytes(), "the pet's finalization");
    if (CharClient::CCharacter* pet = CharClientContext()->CharacterGet(PET_AGENT))
        pet->SetMaster(AgentOf(AS_PROFESSION_RANGER), Guid{}, 0, 0);

    const uint32_t scene = FrameCreate(FrameGetRootId(), 0, SCENE_CODE, FrameDefaultProc, nullptr);
    FrameSetPosSize(scene, Coord2f{0, 0}, FrameGetScreenSize());
    uint32_t bars[GAME_PEER_PROFESSIONS + 1] = {};
    for (uint32_t p = 1; p <= GAME_PEER_PROFESSIONS; ++p) {
        const uint32_t i = p - 1;
        bars[p] = FrameCreate(scene, BAR_STYLE, i, AsProfessionProc, nullptr);
        FrameSetPosSize(bars[p], Coord2f{60.0f + 330.0f * static_cast<float>(i % 3), 80.0f + 220.0f * static_cast<float>(i / 3)},
                        Coord2f{AS_PROFESSION_WIDTH, AS_PROFESSION_HEIGHT});
        uint32_t agent = AgentOf(p);
        FrameSendMsg(bars[p], Ui::HUD_PANEL_MSG_BIND, &agent, nullptr);
    }
    const auto display = [&](uint32_t profession) { return FrameGetChild(bars[profession], 0); };
    // The energy's textures from fixed points.
    if (auto* energy = static_cast<CAsReckonerEnergyBar*>(
            FrameGetInstance(FrameGetChild(display(AS_PROFESSION_RECKONER), CAsProfessionReckoner::CHILD_ENERGY))))
        energy->SetDrift(10, 20, 100, 60);
    Run(1.0f);
    Step("nine characters of the nine professions, one profession bar bound to each (Guardian, Warrior, Engineer; "
         "Ranger, Thief, Stormcaller; Illusionist, Necromancer, Reckoner): those without a profession skill stand "
         "faded out, the Ranger, Thief and Reckoner shown");
    for (uint32_t p = 1; p <= GAME_PEER_PROFESSIONS; ++p) {
        std::printf("-- profession %u: display %u, opacity %.2f\n", p, display(p), FrameGetOpacity(display(p)));
        PrintArt(display(p));
    }

    const uint32_t storm = AgentOf(AS_PROFESSION_STORMCALLER);
    Feed(client, GamePlayPeerMechanicState(storm, 3), "the attunement");
    Run(0.05f);
    Step("the Stormcaller attunes to its third element: the slots' sizes spring towards it");
    Run(0.5f);
    Step("the attunement settled");

    const uint32_t thief = AgentOf(AS_PROFESSION_THIEF), warrior = AgentOf(AS_PROFESSION_WARRIOR);
    Feed(client, GamePlayPeerMechanicCounter(thief, 5, 1) + GamePlayPeerMechanicCounter(warrior, 30, 25),
         "the counters");
    Run(0.5f);
    Step("the Thief's pips fall from three to one; the Warrior's bars fill to the third");
    PrintArt(display(AS_PROFESSION_THIEF));
    PrintArt(display(AS_PROFESSION_WARRIOR));

    const uint32_t ranger = AgentOf(AS_PROFESSION_RANGER);
    Feed(client, GamePlayPeerActivePet(ranger, 0, PET_AGENT), "the pet");
    Run(0.1f);
    Step("the Ranger's pet comes out: its frame at once, the pet commands sliding down beside it");
    Run(1.0f);
    Step("the pet commands slid down");
    PrintArt(display(AS_PROFESSION_RANGER));
    Feed(client, GamePlayPeerActivePet(ranger, 4, 0), "the stow");
    Run(1.0f);
    Step("the pet stowed: its frame goes at once, the commands slide back up");
    PrintArt(display(AS_PROFESSION_RANGER));

    const uint32_t reckoner = AgentOf(AS_PROFESSION_RECKONER);
    Feed(client, GamePlayPeerLegendSwap(reckoner, 5000, 12, 11) + GamePlayPeerMechanicState(reckoner, 12),
         "the swap");
    Run(0.1f);
    Step("the Reckoner's legends swapped: the two legend slots stand in each other's places, the button flourishes");
    Run(0.5f);
    Step("the legend slots glided back");
    // The swap key (action 31, F1 by default) presses and releases the
    // button as a click does; the swap's cooldown still runs, so the
    // mechanic refuses and the chat says so.
    Key(EVENT_KEY_DOWN, INPUT_KEY_F1);
    Run(0.1f);
    Step("the swap key pressed: both legend slots lit");
    Key(EVENT_KEY_UP, INPUT_KEY_F1);
    Run(0.1f);
    Step("the swap key released during the swap's cooldown: the refusal in the chat");

    // The experience bar under the Ranger: two gains handed out in pieces fly
    // as sparks from the screen's middle to the fill, and the bar heads only
    // for what has landed.
    const uint32_t experience = FrameCreate(scene, 0, 40, AsExperienceBarProc, nullptr);
    FrameSetPosSize(experience, Coord2f{0, 700}, Coord2f{AS_EXPERIENCE_WIDTH, AS_EXPERIENCE_HEIGHT});
    FrameSendMsg(experience, AS_EXPERIENCE_BAR_MSG_SET_CHARACTER,
                 CharClientContext()->CharacterGet(AgentOf(AS_PROFESSION_RANGER)), nullptr);
    auto* bar = static_cast<CAsExperienceBar*>(FrameGetInstance(experience));
    bar->ReceivePiece(nullptr, 0, 40);
    bar->ReceivePiece(nullptr, 0, 60);
    for (int i = 0; i < 4; ++i) {
        Ui::FlyToManagerGet()->Advance(0.05f);
        Run(0.05f);
    }
    std::printf("-- experience bar: %u sparks carrying %u in flight, heading for %u\n", bar->GetFlyingCount(),
                bar->GetFlyingTotal(), bar->TargetAmount());
    Step("the experience bar: a gain in flight to its fill");
    FrameDestroy(experience);

    FrameDestroy(scene);
    FrameUpdate(0, 0, 0);
    if (input) {
        input->StopFrameKeys();
        input->PopGroup(INPUT_GROUP_SKILLS);
    }
    CharClient::CharCliSetSkillChatSink(nullptr);
    ContentConfigSetTable(nullptr);
    FrameSetTweenClock(nullptr);
    client.Stop();
    content.Close();
    unlink((std::string(folder) + "/Skills.dat").c_str());
    rmdir(folder);
}
