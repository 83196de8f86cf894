/*
 * Runs one cell of the character list and the small grid of discipline icons inside it.
 * SetCharacter stores the list entry, builds a model on the portrait stage and decodes a summary,
 * which then feeds the level text, the icon, the map background and the discipline row. The update
 * message advances the wipes and renders the portrait into the stage when one is due; the content
 * message draws the background, that picture and the highlights. OnCreate has to run before
 * SetCharacter, because it makes the stage and the child frames that get filled. Clicks leave
 * through the notify interface.
 */
#include "Vara/Ui/Widgets/CharSelect/CharSelectItem.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Model/Model.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharCrafting.h"
#include "Vara/Char/Cli/CharCliBuild.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectModel.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace {

constexpr uint32_t ITEM_TEXT_NUMBER = 49780;
constexpr uint32_t ITEM_TEXT_CHARACTER_TOOLTIP = 619876;
constexpr uint32_t ITEM_TEXT_RESERVED_OPEN = 615911;
constexpr uint32_t ITEM_TEXT_EMPTY_SLOT = 620706;
constexpr uint32_t ITEM_PARAM_NUMBER = 1;
constexpr uint32_t ITEM_PARAM_CODED = 13;

constexpr float ITEM_WIPE_SECONDS = 0.3f;
constexpr uint32_t ITEM_MOUSE_INPUT = 0x11F;
constexpr uint32_t ITEM_CHILD_STYLES = 0x10;
constexpr float ITEM_ICON_SIZE = 32;
constexpr float ITEM_DISCIPLINE_ICON = 20;
// A 20 wide icon is centred in its 32 wide column, which leaves 6 on either side.
constexpr float ITEM_DISCIPLINE_COLUMN = 32;
constexpr float ITEM_TEXT_FONT = 5;

bool ItemDisplayShown(uint32_t frameId) { return frameId && FrameIsShown(frameId); }

}  // namespace

void CharSelectItemProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CharSelectItem>::Proc(hdr, in, out);
}

void CharSelectItem::OnCreate(void*) {
    // The cast is unchecked, so the creator must supply an ICharSelectItemNotify or null.
    // SetNotify can replace it later, and each use tests for null.
    m_notify = static_cast<ICharSelectItemNotify*>(m_notifyTarget);
    m_hoverWipe.Init(ITEM_WIPE_SECONDS, ITEM_WIPE_SECONDS, nullptr);
    m_selectWipe.Init(ITEM_WIPE_SECONDS, ITEM_WIPE_SECONDS, nullptr);
    const uint32_t level = FrameCreate(m_frameId, ITEM_CHILD_STYLES, CHAR_SELECT_ITEM_LEVEL, CtlTextProc, nullptr);
    CtlTextSetFont(level, static_cast<int32_t>(ITEM_TEXT_FONT));
    // The level and the icon get a zero mouse input mask and the cell a nonzero one, so that
    // presses and hovers over them are handled by the cell in OnFrameMsg.
    FrameSetMouseInput(level, 0);
    Ui::SimpleImage* icon =
        CtlInstanceCreateChild<Ui::SimpleImage>(m_frameId, ITEM_CHILD_STYLES, CHAR_SELECT_ITEM_ICON, nullptr);
    if (icon)
        FrameSetMouseInput(icon->m_frameId, 0);
    FrameSetMouseInput(m_frameId, ITEM_MOUSE_INPUT);
    m_stage.Create(Coord2u{CHAR_SELECT_ITEM_PORTRAIT_SIZE, CHAR_SELECT_ITEM_PORTRAIT_SIZE});
}

void CharSelectItem::OnDestroy() {
    CtlArtForget(m_frameId);
    // The composite goes first: it has to be detached while the stage still exists.
    ReleaseComposite();
    m_stage.Release();
}

void CharSelectItem::ReleaseComposite() {
    if (!m_composite)
        return;
    // Detach comes before Release so that the stage does not keep a character the cell has given
    // up. Nulling the pointer makes a repeated call harmless.
    m_stage.Detach(m_composite);
    m_composite->Release();
    m_composite = nullptr;
}

// Renders the portrait when the character has loaded and it is due (a new
// character, a reset device); a hidden cell or one without a loaded
// character shows none.
void CharSelectItem::UpdatePortrait() {
    // GetModel hands over a reference that the Release at the end gives back. A hidden cell or one
    // without a composite never asks for a model, so it has none to release.
    IModel* model = m_composite && ItemDisplayShown(m_frameId) ? m_composite->GetModel() : nullptr;
    const bool ready = model && m_composite->IsReady() && model->IsLoaded();
    if (ready) {
        // Both are asked: taking the change clears it.
        const bool reset = m_stage.DeviceWasReset();
        const bool changed = m_stage.TakeChanged();
        if (reset || changed)
            m_dirty = true;
        // m_dirty is cleared only when Render succeeds; a failed render is tried again on the next
        // update.
        if (m_dirty && m_stage.Render(model, CHAR_APPEARANCE_RENDER_PORTRAIT, 1.0f)) {
            m_dirty = false;
            m_cleared = false;
            ++m_renders;
        }
    } else if (!m_cleared) {
        // m_cleared limits this to one clear per loss of the portrait instead of one per update;
        // the next successful render arms it again.
        m_stage.Clear();
        m_cleared = true;
    }
    if (model)
        model->Release();
}

// A cell with nothing to draw counts as finished. Otherwise one render must have succeeded and
// none may be pending: m_dirty covers a new character or a reset device, m_stage.changed a change
// UpdatePortrait has not taken yet.
bool CharSelectItem::PortraitDrawn() const {
    return !m_composite || !ItemDisplayShown(m_frameId) || (m_renders && !m_dirty && !m_stage.changed);
}

const char16_t* CharSelectItemIcon(const CharSelectSummary& summary) {
    namespace BS = CharBuildSchema;
    const Content::CContext* content = ContentContext();
    // A specialization id of 0 skips the lookup and leaves record null, which selects the
    // profession's icon below.
    const void* record = content && summary.SpecializationId()
                             ? content->FindByDataId(BS::CONTENT_TYPE_SPECIALIZATION, summary.SpecializationId())
                             : nullptr;
    Ui::UiSpecializationIcons icons;
    if (record) {
        icons.flags = CharClient::ProgressContentU32(record, BS::SPECIALIZATION_FLAGS);
        // The two icon ids are consecutive 32-bit fields: set 0 is read at SPECIALIZATION_ICONS,
        // set 1 four bytes further on.
        for (uint32_t set = 0; set < 2; ++set)
            icons.icon[set] = Ui::UiCommonFileName(CharClient::ProgressContentU32(record, BS::SPECIALIZATION_ICONS + 4 * set));
    }
    return Ui::UiCommonProfessionIcon(record ? &icons : nullptr, summary.Profession(), 1);
}

uint32_t CharSelectItemMapArt(const CharSelectSummary& summary) {
    const Content::CContext* content = ContentContext();
    // Missing content gives 0 just as a map without art does, so both take the fallback and the
    // caller never receives 0.
    const uint32_t art = content ? MissionMapDefGetLoadingArt(content->GetMapDef(summary.MapId())) : 0;
    return art ? art : CHAR_SELECT_ITEM_MAP_ART;
}

// The hidden icon is what marks a slot as empty; there is no separate flag. A cell whose icon
// child does not exist reads as not empty.
bool CharSelectItem::IsEmpty() const {
    const uint32_t icon = FrameGetChild(m_frameId, CHAR_SELECT_ITEM_ICON);
    return icon && !FrameIsShown(icon);
}

void CharSelectItem::GetEntry(CharListEntry* out) const {
    ASSERTMSG(out, "charInfo");
    if (out)
        *out = m_entry;
}

void CharSelectItem::SetCharacter(const CharListEntry& entry) {
    ReleaseComposite();
    m_entry = entry;
    // The model is built in the stage's own scene. It can be null, as for a summary that does not
    // decode; UpdatePortrait and PortraitDrawn test for that.
    m_composite = CharSelectCreateModel(m_stage.scene, entry, false);
    m_stage.Attach(m_composite);
    // The portrait is due once the new character has loaded.
    m_dirty = true;
    if (entry.name[0])
        StrCopy(m_name, entry.name, NET_CHARACTER_NAME_CHARS);
    // m_valid guards m_summary: Draw and BuildTooltip read the summary only after a successful
    // decode.
    m_valid = CharSelectDecodeSummary(entry, &m_summary);
    if (!m_valid) {
        // Selectable and named in its tooltip, but without level, icon or
        // disciplines (an item takes one character in its life).
        FrameInvalidate(m_frameId);
        return;
    }
    TArray<char16_t> text;
    TextSetBufferStrWithParams(&text, ITEM_TEXT_NUMBER, {TextParam::Number(ITEM_PARAM_NUMBER, m_summary.Level())});
    CtlTextSetCodedText(FrameGetChild(m_frameId, CHAR_SELECT_ITEM_LEVEL), text.Data());
    if (auto* icon = static_cast<Ui::SimpleImage*>(FrameGetInstance(FrameGetChild(m_frameId, CHAR_SELECT_ITEM_ICON))))
        icon->SetImageWhole(CharSelectItemIcon(m_summary), Coord2f{ITEM_ICON_SIZE, ITEM_ICON_SIZE});
    // The new row takes the same child id, so the old one has to go first.
    FrameDestroyIfValid(FrameGetChild(m_frameId, CHAR_SELECT_ITEM_DISCIPLINES));
    const uint32_t row =
        FrameCreate(m_frameId, 0x30 & ~FRAME_STYLE_INSTANCE_PRESET, CHAR_SELECT_ITEM_DISCIPLINES,
                    TCtlInstance<CharSelectDisciplineRow>::Proc, nullptr);
    if (auto* disciplines = static_cast<CharSelectDisciplineRow*>(FrameGetInstance(row))) {
        FrameSetMouseInput(row, 0);
        disciplines->Clear();
        // The row shows active disciplines, while the tooltip goes by CharSelectDisciplineKnown,
        // so the two can list different ones.
        const uint32_t bits = CharSelectDisciplines(m_summary);
        for (uint32_t d = 0; d < CHAR_DISCIPLINES; ++d)
            if (CharSelectDisciplineActive(bits, d))
                disciplines->AddDiscipline(d);
        disciplines->Finish();
    }
    // The new row has no margins until OnArrange sets them.
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

void CharSelectItem::SetSelected(bool selected) {
    // States up to SHOWN count as selected, so asking for the state the cell is already in does
    // not restart the wipe.
    if (selected != (m_selectWipe.GetWipeState() <= Ui::WIPE_STATE_SHOWN))
        m_selectWipe.SetState(selected ? Ui::WIPE_STATE_IN : Ui::WIPE_STATE_OUT);
    FrameInvalidate(m_frameId);
}

// One way: SetCharacter shows neither the level nor the icon again, so a cell emptied here goes on
// reading as empty.
void CharSelectItem::SetEmpty() {
    ReleaseComposite();
    // This also wipes the reserved flag, which lives in the entry. MarkReserved therefore has to
    // come after SetEmpty, and likewise after SetCharacter, which replaces the entry.
    m_entry = CharListEntry{};
    FrameDestroyIfValid(FrameGetChild(m_frameId, CHAR_SELECT_ITEM_TOOLTIP));
    FrameShow(FrameGetChild(m_frameId, CHAR_SELECT_ITEM_LEVEL), false);
    FrameShow(FrameGetChild(m_frameId, CHAR_SELECT_ITEM_ICON), false);
    m_name[0] = 0;
    m_summary = CharSelectSummary{};
    m_valid = false;
    FrameInvalidate(m_frameId);
}

void CharSelectItem::BuildTooltip(TArray<char16_t>* out) const {
    if (!IsEmpty()) {
        TextSetBufferStrWithParams(out, ITEM_TEXT_CHARACTER_TOOLTIP,
                                   {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{m_name})});
        const uint32_t bits = m_valid ? CharSelectDisciplines(m_summary) : 0;
        bool first = true;
        for (uint32_t d = 0; d < CHAR_DISCIPLINES; ++d) {
            if (!CharSelectDisciplineKnown(bits, d))
                continue;
            // The first discipline is set off from the name by <brx>, later ones from each other
            // by <br>. Two known disciplines give the name, <brx> and a dash with the first, then
            // <br> and a dash with the second.
            TextAppendCodedToBuffer(out, TextEncodeStrWithParams(UI_TEXT_LITERAL_LINE,
                                                                 {TextParam::Literal(UI_TEXT_PARAM_LITERAL,
                                                                                     TextLiteral{first ? u"<brx><ins=emdash>"
                                                                                                       : u"<br><ins=emdash>"})}));
            first = false;
            if (const uint32_t name = ConstCharCraftingDisciplineTextId(d))
                TextAppendCodedToBuffer(out, TextEncodeStr(name));
        }
        return;
    }
    // Without a notify target a reserved slot gets the plain empty text.
    TextSetBufferStr(out, IsReserved() && m_notify && m_notify->ReservedSlotsOpen() ? ITEM_TEXT_RESERVED_OPEN
                                                                                     : ITEM_TEXT_EMPTY_SLOT);
}

// The text is rebuilt on each hover, so it follows the cell's current state.
void CharSelectItem::OpenTooltip() {
    FrameDestroyIfValid(FrameGetChild(m_frameId, CHAR_SELECT_ITEM_TOOLTIP));
    TArray<char16_t> text;
    BuildTooltip(&text);
    if (text.Count())
        CtlTooltipCreateText(m_frameId, CHAR_SELECT_ITEM_TOOLTIP, CtlTooltipText{text.Data(), 0});
}

// Reports the size the frame already has, so the cell asks for no size of its own.
void CharSelectItem::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameGetSize(m_frameId);
}

void CharSelectItem::OnArrange(FrameArrangeRecord* record) {
    // The limits below come to 41 by 40: the 32 icon plus the 9 used at the row's right, and 32
    // plus the top inset of 8.
    const float w = record->width, h = record->height;
    // A cell smaller than its insets (before the grid sizes it) places
    // nothing.
    if (w < ITEM_ICON_SIZE + 9 || h < ITEM_ICON_SIZE + 8)
        return;
    if (const uint32_t row = FrameGetChild(m_frameId, CHAR_SELECT_ITEM_DISCIPLINES)) {
        Rect2f r{0, 8, w - 9, h};
        FrameSetMargins(row, 0x109, &r, nullptr);
    }
    if (const uint32_t level = FrameGetChild(m_frameId, CHAR_SELECT_ITEM_LEVEL)) {
        Rect2f r{4, 8, 4 + ITEM_ICON_SIZE, h};
        FrameSetMargins(level, 0x103, &r, nullptr);
    }
    if (const uint32_t icon = FrameGetChild(m_frameId, CHAR_SELECT_ITEM_ICON)) {
        // The top of 40 is one icon height below the level's top at 8. Draw places its 32 by 64
        // strip from the same 4, 8 corner, so these offsets have to change together.
        Rect2f r{4, 8 + ITEM_ICON_SIZE, w, h};
        FrameSetMargins(icon, 0x105, &r, nullptr);
    }
}

void CharSelectItem::Draw(const Rect2f& r) {
    CtlArtBeginContent(m_frameId);
    const float m = CHAR_SELECT_ITEM_MARGIN;
    // The map and both highlights fill g; the portrait, strip and badge are placed from r. A cell
    // from 0, 0 to 100, 100 has its map from -6, -6 to 106, 106 and its portrait from 8, 8 to 92,
    // 92.
    const Rect2f g{r.x0 - m, r.y0 - m, r.x1 + m, r.y1 + m};
    // The map's art, turned a quarter.
    {
        FrameContentParams params;
        params.SetLayer(0);
        params.SetColor(0xFFFFFFFF);
        params.SetModelRect(g);
        params.materialDims = Coord2f{128, 128};
        Matrix43 turn;
        Ui::UiMathUvRotate90(&turn, 1);
        params.SetTextureTransform(0, turn, Coord2f{128, 128});
        const uint32_t file = m_valid ? CharSelectItemMapArt(m_summary) : CHAR_SELECT_ITEM_MAP_ART;
        CtlArtAddQuad(m_frameId, &params, 2, &file, 1);
    }
    // The character's portrait.
    const float inset = CHAR_SELECT_ITEM_PORTRAIT_INSET;
    CharAppearanceDrawDollPicture(m_frameId, m_stage, 1, Rect2f{r.x0 + inset, r.y0 + inset, r.x1 - inset, r.y1 - inset},
                                  CHAR_SELECT_ITEM_MAP_ART);
    if (m_valid)
        CtlArtAddFiles(m_frameId, 3, Rect2f{r.x0 + 4, r.y0 + 8, r.x0 + 36, r.y0 + 72}, 0xFFFFFFFF, 2,
                       {CHAR_SELECT_ITEM_STRIP_ART}, Coord2f{32, 64});
    // The badge depends on the flag alone, so it appears on an empty slot as well as over a
    // character.
    if (IsReserved())
        CtlArtAddFiles(m_frameId, 4, Rect2f{r.x1 - 40, r.y0 + 8, r.x1 - 8, r.y0 + 40}, 0xFFFFFFFF, 2,
                       {CHAR_SELECT_ITEM_RESERVED_ART}, Coord2f{32, 32});
    const auto highlight = [&](const Ui::CWipeTransition& wipe, const uint32_t (&files)[2]) {
        if (wipe.GetWipeState() == Ui::WIPE_STATE_HIDDEN)
            return;
        FrameContentParams params;
        params.SetLayer(2);
        params.SetColor(0xFFFFFFFF);
        params.SetModelRect(g);
        params.materialDims = Coord2f{128, 128};
        MaterialParams wipeParams;
        wipe.GetParams(&wipeParams);
        // The wipe's current parameters go in as the inner rectangle, which is how its progress
        // reaches the material.
        params.SetInnerRect(wipeParams.AsRect());
        CtlArtAddQuad(m_frameId, &params, 10, files, 2);
    };
    highlight(m_selectWipe, CHAR_SELECT_ITEM_SELECT_ART);
    highlight(m_hoverWipe, CHAR_SELECT_ITEM_HOVER_ART);
}

void CharSelectItem::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE: {
        const float dt = in ? static_cast<const FrameUpdateRecord*>(in)->elapsed : 0;
        m_hoverWipe.Advance(dt);
        m_selectWipe.Advance(dt);
        // Runs for a hidden cell too, since that is where its stage gets cleared; only the redraw
        // below depends on being shown.
        UpdatePortrait();
        if (ItemDisplayShown(m_frameId))
            FrameInvalidate(m_frameId);
        break;
    }
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_MOUSE_DOWN: {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        if (mouse->button != 0)
            break;
        const bool doubleClick = mouse->doubleClick & 1;
        // A single click on an empty slot is dropped here, but a double click on one still reaches
        // the list.
        if (!doubleClick && IsEmpty())
            break;
        if (m_notify)
            m_notify->OnItemClicked(this, doubleClick);
        break;
    }
    case FRAME_MSG_MOUSE_OVER: {
        if (CtlMsgUnsigned(in) != 0) {
            OpenTooltip();
            m_hoverWipe.SetState(Ui::WIPE_STATE_IN);
        } else {
            FrameDestroyIfValid(FrameGetChild(m_frameId, CHAR_SELECT_ITEM_TOOLTIP));
            m_hoverWipe.SetState(Ui::WIPE_STATE_OUT);
        }
        FrameInvalidate(m_frameId);
        break;
    }
    default: break;
    }
}

// ---- the discipline icons ----

void CharSelectDisciplineRow::Clear() {
    // Children and count are reset together because the count is also the next child id.
    FrameDestroyChildren(m_frameId);
    m_count = 0;
}

void CharSelectDisciplineRow::AddDiscipline(uint32_t discipline) {
    Ui::SimpleImage* image =
        CtlInstanceCreateChild<Ui::SimpleImage>(m_frameId, 0x830 & ~FRAME_STYLE_INSTANCE_PRESET, m_count, nullptr);
    if (!image)
        return;
    image->SetImageWhole(Ui::UiCommonDisciplineIcon(discipline), Coord2f{ITEM_DISCIPLINE_ICON, ITEM_DISCIPLINE_ICON});
    if (const uint32_t name = ConstCharCraftingDisciplineTextId(discipline))
        image->SetTooltip(TextEncodeStr(name).words);
    // Counted only once the image exists, so child ids run from 0 to m_count - 1 without gaps, as
    // OnArrange expects.
    ++m_count;
}

// Call after the last AddDiscipline, which does not itself ask for a new layout.
void CharSelectDisciplineRow::Finish() {
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void CharSelectDisciplineRow::OnMeasure(FrameMeasureRecord* record) {
    // Rounds up, so an odd icon gets its own row: three icons measure 64 by 40, one measures 32 by
    // 20, none 0 by 0.
    const uint32_t rows = (m_count + 1) / 2;
    *record->nativeSize = Coord2f{m_count ? ITEM_DISCIPLINE_COLUMN * std::min(m_count, 2u) : 0,
                                  ITEM_DISCIPLINE_ICON * static_cast<float>(rows)};
}

void CharSelectDisciplineRow::OnArrange(FrameArrangeRecord* record) {
    // Two to a row from the bottom right upward.
    for (uint32_t i = 0; i < m_count; ++i) {
        const uint32_t child = FrameGetChild(m_frameId, i);
        // In a row 64 wide, icon 0 lands at x = 64 - 64 + 6 = 6, icon 1 at 64 - 32 + 6 = 38, and
        // icon 2 at 6 again with a vertical position of 20.
        const float column = static_cast<float>(i % 2), row = static_cast<float>(i / 2);
        FrameSetPosSize(child,
                        Coord2f{record->width - ITEM_DISCIPLINE_COLUMN * (2 - column) + (ITEM_DISCIPLINE_COLUMN - ITEM_DISCIPLINE_ICON) / 2,
                                ITEM_DISCIPLINE_ICON * row},
                        Coord2f{ITEM_DISCIPLINE_ICON, ITEM_DISCIPLINE_ICON});
    }
}
