// One cell of a skill bar.

#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsg.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/CharTraitConst.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Services/Skillbar/Skillbar.h"
#include "Vara/Ui/Widgets/Skillbar/SbFormat.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkill.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/AgentSelection/AsContext.h"

namespace Ui {

namespace {

// Runs one skill bar cell: the skill's image, countdown and charge texts, a choice button with its
// flyout, and the tooltip. The parent sends the character and the slot number, and each update
// message then reads the bar again in Refresh, so listener callbacks mostly just mark state as
// stale. The choice button is worked out again when its dirty flag is set. A pick runs from
// OpenChoice through FillFlyout and OnSkillChosen to a request to the skill manager. A slot number
// of CHAR_SKILLBAR_SLOTS means no slot, and character pointers are dropped through the destroyed
// callbacks.
constexpr uint32_t SB_SLOT_TEXT_NUMBER = 49780;
constexpr uint32_t SB_SLOT_MODIFIER_CTRL = 2;
constexpr uint32_t SB_SLOT_MODIFIER_SHIFT = 4;
constexpr float SB_SLOT_SECONDS_FONT = 11;

// These are bar slot numbers, not row positions.
bool SB_SLOT_IsWeaponSlot(uint32_t slot) { return slot >= 5 && slot <= 9; }
bool SB_SLOT_IsStandardSlot(uint32_t slot) { return slot <= CharClient::CHAR_SKILLBAR_SLOT_STANDARD_LAST; }

// The choice button: 64 x 16 art straddling the slot's top edge.
constexpr uint32_t SB_SLOT_CHOICE_STYLES = 0x2030;
constexpr uint32_t SB_SLOT_CHOICE_NORMAL = 0x30705, SB_SLOT_CHOICE_HOVER = 0x30707, SB_SLOT_CHOICE_DISABLED = 0x30706;
constexpr float SB_SLOT_CHOICE_WIDTH = 64, SB_SLOT_CHOICE_HEIGHT = 16;
constexpr uint32_t SB_SLOT_FLYOUT_STYLES = 0x115;
constexpr uint32_t SB_SLOT_ATTENTION_STYLE = 0x20000;
constexpr int SB_SLOT_ATTENTION_DEPTH = 3;
constexpr uint32_t SB_SLOT_NOTIFY_PRESSED = 3;

}  // namespace

// The share of the recharge already done: 2500 of 10000 left gives 0.75. Nothing left or a total
// of zero gives 1, and a remainder at or above a non-zero total gives 0, so the result stays
// within 0 and 1 and zero is never a divisor.
float SbRatio(uint32_t remaining, uint32_t total) {
    if (!total || remaining >= total)
        return remaining && total ? 0.0f : 1.0f;
    return 1.0f - static_cast<float>(remaining) / static_cast<float>(total);
}

// Merges two timers of the slot: index 0 is the skill's own recharge and index 1 the return of a
// charge. Ratios come from the unscaled times, while the countdown uses the scaled time.
SbRechargeState SbGetRechargeState(const CharClient::CSkillbar& bar, uint32_t slot, const void* skill) {
    SbRechargeState state;
    SkillbarRechargeInfo info{};
    if (skill && bar.GetSlotRecharge(slot, 0, &info)) {
        state.active = true;
        state.ratio = SbRatio(info.remainingUnscaledMs, info.totalUnscaledMs);
        state.remainingMs = info.remainingScaledMs;
    }
    // A skill with no charges is done here, with just the skill's own recharge filled in.
    const uint32_t charges = skill ? CharClient::SkillGetMaxCharges(skill) : 0;
    if (!charges)
        return state;
    state.hasAmmunition = true;
    // Without a charge timer the skill counts as fully charged.
    state.ammunition = charges;
    SkillbarRechargeInfo ammo{};
    if (!bar.GetSlotRecharge(slot, 1, &ammo))
        return state;
    // The bar's count is capped at what the skill can hold.
    state.ammunition = std::min(ammo.value, charges);
    // This value marks a charge that does not come back by time, so there is a count to show but
    // no progress.
    if (ammo.remainingUnscaledMs == CHAR_RECHARGE_FOREVER)
        return state;
    const float ratio = SbRatio(ammo.remainingUnscaledMs, ammo.totalUnscaledMs);
    // No charge left and the charge comes back after the skill's recharge:
    // the charge's recharge is what the player waits for.
    if (state.ammunition == 0 && (!state.active || ammo.remainingScaledMs > state.remainingMs)) {
        // With no charge left, 2000 ms on the skill and 8000 ms on the charge, the main recharge
        // becomes the 8000 ms one. The separate charge progress stays off, as it would show the
        // same timer twice.
        state.active = true;
        state.ratio = ratio;
        state.remainingMs = ammo.remainingScaledMs;
        return state;
    }
    // Reached with a charge still in hand, or when the skill's own recharge lasts at least as
    // long; the two timers are then shown side by side.
    state.ammunitionActive = true;
    state.ammunitionRatio = ratio;
    return state;
}

// Walks all skill content. With four usable candidates of which one is owned, countAll gives 4 and
// otherwise the result is 1, while *owned is 1 both times. *owned is set to 0 before the checks,
// so it can be read after a failure too.
uint32_t SbCountChoiceCandidates(const CharClient::CCharacter& character, uint32_t slot, bool all, bool countAll,
                                 uint32_t* owned) {
    *owned = 0;
    const CharClient::CPlayer* player = character.GetPlayer();
    const CharClient::CSkillbar* bar = character.GetSkillbar();
    const Content::CContext* content = ContentContext();
    if (!player || !bar || !content || slot >= CharClient::CHAR_SKILLBAR_SLOTS)
        return 0;
    uint32_t count = 0;
    uint32_t cursor = 0;
    while (const void* skill = content->GetNext(Content::CONTENT_TYPE_SKILL, &cursor)) {
        // A skill without a palette is left out even when the caller asks for all.
        const void* palette = CharClient::SkillGetPalette(skill);
        if (!palette)
            continue;
        // Asks whether the palette lists this slot for the bar's owner; the all argument skips
        // this test.
        if (!all && !CharSkillbar::FindPaletteSlotEntry(palette, slot, bar->GetOwnerQuery()))
            continue;
        // Uses where the character is now, not a locale set on the slot widget.
        if (!SkillFlyoutUsableInLocale(skill, character.GetLocale()))
            continue;
        const bool has = player->GetSkillMgr().HasSkill(skill);
        *owned += has ? 1 : 0;
        count += countAll || has ? 1 : 0;
    }
    return count;
}

namespace {

// Toggle would close a panel that is already open, hence the test.
void SbOpenHeroPanel(CDialogManager* dialogs) {
    if (!dialogs->IsDialogOpen(SKILLBAR_SLOT_DIALOG_HERO))
        dialogs->Toggle(SKILLBAR_SLOT_DIALOG_HERO);
}

}  // namespace

// Returns true when the skill can be bought and the hero panel has been sent to its skills page.
// It asks the controlled player, whichever character the slot shows.
bool SkillEquipOfferUnlock(const void* skill) {
    const CharClient::CContext* context = CharClientContext();
    const CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    CDialogManager* dialogs = DialogManagerGet();
    if (!skill || !player || !dialogs || !player->GetSkillMgr().CanPurchaseSkill(skill))
        return false;
    // Set whether or not the panel is open, so an open panel is also told to go to the skills
    // page.
    dialogs->SetDialogValue(SKILLBAR_SLOT_HERO_PAGE_VALUE, SKILLBAR_SLOT_HERO_PAGE_SKILLS);
    SbOpenHeroPanel(dialogs);
    return true;
}

bool SbChoiceLockedByMatch() { return CharWorld().IsCurrentMapNonDefaultMode() && CharWorld().IsPvpBuildLocked(); }

namespace {

// Reads a little-endian word at a byte offset without checking bounds, so callers must first get
// the range from ContentArenaRange.
uint32_t SbContentWord(const uint8_t* at, uint32_t offset) { return BytesLoadLe32(at + offset); }

// The candidate of the palette entry that lists the skill, or null.
const uint8_t* SbEntryCandidate(const void* entry, const void* skill) {
    using namespace ContentSchema;
    // The entry is turned into an arena offset and looked up again as a range, which gives null if
    // the record does not fit.
    const uint8_t* bytes = ContentArenaRange(ContentArenaOffsetOf(entry), PALETTE_ENTRY_BYTES);
    if (!bytes)
        return nullptr;
    const uint32_t count = SbContentWord(bytes, PALETTE_ENTRY_CANDIDATE_COUNT);
    // No honest palette entry comes near this many candidates.
    if (count > 0x10000)
        return nullptr;
    // Covers the whole array before any candidate is read. The limit on count above bounds the
    // size asked for.
    const uint8_t* candidates =
        ContentArenaRange(SbContentWord(bytes, PALETTE_ENTRY_CANDIDATES), count * CANDIDATE_BYTES);
    // Candidates name their skill by arena offset, so the comparison is between offsets and not
    // skill ids.
    const uint32_t offset = ContentArenaOffsetOf(skill);
    for (uint32_t i = 0; candidates && i < count; ++i)
        if (SbContentWord(candidates + i * CANDIDATE_BYTES, CANDIDATE_SKILL) == offset)
            return candidates + i * CANDIDATE_BYTES;
    return nullptr;
}

// Whether the player holds the unlock an unlock definition (its id) grants.
bool SbHasUnlock(const CharClient::CUnlockMgr& unlocks, uint32_t unlockId) {
    const Content::CContext* content = ContentContext();
    const void* def = content ? content->FindByUid(CharUnlockSchema::CONTENT_TYPE_UNLOCK, unlockId) : nullptr;
    CharClient::UnlockRecords records{};
    // The order matters: records is filled by UnlockReadDef and is read only after that has
    // succeeded. A missing definition counts as not unlocked.
    return def && CharClient::UnlockReadDef(def, &records) && unlocks.IsUnlocked(records.content);
}

}  // namespace

// Decides for one skill whether the flyout lists it. SKIPPED passes over this skill, while STOP
// tells FillFlyout to end its whole walk. The tests go from the skill and the map to the palette
// candidate, whose requirements come last.
SbFlyoutOffer SbFlyoutOffers(const CharClient::CCharacter& character, uint32_t slot, const void* skill) {
    using namespace ContentSchema;
    const CharClient::CPlayer* player = character.GetPlayer();
    const CharClient::CSkillbar* bar = character.GetSkillbar();
    const void* palette = CharClient::SkillGetPalette(skill);
    if (!player || !bar || !palette)
        return SbFlyoutOffer::SKIPPED;
    const CharClient::CUnlockMgr& unlocks = player->GetUnlockMgr();
    // On a map in a non-default mode the skill must be unlocked, unless its ability flag allows it
    // in any mode.
    if (CharWorld().IsCurrentMapNonDefaultMode() &&
        !(CharClient::SkillGetAbilityFlags(skill) & SKILLBAR_SLOT_ABILITY_FLAG_ANY_MODE) && !unlocks.IsUnlocked(skill))
        return SbFlyoutOffer::SKIPPED;
    const CharClient::CCoreStats* stats = character.GetCoreStats();
    // For this one profession the standard slots depend on its current state as well; other slots
    // and professions ignore the state.
    const bool byState = stats && stats->GetProfession() == SKILLBAR_SLOT_PROFESSION_BY_STATE && SB_SLOT_IsStandardSlot(slot);
    const CharClient::CProfession* profession = character.GetProfession();
    const uint32_t state = profession ? profession->GetState() : 0;
    // The state belongs to the character and not to the skill, so later skills could not match it
    // either. Valid states run from 1 to CHAR_PROFESSION_STATES - 1.
    if (byState && (state == 0 || state >= CharClient::CHAR_PROFESSION_STATES))
        return SbFlyoutOffer::STOP;
    const void* entry = CharSkillbar::FindPaletteSlotEntry(palette, slot, bar->GetOwnerQuery());
    const uint8_t* candidate = entry ? SbEntryCandidate(entry, skill) : nullptr;
    if (!candidate)
        return SbFlyoutOffer::SKIPPED;
    // Zero means that the candidate needs no unlock.
    const uint32_t unlock = SbContentWord(candidate, CANDIDATE_REQUIREMENT_A);
    if (unlock && !SbHasUnlock(unlocks, unlock))
        return SbFlyoutOffer::SKIPPED;
    // A candidate made for another state is passed over; the later skills may still match.
    if (byState && SbContentWord(candidate, CANDIDATE_PROFESSION) != state)
        return SbFlyoutOffer::SKIPPED;
    return SbFlyoutOffer::OFFERED;
}

SkillImage* CSkillbarSlot::GetImage() const { return SkillImageGet(FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_IMAGE)); }

void CSkillbarSlot::Flip() {
    if (FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_PREVIEW))
        return;
    if (SkillImage* image = GetImage())
        image->StartFlip(true);
    // While this flag is set Refresh returns early, so the image keeps its picture and is not
    // updated in the middle of the flip.
    m_flags |= FLAG_FLIP_PENDING;
}

// Builds the image, the choice button and the two texts. The slot has no character or skill to
// show yet, so the button and the texts start hidden.
void CSkillbarSlot::OnCreate(void* createParam) {
    // The selection hint: the value the parameter points to, or under the
    // preset style the one its second word points to.
    const uint32_t* hint = static_cast<const uint32_t*>(createParam);
    if (createParam && FrameTestStyles(m_frameId, FRAME_STYLE_INSTANCE_PRESET))
        hint = reinterpret_cast<const uint32_t*>(static_cast<const CtlCreateParam*>(createParam)->value);
    // A null parameter keeps the default hint.
    if (hint)
        m_selectionHint = *hint;
    ASSERTMSG(!(FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_DOWNED_SKILLBAR | SKILLBAR_SLOT_STYLE_SPIRIT_WALK_SKILLBAR) &&
                FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_SKILL_SELECTION_ONLY)),
              "!(FrameTestStyles(ThisFrame(), SKILLBAR_SLOT_STYLE_DOWNED_SKILLBAR | "
              "SKILLBAR_SLOT_STYLE_SPIRIT_WALK_SKILLBAR) && FrameTestStyles(ThisFrame(), "
              "SKILLBAR_SLOT_STYLE_SKILL_SELECTION_ONLY))");
    CtlCreateParam param{static_cast<ISkillImageNotify*>(this), 0};
    const uint32_t image = FrameCreate(m_frameId, FRAME_STYLE_INSTANCE_PRESET | FRAME_STYLE_PARENT_MEASURES |
                                                      FRAME_STYLE_PARENT_ARRANGES,
                                       SKILLBAR_SLOT_CHILD_IMAGE, SkillImageProc, &param);
    // The slot frame itself handles clicks and hovering, so the image must not take the mouse.
    FrameSetMouseInput(image, 0);
    // Downed and spirit walk bars get no choice button. Code that uses the button looks it up by
    // child code and copes with its absence.
    if (!FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_DOWNED_SKILLBAR | SKILLBAR_SLOT_STYLE_SPIRIT_WALK_SKILLBAR)) {
        const CtlArtName normal = CtlArtFileName(SB_SLOT_CHOICE_NORMAL), hover = CtlArtFileName(SB_SLOT_CHOICE_HOVER),
                         disabled = CtlArtFileName(SB_SLOT_CHOICE_DISABLED);
        CtlBtnIconSet icons{SB_SLOT_CHOICE_WIDTH, SB_SLOT_CHOICE_HEIGHT, 0, 0, SB_SLOT_CHOICE_WIDTH, SB_SLOT_CHOICE_HEIGHT,
                            normal.chars, hover.chars, hover.chars, disabled.chars};
        const uint32_t choice =
            FrameCreate(m_frameId, SB_SLOT_CHOICE_STYLES, SKILLBAR_SLOT_CHILD_CHOICE, CtlBtnIconProc, &icons);
        CtlBtnIconSetToolTipText(choice, TextEncodeStr(SKILLBAR_SLOT_TEXT_CHOICE).words);
        // UpdateChoice enables and shows it once it knows that there is something to choose.
        FrameEnable(choice, false);
        FrameShow(choice, false);
        FrameSetDepth(choice, 1);
    }
    // Makes the first update message work out the button's state.
    m_flags |= FLAG_CHOICE_DIRTY;
    for (uint32_t code : {SKILLBAR_SLOT_CHILD_SECONDS, SKILLBAR_SLOT_CHILD_AMMUNITION}) {
        const uint32_t text = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, code, CtlTextProc, nullptr);
        // Only the countdown gets an explicit font; the charge count is given 0.
        CtlTextSetFont(text, code == SKILLBAR_SLOT_CHILD_SECONDS ? static_cast<int32_t>(SB_SLOT_SECONDS_FONT) : 0);
        CtlTextSetDrawFlags(text, 16);
        FrameSetMouseInput(text, 0);
        FrameSetDepth(text, 2);
        FrameShow(text, false);
    }
}

// The anchors go by m_slot and the listeners by m_character, so both members must still be set at
// this point.
void CSkillbarSlot::OnDestroy() {
    SetAnchorsUsable(false);
    Unregister();
}

// The character at the slot's index is the anchor id. A slot out of range or marked with a
// backslash gives ANCHOR_POINTS, which callers take as no anchor.
uint32_t SbSlotAnchorId(uint32_t slot) {
    // Slot 11's id would be '_', the screen centre's, which no widget may
    // write; slot 17 has none.
    static constexpr char IDS[CharClient::CHAR_SKILLBAR_SLOTS + 1] = "FGIJKABCDEM\\*+,-.\\/";
    if (slot >= CharClient::CHAR_SKILLBAR_SLOTS || IDS[slot] == '\\')
        return ANCHOR_POINTS;
    return static_cast<uint32_t>(IDS[slot]);
}

void CSkillbarSlot::SetAnchorsUsable(bool usable) {
    if (FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_NO_ANCHOR))
        return;
    if (const uint32_t id = SbSlotAnchorId(m_slot); id < ANCHOR_POINTS)
        AnchorPointSetFlags(id, usable ? ANCHOR_POINT_FLAG_USABLE : 0);
    // Slot 1 also owns the anchor for the choice button.
    if (m_slot == 1)
        AnchorPointSetFlags(SB_SLOT_ANCHOR_CHOICE, usable ? ANCHOR_POINT_FLAG_USABLE : 0);
}

// Runs after each arrange and whenever the frame has moved. The style that opts out of anchors
// leaves them untouched, as in SetAnchorsUsable.
void CSkillbarSlot::PlaceAnchors() {
    if (FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_NO_ANCHOR))
        return;
    const uint32_t id = SbSlotAnchorId(m_slot);
    if (id >= ANCHOR_POINTS)
        return;
    // The children's rectangles as this slot places them (their screen
    // rectangles follow only at the next pass).
    const Coord2f size = FrameGetSize(m_frameId);
    // Y grows upwards here, so this is the middle of the slot's top edge. The same anchor is then
    // given the image's rectangle, if there is an image.
    AnchorPointSetFromFrame(m_frameId, id, Coord2f{size.x / 2, size.y});
    if (const uint32_t image = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_IMAGE))
        AnchorPointSetRectFromFrame(m_frameId, id, FrameGetRect(image));
    if (m_slot == 1)
        if (const uint32_t choice = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_CHOICE)) {
            // The button's lower-left corner, in the slot's own units.
            const Rect2f button = FrameGetRect(choice);
            AnchorPointSetFromFrame(m_frameId, SB_SLOT_ANCHOR_CHOICE, Coord2f{button.x0, button.y0});
            AnchorPointSetRectFromFrame(m_frameId, SB_SLOT_ANCHOR_CHOICE, button);
        }
}

// The set of choices may differ between life states, so an open flyout is closed and the button is
// worked out again.
void CSkillbarSlot::OnLifeStateChanged() {
    m_flags |= FLAG_CHOICE_DIRTY;
    CloseFlyout();
}

// Each flag records a registration that succeeded, and only those are undone. It needs the old
// m_character, so callers run it before they replace or clear the pointer.
void CSkillbarSlot::Unregister() {
    if (!m_character)
        return;
    if (m_flags & FLAG_SKILLBAR_REGD)
        if (CharClient::CSkillbar* bar = m_character->GetSkillbar())
            bar->RemoveNotify(this);
    if (m_flags & FLAG_CHARACTER_REGD)
        m_character->RemoveNotify(this);
    // Uses the stored manager, so this does not depend on the character still leading to the same
    // player.
    if (m_flags & FLAG_SKILLMGR_REGD && m_skillMgr)
        m_skillMgr->UnregisterNotify(this);
    m_skillMgr = nullptr;
    m_flags &= ~(FLAG_SKILLBAR_REGD | FLAG_CHARACTER_REGD | FLAG_SKILLMGR_REGD);
}

// Clearing m_flyoutFrame along with the frame lets the next press open the flyout at once.
// OpenChoice would otherwise take a leftover value for a flyout closed by that same press.
void CSkillbarSlot::CloseFlyout() {
    FrameDestroyIfValid(FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_FLYOUT));
    m_flyoutFrame = 0;
}

void CSkillbarSlot::SetCharacter(CharClient::CCharacter* character) {
    if (character == m_character)
        return;
    // The flyout's entries hold the old character's pointer, so it is closed before the switch.
    CloseFlyout();
    Unregister();
    m_character = character;
    if (!m_character) {
        // Without a character the slot takes no mouse input and the rest of the setup is skipped.
        FrameSetMouseInput(m_frameId, 0);
        return;
    }
    CharClient::CSkillbar* bar = m_character->GetSkillbar();
    // A character the player does not control gets a smaller set of mouse input, 0x100, which is
    // one of the bits in 0x11F.
    FrameSetMouseInput(m_frameId, Controllable() ? 0x11F : 0x100);
    if (m_character->AddNotify(this))
        m_flags |= FLAG_CHARACTER_REGD;
    if (bar && bar->AddNotify(this))
        m_flags |= FLAG_SKILLBAR_REGD;
    if (CharClient::CPlayer* player = m_character->GetPlayer()) {
        // Kept so that Unregister and OnSkillMgrDestroyed can deal with this very manager later.
        m_skillMgr = &player->GetSkillMgr();
        if (m_skillMgr->RegisterNotify(this))
            m_flags |= FLAG_SKILLMGR_REGD;
    }
    // The button waits for the next update message, while the image is brought up to date right
    // away.
    m_flags |= FLAG_CHOICE_DIRTY;
    Refresh();
}

// Looks the manager up afresh for each request; m_skillMgr serves the listener registration.
CharClient::CSkillMgr* CSkillbarSlot::SkillMgr() const {
    CharClient::CPlayer* player = m_character ? m_character->GetPlayer() : nullptr;
    return player ? &player->GetSkillMgr() : nullptr;
}

// A stored 3 means wherever the character is: with m_locale 3 and a character in locale 1 the
// result is 1. A stored 0, 1 or 2 is returned as it is, and without a character 3 itself comes
// back.
uint32_t CSkillbarSlot::Locale() const { return m_locale == 3 && m_character ? m_character->GetLocale() : m_locale; }

bool CSkillbarSlot::IsChoiceEnabled() const {
    const uint32_t choice = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_CHOICE);
    return choice && FrameIsEnabled(choice);
}

// Clears the dirty flag before the early returns, so a slot that is not ready is not tried on each
// update. Setting the character, slot or locale marks it dirty again.
void CSkillbarSlot::UpdateChoice() {
    m_flags &= ~FLAG_CHOICE_DIRTY;
    const uint32_t choice = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_CHOICE);
    if (!choice || !m_character || m_slot >= CharClient::CHAR_SKILLBAR_SLOTS)
        return;
    const CharClient::CProfession* profession = m_character->GetProfession();
    // The profession's no-choice state blocks standard slots and leaves the others alone.
    const bool professionLocked = SB_SLOT_IsStandardSlot(m_slot) && profession &&
                                  profession->GetState() == SKILLBAR_SLOT_PROFESSION_STATE_NO_CHOICE;
    bool enabled = Controllable() && !SbChoiceLockedByMatch() && !professionLocked &&
                   !(m_character->GetFlags() & SKILLBAR_SLOT_CHARACTER_FLAG_NO_CHOICE);
    // Recomputed below when the choice is enabled outside a preview, and otherwise left off, which
    // keeps StepAttention quiet.
    m_flags &= ~FLAG_NEW_SKILLS_AVAILABLE;
    if (enabled && !FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_PREVIEW)) {
        // The starting value stands for no transformation and passes the test below; an active
        // transformation in slot 0 disables the choice.
        uint32_t transformation = CharClient::TRANSFORMATION_SLOT_NONE;
        if (CharClient::CPlayer* player = m_character->GetPlayer())
            player->GetTransformationMgr().GetActive(&transformation);
        const CharClient::CCoreStats* stats = m_character->GetCoreStats();
        uint32_t owned = 0;
        // Counts unowned candidates too, so the button can appear before the player owns a skill
        // for the slot. If an earlier test fails the count is not made and owned stays 0, so no
        // new skills are reported. With one skill owned, slot 1 reports it but slots 2 and 3 do
        // not.
        enabled = SB_SLOT_IsStandardSlot(m_slot) && transformation != 0 &&
                  SbCountChoiceCandidates(*m_character, m_slot, false, true, &owned) != 0 &&
                  !(stats && CharIsLevelRestricted(SKILLBAR_SLOT_RESTRICTION_CHOICE,
                                                   CharClient::CCoreStatsLevelSubject(m_character->IsPlayer(), *stats)));
        // Slots 1-3 share their skills: the second wants two owned, the third three.
        if (owned > 0 && (m_slot < 1 || m_slot > 3 || owned >= m_slot))
            m_flags |= FLAG_NEW_SKILLS_AVAILABLE;
    }
    FrameEnable(choice, enabled);
    FrameShow(choice, enabled);
}

// Reached from the choice button and from a click on the slot. It opens the flyout, closes an open
// one, or sends the player to the hero panel.
void CSkillbarSlot::OpenChoice() {
    if (!m_character || m_slot >= CharClient::CHAR_SKILLBAR_SLOTS)
        return;
    if (!FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_SKILL_SELECTION_ONLY) && SB_SLOT_IsStandardSlot(m_slot)) {
        uint32_t owned = 0;
        // Here countAll is false, so zero means that no candidate is owned, even if some could be
        // bought.
        if (!SbCountChoiceCandidates(*m_character, m_slot, false, false, &owned)) {
            // Nothing owned to pick: the hero panel's skills page instead.
            CDialogManager* dialogs = DialogManagerGet();
            if (!dialogs)
                return;
            // With this account flag the panel opens on another page, and the level restriction is
            // not looked at.
            if (AccountCliTestConfigFlag(SKILLBAR_SLOT_ACCOUNT_FLAG_ANY_SKILL)) {
                dialogs->SetDialogValue(SKILLBAR_SLOT_HERO_PAGE_VALUE, SKILLBAR_SLOT_HERO_PAGE_ANY_SKILL);
                dialogs->SetDialogValue(SKILLBAR_SLOT_HERO_SUBPAGE_VALUE, 0);
            } else {
                const CharClient::CCoreStats* stats = m_character->GetCoreStats();
                const bool restricted =
                    stats && CharIsLevelRestricted(SKILLBAR_SLOT_RESTRICTION_HERO_PAGE,
                                                   CharClient::CCoreStatsLevelSubject(m_character->IsPlayer(), *stats));
                dialogs->SetDialogValue(SKILLBAR_SLOT_HERO_PAGE_VALUE,
                                        restricted ? SKILLBAR_SLOT_HERO_PAGE_RESTRICTED : SKILLBAR_SLOT_HERO_PAGE_SKILLS);
            }
            SbOpenHeroPanel(dialogs);
            return;
        }
    }
    // The child is still there, so this press is a request to close it.
    if (const uint32_t flyout = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_FLYOUT)) {
        FrameDestroy(flyout);
        m_flyoutFrame = 0;
        return;
    }
    // A press outside the open flyout closes it as the button goes down;
    // the same press's click must not open it again.
    if (m_flyoutFrame) {
        m_flyoutFrame = 0;
        return;
    }
    // The hint is raised after the flyout has been made, and not when a press closes one.
    FillFlyout();
    if (m_selectionHint != SKILLBAR_SLOT_HINT_NONE && m_character)
        CharClient::CharOnHint(*m_character, m_selectionHint);
}

// Expects m_character to be set, which OpenChoice has checked. The create parameter makes this
// slot the receiver of OnSkillChosen.
void CSkillbarSlot::FillFlyout() {
    CtlCreateParam param{static_cast<ISkillFlyoutNotify*>(this), 0};
    const uint32_t frame =
        FrameCreate(m_frameId, SB_SLOT_FLYOUT_STYLES, SKILLBAR_SLOT_CHILD_FLYOUT, SkillFlyoutProc, &param);
    // Stored before the checks below, so a flyout that stays empty is still tracked and can be
    // closed.
    m_flyoutFrame = frame;
    CSkillFlyout* flyout = SkillFlyoutGet(frame);
    const CharClient::CSkillbar* bar = m_character->GetSkillbar();
    const Content::CContext* content = ContentContext();
    CharClient::CSkillMgr* skills = SkillMgr();
    if (!flyout || !bar || !content || !skills)
        return;
    const uint32_t type = ConstCharSkillSlotIndex(m_slot);
    // A slot type without a text leaves the flyout untitled.
    if (const uint32_t title = ConstCharSkillSlotText(type))
        flyout->SetTitle(TextEncodeStr(title).words);
    const uint32_t locale = Locale();
    // Standard slots are read from the skill manager, because the slot's locale may differ from
    // the one the character is in. The other slots have just the bar's current skill.
    const void* current = SB_SLOT_IsStandardSlot(m_slot) ? skills->GetStandardSlotSkillDef(m_slot, locale)
                                                         : bar->GetSlotSkillDef(m_slot);
    uint32_t cursor = 0;
    while (const void* skill = content->GetNext(Content::CONTENT_TYPE_SKILL, &cursor)) {
        const SbFlyoutOffer offer = SbFlyoutOffers(*m_character, m_slot, skill);
        // No later skill would be offered either, so the walk over the skill content ends here.
        if (offer == SbFlyoutOffer::STOP)
            break;
        if (offer != SbFlyoutOffer::OFFERED)
            continue;
        bool assigned = false;
        for (uint32_t s = 0; s <= CharClient::CHAR_SKILLBAR_SLOT_STANDARD_LAST && !assigned; ++s)
            assigned = skills->GetStandardSlotSkillDef(s, locale) == skill;
        // The skill's id travels as the entry's value. Skills the player does not own are listed
        // as locked, and the slot's current one is marked as selected.
        flyout->AddSkill(skill, m_character, CharClient::SkillGetId(skill), assigned, !skills->HasSkill(skill),
                         skill == current);
    }
    // An empty slot gets an empty entry marked as selected. Picking it passes a null skill to
    // OnSkillChosen, which then just closes the flyout.
    if (!current)
        flyout->AddSkill(nullptr, m_character, 0, 0, false, true);
    CtlUiPlaySound(SKILLBAR_SLOT_SOUND_CHOICE_OPEN);
}

// An equip request or a null skill closes the flyout. An unowned skill for a standard slot first
// goes to SkillEquipOfferUnlock, and the flyout closes if no offer can be made.
void CSkillbarSlot::OnSkillChosen(uint32_t flyoutFrameId, const void* skillDef, uint32_t value) {
    (void)value;
    CtlUiPlaySound(SKILLBAR_SLOT_SOUND_CHOICE_PICK);
    CharClient::CSkillMgr* skills = SkillMgr();
    if (skillDef && skills) {
        // Ownership matters only for standard slots, and the account flag lifts even that.
        if (skills->HasSkill(skillDef) || !SB_SLOT_IsStandardSlot(m_slot) ||
            AccountCliTestConfigFlag(SKILLBAR_SLOT_ACCOUNT_FLAG_ANY_SKILL)) {
            // A stored 3 asks for the skill where the character is now; another value names the
            // locale explicitly.
            if (m_locale == 3)
                skills->RequestEquipSkillHere(skillDef, m_slot);
            else
                skills->RequestEquipSkill(skillDef, m_slot, m_locale);
        } else if (SkillEquipOfferUnlock(skillDef)) {
            // An unlearned skill the hero panel offers to buy: the flyout
            // stays open for the pick once it is learned.
            return;
        }
    }
    // This runs inside the flyout's own OnEntryChosen, which does nothing more after the call.
    // Clearing m_flyoutFrame lets the next press open the flyout again.
    FrameDestroy(flyoutFrameId);
    m_flyoutFrame = 0;
}

// Adds up the time of the updates and tests once per period. The sum then returns to 0, so time
// beyond the period is not carried over.
void CSkillbarSlot::StepAttention(float elapsed) {
    m_attention += elapsed;
    if (m_attention < SKILLBAR_SLOT_ATTENTION_SECONDS)
        return;
    m_attention = 0;
    const SkillImage* image = GetImage();
    // The animation is for a slot that shows no skill although UpdateChoice found owned ones for
    // it. A character that is dead, transformed or not controlled by the player does not get it.
    if ((!m_character || Controllable()) && m_flags & FLAG_NEW_SKILLS_AVAILABLE && image && !image->GetSkillDef() &&
        (!m_character || (m_character->IsAlive() && !Transformed())))
        AttentionAnimationCreate(m_frameId, SKILLBAR_SLOT_CHILD_ATTENTION, SB_SLOT_ATTENTION_STYLE, SB_SLOT_ATTENTION_DEPTH);
}

// Forgets the manager, so that Unregister does not touch it after it is gone.
void CSkillbarSlot::OnSkillMgrDestroyed(CharClient::CSkillMgr* manager) {
    if (manager == m_skillMgr && m_flags & FLAG_SKILLMGR_REGD)
        manager->UnregisterNotify(this);
    m_skillMgr = nullptr;
    m_flags &= ~FLAG_SKILLMGR_REGD;
}

bool CSkillbarSlot::Transformed() const {
    CharClient::CPlayer* player = m_character ? m_character->GetPlayer() : nullptr;
    return player && player->GetTransformationMgr().IsTransformed();
}

bool CSkillbarSlot::Controllable() const {
    // The character the player controls, as the skill keys use it (the
    // skill bar's own owner test also wants a player without a location,
    // which the game server's player record may well give).
    return m_character && m_character->IsControlled() && m_character->GetSkillbar();
}

// True for anything that needs no target: no skill, a ground-targeted skill or one that asks for
// none. Otherwise a locked target must exist and be within reach, so having no target shows the
// skill as out of range.
bool CSkillbarSlot::InRange(const void* skill) const {
    if (!skill || CharClient::SkillGetFlags(skill) & ContentSchema::SKILL_FLAG_GROUND_TARGETED)
        return true;
    if (!SkillbarSkillNeedsTarget(skill))
        return true;
    AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
    CAgentWorld* world = AgentWorldGet();
    const uint32_t targetId = selection ? selection->GetLockedSelection() : 0;
    const CAgent* target = targetId && world ? world->GetAgent(targetId) : nullptr;
    return target && SkillbarIsTargetValid(target, SKILLBAR_SCREEN_ANY, skill, SKILLBAR_RANGE_REACH);
}

// Brings the image and the texts in line with the bar. It runs on each update message and after a
// change of character, slot or locale, so everything it sets must bear being set again. A pending
// flip holds it back.
void CSkillbarSlot::Refresh() {
    SkillImage* image = GetImage();
    if (!image || !m_character || m_slot >= CharClient::CHAR_SKILLBAR_SLOTS || m_flags & FLAG_FLIP_PENDING)
        return;
    CharClient::CSkillbar* bar = m_character->GetSkillbar();
    if (!bar)
        return;
    const bool downed = FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_DOWNED_SKILLBAR);
    const bool selectionOnly = FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_SKILL_SELECTION_ONLY);
    const bool preview = FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_PREVIEW);
    // The skill; an empty weapon slot of a living character shows the
    // weapon's own skill, without hover, press or border.
    const void* skill = bar->GetSlotSkillDef(m_slot);
    bool fallback = false;
    if (!skill && !downed && m_character->IsAlive() && SB_SLOT_IsWeaponSlot(m_slot)) {
        skill = bar->GetSlotSkillOrDefault(m_slot);
        fallback = skill != nullptr;
    }
    // The auto slot's border: plain for ground-targeted skills and those
    // that never engage.
    int32_t border = 0;
    // The result is 0 when this is not the auto slot, 1 when the auto slot's skill can engage, and
    // 2 when it is ground-targeted or has the ability flag tested here.
    if (skill && !fallback && bar->IsServerValue(static_cast<int32_t>(m_slot)) && !downed && !selectionOnly)
        border = !(CharClient::SkillGetFlags(skill) & ContentSchema::SKILL_FLAG_GROUND_TARGETED) &&
                         !(CharClient::SkillGetAbilityFlags(skill) & 2)
                     ? 1
                     : 2;
    image->SetBorderStyle(border);
    // Too little endurance, health or profession resource for the skill, or
    // an ability that takes no input: the energy-needed look.
    if (!selectionOnly) {
        const ISkillbarOwner& owner = bar->GetOwnerQuery();
        image->SetEnergyNeeded(skill && (CharClient::SkillGetAbilityFlags(skill) & CharClient::AbilityFlag::IGNORE_INPUT ||
                                         !owner.HasEnduranceForSkill(skill) || !owner.HasHealthForSkill(skill) ||
                                         !owner.HasResourceForSkill(skill)));
    }
    // The key label is left out in a preview or when the style says so.
    image->SetSkillbarSlot(m_slot, preview || FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_NO_KEY_LABEL));
    // The weapon's own skill shown in an empty slot does not react to the mouse, and neither does
    // a preview.
    image->SetHovering(skill && FrameHasMouseFocus(m_frameId) && !fallback && !preview);
    image->SetPressed(!preview && skill && bar->IsActivationInputPressed(m_slot) && !fallback && !selectionOnly);
    if (!selectionOnly)
        image->SetOutOfRange(!InRange(skill));
    const uint32_t seconds = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_SECONDS);
    const uint32_t ammunition = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_AMMUNITION);
    if (!selectionOnly) {
        const SbRechargeState state = SbGetRechargeState(*bar, m_slot, skill);
        const float rate = bar->GetRechargeRateScale();
        image->SetRecharge(state.active, state.ratio, rate);
        image->SetAmmunitionRecharge(state.ammunitionActive, state.ammunitionRatio);
        // The countdown also depends on a user interface setting, while the image shows the
        // recharge regardless of it.
        const bool showSeconds = state.active && state.remainingMs > 0 && CtlUiIsFlagSet(SKILLBAR_SLOT_UI_FLAG_SECONDS);
        FrameShow(seconds, showSeconds);
        if (showSeconds) {
            // The time is in milliseconds, so 2500 is formatted as 2.5 seconds.
            CtlTextSetCodedText(seconds, SbFormatSeconds(static_cast<float>(state.remainingMs) / 1000).words);
            // A rate below 1 means the recharge runs slower than normal and above 1 faster;
            // exactly 1 keeps the text white.
            CtlTextSetColor(seconds, rate < 1   ? SKILLBAR_SLOT_SECONDS_SLOWER
                                     : rate > 1 ? SKILLBAR_SLOT_SECONDS_FASTER
                                                : 0xFFFFFFFF);
        }
        FrameShow(ammunition, state.hasAmmunition);
        if (state.hasAmmunition)
            CtlTextSetCodedText(ammunition,
                                TextEncodeStrWithParams(SB_SLOT_TEXT_NUMBER, {TextParam::Number(1, state.ammunition)}).words);
    } else {
        // A slot that only selects shows no recharge state, so both texts stay hidden.
        FrameShow(seconds, false);
        FrameShow(ammunition, false);
    }
    // Locale 1 is water, which the image is told separately from the skill.
    image->SetSkill(skill, m_character->GetLocale() == 1);
    // The activating look covers a press that is still pending, an order that runs before its
    // recharge has begun, and a skill waiting to come into range.
    if (!selectionOnly && !preview)
        image->SetActivating(skill && (bar->IsSlotPending(m_slot) ||
                                       (bar->IsSlotOrderRunning(m_slot) && !bar->IsSlotRecharging(m_slot)) ||
                                       bar->GetOutOfRangeActivationSlot() == m_slot));
    // A profession slot without a skill is locked; the others show empty.
    const bool locked = !skill && m_slot >= 11 && m_slot <= 16;
    image->SetSlotLocked(locked, true);
}

// Clicks count only for a character the player controls. A left click links the skill, opens the
// choice or activates the slot, tried in that order; Ctrl with button 2 sets the auto slot.
void CSkillbarSlot::OnMouseDown(const FrameMouseRecord& record) {
    if (!m_character || m_slot >= CharClient::CHAR_SKILLBAR_SLOTS)
        return;
    CharClient::CSkillbar* bar = m_character->GetSkillbar();
    if (!bar || !Controllable())
        return;
    // Compared as a whole value, so Ctrl and Shift together (2 + 4 = 6) match neither link case
    // and the click goes on as a plain one.
    const uint32_t modifiers = record.extra;
    if (record.button == 0) {
        // Ctrl puts the skill's link in the chat's input line, Shift sends it.
        if (modifiers == SB_SLOT_MODIFIER_CTRL || modifiers == SB_SLOT_MODIFIER_SHIFT) {
            if (const void* skill = bar->GetSlotSkillDef(m_slot)) {
                if (modifiers == SB_SLOT_MODIFIER_CTRL)
                    UiChatLinkInsertSkill(skill);
                else
                    UiChatLinkSendSkill(skill);
            }
            // Returns even when the slot is empty, so a link click does not open the choice or
            // activate anything.
            return;
        }
        // A slot that only chooses, or an empty one that may choose, opens
        // its choice.
        if (FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_SKILL_SELECTION_ONLY | SKILLBAR_SLOT_STYLE_PREVIEW) ||
            (IsChoiceEnabled() && !bar->GetSlotSkillDef(m_slot))) {
            OpenChoice();
            return;
        }
        // The matching release is sent when the button goes up. The tooltip is closed so that it
        // does not stay over the bar during the activation.
        SkillbarActivateSlot(m_slot, false);
        if (const uint32_t tooltip = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_TOOLTIP))
            FrameDestroy(tooltip);
        return;
    }
    // The auto slot can be one of the slots 0 to 9, on a bar that is neither downed, a preview nor
    // for selection only.
    if (record.button == 2 && modifiers == SB_SLOT_MODIFIER_CTRL && m_slot <= 9 &&
        !FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_DOWNED_SKILLBAR | SKILLBAR_SLOT_STYLE_SKILL_SELECTION_ONLY |
                                        SKILLBAR_SLOT_STYLE_PREVIEW)) {
        // Toggles the auto slot (the bar tells the server).
        const int32_t slot = static_cast<int32_t>(m_slot);
        // With slot 5 as the auto slot, a click on slot 5 sends -1 to clear it, and a click on
        // slot 6 moves it there.
        bar->SetServerValue(bar->IsServerValue(slot) ? -1 : slot);
    }
}

// The image alone sets the size; the button, the texts and the flyout do not add to it.
void CSkillbarSlot::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasure(FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_IMAGE),
                                       Coord2f{record->maxWidth, record->maxHeight});
}

// The image is a square as wide as the slot, set against the top edge since y grows upwards. In a
// cell of 52 by 52 it fills the whole slot.
void CSkillbarSlot::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    const float side = R.x1 - R.x0;
    const Rect2f square{R.x0, R.y1 - side, R.x1, R.y1};
    FrameSetPosSize(FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_IMAGE), Coord2f{square.x0, square.y0},
                    Coord2f{side, side});
    // The choice button straddles the slot's top edge; the flyout opens
    // from the square.
    if (const uint32_t choice = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_CHOICE)) {
        // Keeps the art's proportions: a side of 52 gives a height of 52 * 16 / 64 = 13. The
        // button then starts 1.3 below the top edge, and the other 11.7 stand out above it.
        const float height = side * SB_SLOT_CHOICE_HEIGHT / SB_SLOT_CHOICE_WIDTH;
        FrameSetPosSize(choice, Coord2f{R.x1 - side, R.y1 - 0.1f * height}, Coord2f{side, height});
    }
    if (const uint32_t flyout = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_FLYOUT))
        FrameSetRect(flyout, square);
    if (const uint32_t attention = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_ATTENTION)) {
        const Coord2f n = FrameMeasureOrZero(attention, Coord2f{side, side});
        // Centres the animation on the square at its own measured size.
        FrameSetPosSize(attention, Coord2f{(square.x0 + square.x1 - n.x) / 2, (square.y0 + square.y1 - n.y) / 2}, n);
    }
    const Coord2f centre{(square.x0 + square.x1) / 2, (square.y0 + square.y1) / 2};
    if (const uint32_t seconds = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_SECONDS)) {
        const Coord2f n = FrameMeasureOrZero(seconds, Coord2f{side, side});
        FrameSetPosSize(seconds, Coord2f{centre.x - n.x / 2, centre.y - n.y / 2}, n);
    }
    if (const uint32_t ammunition = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_AMMUNITION)) {
        const Coord2f n = FrameMeasureOrZero(ammunition, Coord2f{side, side});
        // The charge count sits in the top right corner, 4 units in from the right edge.
        FrameSetPosSize(ammunition, Coord2f{square.x1 - 4 - n.x, square.y1 - n.y}, n);
    }
    // Comes last because the anchors are taken from the rectangles just given to the children.
    PlaceAnchors();
}

void CSkillbarSlot::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case SKILLBAR_SLOT_MSG_SET_CHARACTER:
        SetCharacter(static_cast<CharClient::CCharacter*>(in));
        break;
    case SKILLBAR_SLOT_MSG_SET_SLOT: {
        // A null pointer stands for no slot and is refused like a number out of range.
        const uint32_t slot = in ? *static_cast<const uint32_t*>(in) : CharClient::CHAR_SKILLBAR_SLOTS;
        ASSERTMSG(slot < CharClient::CHAR_SKILLBAR_SLOTS && SkillImageSlotAction(slot), "slot");
        // A slot without an action is refused as well. CHAR_SKILLBAR_SLOTS is stored in its place,
        // and the methods that use m_slot to reach the bar return early on it.
        m_slot = slot < CharClient::CHAR_SKILLBAR_SLOTS && SkillImageSlotAction(slot) ? slot : CharClient::CHAR_SKILLBAR_SLOTS;
        CloseFlyout();
        SetAnchorsUsable(true);
        FrameSetOpacity(FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_IMAGE),
                        m_slot == 12 && FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_PREVIEW) ? 0.35f : 1.0f);
        m_flags |= FLAG_CHOICE_DIRTY;
        Refresh();
        break;
    }
    case SKILLBAR_SLOT_MSG_SET_LOCALE:
        // A null pointer goes back to following the character's own locale.
        m_locale = in ? *static_cast<const uint32_t*>(in) : 3;
        CloseFlyout();
        m_flags |= FLAG_CHOICE_DIRTY;
        Refresh();
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
        break;
    }
}

void CSkillbarSlot::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_MOUSE_DOWN:
        OnMouseDown(*static_cast<const FrameMouseRecord*>(in));
        break;
    case FRAME_MSG_MOUSE_UP: {
        const auto& record = *static_cast<const FrameMouseRecord*>(in);
        // The release is the counterpart of SkillbarActivateSlot in OnMouseDown. Slots that only
        // choose or preview never activate, so they send none.
        if (!FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_SKILL_SELECTION_ONLY | SKILLBAR_SLOT_STYLE_PREVIEW) &&
            m_character && m_slot < CharClient::CHAR_SKILLBAR_SLOTS && record.button == 0)
            SkillbarReleaseSlot(m_slot);
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        // Acts when the mouse enters; leaving needs nothing here, as Refresh reads the hover state
        // itself.
        if (CtlMsgUnsigned(in))
            OpenTooltip();
        break;
    case FRAME_MSG_NOTIFY: {
        const auto* notify = static_cast<const FrameNotifyRecord*>(in);
        // Other notifications from the button, and those of other children, are ignored.
        if (notify->childCode == SKILLBAR_SLOT_CHILD_CHOICE && notify->notifyId == SB_SLOT_NOTIFY_PRESSED)
            OpenChoice();
        break;
    }
    case FRAME_MSG_VISIBLE:
        // Hiding the slot also makes its anchors unusable, and showing it brings them back.
        m_flags |= FLAG_CHOICE_DIRTY;
        SetAnchorsUsable(CtlMsgUnsigned(in) != 0);
        break;
    case FRAME_MSG_MOVED:
        PlaceAnchors();
        break;
    case FRAME_MSG_UPDATE:
        // Comes before StepAttention below, which relies on the new-skills flag that UpdateChoice
        // sets.
        if (m_flags & FLAG_CHOICE_DIRTY)
            UpdateChoice();
        // The flyout closed without a press of the button under way: forgotten.
        if (m_flyoutFrame && FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_FLYOUT) != m_flyoutFrame &&
            !CtlBtnIsPushed(FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_CHOICE)))
            m_flyoutFrame = 0;
        Refresh();
        StepAttention(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        break;
    default:
        break;
    }
}

void CSkillbarSlot::OpenTooltip() {
    if (!m_character || m_slot >= CharClient::CHAR_SKILLBAR_SLOTS)
        return;
    const CharClient::CSkillbar* bar = m_character->GetSkillbar();
    // A downed bar shows a tooltip just for a skill it really holds. Elsewhere an empty slot may
    // fall back to the default skill, as the image does for weapon slots.
    const void* skill = !bar                                                       ? nullptr
                        : FrameTestStyles(m_frameId, SKILLBAR_SLOT_STYLE_DOWNED_SKILLBAR) ? bar->GetSlotSkillDef(m_slot)
                                                                                   : bar->GetSlotSkillOrDefault(m_slot);
    if (!skill)
        return;
    // The new tooltip uses the same child code, so the old one has to go first.
    if (const uint32_t old = FrameGetChild(m_frameId, SKILLBAR_SLOT_CHILD_TOOLTIP))
        FrameDestroy(old);
    // A weapon skill the player's own character has not unlocked yet shows
    // the player's progress on it.
    CharClient::CPlayer* player = m_character->IsPlayer() ? m_character->GetPlayer() : nullptr;
    // The unlock fraction reaches 1 when the skill is unlocked, and from then on the normal skill
    // tooltip is shown. Other players' characters get the normal one straight away.
    if (m_slot >= 5 && m_slot <= 9 && player && player->GetCharOwned() == m_character &&
        player->GetSkillMgr().GetSkillUnlockFraction(skill, m_slot) < 1.0f) {
        const uint32_t tooltip = CtlTooltipCreate(m_frameId, SKILLBAR_SLOT_CHILD_TOOLTIP,
                                                  CtlTooltipContent{0, TtSkillProgressProc, nullptr});
        if (TtSkillProgress* content = TtSkillProgressGet(CtlTooltipGetContentFrame(tooltip)))
            content->SetWeaponSlot(m_character, m_slot);
        return;
    }
    const uint32_t tooltip =
        CtlTooltipCreate(m_frameId, SKILLBAR_SLOT_CHILD_TOOLTIP, CtlTooltipContent{0, TtSkillProc, nullptr});
    // The tooltip is given the slot and not the skill found above, so it looks the skill up from
    // the character itself.
    if (TtSkill* content = TtSkillGet(CtlTooltipGetContentFrame(tooltip)))
        content->SetSlot(m_character, m_slot);
}

// ---- listeners ----

void CSkillbarSlot::OnCharacterDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(m_flags & FLAG_CHARACTER_REGD, "m_flags.TestBits(FLAG_CHARACTER_REGD)");
    ASSERTMSG(character == m_character, "character == m_character");
    if (character != m_character)
        return;
    CloseFlyout();
    // Must come before the pointer is cleared, since Unregister returns at once without a
    // character.
    Unregister();
    m_character = nullptr;
}

void CSkillbarSlot::OnSlotSkillChanged(CharClient::CCharacter* character, uint32_t slot, const void* oldSkill) {
    (void)oldSkill;
    ASSERTMSG(character == m_character, "character == m_character");
    // The callback reports changes in any slot of the bar, and this widget reacts to its own.
    if (character != m_character || slot != m_slot)
        return;
    m_flags |= FLAG_CHOICE_DIRTY;
    // A second change during a flip does not start another one. Refresh reads the bar's latest
    // skill once the flag is clear, so that change is not lost.
    if (!(m_flags & FLAG_FLIP_PENDING))
        Flip();
}

void CSkillbarSlot::OnSkillbarDestroyed(CharClient::CCharacter* character) {
    (void)character;
    ASSERTMSG(m_flags & FLAG_SKILLBAR_REGD, "m_flags.TestBits(FLAG_SKILLBAR_REGD)");
    // Removes just the skill bar listener; the character and skill manager registrations stay in
    // place. With the flag cleared, a later Unregister skips the bar.
    if (m_character && m_flags & FLAG_SKILLBAR_REGD)
        if (CharClient::CSkillbar* bar = m_character->GetSkillbar())
            bar->RemoveNotify(this);
    m_flags &= ~FLAG_SKILLBAR_REGD;
}

void SkillbarSlotProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSkillbarSlot>::Proc(hdr, in, out);
}

}  // namespace Ui
