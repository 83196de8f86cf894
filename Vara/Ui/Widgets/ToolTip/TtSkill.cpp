// The skill tooltip's content.

#include "Vara/Ui/Widgets/ToolTip/TtSkill.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Vara/Content/ContentSchema.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFactText.h"
#include "Vara/Ui/Widgets/SkillDescription/SdRoot.h"

namespace Ui {

namespace {

// Builds a column of skill description dialogs for a skill or a skill bar slot and, apart from
// that, a one-line progress text for a weapon slot. Both public setters of TtSkill end in
// SetSkill, which attaches to the character and its skill bar, gathers the skills into m_pages,
// makes a dialog for each and has Refresh fill them. A change in the slot comes back through
// SetSkill, which either refreshes the standing pages or builds new ones. TtSkillProgress
// registers with the player's skill manager instead, and Update rewrites its text on each progress
// notification.
constexpr uint32_t PAGE_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
// Given as the height limit when a page is measured, so that the page reports the height it needs
// at that width instead of being held to the room at hand.
constexpr float SIZE_LIMIT = 100000;

// A buff skill is one with a buff block.
bool IsBuffSkill(const void* skill) {
    // The field is read as a 32-bit little-endian value and zero means no buff block. Null has to
    // be accepted because m_pages can hold a null skill.
    return skill && BytesLoadLe32(static_cast<const uint8_t*>(skill) + ContentSchema::SKILL_BUFF);
}

}  // namespace

void TtSkill::OnCreate(void* createParam) {
    (void)createParam;
    // A tooltip stands under the pointer and never takes it from its slot.
    FrameSetMouseInput(m_frameId, 0);
}

void TtSkill::OnDestroy() {
    // This must run before Detach, which nulls the skill bar and character that ClearInspected
    // works with.
    ClearInspected();
    Detach();
}

void TtSkill::ClearInspected() {
    // The page count is tested before m_pages[0] is read. Comparing with the bar's inspected skill
    // leaves alone one that was set there by somebody else in the meantime.
    if (m_skillbar && m_character && m_character->IsControlled() && m_pages.Count() &&
        m_skillbar->GetInspectedSkill() == m_pages[0])
        m_skillbar->SetInspectedSkill(nullptr);
}

uint32_t TtSkill::GetVariantPage() const {
    const uint32_t dialog = FrameGetChild(m_frameId, TT_SKILL_CHILD_VARIANT);
    return dialog ? CtlDialogGetPageFrame(dialog) : 0;
}

uint32_t TtSkill::GetPage(uint32_t index) const {
    const uint32_t dialog = FrameGetChild(m_frameId, TT_SKILL_CHILD_PAGE + index);
    return dialog ? CtlDialogGetPageFrame(dialog) : 0;
}

const void* TtSkill::GetShownSkill() const {
    const SdRoot* root = SdRootGet(GetPage());
    return root ? root->GetSkill() : nullptr;
}

void TtSkill::Attach(CharClient::CCharacter* character) {
    if (character == m_character)
        return;
    // The old character and bar must lose this listener before the members are overwritten, or
    // they could go on calling it.
    Detach();
    m_character = character;
    if (!m_character)
        return;
    m_character->AddNotify(this);
    m_skillbar = m_character->GetSkillbar();
    // A bar that does not accept the listener is dropped, so a non-null m_skillbar means a
    // registered one and Detach removes only what was added.
    if (m_skillbar && !m_skillbar->AddNotify(this))
        m_skillbar = nullptr;
}

void TtSkill::Detach() {
    if (m_skillbar)
        m_skillbar->RemoveNotify(this);
    if (m_character)
        m_character->RemoveNotify(this);
    m_skillbar = nullptr;
    m_character = nullptr;
}

void TtSkill::SetSkillDef(CharClient::CCharacter* character, const void* skillDef) {
    // CHAR_SKILLBAR_SLOTS lies one past the last valid slot and stands for no slot, which makes
    // SetSkill take its single page from skillDef.
    SetSkill(character, CharClient::CHAR_SKILLBAR_SLOTS, skillDef);
}

void TtSkill::SetSlot(CharClient::CCharacter* character, uint32_t skillbarSlot) {
    SetSkill(character, skillbarSlot, nullptr);
}

void TtSkill::SetSkill(CharClient::CCharacter* character, uint32_t slot, const void* skillDef) {
    const bool slotOnly = FrameTestStyles(m_frameId, TT_SKILL_STYLE_SLOT_SKILL_ONLY);
    // The same request with pages standing only refreshes them and keeps their dialogs. A null
    // character, the slot-only style or an empty m_pages always leads to a rebuild;
    // OnSlotSkillChanged relies on the last of these.
    if (character && character == m_character && slot == m_skillbarSlot && skillDef == m_skillDef && !slotOnly &&
        m_pages.Count()) {
        Refresh();
        return;
    }
    // The old bar has to forget the old first page here, while m_skillbar, m_character and m_pages
    // still describe it; Attach and Clear below replace all three.
    if (character != m_character)
        ClearInspected();
    Attach(character);
    m_skillbarSlot = slot;
    m_skillDef = skillDef;
    m_pages.Clear();
    // This removes the related-skill dialog along with the pages, so every child code is free for
    // the dialogs made below.
    FrameDestroyChildren(m_frameId);
    if (m_character && slot < CharClient::CHAR_SKILLBAR_SLOTS) {
        if (m_skillbar && !slotOnly)
            m_skillbar->GetSlotPaletteSkills(slot, &m_pages);
        // If the palette adds nothing or the style rules it out, the slot's own skill becomes the
        // only page. From here on m_pages has at least one entry, though that entry may be null.
        if (!m_pages.Count())
            m_pages.Add(m_skillbar ? m_skillbar->GetSlotSkillOrDefault(slot) : nullptr);
    } else {
        m_pages.Add(skillDef);
    }
    for (uint32_t i = 0; i < m_pages.Count(); ++i) {
        const uint32_t dialog = CtlDialogCreate(m_frameId, PAGE_STYLES, TT_SKILL_CHILD_PAGE + i, PAGE_STYLES,
                                                SdRootProc, nullptr);
        if (FrameIsValid(dialog))
            CtlTooltipApplyDialogStyle(dialog);
    }
    // The given skill's related skills: the first previewed at once, the
    // first page counting them when there are several.
    m_variantList = nullptr;
    m_variantIndex = 0;
    if (const uint8_t* list = SdSkillRelatedSkills(skillDef); const uint32_t count = SdRelatedSkillCount(list)) {
        m_variantList = list;
        ShowVariant(SdRelatedSkill(list, 0));
        // The counter is one-based: a list of three starts as 1 of 3. A list of one gets its
        // preview page but no counter.
        if (count >= 2)
            if (SdRoot* root = SdRootGet(GetPage()))
                root->SetVariantCounter(1, count);
    }
    Refresh();
    // Only the controlled character's bar is told, under the same conditions ClearInspected uses
    // to take the skill back.
    if (m_pages.Count() && m_skillbar && m_character && m_character->IsControlled())
        m_skillbar->SetInspectedSkill(m_pages[0]);
}

void TtSkill::ShowVariant(const void* skill) {
    // The old dialog goes first because the new one takes the same child code.
    if (const uint32_t old = FrameGetChild(m_frameId, TT_SKILL_CHILD_VARIANT))
        FrameDestroy(old);
    const uint32_t dialog =
        CtlDialogCreate(m_frameId, PAGE_STYLES, TT_SKILL_CHILD_VARIANT, PAGE_STYLES, SdRootProc, nullptr);
    if (!FrameIsValid(dialog))
        return;
    CtlTooltipApplyDialogStyle(dialog);
    CtlDialogSetBorder(dialog, TT_SKILL_BORDER_PLAIN);
    if (SdRoot* root = SdRootGet(CtlDialogGetPageFrame(dialog)))
        root->SetSkill(skill, m_character,
                       m_skillbarSlot < CharClient::CHAR_SKILLBAR_SLOTS ? m_skillbarSlot : 0);
    // Another skill's description can need a different height, so the column is both measured and
    // arranged again.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void TtSkill::CycleVariant() {
    const uint32_t count = SdRelatedSkillCount(m_variantList);
    if (count < 2)
        return;
    // The index wraps: with three related skills it runs 0, 1, 2, 0, and the counter on the first
    // page shows 1, 2, 3, 1.
    m_variantIndex = (m_variantIndex + 1) % count;
    ShowVariant(SdRelatedSkill(m_variantList, m_variantIndex));
    if (SdRoot* root = SdRootGet(GetPage()))
        root->SetVariantCounter(m_variantIndex + 1, count);
}

void TtSkill::Refresh() {
    // Without a bar or a valid slot this stays null, and then no page gets the border of the
    // current skill.
    const void* current = m_skillbar && m_skillbarSlot < CharClient::CHAR_SKILLBAR_SLOTS
                              ? m_skillbar->GetSlotSkillOrDefault(m_skillbarSlot)
                              : nullptr;
    // SdRoot is given slot 0 when there is no slot, so the out-of-range value never reaches it.
    const uint32_t slot = m_skillbarSlot < CharClient::CHAR_SKILLBAR_SLOTS ? m_skillbarSlot : 0;
    for (uint32_t i = 0; i < m_pages.Count(); ++i) {
        const void* skill = m_pages[i];
        uint32_t border = TT_SKILL_BORDER_PLAIN;
        // The current skill's border wins over the buff border. With two pages and the buff style
        // set, a first page that is a buff skill gets border 2 while it is in the slot and border
        // 4 otherwise.
        if (current && skill == current && m_pages.Count() > 1)
            border = TT_SKILL_BORDER_CURRENT;
        else if (i == 0 && IsBuffSkill(skill) && FrameTestStyles(m_frameId, TT_SKILL_STYLE_BUFF_BORDER))
            border = TT_SKILL_BORDER_BUFF;
        const uint32_t dialog = FrameGetChild(m_frameId, TT_SKILL_CHILD_PAGE + i);
        if (!dialog)
            continue;
        CtlDialogSetBorder(dialog, border);
        if (SdRoot* root = SdRootGet(CtlDialogGetPageFrame(dialog)))
            root->SetSkill(skill, m_character, slot);
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void TtSkill::OnSlotSkillChanged(CharClient::CCharacter* character, uint32_t slot, const void* oldSkill) {
    (void)oldSkill;
    ASSERTMSG(character == m_character, "character == m_character");
    if (character != m_character || slot != m_skillbarSlot)
        return;
    // A skill of the pages' chain moves the current page's border; any
    // other skill there gives pages of its own.
    const void* current = m_skillbar ? m_skillbar->GetSlotSkillOrDefault(slot) : nullptr;
    bool shown = false;
    for (const void* page : m_pages)
        shown |= page == current;
    // Emptying m_pages defeats the shortcut in SetSkill, so the call below builds new pages. If
    // the skill is already among them, the same call only runs Refresh, unless the slot-only style
    // asks for a rebuild.
    if (!shown)
        m_pages.Clear();
    SetSkill(m_character, m_skillbarSlot, m_skillDef);
}

void TtSkill::OnSkillbarDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_character");
    if (m_skillbar)
        m_skillbar->RemoveNotify(this);
    // Only the bar is let go. The registration with the character stays, so OnCharacterDestroyed
    // can still arrive.
    m_skillbar = nullptr;
}

void TtSkill::OnCharacterDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_character");
    // The first page keeps what it showed, now for nobody.
    const void* shown = GetShownSkill();
    // The shown skill is read before this point because SetSkill destroys the dialogs it is read
    // from. Detaching first leaves m_character null, so SetSkill sees no change of character and
    // does not touch the old bar again.
    Detach();
    SetSkill(nullptr, CharClient::CHAR_SKILLBAR_SLOTS, shown);
}

void TtSkill::OnMeasure(FrameMeasureRecord* record) {
    Coord2f size{0, 0};
    for (uint32_t i = 0; i < m_pages.Count(); ++i) {
        const Coord2f page =
            FrameMeasureOrZero(FrameGetChild(m_frameId, TT_SKILL_CHILD_PAGE + i), Coord2f{record->maxWidth, SIZE_LIMIT});
        size.x = std::max(size.x, page.x);
        // The gap goes before every page but the first. Pages 50 and 30 high with a related-skill
        // page of 20 give 50 + (30 + 10) + (10 + 20) = 120.
        size.y += page.y + (i ? TT_SKILL_PAGE_GAP : 0);
    }
    if (const uint32_t variant = FrameGetChild(m_frameId, TT_SKILL_CHILD_VARIANT)) {
        const Coord2f page = FrameMeasureOrZero(variant, Coord2f{record->maxWidth, SIZE_LIMIT});
        size.x = std::max(size.x, page.x);
        size.y += TT_SKILL_PAGE_GAP + page.y;
    }
    *record->nativeSize = size;
}

void TtSkill::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    const float width = R.x1 - R.x0;
    // The pages start at the edge the pointer is nearer (y grows upward).
    const Coord2f pointer = FrameScreenToLocal(m_frameId, FrameGetPointerPos());
    // A pointer exactly at the middle counts as the lower half: in a content 100 high, 50 above
    // the bottom stacks the pages from the bottom.
    const bool fromTop = pointer.y - R.y0 > (R.y1 - R.y0) / 2;
    float edge = fromTop ? R.y1 : R.y0;
    // The pages in order, then the related-skill page.
    for (uint32_t i = 0; i <= m_pages.Count(); ++i) {
        // The step after the last page addresses the related-skill dialog. With two pages, i = 0
        // and 1 give child codes 1 and 2, and i = 2 gives code 0.
        const uint32_t dialog =
            FrameGetChild(m_frameId, i < m_pages.Count() ? TT_SKILL_CHILD_PAGE + i : TT_SKILL_CHILD_VARIANT);
        if (!dialog)
            continue;
        // The height is taken again at the width really granted, which can be other than the limit
        // OnMeasure used.
        const float height = FrameMeasureOrZero(dialog, Coord2f{width, SIZE_LIMIT}).y;
        if (fromTop) {
            // The position is the dialog's lower edge, hence the subtraction. From an edge of 200
            // a page 50 high is placed at 150, and the next edge is 200 - 60 = 140.
            FrameSetPosSize(dialog, Coord2f{R.x0, edge - height}, Coord2f{width, height});
            edge -= height + TT_SKILL_PAGE_GAP;
        } else {
            FrameSetPosSize(dialog, Coord2f{R.x0, edge}, Coord2f{width, height});
            edge += height + TT_SKILL_PAGE_GAP;
        }
    }
}

void TtSkillProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<TtSkill>::Proc(hdr, in, out); }

// ---- The weapon slot's progress ----

namespace {

constexpr int32_t PROGRESS_FONT = 22;
constexpr uint32_t PROGRESS_COLOR = 0xFFFFFFFF;
constexpr uintptr_t PROGRESS_DRAW_FLAGS = 16;

// Update applies this test as well as SetWeaponSlot, so a slot outside the range yields no skill
// and leaves the text alone.
bool IsWeaponSlot(uint32_t slot) { return slot >= 5 && slot <= 9; }

}  // namespace

uint32_t TtSkillProgress::Percent(float progress) {
    // Not a number reads as none; the fraction never shows more than all.
    if (!(progress > 0.0f))
        return 0;
    // Rounding down turns 0.999 into 99, so 100 appears only once the progress reaches 1. Testing
    // for 1 first also keeps large values out of the integer conversion.
    return progress >= 1.0f ? 100u : static_cast<uint32_t>(std::floor(progress * 100.0f));
}

void TtSkillProgress::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    const uint32_t text = FrameCreate(m_frameId, PAGE_STYLES, TT_SKILL_PROGRESS_CHILD_TEXT, CtlTextProc, nullptr);
    CtlTextSetColor(text, PROGRESS_COLOR);
    CtlTextSetDrawFlags(text, PROGRESS_DRAW_FLAGS);
    CtlTextSetFont(text, PROGRESS_FONT);
    FrameSetMouseInput(text, 0);
}

void TtSkillProgress::OnDestroy() { Unregister(); }

void TtSkillProgress::Unregister() {
    if (m_skillMgr)
        m_skillMgr->UnregisterNotify(this);
    m_skillMgr = nullptr;
}

void TtSkillProgress::SetWeaponSlot(CharClient::CCharacter* character, uint32_t skillbarSlot) {
    ASSERTMSG(IsWeaponSlot(skillbarSlot), "ConstCharSkillSlotIsWeapon(skillbarSlot)");
    // A repeated call does nothing, not even an update; later progress arrives through the
    // notification.
    if (character == m_character && skillbarSlot == m_skillbarSlot)
        return;
    // The registration belongs to the previous character's manager, so it ends before the members
    // change.
    Unregister();
    m_character = character;
    m_skillbarSlot = skillbarSlot;
    ASSERTMSG(character, "character");
    ASSERTMSG(!character || character->IsPlayer(), "character->IsPlayer()");
    if (character && character->IsPlayer() && character->GetPlayer()) {
        m_skillMgr = &character->GetPlayer()->GetSkillMgr();
        // If registration is refused the pointer is cleared, so Unregister never removes a
        // listener that was not added, and Update then sets no text.
        if (!m_skillMgr->RegisterNotify(this))
            m_skillMgr = nullptr;
    }
    Update();
}

void TtSkillProgress::Update() {
    const CharClient::CSkillbar* bar = m_character ? m_character->GetSkillbar() : nullptr;
    const void* skill = bar && IsWeaponSlot(m_skillbarSlot) ? bar->GetSlotSkillOrDefault(m_skillbarSlot) : nullptr;
    // Without a skill or a manager the line keeps the text it had.
    if (!skill || !m_skillMgr)
        return;
    const uint32_t percent = Percent(m_skillMgr->GetSkillUnlockFraction(skill, m_skillbarSlot));
    CtlTextSetCodedText(FrameGetChild(m_frameId, TT_SKILL_PROGRESS_CHILD_TEXT),
                        TextEncodeStrWithParams(TT_SKILL_PROGRESS_TEXT,
                                                {TextParam::Coded(TEXT_PARAM_CODED_FIRST, SdSkillName(skill)),
                                                 TextParam::Number(TEXT_PARAM_NUMBER_FIRST, percent)})
                            .words);
    // The name and the number of digits both affect the line's size.
    FrameInvalidateMeasure(m_frameId);
}

void TtSkillProgress::OnSkillProgressChanged(CharClient::CSkillMgr*, const void* skill, uint32_t previous) {
    (void)skill, (void)previous;
    // The notification's skill is not compared with the slot's; any progress change reads the
    // slot's own skill and fraction afresh.
    Update();
}

void TtSkillProgress::OnSkillMgrDestroyed(CharClient::CSkillMgr*) {
    // The manager is going away, so it is dropped without unregistering. Clearing the character as
    // well keeps a later SetWeaponSlot for that character from being taken for a repeat.
    m_skillMgr = nullptr;
    m_character = nullptr;
}

void TtSkillProgress::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasureOrZero(FrameGetChild(m_frameId, TT_SKILL_PROGRESS_CHILD_TEXT),
                                             Coord2f{record->maxWidth, record->maxHeight});
}

void TtSkillProgress::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    FrameSetPosSize(FrameGetChild(m_frameId, TT_SKILL_PROGRESS_CHILD_TEXT), Coord2f{R.x0, R.y0},
                    Coord2f{R.x1 - R.x0, R.y1 - R.y0});
}

void TtSkillProgressProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<TtSkillProgress>::Proc(hdr, in, out);
}

}  // namespace Ui
