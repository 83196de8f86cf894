// The appearance editor, its group panels along the arc, the settings
// panel, the slider, the colour grid and the doll-button grid.

#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Vara/Content/ContentTypes.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharCreation.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/DyeManager/DyeManager.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/StrGuid.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlSelectionGrid.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Controls/CtlVaraSlider.h"
#include "Vara/Ui/UiConst.h"

namespace {

constexpr uint32_t CA_APPEARANCE_CHILD_STYLES = 0x130;
// The instance-preset bit is masked off because CaMakeText passes no creation parameter.
// CharAppearanceCreateSelectionGrid does the opposite: it sets the bit and passes a parameter
// block.
constexpr uint32_t CA_APPEARANCE_TEXT_STYLES = 0x30 & ~FRAME_STYLE_INSTANCE_PRESET;
constexpr uint32_t CA_APPEARANCE_MOUSE_INPUT = 0x11F;
constexpr uint32_t CA_APPEARANCE_TOOLTIP_CHILD = 1;
constexpr float CA_APPEARANCE_WIPE_SECONDS = 0.3f;
// A narrow arc button is enabled once its panel's expansion has passed this value, so a button
// still fading in or out takes no clicks.
constexpr float CA_APPEARANCE_INPUT_OPACITY = 0.9f;
constexpr float CA_SETTINGS_GAP = 25;
constexpr float CA_SETTINGS_MIN_WIDTH = 340, CA_SETTINGS_MIN_HEIGHT = 600;
constexpr float CA_SETTINGS_HEIGHT_SHIFT = 126;
constexpr float CA_SETTINGS_FRAMED_LEFT = 68, CA_SETTINGS_FRAMED_TOP = 2;
constexpr float CA_SETTINGS_HEADER_HEIGHT = 40;
constexpr float CA_SLIDER_WIDTH = 300, CA_SLIDER_HEIGHT = 24, CA_SLIDER_TEXT_HEIGHT = 20;
constexpr float CA_HEIGHT_SLIDER_WIDTH = 350, CA_HEIGHT_SLIDER_HEIGHT = 300;
// Edge of a square colour cell, in creation and in the change modes. CellSize picks between them,
// and measuring, drawing and hit testing all go through CellSize, so they stay in step.
constexpr float CA_COLOR_CELL_CREATE = 32, CA_COLOR_CELL_CHANGE = 21, CA_COLOR_TITLE_HEIGHT = 20;
constexpr uint32_t CA_TEXT_FONT_TITLE = 9, CA_TEXT_FONT = 11;
constexpr uint32_t CA_TITLE_COLOR = 0xFFF8C56E;

// Makes a text child that takes no mouse input, so a click on a label is left to the frame that
// owns it. Text id 0 leaves the label empty, to be filled later by its child code, as SetGroup,
// SetToken and SetTitle do.
uint32_t CaMakeText(uint32_t parent, uint32_t childCode, uint32_t textId, uint32_t font) {
    const uint32_t text = FrameCreate(parent, CA_APPEARANCE_TEXT_STYLES, childCode, CtlTextProc, nullptr);
    CtlTextSetFont(text, static_cast<int32_t>(font));
    FrameSetMouseInput(text, 0);
    if (textId)
        CtlTextSetCodedText(text, TextEncodeStr(textId).words);
    return text;
}

// One button on the arc at angle theta (a wide header, or a narrow one
// faded by the expansion); the angle of the next button.
float CaPlaceOnArc(uint32_t button, bool wide, float theta, float top, float expansion) {
    // The button's centre is put on a circle of radius r at angle theta, with y growing upwards.
    // x0 and y0 move the circle so that a wide button at the start angle begins at x 0 before the
    // fixed shifts, and one at the angle -a0 has its lower edge at 32 + top.
    const float r = CHAR_APPEARANCE_ARC_RADIUS, a0 = CHAR_APPEARANCE_ARC_START;
    const float x0 = std::cos(a0) * (r - 64), y0 = std::sin(a0) * r + 64 + top;
    const float w = wide ? 128.0f : 64.0f, h = 64;
    float x = std::cos(theta) * (r - w / 2) - x0;
    const float y = std::sin(theta) * r + y0 - h / 2;
    if (wide) {
        x += CHAR_APPEARANCE_WIDE_DX;
    } else {
        // A wide button ignores the expansion and keeps its opacity. A narrow one fades with its
        // panel, and is disabled at 0.9 and below.
        FrameSetOpacity(button, expansion);
        FrameEnable(button, expansion > CA_APPEARANCE_INPUT_OPACITY);
    }
    FrameSetPosSize(button, Coord2f{x + CHAR_APPEARANCE_ARC_DX, y + CHAR_APPEARANCE_ARC_DY}, Coord2f{w, h});
    // A wide button takes a fixed step. A narrow one takes a step scaled by the expansion: at 0.5
    // half of it, at 0 none, so the buttons of a collapsed panel all share one angle and the next
    // panel closes up. The angle falls from button to button, so the arc is filled from the top
    // down.
    return theta - (wide ? CHAR_APPEARANCE_ARC_STEP : expansion * a0 / 3.23417f);
}

// An arc button's plate, its icon in the tint, and its selection and hover
// glows.
void CaDrawArcButton(uint32_t frameId, const Rect2f& r, bool wide, uint32_t tint, const Ui::CWipeTransition& select,
                     const Ui::CWipeTransition& hover);

// The instance of a child frame, or null when there is no such child or it has no instance. The
// cast is unchecked: T must be the class the frame was created with under that child code.
template <class T>
T* CaChildOf(uint32_t parent, uint32_t childCode) {
    const uint32_t frame = FrameGetChild(parent, childCode);
    return frame ? static_cast<T*>(FrameGetInstance(frame)) : nullptr;
}

}  // namespace

// ================================ dye targets ===============================

namespace {

// The default source of dye data, read from the composite component of the race. When the
// component is not found the result is false and out is left untouched, so callers start from a
// zeroed struct.
bool CaCompositeDyeData(Token64 race, uint64_t token, CharAppearanceDyeData* out) {
    const PackCompositeFileDataV18* data = CompositeFindComponent(false, race, Token64(token));
    if (!data)
        return false;
    // The copy length is that of the destination array, so maskDye must hold at least as many
    // bytes as channels.
    out->type = data->type;
    std::memcpy(out->channels, data->maskDye, sizeof out->channels);
    return true;
}
// Called without a null test. That holds because the setter below turns null back into the
// default.
bool (*s_dyeDataSource)(Token64, uint64_t, CharAppearanceDyeData*) = CaCompositeDyeData;

// The content's default dye palette: a dye set found by its guid, decoded
// once per record (a grid keeps pointing into it).
constexpr char CA_DYE_PALETTE_GUID[] = "E4921876-E216-4053-BD21-529A8E9D54DB";
// Size of the static colour array. Content that lists more colours has the rest dropped.
constexpr uint32_t CA_MOST_DYE_COLORS = 256;

// Finds the dye set by guid and decodes it into static storage, so on success the caller gets the
// same palette address each time. Grids keep that address in m_palette, which is why neither the
// palette nor its colours may live on the stack.
const Content::CharCreateConfigPalette* CaContentDyePalette() {
    using namespace ContentSchema;
    static const void* s_record = nullptr;
    static Content::CharCreateConfigColor s_colors[CA_MOST_DYE_COLORS];
    static Content::CharCreateConfigPalette s_palette{{0, 0, 0}, s_colors, 0};
    const Content::CContext* content = ContentContext();
    Guid guid;
    const void* record = content && GuidFromStr(CA_DYE_PALETTE_GUID, &guid) ? content->FindByGuid(guid) : nullptr;
    const uint8_t* header = record ? ContentArenaRange(ContentArenaOffsetOf(record), DYE_SET_RECORD_BYTES) : nullptr;
    // The record must lie inside the content arena and carry the dye-set type. On failure the
    // remembered record is forgotten, so the next success decodes afresh even if the record comes
    // back at the same address.
    if (!header || BytesLoadLe32(header + RECORD_TYPE) != Content::CONTENT_TYPE_DYE_SET) {
        s_record = nullptr;
        return nullptr;
    }
    // The record's address is the cache key. While it stays the same the palette decoded earlier
    // is handed out without reading the entries again.
    if (record == s_record)
        return &s_palette;
    s_record = record;
    // The count comes from content and is clamped before it is multiplied by the entry size. The
    // clamp bounds both the range asked of the arena and the writes into s_colors.
    const uint32_t count = std::min(BytesLoadLe32(header + DYE_SET_COLOR_COUNT), CA_MOST_DYE_COLORS);
    const uint8_t* entries = count ? ContentArenaRange(BytesLoadLe32(header + DYE_SET_COLORS), count * COLOR_ENTRY_BYTES) : nullptr;
    // The count restarts at 0 and grows with each entry that has a dye, so the palette has no
    // holes. If entry 1 of three has no dye, entries 0 and 2 become palette indices 0 and 1: a
    // palette index is not an entry index of the content.
    s_palette.count = 0;
    for (uint32_t i = 0; entries && i < count; ++i) {
        const uint8_t* entry = entries + i * COLOR_ENTRY_BYTES;
        const uint8_t* dye = ContentArenaRange(BytesLoadLe32(entry + COLOR_ENTRY_DYE), DYE_RECORD_BYTES);
        if (!dye)
            continue;  // an entry naming no dye is no colour to offer
        Content::CharCreateConfigColor& color = s_colors[s_palette.count++];
        color = {dye, Ui::DyeGetId(dye), {dye[DYE_BASE_RGB], dye[DYE_BASE_RGB + 1], dye[DYE_BASE_RGB + 2]},
                 BytesLoadLe32(entry + COLOR_ENTRY_RESTRICTION)};
    }
    return &s_palette;
}
const Content::CharCreateConfigPalette* (*s_dyePaletteSource)() = CaContentDyePalette;

}  // namespace

// Token 0 means no target and is refused here, so a source is never asked about it.
bool CharAppearanceFindDyeData(Token64 race, uint64_t token, CharAppearanceDyeData* out) {
    return token && s_dyeDataSource(race, token, out);
}
// Replaces where dye data comes from; null brings back the composite data.
void CharAppearanceSetDyeDataSource(bool (*source)(Token64, uint64_t, CharAppearanceDyeData*)) {
    s_dyeDataSource = source ? source : CaCompositeDyeData;
}
const Content::CharCreateConfigPalette* CharAppearanceDyePalette() { return s_dyePaletteSource(); }
// Null brings back the content's palette. Grids already built keep the palette they took when they
// were initialised.
void CharAppearanceSetDyePaletteSource(const Content::CharCreateConfigPalette* (*source)()) {
    s_dyePaletteSource = source ? source : CaContentDyePalette;
}

// Maps a garment's composite type to the slot its dye is stored under: type 9 reads SLOTS[1] and
// gives slot 2. Types 11 and 13 both give slot 5. For a type outside 8 to 14 the result is false
// and equipSlot is not written.
bool CharAppearanceDyeEquipSlot(uint32_t compositeType, uint32_t* equipSlot) {
    static constexpr uint32_t SLOTS[] = {3, 2, 4, 5, 6, 5, 7};  // types 8 to 14
    if (compositeType < 8 || compositeType > 14)
        return false;
    *equipSlot = SLOTS[compositeType - 8];
    return true;
}

// The ordinal counts the channels shown, not the channel number. With channels 1 and 3 dyeable,
// the ordinals are 0 and 1 and the titles 48628 and 47173. From ordinal 4 on the answer is 0,
// which makes InitDyeChannel refuse the grid.
uint32_t CharAppearanceDyeChannelTitle(uint32_t ordinal) {
    static constexpr uint32_t TITLES[] = {48628, 47173, 48180, 46885};
    return ordinal < 4 ? TITLES[ordinal] : 0;
}

// The index of the appearance byte an option edits. An unknown adjustment type gives
// CHAR_APPEARANCES, one past the record, so callers must compare with that bound before they
// index.
uint32_t CaFirstByte(const CharCreateOption* option) {
    return option->adjustmentType < CHAR_ADJUSTMENT_TYPES ? ConstCharAdjustmentPosition(option->adjustmentType)
                                                          : CHAR_APPEARANCES;
}
// The second byte of an option that controls two. SetOptionValue writes it when it is below
// CHAR_APPEARANCES and skips it otherwise.
uint32_t CaSecondByte(const CharCreateOption* option) {
    return option->adjustmentType < CHAR_ADJUSTMENT_TYPES ? ConstCharAdjustmentControl(option->adjustmentType)
                                                          : CHAR_APPEARANCE_NO_SECOND;
}

// ================================ the editor ================================

void CharAppearanceProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCharAppearance>::Proc(hdr, in, out); }
void CharAppearanceGroupProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCharAppearanceGroup>::Proc(hdr, in, out);
}

// The notify target must be the editor's owner, since the methods below use m_owner without
// testing it. The settings panel is created before Rebuild because Rebuild looks it up by child
// code to fill it.
void CCharAppearance::OnCreate(void*) {
    m_owner = static_cast<ICharAppearanceOwner*>(m_notifyTarget);
    ASSERTMSG(m_owner, "owner");
    CCharAppearanceSettings* settings = CtlInstanceCreateChild<CCharAppearanceSettings>(
        m_frameId, CA_APPEARANCE_CHILD_STYLES, CHAR_APPEARANCE_CHILD_SETTINGS, this);
    if (settings)
        FrameSetDepth(settings->m_frameId, 2);
    const Content::CharCreateConfigDef* def = CharAppearanceConfig(m_owner->GetRace(), m_owner->GetSex());
    if (def && def->groupCount && def->groups[0].title)
        SetTitle(def->groups[0].title);
    // At this point m_mode is still CHAR_APPEARANCE_MODES. Init sets the real mode and rebuilds,
    // so what is made here is replaced.
    Rebuild();
}

void CCharAppearance::OnDestroy() { CtlArtForget(m_frameId); }

// May be called once: m_mode leaves its unset value here, and a second call trips the first
// assert. The mode must be a real one, below CHAR_APPEARANCE_MODES.
void CCharAppearance::Init(uint32_t mode) {
    ASSERTMSG(m_mode == CHAR_APPEARANCE_MODES, "CCharAppearance::Init - Double Initialize");
    ASSERTMSG(mode < CHAR_APPEARANCE_MODES, "mode < CHAR_APPEARANCE_MODES");
    m_mode = mode;
    Rebuild();
}

CCharAppearanceSettings* CCharAppearance::Settings() const {
    return CaChildOf<CCharAppearanceSettings>(m_frameId, CHAR_APPEARANCE_CHILD_SETTINGS);
}

// The index is the order in which panels were made, which is the content's order. It is not an
// index into m_groups, because that list is sorted by address.
CCharAppearanceGroup* CCharAppearance::GroupPanel(uint32_t index) const {
    return CaChildOf<CCharAppearanceGroup>(m_frameId, CHAR_APPEARANCE_CHILD_FIRST_GROUP + index);
}

// A binary search by the address of the group record, which needs m_groups to stay in the order
// InsertGroup keeps. Null means the editor made no panel for that group.
const CCharAppearance::GroupEntry* CCharAppearance::FindGroup(const CharCreateGroup* group) const {
    const GroupEntry* begin = m_groups.Data();
    const GroupEntry* end = begin + m_groups.Count();
    const GroupEntry* found =
        std::lower_bound(begin, end, group, [](const GroupEntry& e, const CharCreateGroup* g) { return e.group < g; });
    return found != end && found->group == group ? found : nullptr;
}

// Inserts in order of address for FindGroup, while childCode keeps the order of creation. If the
// second group made lies at a lower address than the first, the list holds codes FIRST_GROUP + 1,
// FIRST_GROUP + 0.
void CCharAppearance::InsertGroup(uint32_t childCode, const CharCreateGroup* group) {
    unsigned at = 0;
    while (at < m_groups.Count() && m_groups[at].group < group)
        ++at;
    m_groups.InsertAt(at) = GroupEntry{childCode, group};
}

void CCharAppearance::SetTitle(uint32_t textId) {
    if (CCharAppearanceSettings* settings = Settings())
        settings->SetTitle(textId);
}

// Tears the editor down to its settings panel and builds it again for the owner's current race,
// sex and mode. Open panels, the active group, close-up and dye mode are all reset, so it serves
// both the first build and a later change of race or sex.
void CCharAppearance::Rebuild() {
    // The length of m_groups says how many child codes are in use, so the panels must be destroyed
    // before the list is cleared.
    for (uint32_t i = 0; i < m_groups.Count(); ++i)
        FrameDestroyIfValid(FrameGetChild(m_frameId, CHAR_APPEARANCE_CHILD_FIRST_GROUP + i));
    FrameDestroyIfValid(FrameGetChild(m_frameId, CHAR_APPEARANCE_CHILD_DYE));
    m_groups.Clear();
    m_activeGroup = nullptr;
    m_closeUp = false;
    m_dyeMode = false;
    // The owner is brought back in line before the early returns below, so an editor that ends up
    // empty does not leave the view in close-up.
    m_owner->SetCloseUp(false);
    m_owner->ResetPreviewOption(1);
    // The record may be the server's: a race or sex no model has leaves
    // the editor empty rather than reading past the tables.
    if (!HasModel()) {
        LogPrintfA(LOG_ERROR, "appearance: no editor for race %u sex %u", m_owner->GetRace(), m_owner->GetSex());
        return;
    }
    const Content::CharCreateConfigDef* def = CharAppearanceConfig(m_owner->GetRace(), m_owner->GetSex());
    if (!def || !def->groupCount)
        return;
    uint32_t cursor = 0;
    while (const CharCreateGroup* group = CharAppearanceNextGroup(def, m_mode, &cursor, nullptr)) {
        const uint32_t childCode = CHAR_APPEARANCE_CHILD_FIRST_GROUP + m_groups.Count();
        CCharAppearanceGroup* panel =
            CtlInstanceCreateChild<CCharAppearanceGroup>(m_frameId, CA_APPEARANCE_CHILD_STYLES, childCode, this);
        // A panel that could not be made adds nothing to m_groups, so the next group takes the
        // same child code. The codes therefore have no gaps, and loops from 0 to the count reach
        // each panel.
        if (!panel)
            continue;
        FrameSetDepth(panel->m_frameId, 1);
        InsertGroup(childCode, group);
        panel->Init(group, m_mode);
    }
    // The dye panel exists in creation mode alone. Elsewhere DyePanel returns null, and its users
    // test for that.
    if (m_mode == CHAR_APPEARANCE_MODE_CREATE)
        if (CCharAppearanceDye* dye = CtlInstanceCreateChild<CCharAppearanceDye>(m_frameId, CA_APPEARANCE_CHILD_STYLES,
                                                                                  CHAR_APPEARANCE_CHILD_DYE, this)) {
            FrameSetDepth(dye->m_frameId, 1);
            dye->Rebuild();
        }
    if (CCharAppearanceGroup* first = GroupPanel(0))
        first->Expand(true);
    const CharCreateGroup* first = CharAppearanceFirstGroup(def, m_mode, nullptr);
    if (first && first->subgroups) {
        // Setting the active group first makes SelectGroup below find this same panel as the one
        // to close. It collapses the panel and at once expands it again, so the panel ends up
        // open.
        m_activeGroup = first;
        CCharAppearanceSettings* settings = Settings();
        if (settings) {
            settings->SetGroup(CharAppearanceFirstSubgroup(first->subgroups, m_mode, nullptr), m_mode);
            settings->SetFramed((first->subgroups->flags & Content::CHAR_CREATE_SUBGROUPS_FLAG_FRAMED) != 0);
        }
        SelectGroup(first);
        SetTitle(first->title);
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Takes two kinds of group. One with sub-groups is a header: the open panel closes, the chosen one
// opens, and the owner's camera and dye state follow. One without sub-groups changes nothing but
// the settings panel, and the open panel stays open.
void CCharAppearance::SelectGroup(const CharCreateGroup* group) {
    if (!HasModel()) {
        LogPrintfA(LOG_ERROR, "Vl2: the appearance editor shows no group for race %u sex %u", m_owner->GetRace(),
                   m_owner->GetSex());
        return;
    }
    CCharAppearanceSettings* settings = Settings();
    if (group->subgroups) {
        // Either the dye panel or the active group's panel is open, not both: SelectDyeTarget
        // collapses the group panel when it enters dye mode. So just one of them has to be closed
        // here.
        CCharAppearanceDye* dye = DyePanel();
        if (m_dyeMode && dye) {
            dye->Collapse(false);
        } else if (const GroupEntry* active = m_activeGroup ? FindGroup(m_activeGroup) : nullptr) {
            if (CCharAppearanceGroup* panel = CaChildOf<CCharAppearanceGroup>(m_frameId, active->childCode))
                panel->Collapse(false);
        } else if (m_activeGroup) {
            LogPrintfA(LOG_ERROR, "Vl2: the appearance editor's active group has no panel; the first is taken");
        }
        const GroupEntry* chosen = FindGroup(group);
        if (!chosen) {
            // A group the editor made no panel for: the first group stands in.
            LogPrintfA(LOG_ERROR, "Vl2: the appearance editor was given a group it has no panel for; the first is taken");
            const Content::CharCreateConfigDef* def = CharAppearanceConfig(m_owner->GetRace(), m_owner->GetSex());
            group = CharAppearanceFirstGroup(def, m_mode, nullptr);
            chosen = group ? FindGroup(group) : nullptr;
            if (!chosen)
                return;
        }
        m_activeGroup = group;
        if (CCharAppearanceGroup* panel = CaChildOf<CCharAppearanceGroup>(m_frameId, chosen->childCode))
            panel->Expand(true);
        // Choosing a header leaves dye mode. The calls below hand the dye preview toggle back to
        // the player and tell the owner that dyeing is over, undoing what SelectDyeTarget set.
        m_dyeMode = false;
        // The first group standing in may be one without sub-groups.
        const uint32_t flags = group->subgroups ? group->subgroups->flags : 0;
        m_closeUp = (flags & Content::CHAR_CREATE_SUBGROUPS_FLAG_CLOSE_UP) != 0;
        m_owner->SetCloseUp(m_closeUp);
        m_owner->EnableDyePreviewToggle(true);
        m_owner->SetDyeMode(false);
        if (settings && (flags & Content::CHAR_CREATE_SUBGROUPS_FLAG_FRAMED))
            settings->SetFramed(true);
    }
    // SetGroup turns a header into its first sub-group, the same button Expand marks as selected,
    // so the options shown and the marked button agree.
    if (settings)
        settings->SetGroup(group, m_mode);
    // The title stays that of the active header: after a click on a sub-group the title still
    // names the header, and the sub-group's own name goes into the subtitle.
    if (m_activeGroup && m_activeGroup->subgroups)
        SetTitle(m_activeGroup->title);
}

CCharAppearanceDye* CCharAppearance::DyePanel() const {
    return CaChildOf<CCharAppearanceDye>(m_frameId, CHAR_APPEARANCE_CHILD_DYE);
}

// Guards the tables indexed by race and sex. It must hold before a model token is asked for,
// because both values come from the owner and may name no model.
bool CCharAppearance::HasModel() const { return m_owner->GetRace() < CHAR_RACES && m_owner->GetSex() < CHAR_SEX_NONE; }

// An empty token when the race and sex have no model, so callers need not guard the table lookup
// themselves.
Token64 CCharAppearance::GetRaceToken() const {
    return HasModel() ? ConstCharModelToken(m_owner->GetRace(), m_owner->GetSex()) : Token64{};
}

// A token shows the channels of that garment. Token 0 comes from the dye panel's entry button and
// enters dye mode: the open group panel closes, the dye panel opens and the owner switches to the
// dye preview.
void CCharAppearance::SelectDyeTarget(uint64_t token) {
    CCharAppearanceSettings* settings = Settings();
    CCharAppearanceDye* dye = DyePanel();
    if (token) {
        if (settings)
            settings->SetDyeTarget(token);
        return;
    }
    // Without a dye panel there is no dye mode to enter, and when it is already on the switch has
    // been made.
    if (!dye || m_dyeMode)
        return;
    if (const GroupEntry* active = m_activeGroup ? FindGroup(m_activeGroup) : nullptr)
        if (CCharAppearanceGroup* panel = CaChildOf<CCharAppearanceGroup>(m_frameId, active->childCode))
            panel->Collapse(false);
    // m_activeGroup keeps its value in dye mode. SelectGroup checks m_dyeMode first to know that
    // it is the dye panel, not that group's, which has to close.
    m_dyeMode = true;
    dye->Expand(true);
    m_closeUp = false;
    m_owner->SetCloseUp(false);
    m_owner->SetDyePreview(true);
    m_owner->EnableDyePreviewToggle(false);
    m_owner->SetDyeMode(true);
    // The outfit may have changed since the panel was built: the first
    // target of the new list is shown.
    dye->Rebuild();
    // Rebuild has replaced the buttons, so the earlier Expand marked an entry button that is gone.
    // Expanding again marks the new one; the running animation just keeps its target of 1.
    dye->Expand(true);
    if (settings) {
        // Rebuild has set the token to that of the first dyeable garment, or left it at 0 when the
        // outfit has none.
        if (dye->GetSelectedToken())
            settings->SetDyeTarget(dye->GetSelectedToken());
        else
            settings->SetGroup(nullptr, m_mode);  // nothing dyeable: nothing to show
    }
    SetTitle(CHAR_APPEARANCE_TEXT_DYE_TITLE);
}

// Writes both bytes of an option. A byte the option does not have lies at or past CHAR_APPEARANCES
// and is skipped, so an option of unknown type writes nothing.
void CCharAppearance::SetOptionValue(const CharCreateOption* option, uint8_t value, uint8_t secondValue) {
    const uint32_t first = CaFirstByte(option), second = CaSecondByte(option);
    if (first < CHAR_APPEARANCES)
        m_owner->SetAppearanceValue(first, value);
    if (second < CHAR_APPEARANCES)
        m_owner->SetAppearanceValue(second, secondValue);
}

// Writes the first byte and leaves the second as it is, for controls that edit one value.
void CCharAppearance::SetOptionByte(const CharCreateOption* option, uint8_t value) {
    const uint32_t first = CaFirstByte(option);
    if (first < CHAR_APPEARANCES)
        m_owner->SetAppearanceValue(first, value);
}

// The panels lie on top of each other at the left, so they count with their largest size, not
// their sum. Panels of 200 by 700 beside settings of 330 by 600 give 200 + 330 + 25 = 555 by 700.
void CCharAppearance::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t settings = FrameGetChild(m_frameId, CHAR_APPEARANCE_CHILD_SETTINGS);
    if (!settings)
        return;
    Coord2f most = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CHAR_APPEARANCE_CHILD_DYE));
    for (uint32_t i = 0; i < m_groups.Count(); ++i) {
        const Coord2f size = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CHAR_APPEARANCE_CHILD_FIRST_GROUP + i));
        most.x = std::max(most.x, size.x);
        most.y = std::max(most.y, size.y);
    }
    const Coord2f own = FrameGetNativeSizeOrZero(settings);
    *record->nativeSize = Coord2f{most.x + own.x + CA_SETTINGS_GAP, std::max(most.y, own.y)};
}

void CCharAppearance::OnArrange(FrameArrangeRecord* record) {
    const uint32_t settings = FrameGetChild(m_frameId, CHAR_APPEARANCE_CHILD_SETTINGS);
    if (!settings)
        return;
    float widest = 0;
    // The loop runs one step past the groups, and that last step places the dye panel. The dye
    // panel may be missing, hence the test for 0.
    for (uint32_t i = 0; i <= m_groups.Count(); ++i) {
        const uint32_t panel = i < m_groups.Count() ? FrameGetChild(m_frameId, CHAR_APPEARANCE_CHILD_FIRST_GROUP + i)
                                                    : FrameGetChild(m_frameId, CHAR_APPEARANCE_CHILD_DYE);
        if (!panel)
            continue;
        const Coord2f size = FrameGetNativeSizeOrZero(panel);
        FrameSetPosSize(panel, Coord2f{0, record->height - size.y}, size);
        widest = std::max(widest, size.x);
    }
    // The settings stand right of the arc, 5 % of the screen below the top.
    const Coord2f own = FrameGetNativeSizeOrZero(settings);
    // y grows upwards, so the settings hang down from this line. With a height of 900 and a screen
    // 1000 high the line is at 850, and settings 600 high go to y 250. If they do not fit they
    // start at 0 rather than below the frame.
    const float top = record->height - FrameGetScreenSize().y * 0.05f;
    FrameSetPosSize(settings, Coord2f{widest + CA_SETTINGS_GAP, std::max(0.0f, top - own.y)}, own);
}

void CCharAppearance::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    // The panels share one arc: each takes up the angle where the last one stopped, and the dye
    // panel comes last. It is laid out anew on each update because the expansion changes while a
    // panel opens or closes.
    case FRAME_MSG_UPDATE: {
        float offset = 0;
        for (uint32_t i = 0; i < m_groups.Count(); ++i)
            if (CCharAppearanceGroup* panel = GroupPanel(i))
                offset = panel->LayoutArc(offset);
        if (CCharAppearanceDye* dye = DyePanel())
            dye->LayoutArc(offset);
        break;
    }
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        const Rect2f r = static_cast<const FrameContentRecord*>(in)->rect;
        CtlArtAddFiles(m_frameId, 0, Rect2f{r.x0, r.y0, r.x0 + 220, r.y1}, 0x60000000, 2, {CHAR_APPEARANCE_WHITE_ART},
                       Coord2f{8, 8});
        break;
    }
    case FRAME_MSG_SHOW:
        if (!in)
            m_owner->ResetPreviewOption(1);
        m_owner->Refresh();
        break;
    default: break;
    }
}

// ============================== a group panel ===============================

void CCharAppearanceGroupButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCharAppearanceGroupButton>::Proc(hdr, in, out);
}

void CCharAppearanceGroup::OnCreate(void*) { m_owner = static_cast<CCharAppearance*>(m_notifyTarget); }

CCharAppearanceGroupButton* CCharAppearanceGroup::Button(uint32_t childCode) const {
    return CaChildOf<CCharAppearanceGroupButton>(m_frameId, childCode);
}

// The child code is used up even if the button cannot be made, so codes may have gaps. That is why
// the loops over m_nextChild test what Button returns.
void CCharAppearanceGroup::AddButton(const CharCreateGroup* group) {
    const uint32_t childCode = m_nextChild++;
    CCharAppearanceGroupButton* button =
        CtlInstanceCreateChild<CCharAppearanceGroupButton>(m_frameId, 0x100, childCode, this);
    if (!button)
        return;
    FrameSetDepth(button->m_frameId, static_cast<int>(childCode + 1));
    button->SetGroup(group);
}

// The first code holds the group's own button and the following ones its sub-groups in content
// order. Expand, Collapse and the preselection rely on FIRST_BUTTON being the header and
// FIRST_BUTTON + 1 the first sub-group. Old buttons go first, so the panel can be filled again.
void CCharAppearanceGroup::Init(const CharCreateGroup* group, uint32_t mode) {
    for (uint32_t code = CHAR_APPEARANCE_FIRST_BUTTON; code < m_nextChild; ++code)
        FrameDestroyIfValid(FrameGetChild(m_frameId, code));
    m_nextChild = CHAR_APPEARANCE_FIRST_BUTTON;
    m_mode = mode;
    AddButton(group);
    uint32_t cursor = 0;
    while (const CharCreateGroup* sub = CharAppearanceNextSubgroup(group->subgroups, mode, &cursor, nullptr))
        AddButton(sub);
    if (mode != CHAR_APPEARANCE_MODES)
        if (CCharAppearanceGroupButton* first = Button(CHAR_APPEARANCE_FIRST_BUTTON + 1))
            first->SetSelected(true);
}

// Opening a panel always goes back to its first sub-group, which is also what the settings panel
// shows for a header. Here only the target is set; OnFrameMsg moves the value towards it and
// LayoutArc turns the value into positions.
void CCharAppearanceGroup::Expand(bool flag) {
    if (m_mode != CHAR_APPEARANCE_MODES)
        if (CCharAppearanceGroupButton* first = Button(CHAR_APPEARANCE_FIRST_BUTTON + 1))
            first->SetSelected(true);
    m_expanded = flag;
    m_expansion.target = 1;
    if (CCharAppearanceGroupButton* header = Button(CHAR_APPEARANCE_FIRST_BUTTON))
        header->SetSelected(true);
}

void CCharAppearanceGroup::Collapse(bool flag) {
    m_expansion.target = 0;
    m_expanded = flag;
    if (CCharAppearanceGroupButton* header = Button(CHAR_APPEARANCE_FIRST_BUTTON))
        header->SetSelected(false);
}

// Answers a click on one of this panel's buttons. The order matters: the marks are cleared first,
// because SelectGroup may expand this panel and mark the header and first sub-group, and clearing
// afterwards would wipe those marks.
void CCharAppearanceGroup::Select(const CharCreateGroup* group, uint32_t childCode) {
    m_lastGroup = group;
    for (uint32_t code = CHAR_APPEARANCE_FIRST_BUTTON; code < m_nextChild; ++code)
        if (CCharAppearanceGroupButton* button = Button(code))
            button->SetSelected(false);
    if (m_owner)
        m_owner->SelectGroup(group);
    // A header has had its marks set by Expand. A group without sub-groups is not expanded by the
    // editor, so its button is marked here.
    if (!group->subgroups)
        if (CCharAppearanceGroupButton* button = Button(childCode))
            button->SetSelected(true);
}

// Places this panel's buttons from the angle the earlier panels left off at. The offset is
// relative to the start of the arc and falls below 0 as buttons are added.
float CCharAppearanceGroup::LayoutArc(float offset) {
    float theta = offset + CHAR_APPEARANCE_ARC_START;
    // The group's own button stays on the arc whatever the expansion: a
    // top-level group without sub-groups gets a narrow one, and if it faded
    // with its collapsed panel the player could never choose that group.
    for (uint32_t code = CHAR_APPEARANCE_FIRST_BUTTON; code < m_nextChild; ++code)
        if (CCharAppearanceGroupButton* button = Button(code))
            theta = CaPlaceOnArc(button->m_frameId, button->HasSubgroups(), theta, 100,
                                 code == CHAR_APPEARANCE_FIRST_BUTTON ? 1.0f : m_expansion.value);
    // Relative again, so it can be passed straight to the next panel. A collapsed panel with a
    // wide header returns the offset it was given less one CHAR_APPEARANCE_ARC_STEP, since its
    // narrow buttons take no angle.
    return theta - CHAR_APPEARANCE_ARC_START;
}

// The height is that of the arc from angle a0 down to -a0, with 128 for the buttons and the same
// 100 that LayoutArc passes as top. The two values of 100 must change together.
void CCharAppearanceGroup::OnMeasure(FrameMeasureRecord* record) {
    const float r = CHAR_APPEARANCE_ARC_RADIUS, a0 = CHAR_APPEARANCE_ARC_START;
    *record->nativeSize = Coord2f{64 + r - std::cos(a0) * (r - 64), std::sin(a0) * 2 * r + 128 + 100};
}

void CCharAppearanceGroup::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE && m_nextChild > CHAR_APPEARANCE_FIRST_BUTTON)
        m_expansion.Advance(CharAppearanceElapsed(in), 0.0001f);
}

// ============================== a group button ==============================

void CCharAppearanceGroupButton::OnCreate(void*) {
    m_owner = static_cast<CCharAppearanceGroup*>(m_notifyTarget);
    m_selectWipe.Init(CA_APPEARANCE_WIPE_SECONDS, CA_APPEARANCE_WIPE_SECONDS, nullptr);
    m_hoverWipe.Init(CA_APPEARANCE_WIPE_SECONDS, CA_APPEARANCE_WIPE_SECONDS, nullptr);
    // The label is made empty as child 0 and filled by SetGroup. The tooltip takes child 1, so the
    // two do not collide.
    CaMakeText(m_frameId, 0, 0, CA_TEXT_FONT);
    FrameSetMouseInput(m_frameId, CA_APPEARANCE_MOUSE_INPUT);
}

void CCharAppearanceGroupButton::OnDestroy() { CtlArtForget(m_frameId); }

// A button is bound to one group for life. To show another group the panel destroys its buttons
// and makes new ones.
void CCharAppearanceGroupButton::SetGroup(const CharCreateGroup* group) {
    ASSERTMSG(!m_optionGroup, "!m_optionGroup");
    m_optionGroup = group;
    const uint32_t label = FrameGetChild(m_frameId, 0);
    // A narrow button has no room for text: its label is hidden and its name appears as a tooltip
    // on hover.
    if (!group->subgroups) {
        FrameShow(label, false);
    } else if (group->title) {
        CtlTextSetCodedText(label, TextEncodeStr(group->title).words);
    }
}

void CCharAppearanceGroupButton::SetSelected(bool on) {
    m_selected = on;
    m_selectWipe.SetState(on ? Ui::WIPE_STATE_IN : Ui::WIPE_STATE_OUT);
}

void CCharAppearanceGroupButton::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = HasSubgroups() ? Coord2f{256, 64} : Coord2f{64, 64};
}

// The text starts at 65, clear of the icon, which ends at 52 on a button 64 high. It may be twice
// as wide as the button, so on a header 128 wide the label frame is 256 wide and a long title can
// run past the button.
void CCharAppearanceGroupButton::OnArrange(FrameArrangeRecord* record) {
    FrameSetPosSize(FrameGetChild(m_frameId, 0), Coord2f{25 + 40, 0}, Coord2f{record->width * 2, record->height});
}

namespace {

// Draws on three layers: plate and icon, then selection, then hover. A narrow 64 by 64 button at
// the origin has a plate from 4 to 60 and glows from -32 to 96. A wide one, 128 by 64, has a plate
// from 0 to 176 and glows from 0 to 256 across.
void CaDrawArcButton(uint32_t frameId, const Rect2f& r, bool wide, uint32_t tint, const Ui::CWipeTransition& select,
                     const Ui::CWipeTransition& hover) {
    CtlArtBeginContent(frameId);
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    const float shift = wide ? w / 2 : 0;
    const Rect2f g{r.x0 - w / 2 + shift, r.y0 - h / 2, r.x1 + w / 2 + shift, r.y1 + h / 2};
    // The plate and the icon, the selection and the hover over them.
    const Rect2f plate = wide ? Rect2f{r.x0, r.y0 + 8, r.x0 + 48 + w, r.y1 - 8} : Rect2f{r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y1 - 4};
    CtlArtAddFiles(frameId, 0, plate, 0xFFFFFFFF, 2, {CHAR_APPEARANCE_PLATE_ART}, Coord2f{128, 128});
    const Rect2f icon{r.x0 + 12, r.y0 + 12, r.x0 + h - 12, r.y1 - 12};
    CtlArtAddFiles(frameId, 0, icon, tint, 2, {CHAR_APPEARANCE_ICON_ART}, wide ? Coord2f{256, 128} : Coord2f{128, 128});
    CharAppearanceDrawHighlight(frameId, select, g, 1, CHAR_APPEARANCE_SELECT_ART);
    // No hover glow on a disabled button, so one that is fading with its panel does not look as if
    // it could be clicked.
    if (FrameIsEnabled(frameId))
        CharAppearanceDrawHighlight(frameId, hover, g, 2, CHAR_APPEARANCE_HOVER_ART);
}

}  // namespace

void CCharAppearanceGroupButton::Draw(const Rect2f& r) {
    // The colour is worked out from the icon number, so groups can be told apart. The remainder
    // keeps the sum within 24 bits and away from the opaque alpha byte: icon 1 gives 0x6080C0 +
    // 0x203010 = 0x80B0D0, drawn as 0xFF80B0D0.
    const uint32_t tint = 0xFF000000 | (0x6080C0u + (m_optionGroup ? m_optionGroup->icon * 0x203010u : 0)) % 0xFFFFFF;
    CaDrawArcButton(m_frameId, r, HasSubgroups(), tint, m_selectWipe, m_hoverWipe);
}

void CCharAppearanceGroupButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        m_selectWipe.Advance(CharAppearanceElapsed(in));
        m_hoverWipe.Advance(CharAppearanceElapsed(in));
        // Draw reads the state of both wipes, so the button is redrawn on each update for the
        // glows to move.
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_MOUSE_DOWN:
        if (static_cast<const FrameMouseRecord*>(in)->button != 0 || !m_optionGroup)
            break;
        CtlUiPlaySound(CHAR_APPEARANCE_SOUND_BUTTON);
        if (m_owner)
            m_owner->Select(m_optionGroup, FrameGetChildCode(m_frameId));
        break;
    case FRAME_MSG_MOUSE_OVER:
        if (CtlMsgUnsigned(in) != 0) {
            m_hoverWipe.SetState(Ui::WIPE_STATE_IN);
            // Just the buttons whose label is hidden need a tooltip; a header already shows its
            // title.
            if (m_optionGroup && !m_optionGroup->subgroups && m_optionGroup->tooltip)
                CtlTooltipCreateText(m_frameId, CA_APPEARANCE_TOOLTIP_CHILD,
                                     CtlTooltipText{TextEncodeStr(m_optionGroup->tooltip).words, 0});
        } else {
            m_hoverWipe.SetState(Ui::WIPE_STATE_OUT);
            FrameDestroyIfValid(FrameGetChild(m_frameId, CA_APPEARANCE_TOOLTIP_CHILD));
        }
        break;
    default: break;
    }
}

// ================================ the dye panel =============================

namespace {

// The label text of a dye target's composite type (8 to 14), 0 otherwise.
uint32_t CaDyeLabel(uint32_t compositeType) {
    static constexpr uint32_t LABELS[] = {47650, 48815, 49479, 48906, 47304, 46923, 46195};
    return compositeType >= 8 && compositeType <= 14 ? LABELS[compositeType - 8] : 0;
}

}  // namespace

void CCharAppearanceDye::OnCreate(void*) { m_owner = static_cast<CCharAppearance*>(m_notifyTarget); }

CCharAppearanceDyeButton* CCharAppearanceDye::Button(uint32_t childCode) const {
    return CaChildOf<CCharAppearanceDyeButton>(m_frameId, childCode);
}

// Makes the entry button and one button per garment that can be dyed. m_count is the next free
// child code, not a number of buttons: it starts at CHAR_APPEARANCE_DYE_ENTRY. The selected token
// is cleared first, so 0 afterwards means the outfit has nothing to dye.
void CCharAppearanceDye::Rebuild() {
    for (uint32_t code = CHAR_APPEARANCE_DYE_ENTRY; code < m_count; ++code)
        FrameDestroyIfValid(FrameGetChild(m_frameId, code));
    m_count = CHAR_APPEARANCE_DYE_ENTRY;
    m_selectedToken = 0;
    ICharAppearanceOwner* host = m_owner ? m_owner->Owner() : nullptr;
    if (!host)
        return;
    TArray<uint64_t> targets;
    host->GetDyeTargets(&targets);
    if (CCharAppearanceDyeButton* entry =
            CtlInstanceCreateChild<CCharAppearanceDyeButton>(m_frameId, 0x100, m_count, this)) {
        FrameSetDepth(entry->m_frameId, static_cast<int>(m_count + 1));
        entry->SetToken(0);
        ++m_count;
    }
    const Token64 race = m_owner->GetRaceToken();
    for (uint32_t i = 0; i < targets.Count(); ++i) {
        CharAppearanceDyeData data{};
        if (!targets[i] || !CharAppearanceFindDyeData(race, targets[i], &data))
            continue;
        // A garment without a single dye channel would open a settings panel with no grids, so it
        // gets no button.
        if (!data.channels[0] && !data.channels[1] && !data.channels[2] && !data.channels[3])
            continue;
        CCharAppearanceDyeButton* button =
            CtlInstanceCreateChild<CCharAppearanceDyeButton>(m_frameId, 0x100, m_count, this);
        if (!button)
            continue;
        FrameSetDepth(button->m_frameId, static_cast<int>(m_count + 1));
        button->SetToken(targets[i], data.type);
        // The code moves on only when a button was made, unlike in the group panel. Targets that
        // are skipped leave no gap, so the first garment offered has the code right after the
        // entry.
        ++m_count;
    }
    SelectFirstTarget();
}

// Marks the first garment and drops the mark from the others. With no garment the token keeps its
// value, which Rebuild has just set to 0.
void CCharAppearanceDye::SelectFirstTarget() {
    for (uint32_t code = CHAR_APPEARANCE_DYE_ENTRY + 1; code < m_count; ++code)
        if (CCharAppearanceDyeButton* button = Button(code))
            button->SetSelected(code == CHAR_APPEARANCE_DYE_ENTRY + 1);
    if (CCharAppearanceDyeButton* first = Button(CHAR_APPEARANCE_DYE_ENTRY + 1))
        m_selectedToken = first->GetToken();
}

void CCharAppearanceDye::SelectButton(uint32_t childCode) {
    CCharAppearanceDyeButton* clicked = Button(childCode);
    if (!clicked)
        return;
    if (clicked->IsBase()) {
        SelectFirstTarget();
        // Entering dye mode rebuilds this panel and destroys the clicked button with the rest, so
        // clicked must not be used after this call.
        if (m_owner)
            m_owner->SelectDyeTarget(0);
        return;
    }
    for (uint32_t code = CHAR_APPEARANCE_DYE_ENTRY + 1; code < m_count; ++code)
        if (CCharAppearanceDyeButton* button = Button(code))
            button->SetSelected(code == childCode);
    m_selectedToken = clicked->GetToken();
    if (m_owner)
        m_owner->SelectDyeTarget(m_selectedToken);
}

// Opens the panel on its first garment, whatever was chosen before. As in the group panel, the
// value follows the target in OnFrameMsg.
void CCharAppearanceDye::Expand(bool flag) {
    SelectFirstTarget();
    m_expanded = flag;
    m_expansion.target = 1;
    if (CCharAppearanceDyeButton* entry = Button(CHAR_APPEARANCE_DYE_ENTRY))
        entry->SetSelected(true);
}

void CCharAppearanceDye::Collapse(bool flag) {
    m_expansion.target = 0;
    m_expanded = flag;
    if (CCharAppearanceDyeButton* entry = Button(CHAR_APPEARANCE_DYE_ENTRY))
        entry->SetSelected(false);
}

float CCharAppearanceDye::LayoutArc(float offset) {
    // The group panels' arc, without their extra 100 at the top.
    float theta = offset + CHAR_APPEARANCE_ARC_START;
    // The entry counts as a wide button, so it stays visible when the panel is collapsed and can
    // always be clicked. The garment buttons follow the expansion.
    for (uint32_t code = CHAR_APPEARANCE_DYE_ENTRY; code < m_count; ++code)
        if (CCharAppearanceDyeButton* button = Button(code))
            theta = CaPlaceOnArc(button->m_frameId, button->IsBase(), theta, 0, m_expansion.value);
    return theta - CHAR_APPEARANCE_ARC_START;
}

// The height lacks the group panels' extra 100, as LayoutArc lacks it in its top. The editor
// aligns all panels at their upper edge, so the two differences cancel out and the dye buttons
// continue on the same arc.
void CCharAppearanceDye::OnMeasure(FrameMeasureRecord* record) {
    const float r = CHAR_APPEARANCE_ARC_RADIUS, a0 = CHAR_APPEARANCE_ARC_START;
    *record->nativeSize = Coord2f{64 + r - std::cos(a0) * (r - 64), std::sin(a0) * 2 * r + 128};
}

void CCharAppearanceDye::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE && m_count > CHAR_APPEARANCE_DYE_ENTRY)
        m_expansion.Advance(CharAppearanceElapsed(in), 0.0001f);
}

// ================================ a dye button ==============================

void CCharAppearanceDyeButton::OnCreate(void*) {
    m_owner = static_cast<CCharAppearanceDye*>(m_notifyTarget);
    m_selectWipe.Init(CA_APPEARANCE_WIPE_SECONDS, CA_APPEARANCE_WIPE_SECONDS, nullptr);
    m_hoverWipe.Init(CA_APPEARANCE_WIPE_SECONDS, CA_APPEARANCE_WIPE_SECONDS, nullptr);
    CaMakeText(m_frameId, 0, 0, CA_TEXT_FONT);
    FrameSetMouseInput(m_frameId, CA_APPEARANCE_MOUSE_INPUT);
}

void CCharAppearanceDyeButton::OnDestroy() { CtlArtForget(m_frameId); }

// Token 0 makes this the entry button, with a text label and the wide shape. Another token makes
// it a garment's button, without a label; its type then decides the tint and the tooltip.
void CCharAppearanceDyeButton::SetToken(uint64_t token, uint32_t compositeType) {
    m_token = token;
    m_type = compositeType;
    const uint32_t label = FrameGetChild(m_frameId, 0);
    if (token) {
        FrameShow(label, false);
    } else {
        CtlTextSetCodedText(label, TextEncodeStr(CHAR_APPEARANCE_TEXT_DYE_ENTRY).words);
        FrameShow(label, true);
    }
}

void CCharAppearanceDyeButton::SetSelected(bool on) {
    m_selected = on;
    m_selectWipe.SetState(on ? Ui::WIPE_STATE_IN : Ui::WIPE_STATE_OUT);
}

void CCharAppearanceDyeButton::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = IsBase() ? Coord2f{256, 64} : Coord2f{64, 64};
}

void CCharAppearanceDyeButton::OnArrange(FrameArrangeRecord* record) {
    FrameSetPosSize(FrameGetChild(m_frameId, 0), Coord2f{25 + 40, 0}, Coord2f{record->width * 2, record->height});
}

void CCharAppearanceDyeButton::Draw(const Rect2f& r) {
    // One tint per kind of garment, a dye drop's for the entry.
    const uint32_t tint = IsBase() ? 0xFFC04890u : 0xFF000000u | (0x508070u + m_type * 0x1A2410u) % 0xFFFFFF;
    CaDrawArcButton(m_frameId, r, IsBase(), tint, m_selectWipe, m_hoverWipe);
}

void CCharAppearanceDyeButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        m_selectWipe.Advance(CharAppearanceElapsed(in));
        m_hoverWipe.Advance(CharAppearanceElapsed(in));
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_MOUSE_DOWN:
        if (static_cast<const FrameMouseRecord*>(in)->button != 0)
            break;
        CtlUiPlaySound(CHAR_APPEARANCE_SOUND_BUTTON);
        if (m_owner)
            m_owner->SelectButton(FrameGetChildCode(m_frameId));
        break;
    case FRAME_MSG_MOUSE_OVER:
        if (CtlMsgUnsigned(in) != 0) {
            m_hoverWipe.SetState(Ui::WIPE_STATE_IN);
            if (const uint32_t label = m_token ? CaDyeLabel(m_type) : 0)
                CtlTooltipCreateText(m_frameId, CA_APPEARANCE_TOOLTIP_CHILD, CtlTooltipText{TextEncodeStr(label).words, 0});
        } else {
            m_hoverWipe.SetState(Ui::WIPE_STATE_OUT);
            FrameDestroyIfValid(FrameGetChild(m_frameId, CA_APPEARANCE_TOOLTIP_CHILD));
        }
        break;
    default: break;
    }
}

// ============================= the settings panel ===========================

void CCharAppearanceSettings::OnCreate(void*) {
    // Title and subtitle are made once, under the header codes. Rebuild destroys from
    // CHAR_APPEARANCE_FIRST_OPTION on, so they outlive each change of group and just get new text.
    m_owner = static_cast<CCharAppearance*>(m_notifyTarget);
    const uint32_t title = CaMakeText(m_frameId, CHAR_APPEARANCE_SETTINGS_HEADER, 0, CA_TEXT_FONT_TITLE);
    CtlTextSetColor(title, CA_TITLE_COLOR);
    CaMakeText(m_frameId, CHAR_APPEARANCE_SETTINGS_HEADER + 1, 0, CA_TEXT_FONT);
}

void CCharAppearanceSettings::OnDestroy() { CtlArtForget(m_frameId); }

void CCharAppearanceSettings::SetFramed(bool flag) {
    m_framed = flag;
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

// Shows a garment's channels in place of a group's options. The same target again is ignored,
// which spares the grids a rebuild. Clearing m_group matters, as Rebuild looks at the group first
// and would otherwise ignore the target.
void CCharAppearanceSettings::SetDyeTarget(uint64_t token) {
    if (token == m_dyeTarget)
        return;
    m_dyeTarget = token;
    m_group = nullptr;
    Rebuild();
}

// A header is replaced by its first sub-group, because options are read from a group without
// sub-groups. The dye target is cleared, so group and target are never both set. A null group
// leaves the panel empty. Unlike SetDyeTarget this rebuilds even for the same group.
void CCharAppearanceSettings::SetGroup(const CharCreateGroup* group, uint32_t mode) {
    m_mode = mode;
    if (group && group->subgroups)
        group = CharAppearanceFirstSubgroup(group->subgroups, mode, nullptr);
    m_group = group;
    m_dyeTarget = 0;
    Rebuild();
}

// Id 0 clears the title rather than leaving the last one in place.
void CCharAppearanceSettings::SetTitle(uint32_t textId) {
    m_title = textId;
    const uint32_t title = FrameGetChild(m_frameId, CHAR_APPEARANCE_SETTINGS_HEADER);
    CtlTextSetCodedText(title, textId ? TextEncodeStr(textId).words : u"");
}

// Replaces all option controls with those of the group, or of the dye target when there is no
// group. Measure, arrange and drawing are invalidated at the end, since the number and height of
// the controls may have changed.
void CCharAppearanceSettings::Rebuild() {
    for (uint32_t code = CHAR_APPEARANCE_FIRST_OPTION; code < m_nextChild; ++code)
        FrameDestroyIfValid(FrameGetChild(m_frameId, code));
    m_nextChild = CHAR_APPEARANCE_FIRST_OPTION;
    const uint32_t subtitle = FrameGetChild(m_frameId, CHAR_APPEARANCE_SETTINGS_HEADER + 1);
    if (m_group) {
        CtlTextSetCodedText(subtitle, m_group->title ? TextEncodeStr(m_group->title).words : u"");
        for (uint32_t i = 0; i < m_group->optionCount; ++i) {
            const CharCreateOption* option = &m_group->options[i];
            // These are the three types that InitOption has a control for. Others are dropped
            // here, before they reach the assert in its switch.
            const bool known = option->controlType == Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER ||
                               option->controlType == Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER ||
                               option->controlType == Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON;
            if (!known || !option->data) {
                // The content decides the control: an option without one is left out.
                LogPrintfA(LOG_ERROR, "Vl2: appearance option %u of control type %u has no control; it is left out", i,
                           option->controlType);
                continue;
            }
            // The code is used up even when the control cannot be made. A gap does no harm:
            // measuring counts a missing child as size 0 and the other loops test for null.
            CCharAppearanceOption* control = CtlInstanceCreateChild<CCharAppearanceOption>(
                m_frameId, CA_APPEARANCE_CHILD_STYLES, m_nextChild++, this);
            if (!control)
                continue;
            FrameSetDepth(control->m_frameId, 2);
            control->InitOption(option, m_mode);
        }
    } else {
        CtlTextSetCodedText(subtitle, u"");
        if (m_dyeTarget)
            AddDyeChannels();
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

// Adds one colour grid per channel the garment can be dyed in. It needs a model, because the
// composite data is looked up by the model's token.
void CCharAppearanceSettings::AddDyeChannels() {
    if (!m_owner || !m_owner->HasModel())
        return;
    CharAppearanceDyeData data{};
    const Token64 race = m_owner->GetRaceToken();
    if (!CharAppearanceFindDyeData(race, m_dyeTarget, &data)) {
        // The content decides the targets: one without composite data shows no channels.
        LogPrintfA(LOG_ERROR, "Vl2: dye target %016llx has no composite data; its channels are left out",
                   static_cast<unsigned long long>(m_dyeTarget));
        return;
    }
    // Counts the grids really shown and so picks the titles, while channel stays the slot the
    // colour is stored in. With channels 0 and 2 dyeable, channel 2 gets ordinal 1 and the second
    // title but is still saved as slot 2.
    uint32_t ordinal = 0;
    for (uint32_t channel = 0; channel < 4; ++channel) {
        if (!data.channels[channel])
            continue;
        CCharAppearanceOption* control =
            CtlInstanceCreateChild<CCharAppearanceOption>(m_frameId, CA_APPEARANCE_CHILD_STYLES, m_nextChild, this);
        if (!control)
            continue;
        // A refused channel is destroyed before m_nextChild and ordinal move on, so the next one
        // takes over its code and its title.
        if (!control->InitDyeChannel(channel, m_dyeTarget, data.type, ordinal)) {
            FrameDestroy(control->m_frameId);
            continue;
        }
        FrameSetDepth(control->m_frameId, 2);
        ++m_nextChild;
        ++ordinal;
    }
}

// Sends the choice of each channel grid on show, not just the one clicked. A grid whose current
// colour is not in the palette sends its first colour, so one click settles all channels of the
// garment.
void CCharAppearanceSettings::ApplyDyeSelections() {
    ICharAppearanceOwner* host = m_owner ? m_owner->Owner() : nullptr;
    for (uint32_t code = CHAR_APPEARANCE_FIRST_OPTION; host && code < m_nextChild; ++code) {
        CCharAppearanceOption* option = CaChildOf<CCharAppearanceOption>(m_frameId, code);
        // The child is taken to be a colour grid without a check, so this must run while a dye
        // target is shown. It is called from CellClicked of a dye grid, when all the options here
        // are dye channels.
        CCharAppearanceColor* grid =
            option ? CaChildOf<CCharAppearanceColor>(option->m_frameId, CHAR_APPEARANCE_OPTION_CONTROL) : nullptr;
        uint32_t equipSlot, colorSlot, colorId;
        if (grid && grid->GetDyeSelection(&equipSlot, &colorSlot, &colorId))
            host->SetDyeColor(colorId, equipSlot, colorSlot);
    }
}

// Makes the controls read the owner's data again after a write, since a change to one byte can
// alter what another control shows.
void CCharAppearanceSettings::RefreshOptions() {
    for (uint32_t code = CHAR_APPEARANCE_FIRST_OPTION; code < m_nextChild; ++code)
        if (CCharAppearanceOption* option = CaChildOf<CCharAppearanceOption>(m_frameId, code))
            option->Refresh();
}

// True when the group opens with the height option. Its control has a layout of its own, and
// OnArrange moves the options right to suit it.
bool CCharAppearanceSettings::HeightFirst() const {
    return m_group && m_group->optionCount && m_group->options[0].adjustmentType == CHAR_APPEARANCE_HEIGHT_ADJUSTMENT;
}

// The controls are stacked under a header of 40. A single slider of 300 by 64 comes to 104 high,
// so the minimums apply: 340 - 10 = 330 wide and 600 high, or 398 by 602 when framed. An empty
// panel leaves the measured size alone.
void CCharAppearanceSettings::OnMeasure(FrameMeasureRecord* record) {
    if (!m_group && !m_dyeTarget)
        return;
    float width = 0, height = CA_SETTINGS_HEADER_HEIGHT;
    for (uint32_t code = CHAR_APPEARANCE_FIRST_OPTION; code < m_nextChild; ++code) {
        const Coord2f size = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, code));
        width = std::max(width, size.x);
        height += size.y;
    }
    width = std::max(width, CA_SETTINGS_MIN_WIDTH) - 10;
    height = std::max(height, CA_SETTINGS_MIN_HEIGHT);
    if (m_framed)
        width += CA_SETTINGS_FRAMED_LEFT, height += CA_SETTINGS_FRAMED_TOP;
    *record->nativeSize = Coord2f{width, height};
}

void CCharAppearanceSettings::OnArrange(FrameArrangeRecord* record) {
    if (!m_group && !m_dyeTarget)
        return;
    float left = 42, top = record->height;
    const uint32_t title = FrameGetChild(m_frameId, CHAR_APPEARANCE_SETTINGS_HEADER);
    const uint32_t subtitle = FrameGetChild(m_frameId, CHAR_APPEARANCE_SETTINGS_HEADER + 1);
    FrameSetPosSize(title, Coord2f{left, top - 24}, Coord2f{record->width - left - 10, 24});
    FrameSetPosSize(subtitle, Coord2f{left + 7, top - CA_SETTINGS_HEADER_HEIGHT}, Coord2f{record->width - left - 17, 16});
    top -= CA_SETTINGS_HEADER_HEIGHT;
    // The texts started at 42; the options start at 12, or at 80 in a framed panel. If the height
    // option comes first another 126 is added, which makes 138 unframed.
    left -= 30;
    if (m_framed)
        left += CA_SETTINGS_FRAMED_LEFT, top -= CA_SETTINGS_FRAMED_TOP + 16;
    if (HeightFirst())
        left += CA_SETTINGS_HEIGHT_SHIFT;
    for (uint32_t code = CHAR_APPEARANCE_FIRST_OPTION; code < m_nextChild; ++code) {
        const uint32_t option = FrameGetChild(m_frameId, code);
        const Coord2f size = FrameGetNativeSizeOrZero(option);
        // A frame is placed by its lower corner, so the height comes off before the control is
        // positioned. The first option ends up directly below the header.
        top -= size.y;
        FrameSetPosSize(option, Coord2f{left, top}, size);
    }
    FrameInvalidate(m_frameId);
}

void CCharAppearanceSettings::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_CONTENT || (!m_group && !m_dyeTarget))
        return;
    CtlArtBeginContent(m_frameId);
    const Rect2f r = static_cast<const FrameContentRecord*>(in)->rect;
    CtlArtAddFiles(m_frameId, 0, Rect2f{r.x0 + 4, r.y0, r.x1, r.y1}, m_framed ? 0xC0FFFFFF : 0x90FFFFFF, 2,
                   {CHAR_APPEARANCE_BACKDROP_ART}, Coord2f{256, 256});
}

// ============================== an option control ===========================

void CCharAppearanceOption::OnCreate(void*) { m_owner = static_cast<CCharAppearanceSettings*>(m_notifyTarget); }

// Creates the one control that fits the option's type, under a fixed child code that measuring,
// arranging and refreshing look up. An option control serves one option for its lifetime, hence
// the asserts.
void CCharAppearanceOption::InitOption(const CharCreateOption* option, uint32_t mode) {
    ASSERTMSG(option, "option");
    ASSERTMSG(!m_option, "!m_option");
    m_option = option;
    switch (option->GetType()) {
    case Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER:
        if (CCharAppearanceColor* grid = CtlInstanceCreateChild<CCharAppearanceColor>(
                m_frameId, CA_APPEARANCE_CHILD_STYLES, CHAR_APPEARANCE_OPTION_CONTROL, this))
            grid->InitOption(option, mode);
        break;
    case Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON:
        if (CCharAppearanceDollButtons* grid = CtlInstanceCreateChild<CCharAppearanceDollButtons>(
                m_frameId, CA_APPEARANCE_CHILD_STYLES, CHAR_APPEARANCE_OPTION_CONTROL, this))
            grid->InitOption(option, mode);
        break;
    case Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER:
        if (CCharAppearanceSlider* slider = CtlInstanceCreateChild<CCharAppearanceSlider>(
                m_frameId, CA_APPEARANCE_CHILD_STYLES, CHAR_APPEARANCE_OPTION_CONTROL, this))
            slider->Init(option);
        break;
    default: ASSERTMSG(false, "No valid case for switch variable 'option->GetType()'"); break;
    }
}

// m_dye is set only after the grid has accepted the channel. On failure the grid is destroyed
// here, and the caller destroys this control too, so no empty row is left in the panel.
bool CCharAppearanceOption::InitDyeChannel(uint32_t channel, uint64_t token, uint32_t compositeType, uint32_t ordinal) {
    ASSERTMSG(!m_option && !m_dye, "!m_option");
    CCharAppearanceColor* grid = CtlInstanceCreateChild<CCharAppearanceColor>(m_frameId, CA_APPEARANCE_CHILD_STYLES,
                                                                              CHAR_APPEARANCE_OPTION_CONTROL, this);
    if (!grid || !grid->InitDyeChannel(channel, token, compositeType, ordinal)) {
        if (grid)
            FrameDestroy(grid->m_frameId);
        return false;
    }
    m_dye = true;
    return true;
}

// The type decides the cast, so it must match what InitOption created for that type. A dye control
// has no option record and is done after the first step.
void CCharAppearanceOption::Refresh() {
    if (m_dye)
        if (auto* grid = CaChildOf<CCharAppearanceColor>(m_frameId, CHAR_APPEARANCE_OPTION_CONTROL))
            grid->Refresh();
    if (!m_option)
        return;
    switch (m_option->GetType()) {
    case Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON:
        if (auto* grid = CaChildOf<CCharAppearanceDollButtons>(m_frameId, CHAR_APPEARANCE_OPTION_CONTROL))
            grid->Populate();
        break;
    case Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER:
        if (auto* slider = CaChildOf<CCharAppearanceSlider>(m_frameId, CHAR_APPEARANCE_OPTION_CONTROL))
            slider->Refresh();
        break;
    case Content::CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER:
        if (auto* grid = CaChildOf<CCharAppearanceColor>(m_frameId, CHAR_APPEARANCE_OPTION_CONTROL))
            grid->Refresh();
        break;
    default: break;
    }
}

void CCharAppearanceOption::OnMeasure(FrameMeasureRecord* record) {
    if (m_option || m_dye)
        *record->nativeSize = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CHAR_APPEARANCE_OPTION_CONTROL));
}

void CCharAppearanceOption::OnArrange(FrameArrangeRecord* record) {
    if (m_option || m_dye)
        FrameSetPosSize(FrameGetChild(m_frameId, CHAR_APPEARANCE_OPTION_CONTROL), Coord2f{0, 0},
                        Coord2f{record->width, record->height});
}

// Carries a control's new value by way of the settings panel and the editor to the owner. With
// both false the second byte is left as it was and second is ignored. If the control has lost its
// panel or editor, nothing is written.
void CaOptionWrite(CCharAppearanceOption* control, const CharCreateOption* option, uint8_t value, uint8_t second,
                   bool both) {
    CCharAppearanceSettings* panel = control->Panel();
    if (!panel || !panel->Editor())
        return;
    if (both)
        panel->Editor()->SetOptionValue(option, value, second);
    else
        panel->Editor()->SetOptionByte(option, value);
    // Comes after the write, so the controls read the new data. The control that made the change
    // is refreshed as well.
    panel->RefreshOptions();
}
// Fills out with the owner's appearance bytes, or with those kept for a given sex. It is zeroed
// first, so a control with no editor behind it reads zeros and not stray stack bytes.
void CaOptionRead(CCharAppearanceOption* control, uint8_t out[CHAR_APPEARANCES], bool forSex, uint32_t sex) {
    std::memset(out, 0, CHAR_APPEARANCES);
    CCharAppearanceSettings* panel = control ? control->Panel() : nullptr;
    if (!panel || !panel->Editor())
        return;
    if (forSex)
        panel->Editor()->Owner()->GetAppearanceDataForSex(out, sex);
    else
        panel->Editor()->Owner()->GetAppearanceData(out);
}

// ================================= the slider ===============================

void CCharAppearanceSlider::OnCreate(void*) { m_owner = static_cast<CCharAppearanceOption*>(m_notifyTarget); }
void CCharAppearanceSlider::OnDestroy() { CtlArtForget(m_frameId); }

// Builds caption, track and end labels, then reads the current value. The track must have its
// range before Refresh sets a value on it. A height slider gets an empty caption, since its figure
// is drawn beside it.
void CCharAppearanceSlider::Init(const CharCreateOption* option) {
    ASSERTMSG(option, "option");
    ASSERTMSG(!m_content, "!m_content");
    m_content = option;
    const auto* data = static_cast<const Content::CharCreateConfigSlider*>(option->data);
    CaMakeText(m_frameId, CHAR_APPEARANCE_SLIDER_CAPTION, IsHeight() ? 0 : option->caption, CA_TEXT_FONT);
    const uint32_t control = FrameCreate(m_frameId, IsHeight() ? 0x200 : 0, CHAR_APPEARANCE_SLIDER_CONTROL,
                                         CtlVaraSliderProc, nullptr);
    FrameSetMouseInput(control, CA_APPEARANCE_MOUSE_INPUT);
    const CtlSliderRange range{0, static_cast<int32_t>(data ? data->steps : 0)};
    CtlSliderSetRange(control, &range);
    // A label frame is made only when the content names a text. Measuring and arranging go by
    // whether the frame exists to decide on the extra row.
    if (data && data->leftLabel)
        CtlTextSetDrawFlags(CaMakeText(m_frameId, CHAR_APPEARANCE_SLIDER_LEFT, data->leftLabel, CA_TEXT_FONT), 64);
    if (data && data->rightLabel)
        CtlTextSetDrawFlags(CaMakeText(m_frameId, CHAR_APPEARANCE_SLIDER_RIGHT, data->rightLabel, CA_TEXT_FONT), 64);
    Refresh();
    FrameInvalidate(m_frameId);
}

void CCharAppearanceSlider::Refresh() {
    // The index has to be checked before the array below is read, because it is past the end for
    // an adjustment type that edits no byte.
    const uint32_t index = CaFirstByte(m_content);
    if (index >= CHAR_APPEARANCES) {
        // The content's adjustment type decides the byte: one past the record is left alone.
        LogPrintfA(LOG_ERROR, "Vl2: an appearance slider of adjustment type %u edits no byte", m_content->adjustmentType);
        return;
    }
    uint8_t appearance[CHAR_APPEARANCES];
    CaOptionRead(m_owner, appearance);
    const uint32_t control = FrameGetChild(m_frameId, CHAR_APPEARANCE_SLIDER_CONTROL);
    // A stored byte past the slider's steps (a record of other content)
    // shows at the end of the track; the byte stays until the player moves it.
    const auto* data = static_cast<const Content::CharCreateConfigSlider*>(m_content->data);
    const int32_t value = std::min<int32_t>(appearance[index], static_cast<int32_t>(data ? data->steps : 0));
    if (value != appearance[index])
        LogPrintfA(LOG_ERROR, "Vl2: appearance byte %u holds %u, past its slider's %d steps", index, appearance[index],
                   value);
    // Setting the value only when it differs keeps the refresh after the player's own move from
    // setting the slider again.
    if (CtlSliderGetValue(control) != value)
        CtlSliderSetValue(control, value);
}

// Each row of text is 20 high and the track 24: 44 without end labels and 64 with one or both of
// them.
void CCharAppearanceSlider::OnMeasure(FrameMeasureRecord* record) {
    if (IsHeight()) {
        *record->nativeSize = Coord2f{CA_HEIGHT_SLIDER_WIDTH, CA_HEIGHT_SLIDER_HEIGHT};
        return;
    }
    const bool labels = FrameGetChild(m_frameId, CHAR_APPEARANCE_SLIDER_LEFT) ||
                        FrameGetChild(m_frameId, CHAR_APPEARANCE_SLIDER_RIGHT);
    *record->nativeSize = Coord2f{CA_SLIDER_WIDTH, CA_SLIDER_HEIGHT + CA_SLIDER_TEXT_HEIGHT + (labels ? CA_SLIDER_TEXT_HEIGHT : 0)};
}

// Fills the frame from the top down: caption, end labels if there are any, and the track in what
// is left. At a height of 64 the caption takes 44 to 64, the labels 24 to 44 and the track 0 to
// 24.
void CCharAppearanceSlider::OnArrange(FrameArrangeRecord* record) {
    const uint32_t control = FrameGetChild(m_frameId, CHAR_APPEARANCE_SLIDER_CONTROL);
    if (IsHeight()) {
        FrameSetPosSize(control, Coord2f{170, 203.518f - 95}, Coord2f{30, 95});
        return;
    }
    float top = record->height;
    // The caption box starts 37 left of the middle and reaches the right edge: at a width of 300
    // it starts at 113 and is 187 wide.
    FrameSetPosSize(FrameGetChild(m_frameId, CHAR_APPEARANCE_SLIDER_CAPTION), Coord2f{record->width / 2 - 37, top - CA_SLIDER_TEXT_HEIGHT},
                    Coord2f{record->width / 2 + 37, CA_SLIDER_TEXT_HEIGHT});
    top -= CA_SLIDER_TEXT_HEIGHT;
    const uint32_t left = FrameGetChild(m_frameId, CHAR_APPEARANCE_SLIDER_LEFT);
    const uint32_t right = FrameGetChild(m_frameId, CHAR_APPEARANCE_SLIDER_RIGHT);
    if (left || right) {
        if (left)
            FrameSetPosSize(left, Coord2f{0, top - CA_SLIDER_TEXT_HEIGHT}, Coord2f{record->width / 2, CA_SLIDER_TEXT_HEIGHT});
        if (right)
            FrameSetPosSize(right, Coord2f{record->width / 2, top - CA_SLIDER_TEXT_HEIGHT},
                            Coord2f{record->width / 2, CA_SLIDER_TEXT_HEIGHT});
        top -= CA_SLIDER_TEXT_HEIGHT;
    }
    FrameSetPosSize(control, Coord2f{0, 0}, Coord2f{record->width, top});
}

void CCharAppearanceSlider::OnFrameMsg(uint32_t msgId, void* in, void*) {
    // Both a change and a release write the value, so the appearance follows the slider while it
    // is dragged and the final position is stored too. Other notices are not marked as handled.
    if (msgId == FRAME_MSG_NOTIFY) {
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->childCode != CHAR_APPEARANCE_SLIDER_CONTROL ||
            (record->notifyId != CTL_SLIDER_NOTIFY_CHANGED && record->notifyId != CTL_SLIDER_NOTIFY_RELEASED))
            return;
        record->handled = 1;
        // The height figure is drawn by this frame and not by the track, so it has to be redrawn
        // when the track moves.
        if (IsHeight())
            FrameInvalidate(m_frameId);
        CaOptionWrite(m_owner, m_content, static_cast<uint8_t>(record->value), 0, false);
        return;
    }
    if (msgId != FRAME_MSG_CONTENT || !IsHeight())
        return;
    // The height figure beside its slider, scaled by byte 28.
    CtlArtBeginContent(m_frameId);
    const Rect2f r = static_cast<const FrameContentRecord*>(in)->rect;
    uint8_t appearance[CHAR_APPEARANCES];
    CaOptionRead(m_owner, appearance);
    // The pale bar is a fixed 180 high and the second bar is scaled against it: a scale of 0.5
    // draws it 90 high from the same base line.
    const float scale = CharConstGetHeightScale(appearance[CHAR_APPEARANCE_INDEX_HEIGHT]);
    CtlArtAddFiles(m_frameId, 0, Rect2f{r.x0 + 40, r.y0 + 20, r.x0 + 60, r.y0 + 20 + 180}, 0x80FFFFFF, 2,
                   {CHAR_APPEARANCE_WHITE_ART}, Coord2f{8, 8});
    CtlArtAddFiles(m_frameId, 1, Rect2f{r.x0 + 90, r.y0 + 20, r.x0 + 120, r.y0 + 20 + 180 * scale}, 0xFFF8C56E, 2,
                   {CHAR_APPEARANCE_WHITE_ART}, Coord2f{8, 8});
}

// =============================== selection grids ============================

CtlSelectionGrid* CharAppearanceCreateSelectionGrid(uint32_t widgetId, uint32_t childCode, uint32_t styles,
                                                    ICtlSelectionGridNotify* owner, void* value) {
    // The pair lives on this call's stack and is valid only while FrameCreate runs, so the grid
    // must take what it needs during its creation.
    void* param[2] = {owner, value};
    const uint32_t frame =
        FrameCreate(widgetId, styles | FRAME_STYLE_INSTANCE_PRESET, childCode, CtlSelectionGridProc, param);
    if (!frame) {
        LogPrintfA(LOG_ERROR, "appearance: no selection grid %u under frame %u", childCode, widgetId);
        return nullptr;
    }
    return CtlSelectionGridGet(frame);
}

// Adds a cell to a grid and names the object that hears from it. A null grid is accepted and
// reported like a cell that could not be made, so the result of a failed grid creation can be
// passed straight in.
CCtlController* CharAppearanceAddGridCell(CtlSelectionGrid* grid, void* cellOwner, FrameProc proc, uint32_t styles) {
    const uint32_t frame = grid ? grid->AddItem(styles, proc) : 0;
    if (!frame) {
        LogPrintfA(LOG_ERROR, "appearance: a selection grid cell could not be made");
        return nullptr;
    }
    auto* cell = static_cast<CCtlController*>(FrameGetInstance(frame));
    // This owner is set after the cell has been created, so a cell cannot count on it during its
    // own creation.
    if (cell)
        cell->m_notifyTarget = cellOwner;
    return cell;
}

// =============================== the colour grid ============================

void CCharAppearanceColor::OnCreate(void*) { m_owner = static_cast<CCharAppearanceOption*>(m_notifyTarget); }
void CCharAppearanceColor::OnDestroy() { CtlArtForget(m_frameId); }

// m_cells maps a cell's position to its palette index. With flags 0, 1, 0, 1 a change mode shows
// palette entries 1, 3, 0, 2 and creation shows 0, 2. What is stored is the palette index, so the
// order shown has no effect on saved appearances.
void CCharAppearanceColor::InitOption(const CharCreateOption* option, uint32_t mode) {
    ASSERTMSG(option, "option");
    ASSERTMSG(!m_content && !m_compositeToken, "!m_content");
    m_content = option;
    m_mode = mode;
    const auto* picker = static_cast<const Content::CharCreateConfigColorPicker*>(option->data);
    m_palette = picker ? picker->palette : nullptr;
    const uint32_t count = m_palette ? m_palette->count : 0;
    // In a change mode the flagged colours come first; creation offers only the others.
    if (mode != CHAR_APPEARANCE_MODE_CREATE)
        for (uint32_t i = 0; i < count; ++i)
            if (m_palette->entries[i].flag)
                m_cells.Add(i);
    for (uint32_t i = 0; i < count; ++i)
        if (!m_palette->entries[i].flag)
            m_cells.Add(i);
    m_titleId = option->caption;
    if (option->caption)
        CaMakeText(m_frameId, CHAR_APPEARANCE_COLOR_TITLE, option->caption, CA_TEXT_FONT);
    FrameSetMouseInput(m_frameId, CA_APPEARANCE_MOUSE_INPUT);
    Refresh();
}

// Sets the grid up for one dye channel. Type and title are checked before a field is set, so a
// refused grid stays blank and the caller can simply destroy it.
bool CCharAppearanceColor::InitDyeChannel(uint32_t channel, uint64_t token, uint32_t compositeType, uint32_t ordinal) {
    ASSERTMSG(!m_content && !m_compositeToken, "!m_compositeToken");
    uint32_t equipSlot;
    const uint32_t title = CharAppearanceDyeChannelTitle(ordinal);
    // The composite data decides both: a target of another type or a fifth
    // channel gets no grid.
    if (!CharAppearanceDyeEquipSlot(compositeType, &equipSlot)) {
        LogPrintfA(LOG_ERROR, "Vl2: dye target %016llx is of composite type %u, no garment's; no colour grid",
                   static_cast<unsigned long long>(token), compositeType);
        return false;
    }
    if (!title) {
        LogPrintfA(LOG_ERROR, "Vl2: dye target %016llx: channel grid %u is past the fourth; no colour grid",
                   static_cast<unsigned long long>(token), ordinal);
        return false;
    }
    // A missing palette does not refuse the channel: the grid is kept with its title and no cells.
    m_palette = CharAppearanceDyePalette();
    if (!m_palette)
        LogPrintfA(LOG_ERROR, "Vl2: no dye palette; dye channel %u offers no colours", channel);
    m_compositeToken = token;
    m_channel = channel;
    m_equipSlot = equipSlot;
    // The mode is fixed, whatever the editor's own is: dye grids use the larger cells and leave
    // out flagged colours.
    m_mode = CHAR_APPEARANCE_MODE_CREATE;
    for (uint32_t i = 0; m_palette && i < m_palette->count; ++i)
        if (!m_palette->entries[i].flag)
            m_cells.Add(i);
    m_titleId = title;
    CaMakeText(m_frameId, CHAR_APPEARANCE_COLOR_TITLE, title, CA_TEXT_FONT);
    FrameSetMouseInput(m_frameId, CA_APPEARANCE_MOUSE_INPUT);
    Refresh();
    return true;
}

// False for a grid that edits an appearance option. For a dye channel it gives the slot, the
// channel and the chosen colour, or colour 0 when there is no palette or the entry lies past its
// end.
bool CCharAppearanceColor::GetDyeSelection(uint32_t* equipSlot, uint32_t* colorSlot, uint32_t* colorDataId) const {
    if (!m_compositeToken)
        return false;
    *equipSlot = m_equipSlot;
    *colorSlot = m_channel;
    *colorDataId = m_palette && m_selectedEntry < m_palette->count ? m_palette->entries[m_selectedEntry].colorId : 0;
    return true;
}

// Finds the cell that matches the owner's current value; -1 means that no cell is marked. A dye
// channel is matched by colour id, an appearance option by palette index.
void CCharAppearanceColor::Refresh() {
    m_selected = -1;
    if (m_compositeToken) {
        // A colour the palette lacks selects no swatch; the first entry stands as the choice.
        CCharAppearanceSettings* panel = m_owner ? m_owner->Panel() : nullptr;
        ICharAppearanceOwner* host = panel && panel->Editor() ? panel->Editor()->Owner() : nullptr;
        const uint32_t current = host ? host->GetDyeColor(m_equipSlot, m_channel) : 0;
        // The entry that counts as chosen until a match is found. m_selected stays -1 in that
        // case, so no swatch is marked although ApplyDyeSelections would send this colour.
        m_selectedEntry = m_cells.Count() ? m_cells[0] : 0;
        for (uint32_t c = 0; c < m_cells.Count(); ++c)
            if (m_palette->entries[m_cells[c]].colorId == current) {
                m_selected = static_cast<int32_t>(c);
                m_selectedEntry = m_cells[c];
                break;
            }
        FrameInvalidate(m_frameId);
        return;
    }
    uint8_t appearance[CHAR_APPEARANCES];
    CaOptionRead(m_owner, appearance);
    const uint32_t index = CaFirstByte(m_content);
    // An index past the record stops the loop before the array is read. A palette index is listed
    // once in m_cells, so no more than one cell can match.
    for (uint32_t c = 0; index < CHAR_APPEARANCES && c < m_cells.Count(); ++c)
        if (m_cells[c] == appearance[index])
            m_selected = static_cast<int32_t>(c);
    FrameInvalidate(m_frameId);
}

Coord2f CCharAppearanceColor::CellSize() const {
    const float cell = m_mode == CHAR_APPEARANCE_MODE_CREATE ? CA_COLOR_CELL_CREATE : CA_COLOR_CELL_CHANGE;
    return Coord2f{cell, cell};
}

// Never 0, because content that gives no column count gets 8. OnMeasure and Draw divide by it.
uint32_t CCharAppearanceColor::Columns() const {
    if (m_compositeToken)
        return 7;
    const auto* picker = m_content ? static_cast<const Content::CharCreateConfigColorPicker*>(m_content->data) : nullptr;
    return picker && picker->columns ? picker->columns : 8;
}

// The cell number is a position on screen and is turned into a palette index through m_cells.
// Numbers past the last cell are ignored, which covers clicks on the empty end of the last row.
void CCharAppearanceColor::CellClicked(uint32_t cell) {
    if (cell >= m_cells.Count())
        return;
    m_selected = static_cast<int32_t>(cell);
    FrameInvalidate(m_frameId);
    if (m_compositeToken) {
        m_selectedEntry = m_cells[cell];
        // A dye colour is no appearance byte: it goes to the owner by equip slot and channel,
        // through the settings panel, which sends the other channels with it.
        if (CCharAppearanceSettings* panel = m_owner ? m_owner->Panel() : nullptr)
            panel->ApplyDyeSelections();
        return;
    }
    CaOptionWrite(m_owner, m_content, static_cast<uint8_t>(m_cells[cell]), 0, false);
}

// Rows are rounded up: 17 cells in 8 columns make (17 + 7) / 8 = 3 rows. In creation that is 256
// wide and 3 * 32 + 20 + 8 = 124 high with a title. Narrow grids are widened to 200.
void CCharAppearanceColor::OnMeasure(FrameMeasureRecord* record) {
    if (!IsShown())
        return;
    const uint32_t columns = Columns(), rows = (m_cells.Count() + columns - 1) / columns;
    const Coord2f cell = CellSize();
    const bool title = FrameGetChild(m_frameId, CHAR_APPEARANCE_COLOR_TITLE) != 0;
    *record->nativeSize = Coord2f{std::max(columns * cell.x, 200.0f), rows * cell.y + (title ? CA_COLOR_TITLE_HEIGHT : 0) + 8};
}

void CCharAppearanceColor::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t title = FrameGetChild(m_frameId, CHAR_APPEARANCE_COLOR_TITLE))
        FrameSetPosSize(title, Coord2f{0, record->height - CA_COLOR_TITLE_HEIGHT}, Coord2f{record->width, CA_COLOR_TITLE_HEIGHT});
}

// Cells fill rows from the left and downwards from below the title. The mouse handler works out
// the same layout in reverse, so the two must change together.
void CCharAppearanceColor::Draw(const Rect2f& r) {
    CtlArtBeginContent(m_frameId);
    const uint32_t columns = Columns();
    const Coord2f cell = CellSize();
    const float top = r.y1 - (FrameGetChild(m_frameId, CHAR_APPEARANCE_COLOR_TITLE) ? CA_COLOR_TITLE_HEIGHT : 0);
    for (uint32_t c = 0; c < m_cells.Count(); ++c) {
        const Content::CharCreateConfigColor& color = m_palette->entries[m_cells[c]];
        const float x = r.x0 + static_cast<float>(c % columns) * cell.x;
        // y is the cell's lower edge, hence the + 1. Cell 9 of 8 columns is in column 1 and row 1,
        // and with cells of 32 it starts at x 32 and 64 below the title.
        const float y = top - static_cast<float>(c / columns + 1) * cell.y;
        const bool selected = static_cast<int32_t>(c) == m_selected;
        // The mark fills the whole cell on the lower layer. The swatch above it is drawn 3 smaller
        // on each side, which leaves the mark visible as a frame.
        if (selected)
            CtlArtAddFiles(m_frameId, 0, Rect2f{x, y, x + cell.x, y + cell.y}, 0xFFF8C56E, 2,
                           {CHAR_APPEARANCE_WHITE_ART}, Coord2f{8, 8});
        // The three colour bytes are packed below an opaque alpha: 18, 52, 86 becomes 0xFF123456.
        // Each is widened to 32 bits before it is shifted.
        const uint32_t argb = 0xFF000000u | uint32_t{color.rgb[0]} << 16 | uint32_t{color.rgb[1]} << 8 | color.rgb[2];
        CtlArtAddFiles(m_frameId, 1, Rect2f{x + 3, y + 3, x + cell.x - 3, y + cell.y - 3}, argb, 2,
                       {CHAR_APPEARANCE_WHITE_ART}, Coord2f{8, 8});
    }
}

void CCharAppearanceColor::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        if (IsShown())
            Draw(static_cast<const FrameContentRecord*>(in)->rect);
        break;
    case FRAME_MSG_MOUSE_DOWN: {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        if (mouse->button != 0 || !IsShown())
            break;
        const Coord2f size = FrameGetSize(m_frameId), cell = CellSize();
        const float top = size.y - (FrameGetChild(m_frameId, CHAR_APPEARANCE_COLOR_TITLE) ? CA_COLOR_TITLE_HEIGHT : 0);
        // Clicks on the title or outside the grid end here. Negative values must not get past this
        // point, since converting them to an unsigned number below would be undefined.
        if (mouse->x < 0 || mouse->y > top || mouse->y < 0)
            break;
        // Rows are counted down from the title, as in Draw. With cells of 32, 8 columns and top at
        // 100, a click at (40, 60) is column 1 and row 40 / 32 = 1, so cell 9.
        const uint32_t column = static_cast<uint32_t>(mouse->x / cell.x), row = static_cast<uint32_t>((top - mouse->y) / cell.y);
        // The frame can be wider than its cells. With 8 cells of 21 in a width of 200, a click at
        // 180 gives column 8, and without this test it would pick the first cell of the next row.
        if (column < Columns()) {
            CtlUiPlaySound(CHAR_APPEARANCE_SOUND_BUTTON);
            CellClicked(row * Columns() + column);
        }
        break;
    }
    default: break;
    }
}
