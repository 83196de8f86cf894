// The skill bar's page over the game server's hero.

#include "tools/UiDump/UiDumpSkillbarScene.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpRoot.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Ui/Widgets/Skillbar/SbRoot.h"
#include "Vara/Ui/Widgets/Skillbar/SbWeaponSwap.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Downed/DwnSkillbar.h"
#include "Vara/Ui/Widgets/Unlock/Unlock.h"
#include "tests/Peers/MsgPeer.h"
#include "tools/ContentServer/ContentSet.h"
#include "tests/Peers/VaraGameProfessions.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "Core/Basics/StrGuid.h"
#include "Vara/Char/CharSkillbar.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"

using namespace Ui;

namespace {

// Prepares a skill bar page for one fixed level 80 Guardian, together with the content and server
// messages it depends on. The functions that return message bytes only encode them; the caller
// must feed them to the client so that the hero exists before UiSkillbarSceneBuild hands it to the
// frames. The pack filled here has to be loaded before the marked record can be found. The frame
// ids live in a UiSkillbarScene, which the downed and unlock functions extend and
// UiSkillbarSceneDestroy clears. Hero() supplies the same agent and player ids throughout, which
// ties messages, events and keys to one character.
constexpr uint32_t GUARDIAN = 1;
// The value is 0x30000000, joined by OR with the player id in UiSkillbarSceneHeroKey. The id must
// stay below 0x10000000, or it would spill into these bits.
constexpr uint32_t PLAYER_KEY = 3u << 28;
constexpr uint32_t PAGE_CODE = 40, WEAPONS_CODE = 4, UTILITIES_CODE = 17, CAST_CODE = 41, SWAP_CODE = 9;
// The two weapons: their definition (a weapon, item type 18) and items, in
// the main-hand slots of sets 4 and 5.
constexpr uint32_t WEAPON_DEF = 911, SWORD_ITEM = 5061, SPEAR_ITEM = 5062, SWORD_SLOT = 29, SPEAR_SLOT = 31;
constexpr float SWAP_WIDTH = 32, SWAP_HEIGHT = 41;

const GamePeerProfessionCharacter& Hero() { return GamePlayPeerProfessionCharacter(GUARDIAN); }

// The player learns the skill (448) and places it in the slot (447).
std::string Place(uint32_t skill, uint32_t slot) {
    // The learning message comes before the placing one in the same byte string, so the slot
    // refers to a skill the player already has. The slot travels as a single byte.
    const uint32_t player = Hero().playerId;
    return MsgPeerWriter(448).Packed(skill).Byte(0).Packed(player).Bytes() +
           MsgPeerWriter(447).Packed(skill).Byte(static_cast<uint8_t>(slot)).Byte(0).Packed(player).Bytes();
}

}  // namespace

void UiSkillbarSceneFillContent(CContentPackBuilder* pack, uint32_t global) {
    // ContentSetFillSkills writes the skills' records here, indexed by the CONTENT_SET_SKILL
    // constants. The palette below takes Mend's entry, so the skills have to be filled in before
    // the palette is built.
    uint32_t records[24] = {};
    ContentSetFillSkills(pack, global, records);
    // The downed palette, one of the skill bar's common palettes by its
    // Guid: Mend for any downed slot.
    const CContentPackBuilder::PaletteCandidate mend[1] = {{records[CONTENT_SET_SKILL_MEND]}};
    const CContentPackBuilder::PaletteEntry downed[1] = {{0, 25, mend, 1}};
    Guid downedGuid{};
    GuidFromStr("C363B7DF-4B73-4F78-A43F-FBBA936AF8F1", &downedGuid);
    pack->AddSkillPalette(global, &downedGuid, SKILL_PALETTE_ELITE, 0, downed, 1);
    // The unlock notice's marked record.
    pack->SetStandardTypeInfo(UNLOCK_CONTENT_TYPE_MARKED);
    // The record's length runs past UNLOCK_MARKED_MARKER, so the slot written there at the end
    // lies inside the record. RecordOffset turns the added record into the offset that the slot
    // setters count from.
    const uint32_t record = pack->RecordOffset(pack->AddStandardRecord(UNLOCK_CONTENT_TYPE_MARKED, global, nullptr, 0,
                                                                      UI_SKILLBAR_SCENE_MARKED, nullptr, nullptr,
                                                                      UNLOCK_MARKED_MARKER + UNLOCK_MARKER_BYTES));
    // The marker's body is a block of its own, and the record only refers to it through the local
    // slot set last. Its icon is stored as a file name slot.
    const uint32_t marker = pack->AddBytes(UNLOCK_MARKER_BYTES);
    pack->SetTextSlot(marker + UNLOCK_MARKER_ICON, CtlArtFileName(CONTENT_SET_ICON_PELT).chars);
    pack->SetLocalSlot(record + UNLOCK_MARKED_MARKER, marker);
}

// The skills' texts come first and the page's own follow. Only ids and pointers are copied, so the
// strings must outlive the vector; the page's own are literals and do. Duplicate ids are not
// filtered out.
std::vector<UiSkillbarSceneText> UiSkillbarSceneTexts() {
    unsigned count = 0;
    const ContentSetText* game = ContentSetSkillTexts(&count);
    std::vector<UiSkillbarSceneText> texts;
    for (unsigned i = 0; i < count; ++i)
        texts.push_back({game[i].id, game[i].text});
    // The page's own: the key labels' and the unlock notice's.
    for (const UiSkillbarSceneText& own : std::initializer_list<UiSkillbarSceneText>{
             {49787, u"%str1%"},
             {49780, u"%num1%"},
             {UNLOCK_TEXT_TITLE, u"Unlocked"},
             {UNLOCK_TEXT_BODY, u"Something new awaits."},
             {UNLOCK_TEXT_ACCEPT, u"Show me"},
             {UNLOCK_TEXT_CLOSE, u"Close"},
         })
        texts.push_back(own);
    return texts;
}

uint32_t UiSkillbarSceneHeroAgent() { return Hero().agentId; }
// Must be the key under which the agent layer made the hero's agent, since the server's messages
// name the player by its bare id. A player id of 7 gives 0x30000007.
uint32_t UiSkillbarSceneHeroKey() { return PLAYER_KEY | Hero().playerId; }

std::string UiSkillbarSceneMessages() {
    // The player, the character's finalization, ownership and control, its
    // core stats (a plain look, level 80, the Guardian's profession) and its
    // health, then its skill bar (452, 453). The profession's mechanic
    // comes with the first fight, not here.
    const GamePeerProfessionCharacter& c = Hero();
    // Each message builds on the ones before it: the player is announced before 319 and 320 tie it
    // to the agent, and the skill bar's messages precede the skills placed in it.
    std::string bytes = MsgPeerWriter(313).Packed(c.playerId).String(c.name).Raw(std::string(16, '\xC1')).Packed(71).Bytes();
    bytes += MsgPeerWriter(136).Packed(c.agentId).Bytes();
    bytes += MsgPeerWriter(319).Packed(c.playerId).Packed(c.agentId).Bytes();
    bytes += MsgPeerWriter(320).Packed(c.playerId).Packed(c.agentId).Bytes();
    bytes += MsgPeerWriter(147).Packed(c.agentId).Raw(std::string(45, '\x01')).Byte(80).Byte(0).Byte(GUARDIAN).Bytes();
    // The health travels as the bit pattern of a float, not as an integer: 1000.0f is sent as
    // 0x447A0000. The same pattern fills the first two of the seven dwords.
    const uint32_t health = std::bit_cast<uint32_t>(1000.0f);
    bytes += MsgPeerWriter(187).Packed(c.agentId).Byte(0).Dword(health).Dword(health).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Bytes();
    bytes += MsgPeerWriter(452).Packed(c.agentId).Bytes() + MsgPeerWriter(453).Packed(c.agentId).Bytes();
    return bytes + Place(CONTENT_SET_SKILL_MEND, 1) + Place(CONTENT_SET_SKILL_FLARE, 2) +
           Place(CONTENT_SET_SKILL_BOLT, UI_SKILLBAR_SCENE_BOLT_SLOT);
}

// For a skill halfway through a ten second recharge, leftMs is 5000 and wholeMs is 10000. The
// skill is named by its id and not by its slot, so it should be one that UiSkillbarSceneMessages
// placed.
std::string UiSkillbarSceneRecharge(uint32_t skill, uint32_t leftMs, uint32_t wholeMs) {
    // Agent, skill, flag, left, whole, value.
    return MsgPeerWriter(461).Packed(Hero().agentId).Packed(skill).Byte(0).Packed(leftMs).Packed(wholeMs).Word(0).Bytes();
}

// The item store becomes the client's item context and stays so until UiSkillbarSceneDisarmHero
// clears it, so it has to live that long. An inventory the hero already has is reused. A false
// return does not undo the steps already taken.
bool UiSkillbarSceneArmHero(CharClient::CCharacter* hero, CharClient::CInvItemStore* items) {
    CharClient::CharCliSetItemContext(items);
    CharClient::CInventory* inventory = hero->GetInventory() ? hero->GetInventory() : hero->CreateInventory();
    if (!inventory)
        return false;
    // Both items are created from this one definition, so it has to be in the store before the
    // loop.
    items->AddDef(WEAPON_DEF, 18);
    for (const auto& [item, slot] : {std::pair{SWORD_ITEM, SWORD_SLOT}, std::pair{SPEAR_ITEM, SPEAR_SLOT}})
        if (!inventory->AddToEquipment(items->CreateItem(item, WEAPON_DEF), slot))
            return false;
    if (!inventory->SetActiveWeaponSet(UI_SKILLBAR_SCENE_LAND_SET))
        return false;
    // Sent last, once both weapons are equipped and the active set is chosen, so that a listener
    // reading the inventory on this notice finds the finished state.
    hero->Notify(&CharClient::ICharacterNotify::OnInventoryReady);
    return true;
}

void UiSkillbarSceneDisarmHero(CharClient::CCharacter* hero) {
    // The inventory goes while its items' store is still the context; only then is the context
    // cleared.
    hero->DestroyInventory();
    CharClient::CharCliSetItemContext(nullptr);
}

std::string UiSkillbarSceneSwapAnswer(uint32_t activeSet, uint32_t rechargeMs) {
    const uint32_t agent = Hero().agentId;
    // Both messages go out as one string, the new set before the recharge. From
    // UI_SKILLBAR_SCENE_LAND_SET, which is 4, a swap answers with activeSet 5, and the next one
    // with 4 again.
    return MsgPeerWriter(225).Packed(agent).Byte(static_cast<uint8_t>(activeSet)).Bytes() +
           MsgPeerWriter(462).Packed(agent).Packed(rechargeMs).Bytes();
}

UiSkillbarScene UiSkillbarSceneBuild(uint32_t parent, CharClient::CCharacter* hero, Coord2f size) {
    UiSkillbarScene scene;
    scene.page = FrameCreate(parent, 0, PAGE_CODE, FrameDefaultProc, nullptr);
    FrameSetPosSize(scene.page, Coord2f{0, 0}, size);
    // The two ranges are half-open bar positions: 0 to 4 for the weapon row, 5 to 9 for the
    // utility row. UiSkillbarSceneSlot splits the bar at the same place.
    const float weaponsWidth = SbRootWidth(0, 5, false), utilitiesWidth = SbRootWidth(5, 10, false);
    const float H = SbRootMetrics::HEIGHT, gap = 8;
    // The interface's y grows upwards: the screen's bottom edge is at 0.
    Coord2f weaponsAt{size.x / 2 - weaponsWidth - gap, gap}, utilitiesAt{size.x / 2 + gap, gap};
    // Four gaps are the margin at each side and the two around the centre. With both rows 300 wide
    // the limit is 632: there the weapon row starts at 316 - 300 - 8 = 8 and the utility row ends
    // at 324 + 300 = 624, leaving 8 on either side.
    if (weaponsWidth + utilitiesWidth + 4 * gap > size.x) {
        // Stacked, the rows touch: the utility row fills the height from 8 to 8 + H and the weapon
        // row starts right there.
        weaponsAt = Coord2f{gap, gap + H};
        utilitiesAt = Coord2f{gap, gap};
    }
    scene.weapons = FrameCreate(scene.page, SKILLBAR_ROOT_STYLE_WEAPONS, WEAPONS_CODE, SkillbarRootProc, nullptr);
    FrameSetPosSize(scene.weapons, weaponsAt, Coord2f{weaponsWidth, H});
    scene.utilities = FrameCreate(scene.page, SKILLBAR_ROOT_STYLE_UTILITIES, UTILITIES_CODE, SkillbarRootProc, nullptr);
    FrameSetPosSize(scene.utilities, utilitiesAt, Coord2f{utilitiesWidth, H});
    for (uint32_t row : {scene.weapons, scene.utilities})
        FrameSendMsg(row, SKILLBAR_ROOT_MSG_SET_CHARACTER, hero, nullptr);
    // The swap button left of the weapon row (hidden while the hero has no
    // weapons to swap).
    // On a page too narrow for it there, it stands right of the row.
    const float swapX = weaponsAt.x >= SWAP_WIDTH + gap ? weaponsAt.x - SWAP_WIDTH - gap : weaponsAt.x + weaponsWidth + gap;
    scene.swap = FrameCreate(scene.page, 0, SWAP_CODE, SbWeaponSwapProc, nullptr);
    // The button needs 40 free units on the left, its width of 32 and the gap of 8. A weapon row
    // at x = 60 puts it at 20; a stacked row at x = 8 sends it to the right side. It is centred on
    // the row's height.
    FrameSetPosSize(scene.swap, Coord2f{swapX, weaponsAt.y + (H - SWAP_HEIGHT) / 2}, Coord2f{SWAP_WIDTH, SWAP_HEIGHT});
    FrameSendMsg(scene.swap, SB_WEAPON_SWAP_MSG_SET_CHARACTER, hero, nullptr);
    // The cast bar's root follows the controlled character by itself.
    scene.cast = FrameCreate(scene.page, 0, CAST_CODE, SkpRootProc, nullptr);
    // Placed above the higher of the two rows, so it clears both layouts: its y is H + 16 side by
    // side and 2H + 16 when stacked.
    FrameSetPosSize(scene.cast, Coord2f{size.x / 2 - 150, std::max(weaponsAt.y, utilitiesAt.y) + H + gap}, Coord2f{300, 100});
    return scene;
}

void UiSkillbarSceneDestroy(UiSkillbarScene* scene) {
    // Only the page is destroyed by name, and resetting the struct drops the ids of everything
    // built on it. A second call finds page at 0 and does nothing.
    if (scene->page)
        FrameDestroy(scene->page);
    *scene = UiSkillbarScene{};
}

uint32_t UiSkillbarSceneSlot(const UiSkillbarScene& scene, uint32_t position) {
    const uint32_t row = position < 5 ? scene.weapons : scene.utilities;
    // Child codes count on across both rows instead of restarting at the second. Bolt's slot 3 is
    // bar position 8, found in the utility row as SKILLBAR_ROOT_FIRST_SLOT_CHILD + 8.
    return FrameGetChild(row, SKILLBAR_ROOT_FIRST_SLOT_CHILD + position);
}

// ---- the downed state ----

namespace {

// These must differ from the codes of the page's other children, which are 4, 17, 9 and 41.
constexpr uint32_t DOWNED_CODE = 42, UNLOCK_CODE = 43;
// The agent events (agent event messages, kind 0x10) of going downed and
// of the revival.
constexpr uint8_t EVENT_DOWNED = 38, EVENT_REVIVED = 58;

}  // namespace

std::string UiSkillbarSceneLearnDowned() {
    return MsgPeerWriter(442).Packed(CONTENT_SET_SKILL_MEND).Packed(Hero().playerId).Bytes();
}

// UiSkillbarSceneLearnDowned's message has to be applied first, so that the hero knows the
// palette's skill. If the event is refused or leaves the hero standing, no frame is made and
// scene->downed is unchanged.
bool UiSkillbarSceneDownHero(UiSkillbarScene* scene, CharClient::CCharacter* hero) {
    uint8_t event[12] = {EVENT_DOWNED};
    if (!chartest::PostEvent(Hero().agentId, 0x10, event, sizeof event) || !hero->IsDowned())
        return false;
    // The downed manager's child: the downed skills of the character, above
    // the bar.
    uint32_t agent = Hero().agentId;
    scene->downed = FrameCreate(scene->page, 0x10, DOWNED_CODE, DwnSkillbarProc, &agent);
    const Coord2f size = FrameGetSize(scene->page);
    // y grows upwards, so y0 is the cast bar's lower edge. The downed skills start at that height
    // and share the cast bar's room above the rows.
    const float above = FrameGetRect(scene->cast).y0;
    FrameSetPosSize(scene->downed, Coord2f{size.x / 2 - DWN_SKILLBAR_WIDTH / 2, above},
                    Coord2f{DWN_SKILLBAR_WIDTH, DWN_SKILLBAR_HEIGHT});
    return scene->downed != 0;
}

bool UiSkillbarSceneReviveHero(UiSkillbarScene* scene) {
    uint8_t event[2] = {EVENT_REVIVED, 0};
    // The frame and its id go before the event is posted, so the downed skills are gone from the
    // page even when the event fails and false is returned.
    FrameDestroyIfValid(scene->downed);
    scene->downed = 0;
    return chartest::PostEvent(Hero().agentId, 0x10, event, sizeof event);
}

// ---- the unlock notice ----

const void* UiSkillbarSceneMarkedRecord() {
    return ContentContext() ? ContentContext()->FindByDataId(UNLOCK_CONTENT_TYPE_MARKED, UI_SKILLBAR_SCENE_MARKED)
                            : nullptr;
}

uint32_t UiSkillbarSceneOpenUnlock(UiSkillbarScene* scene, const void* content) {
    const ScnDialogPanel panel = UnlockPanel();
    // At most one notice is open on a page: an earlier one is destroyed before its id is
    // overwritten.
    FrameDestroyIfValid(scene->unlock);
    scene->unlock = CtlDialogCreate(scene->page, 0x14, UNLOCK_CODE, 0, panel.proc, nullptr);
    if (!scene->unlock)
        return 0;
    const Coord2f size = FrameGetSize(scene->page);
    Rect2f area{0, 0, size.x, size.y};
    FrameMarginsParams params{};
    FrameSetMargins(scene->unlock, 2, &area, &params);
    // The record reaches the notice through the panel's page operation, after the dialog exists,
    // because creation is given no parameter. Without a page frame the dialog is still returned,
    // but it has no record.
    if (const uint32_t page = CtlDialogGetPageFrame(scene->unlock))
        panel.pageOp(page, 1, reinterpret_cast<uintptr_t>(content), 0);
    return scene->unlock;
}

void UiSkillbarSceneCloseUnlock(UiSkillbarScene* scene) {
    FrameDestroyIfValid(scene->unlock);
    scene->unlock = 0;
}
