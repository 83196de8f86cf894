// The kennel's pages over the game server's Ranger.

#include "tools/UiDump/UiDumpKennelScene.h"

#include <bit>

#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Kennel/KenDialog.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tools/ContentServer/ContentSet.h"

using namespace Ui;

namespace UiKennelSceneFile {

constexpr uint32_t SCENE_RANGER = 4, SCENE_PLAYER = 14, SCENE_HERO = 64, SCENE_REX = 74, SCENE_FANG = 75;
// The top four bits of an agent's key give its kind and the rest its id. Player 14 becomes
// 0x3000000E and species 55 becomes 0x20000037.
constexpr uint32_t SCENE_PLAYER_KEY = 3u << 28, SCENE_MONSTER_KEY = 2u << 28, SCENE_WOLF_SPECIES = 55;
constexpr uint32_t SCENE_DIALOG_CODE = 60;
constexpr uint32_t SCENE_RENAME_SLOT = 0;

// The generated content's companions, as the content server writes them.
class CSceneCompanions final : public CharClient::IKennelContent {
public:
    // The record is written whatever the id, so the return value alone tells the caller whether
    // the companion exists.
    bool FindCompanion(uint32_t id, CharClient::KennelRecord* out) override {
        *out = CharClient::KennelRecord{id, 0};
        return Look(id) != nullptr;
    }
    // Every sector except 0 counts as existing, since the pages need no real map behind them.
    bool FindSector(uint32_t id, CharClient::KennelRecord* out) override {
        *out = CharClient::KennelRecord{id, 0};
        return id != 0;
    }
    bool IsMapNonDefaultMode() override { return false; }
    void ListCompanions(TArray<CharClient::KennelRecord>* out) override {
        // The list is emptied first, so a caller that reuses its array does not collect the same
        // companions twice. The ids 1 to 3 must match the range that Look accepts.
        out->Clear();
        for (uint32_t id = 1; id <= 3; ++id)
            out->Add(CharClient::KennelRecord{id, 0});
    }
    bool GetCompanionLook(uint32_t id, CharClient::KennelCompanionLook* out) override {
        // An unknown id still fills the output with an empty look, so nothing from an earlier call
        // is left in it.
        const CharClient::KennelCompanionLook* look = Look(id);
        *out = look ? *look : CharClient::KennelCompanionLook{};
        return look != nullptr;
    }

private:
    static const CharClient::KennelCompanionLook* Look(uint32_t id) {
        using namespace CharClient;
        // Rows stand in id order from 1, so id 2 reads looks[1], and a new companion needs its
        // row, the range check and ListCompanions changed together. The species flags decide what
        // the water grid offers: the drake has land and water, the shark water only, and the wolf
        // land only. The table is static, so the returned pointers stay valid.
        static const KennelCompanionLook looks[] = {
            {{CONTENT_SET_PORTRAIT_REX, CONTENT_SET_PORTRAIT_REX + 1}, CONTENT_SET_TEXT_COMPANION_REX, true,
             CONTENT_SET_TEXT_SPECIES_WOLF, CHAR_KENNEL_SPECIES_LAND},
            {{CONTENT_SET_PORTRAIT_FANG, CONTENT_SET_PORTRAIT_FANG + 1}, CONTENT_SET_TEXT_COMPANION_FANG, true,
             CONTENT_SET_TEXT_SPECIES_DRAKE, CHAR_KENNEL_SPECIES_LAND | CHAR_KENNEL_SPECIES_WATER},
            {{CONTENT_SET_PORTRAIT_MOSS, CONTENT_SET_PORTRAIT_MOSS + 1}, CONTENT_SET_TEXT_COMPANION_MOSS, true,
             CONTENT_SET_TEXT_SPECIES_SHARK, CHAR_KENNEL_SPECIES_WATER},
        };
        return id >= 1 && id <= 3 ? &looks[id - 1] : nullptr;
    }
};
CSceneCompanions s_companions;

// These texts belong to the kennel pages alone. Some ids carry other words in the HUD tray's
// table, such as 47921, which is "Yes" here and "Reconnect" there, so the two tables cannot simply
// be merged.
constexpr UiKennelText SCENE_TEXTS[] = {
    {49787, u"%str1%"},
    {49780, u"%num1%"},
    {49800, u"?"},
    {49789, u""},
    {47992, u"Kennel"},
    {102478, u"Choose a companion for this slot"},
    {46501, u"Attributes"},
    {47325, u"Level %num1%"},
    {47227, u"Rename this pet"},
    {46935, u"Might"},
    {46903, u"Aim"},
    {47474, u"Hardiness"},
    {48084, u"Stamina"},
    {300342, u"Focus"},
    {49691, u"Venom"},
    {49692, u"Persistence"},
    {559939, u"Fury"},
    {560589, u"Mending"},
    {216690, u"Guard"},
    {47612, u"Rename Pet"},
    {46659, u"Confirm"},
    {47921, u"Yes"},
    {49370, u"No"},
    {CONTENT_SET_TEXT_SPECIES_WOLF, u"Wolf"},
    {CONTENT_SET_TEXT_SPECIES_DRAKE, u"Drake"},
    {CONTENT_SET_TEXT_SPECIES_SHARK, u"Shark"},
    {CONTENT_SET_TEXT_COMPANION_REX, u"A grey wolf of the coast, loyal and quick to the hunt."},
    {CONTENT_SET_TEXT_COMPANION_FANG, u"A young drake that walks the shore and swims the shallows."},
    {CONTENT_SET_TEXT_COMPANION_MOSS, u"A reef shark that follows its ranger under the waves."},
    {142985, u"Amphibious"},
    {143102, u"Aquatic"},
    {143094, u"Terrestrial"},
    {143103, u"Special skill: %str1%"},
    {142903, u"New companion: %str1%"},
    {102475, u"Swap your pet now?"},
};

std::string Slot(uint8_t slot, const std::u16string& name, uint32_t companion) {
    // One message fills one equipment slot of the hero with a pet's name and its companion. The
    // fields must be written in this order, since the message has no labels to tell them apart.
    return MsgPeerWriter(245).Packed(SCENE_HERO).Byte(slot).String(name).Packed(companion).Packed(0).Bytes();
}

}  // namespace UiKennelSceneFile
using namespace UiKennelSceneFile;

const char* UiKennelStateName(UiKennelState state) {
    // The names follow the order of the state enum, as do the captions in the next function. A new
    // state needs an entry in both arrays, because the bound is taken from UI_KENNEL_STATES and
    // not from the arrays' length.
    static const char* const NAMES[] = {"kennel", "kennel-grid", "pet-rename", "companion-unlocked"};
    return state < UI_KENNEL_STATES ? NAMES[state] : "";
}

const char* UiKennelStateCaption(UiKennelState state) {
    static const char* const CAPTIONS[] = {
        "the kennel: Rex out (its lit portrait) and Fang in the land slots, the water slots empty; Rex's details",
        "slot 2's choose button: the water slot's grid, the drake, the shark locked and the slot's own empty tile",
        "the rename dialog for Rex's slot: the name offered, the confirm button enabled",
        "the server unlocks Moss: the notice with the shark's portrait, its kind and its description",
    };
    return state < UI_KENNEL_STATES ? CAPTIONS[state] : "";
}

void UiKennelSceneAgents() {
    // The agents must exist before UiKennelSceneMessages is fed, since those messages speak of
    // them by id. Both pets are created with the wolf species, and what tells them apart on the
    // pages is the companion in their slot.
    chartest::CreateChar(SCENE_HERO, SCENE_PLAYER_KEY | SCENE_PLAYER);
    for (uint32_t pet : {SCENE_REX, SCENE_FANG})
        chartest::CreateChar(pet, SCENE_MONSTER_KEY | SCENE_WOLF_SPECIES);
}

uint32_t UiKennelSceneHeroAgent() { return SCENE_HERO; }

// The messages are joined into one string and fed in one go, so their order here is the order the
// client sees: the player, its character, the pets, then the kennel that refers to both.
std::string UiKennelSceneMessages() {
    // The player, its character's finalization, ownership and control, its
    // core stats (a plain look, level 80, the Ranger) and its health.
    std::string bytes =
        MsgPeerWriter(313).Packed(SCENE_PLAYER).String(u"Ranger").Raw(std::string(16, '\xC4')).Packed(74).Bytes();
    bytes += MsgPeerWriter(136).Packed(SCENE_HERO).Bytes();
    bytes += MsgPeerWriter(319).Packed(SCENE_PLAYER).Packed(SCENE_HERO).Bytes();
    bytes += MsgPeerWriter(320).Packed(SCENE_PLAYER).Packed(SCENE_HERO).Bytes();
    bytes += MsgPeerWriter(147).Packed(SCENE_HERO).Raw(std::string(45, '\x01')).Byte(80).Byte(0).Byte(SCENE_RANGER).Bytes();
    // The health goes out as a raw 32-bit field, so the float's bit pattern is sent: 1000.0f is
    // 0x447A0000. A plain conversion to an integer would send 1000, which reads back as a tiny
    // fraction. The same value is written twice.
    const uint32_t health = std::bit_cast<uint32_t>(1000.0f);
    bytes += MsgPeerWriter(187).Packed(SCENE_HERO).Byte(0).Dword(health).Dword(health).Dword(0).Dword(0).Dword(0).Dword(0)
                 .Dword(0).Bytes();
    // The pets, named, whose master is the hero (434).
    for (const auto& [pet, name] : {std::pair{SCENE_REX, u"Rex"}, std::pair{SCENE_FANG, u"Fang"}}) {
        // Each pet is named first, then finalized with the same message 136 as the hero, and tied
        // to its master last. In that last message the pet comes before the hero, and swapping
        // them would reverse the bond.
        bytes += MsgPeerWriter(273).Packed(pet).String(name).Byte(1).Byte(0).Byte(0).Bytes();
        bytes += MsgPeerWriter(136).Packed(pet).Bytes();
        bytes += MsgPeerWriter(434).Raw(std::string(16, '\0')).Packed(pet).Packed(SCENE_HERO).Byte(0).Byte(0).Bytes();
    }
    // The kennel: Rex's and Fang's companions unlocked (bits 1 and 2), pet
    // mode 0; Rex and Fang in the land slots, Rex out.
    bytes += MsgPeerWriter(239).Packed(SCENE_HERO).Byte(3).Byte(0).Byte(1).Packed(0x6).Bytes();
    bytes += Slot(0, u"Rex", CONTENT_SET_COMPANION_REX) + Slot(1, u"Fang", CONTENT_SET_COMPANION_FANG);
    // Rex is brought out only after both slots have been filled, so the pet named here already has
    // its place in the kennel.
    bytes += MsgPeerWriter(244).Packed(SCENE_HERO).Byte(0).Packed(SCENE_REX).Bytes();
    return bytes;
}

std::string UiKennelSceneUnlock() {
    // The companion's id is written as a fixed 16-bit word here, unlike the packed form that Slot
    // uses for it.
    return MsgPeerWriter(249).Packed(SCENE_HERO).Word(CONTENT_SET_COMPANION_MOSS).Bytes();
}

// The companions object is file-level, so it may stay installed for as long as the caller likes.
// Passing false clears the pointer.
void UiKennelSceneInstallContent(bool on) { CharClient::CharCliSetKennelContent(on ? &s_companions : nullptr); }

const UiKennelText* UiKennelSceneTexts(unsigned* count) {
    *count = sizeof SCENE_TEXTS / sizeof SCENE_TEXTS[0];
    return SCENE_TEXTS;
}

UiKennelScene UiKennelSceneBuild(UiKennelState state, CharClient::CCharacter* hero, Coord2f size) {
    UiKennelScene scene;
    scene.state = state;
    const auto place = [&](uint32_t dialog, Coord2f dims) {
        // The dialog is centred by halving the room left on each axis. On a 1024 by 768 screen,
        // 440 by 445 lands at 292, 161.5.
        FrameSetPosSize(dialog, Coord2f{(size.x - dims.x) / 2, (size.y - dims.y) / 2}, dims);
    };
    switch (state) {
    case UI_KENNEL_DIALOG:
    case UI_KENNEL_GRID: {
        scene.dialog = CtlDialogCreate(FrameGetRootId(), 0x1204, SCENE_DIALOG_CODE, 0, KenDialogProc, nullptr);
        place(scene.dialog, Coord2f{440, 445});
        const uint32_t page = CtlDialogGetPageFrame(scene.dialog);
        // The page has nothing to show until it is given a character, so the hero is sent before
        // any frame is run.
        FrameSendMsg(page, KEN_MSG_SET_CHARACTER, hero, nullptr);
        if (state == UI_KENNEL_GRID) {
            // The player clicks slot 2's choose button.
            for (int i = 0; i < 4; ++i)
                FrameUpdate(0.05f, 0, 0);
            // Slots 0 and 1 hold the two land pets, so slot 2 is the first water slot, and it is
            // empty. The updates above give the dialog time to be laid out before the button's
            // rectangle is read.
            const uint32_t portrait = FrameGetChild(page, KEN_DIALOG_CHILD_PORTRAIT_FIRST + 2);
            const Rect2f r = FrameGetScreenRect(FrameGetChild(portrait, KEN_PORTRAIT_CHILD_CHOOSE));
            const Coord2f screen = FrameGetScreenSize();
            // Mouse events take the position as a share of the screen and not in pixels. A button
            // centred at 512 on a screen 1024 wide gives 0.5.
            const float x = (r.x0 + r.x1) / 2 / screen.x, y = (r.y0 + r.y1) / 2 / screen.y;
            FrameMouseEvent move{0, 0, x, y, 0, 0}, down{0, 0, x, y, 1, 0}, up{0, 0, x, y, 0, 0};
            FrameDispatchInput(EVENT_MOUSE_MOVE, &move, sizeof move);
            // A frame runs between the move and the press, so the button has seen the pointer
            // arrive before it is clicked.
            FrameUpdate(0.05f, 0, 0);
            FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
            FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
            // The pointer moves off the dialog again.
            FrameMouseEvent away{0, 0, 0.01f, 0.01f, 0, 0};
            // Without this the dump would be taken with the pointer still over the dialog. No
            // frame is run afterwards here, so the caller's own steps are what open and settle the
            // grid.
            FrameDispatchInput(EVENT_MOUSE_MOVE, &away, sizeof away);
        }
        break;
    }
    case UI_KENNEL_RENAME: {
        // The dialog is given the slot's address, so the variable is static and the pointer still
        // holds after this function has returned.
        static uint32_t slot = SCENE_RENAME_SLOT;
        scene.dialog = CtlDialogCreate(FrameGetRootId(), 0x1214, SCENE_DIALOG_CODE, 0, KenPetRenameProc, &slot);
        place(scene.dialog, Coord2f{300, 350});
        break;
    }
    case UI_KENNEL_UNLOCKED:
        scene.dialog = CtlDialogCreate(FrameGetRootId(), 4, SCENE_DIALOG_CODE, 0, KenCompanionUnlockedProc, nullptr);
        place(scene.dialog, Coord2f{420, 400});
        // The companion's id travels in the pointer argument itself, so the receiver must turn it
        // back into a number and never follow it.
        FrameSendMsg(CtlDialogGetPageFrame(scene.dialog), KEN_MSG_SET_COMPANION,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(CONTENT_SET_COMPANION_MOSS)), nullptr);
        break;
    // This value only marks the number of states. It is listed so that the switch covers the whole
    // enum, and it leaves the scene without a dialog of its own.
    case UI_KENNEL_STATES: break;
    }
    return scene;
}

void UiKennelSceneDestroy(UiKennelScene* scene) {
    // The dialog may already have closed by itself, so it is destroyed only if its id is still
    // valid. The scene is then reset, so the caller is not left holding an id that has been given
    // up.
    if (scene->dialog)
        FrameDestroyIfValid(scene->dialog);
    *scene = UiKennelScene{};
}
