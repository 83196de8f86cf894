// The skill choice flyout.

#include "Vara/Ui/Widgets/Skillbar/SbSkillFlyout.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkill.h"

namespace Ui {

namespace {

// Shows a grid of skills to pick from and reports the pick to its creator. Each added skill gets a
// running code and an entry frame that holds the skill and its value. A left click on an entry
// goes to the grid, which calls back with the code; the flyout turns that into the entry again and
// passes on its skill and value. The flyout does not close itself, so the receiver decides whether
// it stays open.
constexpr uint32_t SKILL_FLYOUT_GRID_STYLES = 0x30;
constexpr uint32_t SKILL_FLYOUT_GRID_STYLE = 0;
constexpr uint32_t SKILL_FLYOUT_IMAGE_STYLES = 0x130;
constexpr uint32_t SKILL_FLYOUT_ENTRY_MOUSE = 0x11F;
constexpr uint32_t SKILL_FLYOUT_LOCALE_FLAGS[3] = {1u << 26, 1u << 28, 1u << 29};

}  // namespace

// The locale is checked before it indexes the table, so 3 or more gives false, as does a null
// skill. Locale 1 tests bit 28.
bool SkillFlyoutUsableInLocale(const void* skillDef, uint32_t locale) {
    return skillDef && locale < 3 && (CharClient::SkillGetFlags(skillDef) & SKILL_FLYOUT_LOCALE_FLAGS[locale]);
}

// ---- the flyout ----

void CSkillFlyout::OnCreate(void* createParam) {
    (void)createParam;
    if (GridSelect* grid = CtlInstanceCreateChild<GridSelect>(m_frameId, SKILL_FLYOUT_GRID_STYLES, SKILL_FLYOUT_CHILD_GRID,
                                                              static_cast<IGridSelectNotify*>(this)))
        grid->SetStyle(SKILL_FLYOUT_GRID_STYLE);
}

// A null skill is allowed and makes an empty entry, which FillFlyout uses for a slot that has no
// skill.
void CSkillFlyout::AddSkill(const void* skillDef, CharClient::CCharacter* character, uint32_t value, uint32_t unused,
                            bool locked, bool selected) {
    (void)unused;
    GridSelect* grid = GetGrid();
    if (!grid)
        return;
    // Codes run 0, 1, 2 in the order of the calls. The counter advances even if the entry cannot
    // be made, and it is also what GetEntryCount returns.
    const uint32_t code = m_entryCounter++;
    const uint32_t frame = grid->AddEntry(0, code, SkillFlyoutEntryProc, nullptr, selected);
    if (CSkillFlyoutEntry* entry = SkillFlyoutEntryGet(frame))
        entry->Set(character, skillDef, value, locked, selected);
}

void CSkillFlyout::SetTitle(const char16_t* codedText) {
    if (GridSelect* grid = GetGrid())
        grid->SetTitle(codedText);
}

void CSkillFlyout::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasureOrZero(FrameGetChild(m_frameId, SKILL_FLYOUT_CHILD_GRID),
                                             Coord2f{record->maxWidth, record->maxHeight});
}

void CSkillFlyout::OnArrange(FrameArrangeRecord* record) {
    FrameSetRect(FrameGetChild(m_frameId, SKILL_FLYOUT_CHILD_GRID), record->content);
}

// A code whose entry frame is gone is dropped without telling the creator.
void CSkillFlyout::OnEntryChosen(uint32_t gridFrameId, uint32_t entryCode) {
    GridSelect* grid = GridSelectGet(gridFrameId);
    const CSkillFlyoutEntry* entry = grid ? SkillFlyoutEntryGet(grid->GetEntryFrame(entryCode)) : nullptr;
    if (!entry)
        return;
    // The pointer is cast back unchecked, so the creator must have passed an ISkillFlyoutNotify*.
    // The receiver may destroy this flyout during the call, so no member may be used after it.
    if (auto* notify = static_cast<ISkillFlyoutNotify*>(m_notifyTarget))
        notify->OnSkillChosen(m_frameId, entry->GetSkill(), entry->GetValue());
}

void SkillFlyoutProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CSkillFlyout>::Proc(hdr, in, out); }

// ---- one entry ----

void CSkillFlyoutEntry::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, SKILL_FLYOUT_ENTRY_MOUSE);
    CtlCreateParam param{static_cast<ISkillImageNotify*>(this), 0};
    const uint32_t image =
        FrameCreate(m_frameId, SKILL_FLYOUT_IMAGE_STYLES, SKILL_FLYOUT_ENTRY_CHILD_IMAGE, SkillImageProc, &param);
    // The image takes no mouse input, which leaves clicks and hovering to the entry frame.
    FrameSetMouseInput(image, 0);
}

void CSkillFlyoutEntry::Set(CharClient::CCharacter* character, const void* skillDef, uint32_t value, bool locked,
                            bool selected) {
    // Stored before the image is looked up, since the click and the tooltip read these members and
    // not the image.
    m_character = character;
    m_skillDef = skillDef;
    m_value = value;
    SkillImage* image = GetImage();
    if (!image)
        return;
    image->SetEquipped(selected);
    image->SetSkillLocked(locked);
    image->SetSkill(skillDef, false);
    // An entry without a skill or a character is shown as unusable too.
    image->SetUnusable(!(character && SkillFlyoutUsableInLocale(skillDef, character->GetLocale())));
}

void CSkillFlyoutEntry::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasureOrZero(FrameGetChild(m_frameId, SKILL_FLYOUT_ENTRY_CHILD_IMAGE),
                                             Coord2f{record->maxWidth, record->maxHeight});
}

void CSkillFlyoutEntry::OnArrange(FrameArrangeRecord* record) {
    FrameSetRect(FrameGetChild(m_frameId, SKILL_FLYOUT_ENTRY_CHILD_IMAGE), record->content);
}

void CSkillFlyoutEntry::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_MOUSE_DOWN:
        if (static_cast<const FrameMouseRecord*>(in)->button == 0)
            GridSelectEntryClicked(m_frameId);
        break;
    case FRAME_MSG_MOUSE_OVER: {
        const bool over = CtlMsgUnsigned(in) != 0;
        if (SkillImage* image = GetImage())
            image->SetHovering(over);
        // An empty entry has no tooltip. For the others an old one is destroyed first, because the
        // new one takes the same child code.
        if (over && m_skillDef) {
            if (const uint32_t old = FrameGetChild(m_frameId, SKILL_FLYOUT_ENTRY_CHILD_TOOLTIP))
                FrameDestroy(old);
            const uint32_t tooltip = CtlTooltipCreate(m_frameId, SKILL_FLYOUT_ENTRY_CHILD_TOOLTIP,
                                                             CtlTooltipContent{0, TtSkillProc, nullptr});
            if (TtSkill* content = TtSkillGet(CtlTooltipGetContentFrame(tooltip)))
                content->SetSkillDef(m_character, m_skillDef);
        }
        break;
    }
    default:
        break;
    }
}

void SkillFlyoutEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSkillFlyoutEntry>::Proc(hdr, in, out);
}

}  // namespace Ui
