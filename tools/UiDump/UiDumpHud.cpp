// The HUD form of vl2-ui-dump: the downed part over a character of its own
// (downed, defeated, rallied as a fight goes), with the downed widgets the
// game makes. After each step it prints the frame tree, the draw list and
// the pieces of art each widget drew; the rally button is clicked through
// the frame system's input, and the request it sends is printed.

#include "tools/UiDump/UiDumpHud.h"

#include <cstdio>

#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Scenes/Gameplay/GpDownedManager.h"
#include "Vara/Ui/Scenes/Gameplay/GpHostedEnvs.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/Downed/DwnEnv.h"
#include "Vara/Ui/Widgets/Downed/DwnHealth.h"
#include "Vara/Ui/Widgets/Downed/DwnRally.h"
#include "Vara/Ui/Widgets/Downed/DwnSkillbar.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

constexpr uint32_t HERO = 50;
constexpr uint32_t SCENE_CODE = 30, CHILD_FIRST = 100;

constexpr TextEntry TEXTS[] = {{Ui::DWN_TEXT_DOWNED, u"Downed"},
                               {Ui::DWN_TEXT_DEFEATED, u"Defeated"},
                               {Ui::DWN_TEXT_RALLY, u"Rally"},
                               {Ui::DWN_TEXT_RALLY_NOTICE, u"Rallied!"}};

// The character as the fight leaves it.
struct Hero {
    bool downed = false, defeated = false;
    float health = 0.4f;
} s_hero;

class CHudDownedEnv final : public CGpNeutralDownedEnv {
public:
    bool HasControlledPlayer() override { return true; }
    uint32_t PlayerCharacter() override { return HERO; }
    uint32_t PlayerState() override { return 3; }
    bool CharDowned(uint32_t) override { return s_hero.downed; }
    bool CharDefeated(uint32_t) override { return s_hero.defeated; }
    bool CharAlive(uint32_t) override { return !s_hero.downed && !s_hero.defeated; }
    FrameProc ChildProc(uint32_t child) override {
        switch (child) {
        case GP_DOWNED_CHILD_OVERLAY: return Ui::DwnHealthBannerProc;
        case GP_DOWNED_CHILD_HEALTH: return Ui::DwnHealthProc;
        case GP_DOWNED_CHILD_RALLY: return Ui::DwnRallyProc;
        case GP_DOWNED_CHILD_RALLY_BANNER: return Ui::DwnRallyNoticeProc;
        case GP_DOWNED_CHILD_SKILLBAR: return Ui::DwnSkillbarProc;
        default: return nullptr;
        }
    }
};

class CHudDwnEnv final : public Ui::IDwnEnv {
public:
    bool Facts(uint32_t, Ui::DwnCharacterFacts* out) override {
        out->lifeState = s_hero.defeated ? 1 : s_hero.downed ? 2 : 0;
        return true;
    }
    CharClient::CCharacter* Character(uint32_t) override { return nullptr; }
    bool MapDefaultMode() override { return true; }
    bool MapPvp() override { return false; }
    bool PvpRallyRequest() override { return Say("the PvP game's rally"); }
    bool PointOfInterestRally() override { return false; }
    bool ReleaseRequest() override { return Say("the controlled character's release of its defeat (135)"); }

private:
    static bool Say(const char* what) {
        std::printf("the rally request goes: %s\n", what);
        return true;
    }
};

// The bar's health, as the agent floaters read it.
class CHudAsEnv final : public Ui::AgentStatus::IAsEnv {
public:
    bool Facts(uint32_t agentId, Ui::AgentStatus::AsAgentFacts* out) override {
        *out = Ui::AgentStatus::AsAgentFacts{};
        out->id = agentId;
        out->hasCharacter = true;
        out->hasHealth = true;
        out->health = out->shownHealth = s_hero.health;
        return agentId == HERO;
    }
    void Agents(TArray<uint32_t>* out) override { out->Clear(); }
    uint32_t ControlledAgent() override { return HERO; }
    bool Project(const Coord3f&, Coord2f*, float*) override { return false; }
};

// The tweens' clock, moved on with the updates so that every run prints
// the same fades.
uint32_t s_nowMs = 0;

void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
        s_nowMs += 50;
        FrameUpdate(0.05f, 0, 0);
    }
}

}  // namespace

void UiDumpHudRun() {
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    CHudDwnEnv dwnEnv;
    CHudAsEnv asEnv;
    Ui::DwnSetEnv(&dwnEnv);
    Ui::AgentStatus::AsSetEnv(&asEnv);
    FrameSetTweenClock([] { return s_nowMs; });
    const uint32_t scene = FrameCreate(FrameGetRootId(), 0, SCENE_CODE, FrameDefaultProc, nullptr);
    const Coord2f screen = FrameGetScreenSize();
    FrameSetPosSize(scene, Coord2f{0, 0}, screen);
    CHudDownedEnv env;
    CGpDownedManager manager(&env);
    manager.Create(GpFrameRanges{scene, CHILD_FIRST, CHILD_FIRST + 100, 10, 20, 1, 3});
    const Rect2f rect{0, 0, screen.x, screen.y};
    const auto arrange = [&] { manager.Arrange(rect); };

    s_hero.downed = true;
    manager.Notify(GpPartNotice{GP_DOWNED_NOTICE_DOWNED, HERO, 0, nullptr});
    arrange();
    Run(0.75f);
    Step("going down: the banner holds");
    PrintArt(manager.GetChild(GP_DOWNED_CHILD_OVERLAY));

    manager.OnTimer(1);
    arrange();
    Run(1.5f);
    Step("downed: the banner has gone; the downed bar at two fifths with its title and the four downed skills");
    PrintArt(manager.GetChild(GP_DOWNED_CHILD_HEALTH));

    s_hero.downed = false;
    s_hero.defeated = true;
    manager.Notify(GpPartNotice{GP_DOWNED_NOTICE_DEFEATED, HERO, 0, nullptr});
    arrange();
    Run(1.0f);
    Step("defeated: the bar's title says so, the downed skills fade out, the rally button wipes in");
    PrintArt(manager.GetChild(GP_DOWNED_CHILD_RALLY));

    // The rally clicked as a player clicks it: over the button's icon (the
    // part that takes the pointer), down, up.
    const Rect2f button = FrameGetScreenRect(manager.GetChild(GP_DOWNED_CHILD_RALLY));
    const Rect2f icon = Ui::DwnRallyIconRect(button.x1 - button.x0, button.y1 - button.y0);
    const Coord2f at{button.x0 + (icon.x0 + icon.x1) / 2, button.y0 + (icon.y0 + icon.y1) / 2};
    MoveTo(at);
    Mouse(EVENT_MOUSE_DOWN, 0, at);
    Mouse(EVENT_MOUSE_UP, 0, at);
    Step("the rally button clicked");

    s_hero.defeated = false;
    manager.Notify(GpPartNotice{GP_DOWNED_NOTICE_REVIVED, HERO, 1, nullptr});
    arrange();
    Run(1.0f);
    Step("rallied: the notice; the bar and the rally button fade out");

    manager.Destroy();
    FrameDestroy(scene);
    FrameSetTweenClock(nullptr);
    Ui::AgentStatus::AsSetEnv(nullptr);
    Ui::DwnSetEnv(nullptr);
    UiDumpHudFloatersRun();
    UiDumpHudProfessionsRun();
    UiDumpHudTrayRun();
    UiDumpHudPanelsRun();
}
