// Notification sequences into a live gameplay scene over a game whose
// answers come from the input: character changes, windows of any type, bank
// kinds, mail and countdowns, bindings and pad buttons, dialogs opening and
// closing, downed, defeat, revive, spectate and PvP notices for the parts,
// announcement requests for any anchor, child notifications, mouse presses,
// updates and keys, with every hosted part in its slot (downed state and
// ground targeting answering from the input too) and notices passed through
// to any slot; pings, errors and the parcel cinematic with its mail changes
// and the reticle's targets follow the input as well. Nothing may reach an
// assertion.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Scenes/Gameplay/GpHosted.h"
#include "Vara/Ui/Scenes/Gameplay/GpHostedEnvs.h"
#include "Vara/Ui/Scenes/Gameplay/GpParts.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

using CReader = CFuzzReader;

// A mail notice's text as content records hold it: coded.
const char16_t* MailText() {
    // The buffer is filled on the first call that finds it empty and is static, so the pointer
    // given out in a mail record stays usable after MailRecord returns.
    static TArray<char16_t> s_text;
    if (!s_text.Count())
        TextSetBufferStr(&s_text, 48058);
    return s_text.Data();
}

// The game's answers follow one state word the input sets.
class CFuzzGame final : public IGameplayGame {
public:
    // The answers below draw their bits from this one word and share many of them, so they change
    // together. Bit 10, for example, fixes the mail type and also makes a cinematic report itself
    // loaded. Op 0 can replace the word in the middle of a run.
    uint32_t state = 0;
    // One bit for each dialog, dialog / 64 choosing the word. Op 11 alone changes it, and a new
    // state word leaves it as it is.
    uint64_t open[2] = {0, 0};
    // The shift binds before the mask. n must stay below 32, which is why UiFlag reduces its flag
    // first.
    bool Bit(unsigned n) const { return (state >> n & 1) != 0; }
    bool InMarkedRegion() override { return Bit(0); }
    bool VaraMaster() override { return Bit(25); }
    bool MapOtherMode() override { return Bit(1); }
    bool MapNonDefaultMode() override { return Bit(2); }
    bool UiFlag(uint32_t flag) override { return Bit(flag % 32); }
    // A present character has an id from 5 to 260, so it can't be mistaken for the 0 that means
    // none. CFuzzDownedEnv::PlayerCharacter uses the same sum and must stay in step with it.
    uint64_t ControlledCharacter() override { return Bit(3) ? 5 + (state >> 24) : 0; }
    uint64_t PlayerOf(uint64_t character) override { return Bit(4) && character ? 100 : 0; }
    // Queries fold onto bits 5 to 8. The downed part's environment reads bits 5 to 7 for its own
    // character answers, so both views come from the same bits.
    bool CharacterState(uint64_t, uint32_t query) override { return Bit(5 + query % 4); }
    void OpenDialogs(uint64_t bits[2]) override {
        bits[0] = open[0];
        bits[1] = open[1];
    }
    bool ConversationActive() override { return Bit(9); }
    // The record is filled even when the answer is false. State 0x00051000 has bit 12 set and bits
    // 10 and 11 clear, so it gives type 5, a null text and true.
    bool MailRecord(GpMailRecord* record) override {
        record->type = Bit(10) ? 28 : state >> 16 & 0xFF;
        record->text = Bit(11) ? MailText() : nullptr;
        return Bit(12);
    }
    // Either -1 or a value from 0 to 1.75 in quarter steps: state 0x00500000 has 5 in bits 20 to
    // 22 and gives 1.25.
    float SkillRecharge(uint32_t) override { return Bit(13) ? -1.0f : static_cast<float>(state >> 20 & 7) / 4; }
    uint32_t StopCast() override { return state >> 14 & 3; }
    bool CancelAction() override { return Bit(16); }
    bool ClearSelection() override { return Bit(17); }
    uint64_t AgentUnderCursor() override { return Bit(18) ? 9 : 0; }
    uint64_t Target() override { return Bit(19) ? 9 : 0; }
    bool SelectTarget(uint64_t agent) override { return agent && Bit(20); }
    bool BeginMouseLook() override { return !Bit(21); }
    bool QuestRewardReady() override { return Bit(22); }
    // Both outputs are written whatever the result is; the discipline runs from 0 to 8.
    bool CraftingStation(uint64_t agent, uint32_t* discipline, uint32_t* rating) override {
        *discipline = static_cast<uint32_t>(agent % 9);
        *rating = 1;
        return Bit(23);
    }
    bool ControlledHoldsItem(uint64_t) override { return Bit(24); }
    // The parcel cinematic's states follow the state word too.
    struct Cinematic final : IGpCinematic {
        // The pointer back to the game lets a cinematic that already exists change its answers
        // when op 0 sets a new state.
        CFuzzGame* game;
        explicit Cinematic(CFuzzGame* g) : game(g) {}
        bool Loaded() override { return game->Bit(10); }
        bool Playing() override { return game->Bit(11); }
        bool Finished() override { return game->Bit(12); }
        // Playing doesn't depend on Play or Stop having been called; the state word alone decides
        // it.
        void Play() override {}
        void Stop() override {}
        bool TakeMail(uint64_t) override { return game->Bit(13); }
    };
    // Cinematics handed out and not yet returned. The count must be back at 0 once the last scene
    // of an input is destroyed.
    int cinematics = 0;
    IGpCinematic* CreateCinematic(uint32_t, IGpCinematicNotify*) override {
        // The refusal comes before the count is raised, so a null answer needs no matching
        // DeleteCinematic.
        if (Bit(14))
            return nullptr;
        ++cinematics;
        return MemNew<Cinematic>(MemCategoryGetUI(), this);
    }
    void DeleteCinematic(IGpCinematic* cinematic) override {
        --cinematics;
        // CreateCinematic makes nothing but Cinematic objects, so the cast gives MemDelete the
        // type that MemNew built.
        MemDelete(static_cast<Cinematic*>(cinematic));
    }
    bool MailHasUnopenedParcel() override { return Bit(15); }
    // The team is the kind itself when its bit is set: bit 8 for kind 1, bit 9 for the others.
    // Kind 0 gives 0 either way.
    uint64_t PvpTeam(uint32_t kind) override { return Bit(kind == 1 ? 8 : 9) ? kind : 0; }
    bool MapAnchorHasContent() override { return Bit(20); }
    GpReticleTargets ReticleTargets(bool) override {
        return GpReticleTargets{Bit(18) ? 9u : 0u, Bit(16), Bit(17), Bit(19)};
    }
};

void PanelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Content needs a size for layout, so the measure message is answered here with a fixed 80 by
    // 30 and does not go on to the default procedure.
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{80, 30};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// The environments below read this object directly and are installed once per process, so each
// input assigns over it instead of making another.
CFuzzGame s_game;

// The downed part's character follows the game's state word.
class CFuzzDownedEnv final : public CGpNeutralDownedEnv {
public:
    bool HasControlledPlayer() override { return s_game.Bit(3); }
    uint32_t PlayerCharacter() override { return 5 + (s_game.state >> 24); }
    // These are the two bits StopCast returns, giving 0 to 3.
    uint32_t PlayerState() override { return s_game.state >> 14 & 3; }
    bool PlayerSpectating() override { return s_game.Bit(26); }
    bool HasSpectateTarget() override { return s_game.Bit(27); }
    bool HasSpectateCamera() override { return s_game.Bit(28); }
    uint32_t SpectateTargetCharacter() override { return s_game.Bit(29) ? 6 : 0; }
    bool CharDowned(uint32_t) override { return s_game.Bit(5); }
    bool CharDefeated(uint32_t) override { return s_game.Bit(6); }
    bool CharAlive(uint32_t) override { return s_game.Bit(7); }
    // With bit 30 clear the part gets no procedure for its child, so both cases are reached.
    FrameProc ChildProc(uint32_t) override { return s_game.Bit(30) ? PanelProc : nullptr; }
};
class CFuzzGroundEnv final : public CGpNeutralGroundEnv {
public:
    bool Caster(GpGroundCaster* caster) override {
        *caster = GpGroundCaster{};
        return s_game.Bit(3);
    }
    // The point moves along x only, from 0 to 1023, with the normal straight up. State 0x80640000
    // gives x = 100 and, through bit 31, true.
    bool PickGround(Coord3f* point, Coord3f* normal) override {
        *point = {static_cast<float>(s_game.state >> 16 & 0x3FF), 0, 0};
        *normal = {0, 0, 1};
        return s_game.Bit(31);
    }
    bool LineOfSight(const Coord3f&, const Coord3f&, bool, Coord3f*) override { return s_game.Bit(9); }
    uint32_t GroundTargetingMode() override { return s_game.state >> 10 & 3; }
};
// The skill is worked out from def alone, so the same def gives the same skill whatever the state
// word is. For def 7 the first field is 0x380, the second 20, the odd-def flag is true and the
// result is true, because bit 1 is set.
bool FuzzGroundSkill(uint64_t def, GpGroundSkill* skill) {
    *skill = GpGroundSkill{static_cast<uint32_t>(def << 7 & 0xFC0), static_cast<float>(def % 3 * 20), 0,
                           static_cast<uint32_t>(def >> 3 & 0x1F), 0, 600, (def & 1) != 0, 1, 0};
    return (def & 2) != 0;
}
// These have static storage because GpHostedInstall receives their addresses once, and they must
// outlive the scenes of all later inputs.
CFuzzDownedEnv s_downed;
CFuzzGroundEnv s_ground;
CGpNeutralPvpEnv s_pvp;
CGpNeutralPexEnv s_pex;
CGpNeutralTournamentEnv s_tournament;
CGpNeutralWvwEnv s_wvw;
CGpNeutralDebugPropEnv s_debugProp;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // state, then events: op and its bytes.
        seeds.Add({0x18, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
        seeds.Add({0xFF, 0xFF, 0xFF, 0xFF, 2, 4, 7, 0, 0, 0, 3, 2, 0, 0, 0, 6, 5, 0, 0, 0, 1});
        // After the four state bytes, op 7 takes 18 1 12 0 as its word, op 9 takes 1 and 0, and op
        // 1 takes 9. Renumbering an op or changing how much it reads shifts the meaning of
        // everything after it in a seed.
        seeds.Add({0x08, 0x10, 0, 0, 7, 18, 1, 12, 0, 9, 1, 0, 1, 9, 8, 0, 0, 0, 0, 12, 0});
        seeds.Add({0x18, 0, 0, 0, 13, 0, 1, 5, 0, 0, 0, 13, 1, 2, 0, 0, 0, 13, 2, 0, 0, 0, 0, 14, 30, 0x10});
        seeds.Add({0, 0, 0, 0, 15, 0x3A, 2, 0, 0, 0, 1, 0, 16, 0, 100, 100, 17, 0, 100, 100, 9, 1});
    });
    UiFuzzStartup();
    GpHostedEnvs envs;
    envs.downed = &s_downed;
    envs.ground = &s_ground;
    envs.groundSkill = FuzzGroundSkill;
    envs.pvp = &s_pvp;
    envs.pvpExternal = &s_pex;
    envs.tournament = &s_tournament;
    envs.wvw = &s_wvw;
    envs.debugProp = &s_debugProp;
    envs.agentDebug = true;
    GpHostedInstall(envs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CReader in(data, size);
    // Clears the dialogs and the cinematic count left by the previous input, so that an input
    // behaves the same alone or after others.
    s_game = CFuzzGame{};
    s_game.state = in.Word();
    const uint32_t parent = UiFuzzBegin();
    GameplaySetGame(&s_game);
    // These flags outlive a scene, so they are reset once per input here and not when op 23 makes
    // a new scene.
    GameplayResetKeptFlags();
    for (uint32_t code = 0; code < GP_PANELS; ++code)
        GameplaySetPanel(code, PanelProc);
    GpWorldTrimmingSetProcs(PanelProc, PanelProc);
    GpRewardSetProc(PanelProc);
    GpAnnouncementSetDefProc(PanelProc);
    uint32_t scene = FrameCreate(parent, FRAME_STYLE_FILL_PARENT, 10, GameplaySceneProc, nullptr);
    // The step limit bounds the time one input can take, however long it is.
    for (unsigned steps = 0; in.More() && steps < 400; ++steps) {
        const uint8_t op = in.Byte();
        GameplayEvent event;
        // Ops 0 to 22 have their own cases, so the default is reached by remainder 23 alone, as
        // with bytes 23 and 47.
        switch (op % 24) {
        case 0: s_game.state = in.Word(); break;
        case 1: event = {GP_EVENT_CHARACTER_CHANGED, in.Byte()}; break;
        case 2: {
            const GpCraftData craft{in.Byte(), in.Byte()};
            const bool manual = in.Byte() & 1;
            event = {GP_EVENT_OPEN_WINDOW, in.Byte(), in.Byte(), 0, manual ? &craft : nullptr};
            // Sent inside the case because the event may point at craft, which ends with this
            // block. The kind is then set out of range so that the common send after the switch
            // passes it by.
            GameplaySceneEvent(event);
            event.kind = GP_EVENT_KINDS;
            break;
        }
        case 3: event = {GP_EVENT_CLOSE_WINDOW, in.Byte()}; break;
        case 4: event = {GP_EVENT_BANK_SESSION, in.Word()}; break;
        case 5: event = {GP_EVENT_MAIL_NOTICE}; break;
        case 6: event = {GP_EVENT_COUNTDOWN, uint64_t{in.Byte() & 1u}, in.Word(), in.Word()}; break;
        case 7: event = {GP_EVENT_TIMED_NOTICE, in.Word()}; break;
        case 8: event = {GP_EVENT_SKILL_ACTIVATED, in.Byte()}; break;
        case 9: event = {GP_EVENT_BINDING, in.Byte(), uint64_t{in.Byte() & 1u}}; break;
        case 10: event = {GP_EVENT_VIEW_SUSPEND, uint64_t{in.Byte() & 1u}}; break;
        case 11: {
            const uint32_t dialog = in.Byte() % 96;
            const bool opened = in.Byte() & 1;
            // Dialogs 64 to 95 fall in the second word: dialog 70 is bit 6 of open[1]. The bit
            // changes before the event goes out, so OpenDialogs already agrees with the notice
            // when the scene asks.
            s_game.open[dialog / 64] = opened ? s_game.open[dialog / 64] | uint64_t{1} << dialog % 64
                                              : s_game.open[dialog / 64] & ~(uint64_t{1} << dialog % 64);
            event = {GP_EVENT_DIALOG, dialog, opened};
            break;
        }
        case 12: event = {GP_EVENT_PAD_BUTTON, in.Byte(), uint64_t{in.Byte() & 1u}}; break;
        case 13: {
            // A notice of a hosted part's own numbering, for any slot.
            const GpPartNotice notice{in.Byte() % 45u, in.Word(), in.Byte(), nullptr};
            // The kind can go two past the last valid one, so unknown notices are tried too.
            GpNotification note{in.Byte() % (GP_NOTIFY_KINDS + 2), in.Word(), in.Byte(), nullptr};
            if (note.kind == GP_NOTIFY_PART_NOTICE) {
                // Slots run from 0 to GP_PART_SLOTS, the top value being one past the last slot.
                // Only this kind carries a payload; the others keep null data.
                note.a %= GP_PART_SLOTS + 1;
                note.data = &notice;
            }
            event = {GP_EVENT_PARTS, 0, 0, 0, &note};
            // note and notice are locals of this case, so the event is sent here and then
            // disabled, as in op 2.
            GameplaySceneEvent(event);
            event.kind = GP_EVENT_KINDS;
            break;
        }
        case 14: {
            GpAnnounceMsg msg{(in.Byte() & 1) ? PanelProc : nullptr, nullptr, in.Byte(), in.Byte()};
            uint32_t frame = 0;
            FrameBroadcastMsg(GP_MSG_ANNOUNCE, &msg, &frame);
            break;
        }
        case 15: {
            // A child of the scene (or a code in a part's range) notifies.
            static constexpr uint32_t BASES[] = {0, 200049, 500052, 600053, 40, 1000057};
            const uint32_t code = BASES[in.Byte() % 6] + in.Byte() % 48;
            FrameNotifyRecord record{FrameGetChild(scene, code), code, in.Byte() % 7u, in.Byte(), nullptr, 0};
            // The scene is held as an id, which is checked before FrameFromId turns it into a
            // frame.
            if (FrameIsValid(scene))
                FrameMsgSend(FrameFromId(scene), FRAME_MSG_NOTIFY, &record, nullptr);
            break;
        }
        case 16:
        case 17: {
            const uint32_t button = in.Byte() % 3;
            // Bytes 1, 100, 100 give button 1 at (400, 300) with button mask 2. The position
            // reaches at most (1020, 765).
            FrameMouseRecord record{button, 0, static_cast<float>(in.Byte() * 4), static_cast<float>(in.Byte() * 3), 1,
                                    1u << button, 0};
            if (FrameIsValid(scene))
                FrameMsgSend(FrameFromId(scene), op % 24 == 16 ? FRAME_MSG_MOUSE_DOWN : FRAME_MSG_MOUSE_UP, &record,
                             nullptr);
            break;
        }
        // The time step runs from 0 to just under 4; byte 32 gives 0.5.
        case 18: FrameUpdate(static_cast<float>(in.Byte()) / 64, 0, 0); break;
        case 19: {
            // The later notices, pings and errors with payloads of their
            // claimed size or not.
            static const GpPing pings[4] = {{1, 2, 0}, {3, 4, 1}, {5, 6, 2}, {7, 8, 3}};
            // Static, like pings, because the event that points here is sent after this block has
            // ended.
            static const uint32_t record[3] = {1, 2, 3};
            // Folds the byte onto the kinds from GP_EVENT_UI_FLAG up to the last one before
            // GP_EVENT_KINDS.
            event = {GP_EVENT_UI_FLAG + in.Byte() % (GP_EVENT_KINDS - GP_EVENT_UI_FLAG), in.Byte(), in.Byte(),
                     uint64_t{in.Byte() & 1u}};
            if (event.kind == GP_EVENT_PINGS) {
                // At most 4, the number of entries in pings. The low bit of b chooses the pointer
                // separately, so a count above 0 can come with null data.
                event.a %= 5;
                event.data = (event.b & 1) ? pings : nullptr;
            } else if (event.kind == GP_EVENT_ERROR) {
                // sizeof applies to record alone, so this is a remainder by 13 and the size runs
                // from 0 to 12, including sizes such as 5 that end inside a word.
                event.b %= sizeof record + 1;
                event.data = (event.c & 1) ? record : nullptr;
            }
            break;
        }
        case 20:
        case 21: {
            // Keys, the game master's among them.
            FrameKeyRecord key{in.Byte() % 100u, 0, 0, in.Byte() % 8u};
            if (FrameIsValid(scene))
                FrameMsgSend(FrameFromId(scene), FRAME_MSG_KEYCODE_DOWN, &key, nullptr);
            break;
        }
        case 22: {
            GpAnnounceDefMsg msg{{in.Word(), in.Word(), in.Word()}, in.Byte(), in.Byte(), {1, 2, 3, 4}};
            FrameBroadcastMsg(GP_MSG_ANNOUNCE_DEF, &msg, nullptr);
            break;
        }
        default:
            // The view changes away and back: a new scene keeps the kept bits.
            FrameDestroyIfValid(scene);
            // The new scene takes the same child code under the same parent, so the old one is
            // destroyed first. The id is stored again because later ops reach the scene through
            // it.
            scene = FrameCreate(parent, FRAME_STYLE_FILL_PARENT, 10, GameplaySceneProc, nullptr);
            break;
        }
        // Sends the events that were only filled in above. Ops 2 and 13 have already sent theirs
        // and carry GP_EVENT_KINDS by now.
        if (event.kind < GP_EVENT_KINDS)
            GameplaySceneEvent(event);
    }
    // Must come before the count is tested, since a live scene may still hold a cinematic.
    FrameDestroyIfValid(scene);
    // Every parcel cinematic went back with its scene.
    if (s_game.cinematics != 0)
        __builtin_trap();
    // The game is taken away only after the scene is gone, because returning a cinematic goes
    // through the game's DeleteCinematic.
    GameplaySetGame(nullptr);
    UiFuzzEnd();
    return 0;
}
