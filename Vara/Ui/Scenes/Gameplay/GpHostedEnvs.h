/*
 * Gives the seven environment interfaces of the hosted parts a stateless base each. A question
 * returns a fixed value whatever its arguments, an action has an empty body, and no parameter has
 * a name, so output pointers and arrays are left exactly as the caller passed them. Nothing is
 * remembered between calls, so no order of calls matters and no action changes a later answer. A
 * derived class therefore has to override questions that belong together as a group, or its
 * answers will mix with the fixed ones here.
 */
#pragma once
// Neutral environments of the hosted gameplay parts: every question has the
// answer of a game with nothing in it (no character, the default map, no
// match, no panel procs; the decoration rules allow). A game derives from
// them and answers what its contexts know; the rest stays neutral.

#include "Vara/Ui/Scenes/Gameplay/GpDebugProp.h"
#include "Vara/Ui/Scenes/Gameplay/GpDownedManager.h"
#include "Vara/Ui/Scenes/Gameplay/GpGroundTargeting.h"
#include "Vara/Ui/Scenes/Gameplay/GpPvp.h"
#include "Vara/Ui/Scenes/Gameplay/GpPvpExternal.h"
#include "Vara/Ui/Scenes/Gameplay/GpTournament.h"
#include "Vara/Ui/Scenes/Gameplay/GpWvw.h"

// Character id 0 stands for no character. The tests by id return false for any id, so a character
// here is neither downed, defeated nor alive; a class that overrides one of these three should
// override the others to agree.
class CGpNeutralDownedEnv : public IGpDownedEnv {
public:
    bool HasControlledPlayer() override { return false; }
    uint32_t PlayerCharacter() override { return 0; }
    uint32_t PlayerState() override { return 0; }
    bool PlayerKeepsTint() override { return false; }
    bool PlayerSpectating() override { return false; }
    bool HasSpectateTarget() override { return false; }
    bool HasSpectateCamera() override { return false; }
    uint32_t SpectateTargetCharacter() override { return 0; }
    bool CharDowned(uint32_t) override { return false; }
    bool CharDefeated(uint32_t) override { return false; }
    bool CharAlive(uint32_t) override { return false; }
    uint32_t CharProfessionState(uint32_t) override { return 0; }
    bool CharOverlayStyle(uint32_t) override { return false; }
    // Registers nothing, whether the flag is true or false.
    void Watch(uint32_t, bool) override {}
    // The three rally questions are separate reasons to block; with all of them false, none stands
    // in the way of a rally.
    bool InstanceBlocksRally() override { return false; }
    bool MissionBlocksRally() override { return false; }
    bool PvpGameBlocksRally() override { return false; }
    GpMapMode MapMode() override { return GP_MAP_DEFAULT; }
    bool MapIsWvw() override { return false; }
    // Null for any code: a child has no frame procedure until a derived class supplies one.
    FrameProc ChildProc(uint32_t) override { return nullptr; }
    void TintStart(uint32_t, float, float, float, float) override {}
    void TintStop(float) override {}
    // False means the float was not written, so a default the caller put there beforehand survives
    // the call.
    bool ConfigNumber(const char*, float*) override { return false; }
};

// The searches and picks below report false and leave their coordinates unwritten; the result has
// to be tested before a point is used.
class CGpNeutralGroundEnv : public IGpGroundEnv {
public:
    bool Caster(GpGroundCaster*) override { return false; }
    // Returns nothing, so the caller gets no sign that both vectors still hold their earlier
    // values.
    void Camera(Coord3f*, Coord3f*) override {}
    bool MouseLook() override { return false; }
    bool UiFlag(uint32_t) override { return false; }
    void SetUiFlag(uint32_t, bool) override {}
    uint32_t GroundTargetingMode() override { return 0; }
    void SetGroundTargetingActive(bool) override {}
    bool PickGround(Coord3f*, Coord3f*) override { return false; }
    bool SnapCandidate(Coord3f*, float*) override { return false; }
    bool SearchGround(const Coord3f&, float, Coord3f*) override { return false; }
    bool AimVector(float, Coord3f*) override { return false; }
    bool LineOfSight(const Coord3f&, const Coord3f&, bool, Coord3f*) override { return false; }
    bool CastRay(const Coord3f&, const Coord3f&, uint32_t, Coord3f*) override { return false; }
    bool CylinderCollides(float, float, const Coord3f&) override { return false; }
    bool PreviewExtent(Coord3f*) override { return false; }
    bool CursorRay(Coord2f, float, uint32_t, Coord3f*) override { return false; }
    // Any world point lands on the screen origin, which agrees with the zero screen size below.
    // Code that divides by that width or height has to test for zero first.
    Coord2f Project(const Coord3f&) override { return Coord2f{0, 0}; }
    float ScreenWidth() override { return 0; }
    float ScreenHeight() override { return 0; }
    // The array is not cleared either: entries left from an earlier call stay in it.
    void AgentsInRadius(const Coord3f&, float, TArray<GpGroundAgent>*) override {}
    void SetAgentHighlight(uint32_t, uint32_t, bool) override {}
    void PropsInRadius(const Coord3f&, float, TArray<GpGroundProp>*) override {}
    void SetPropHighlight(uint32_t, uint32_t, bool) override {}
    // Here true is the neutral answer, since false would refuse the placement where a game has no
    // decoration rules.
    bool DecorationAreaAllowed(float, float, const Coord3f&) override { return true; }
    // Allows the placement and adds nothing to either list.
    bool DecorationDensityAllowed(float, float, const Coord3f&, TArray<uint32_t>*, TArray<uint32_t>*) override {
        return true;
    }
    void ModelsBegin(bool, bool, bool) override {}
    void ModelsPlace(const GpGroundPose&) override {}
    void ModelsHide() override {}
    void ModelsEnd() override {}
    void DecalFade(float) override {}
    void SkillActivate(uint32_t, const Coord3f&, const Coord3f&) override {}
    void SkillCancel() override {}
    void ChatSystemText(uint32_t) override {}
};

class CGpNeutralPvpEnv : public IGpPvpEnv {
public:
    // A plain number from a different constant than the downed environment's MapMode, which
    // returns a GpMapMode; a game answers each in its own type.
    uint32_t MapMode() override { return GP_MODE_DEFAULT; }
    bool MapOtherMode() override { return false; }
    bool MapPvpPanelField(uint32_t*) override { return false; }
    bool PlayerModeOk() override { return false; }
    uint32_t GameState() override { return 0; }
    bool PlayerRecordFirstFlag() override { return false; }
    bool GameSecondFlag() override { return false; }
    bool ShowKills() override { return false; }
    bool ShowAutobalance() override { return false; }
    bool ShowPanelA() override { return false; }
    bool ShowPanelD() override { return false; }
    // Stays false even after SetFirstRun, which stores nothing.
    bool FirstRun() override { return false; }
    void SetFirstRun() override {}
    void PanelAClosed() override {}
    bool OwnTeamAccepted() override { return false; }
    // No result, and the 64-bit value is not written.
    bool MatchResult(uint64_t*) override { return false; }
    uint64_t PlayerTeam() override { return 0; }
    // False for any team, including the 0 that PlayerTeam returns, so the two do not match each
    // other here.
    bool TeamOwnTest(uint64_t) override { return false; }
    uint32_t ScoreCount() override { return 0; }
    bool VersusIntroShouldShow() override { return false; }
    // Both fades keep the values the caller gave them.
    void AnimFades(float*, float*) override {}
    void SetUiFlagOverride(uint32_t, bool) override {}
    void ClearUiFlagOverride(uint32_t) override {}
    void SetTeamColourOverride(uint32_t) override {}
    // The result is 0 for any operation; the WvW environment's DialogOp has no result at all.
    uint64_t DialogOp(uint32_t, uint64_t, uint64_t) override { return 0; }
    void SetDialogValue(uint32_t, uint32_t) override {}
    void FlashWindow() override {}
    void PlayCue(uint32_t) override {}
    bool FinisherUnlocked(uint64_t) override { return false; }
    FrameProc PanelProc(uint32_t) override { return nullptr; }
};

// No match, no penalty and a wait of 0 ms agree with one another; accepting or declining changes
// none of them.
class CGpNeutralPexEnv : public IGpPexEnv {
public:
    bool CurrentMatch(GpPexMatch*) override { return false; }
    bool LeavePenalty() override { return false; }
    uint32_t LeaveWaitMs() override { return 0; }
    void AcceptMatch() override {}
    void DeclineMatch() override {}
    // Creates no frame and returns 0.
    uint32_t ShowErrorFrame(uint32_t, uint32_t, uint32_t, const char*) override { return 0; }
    FrameProc BodyProc(uint32_t) override { return nullptr; }
    void FlashWindow() override {}
    void PlayCue(uint32_t) override {}
};

// State stays 0 after AcknowledgeState, as nothing is recorded.
class CGpNeutralTournamentEnv : public IGpTournamentEnv {
public:
    uint32_t State() override { return 0; }
    void AcknowledgeState() override {}
    bool MapOtherMode() override { return false; }
    // All 65536 possible codes give kind 0.
    uint32_t ErrorKindForCode(uint16_t) override { return 0; }
    uint32_t ShowErrorFrame(uint32_t, uint32_t, uint32_t, const char*) override { return 0; }
    // The 16 in the parameter is not enforced by the language, which passes a plain pointer. The
    // text array is left untouched.
    void GuidLinkText(const uint8_t[16], TArray<char16_t>*) override {}
    void PostChat(uint32_t, const char16_t*) override {}
};

// Its map question is separate from the downed environment's MapIsWvw; a game that overrides one
// should keep the other in step.
class CGpNeutralWvwEnv : public IGpWvwEnv {
public:
    bool CurrentMapIsWvw() override { return false; }
    void DialogOp(uint32_t, uint64_t, uint64_t) override {}
    FrameProc PanelProc(uint32_t) override { return nullptr; }
};

// The three picks leave the hit record alone when they return false, so one record can be passed
// to each in turn.
class CGpNeutralDebugPropEnv : public IGpDebugPropEnv {
public:
    bool CameraRay(float, float, Coord3f*, Coord3f*) override { return false; }
    // The float is written by no path here and means nothing after a false result.
    bool CollideFirst(const Coord3f&, const Coord3f&, float, uint32_t, float*) override { return false; }
    bool PickProp(const Coord3f&, const Coord3f&, float, bool, GpPickHit*) override { return false; }
    bool PickMapModel(const Coord3f&, const Coord3f&, float, GpPickHit*) override { return false; }
    bool PickAgent(const Coord3f&, const Coord3f&, float, GpPickHit*) override { return false; }
    void HoldModel(uint64_t, bool) override {}
    void ModelFileName(uint64_t, TArray<char16_t>*) override {}
    uint32_t ProgramId() override { return 0; }
    bool KeyDown(uint32_t) override { return false; }
    void PostChat(uint32_t, const char16_t*) override {}
};
