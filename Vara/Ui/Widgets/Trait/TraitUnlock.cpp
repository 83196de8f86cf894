// The trait button, the trait tooltip and the trait dialogs.

#include "Vara/Ui/Widgets/Trait/TraitUnlock.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Input/Input.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/CharMiscRules.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliBuild.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Const/ConstColor.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/Trait/TraitTier.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"
#include "Vara/Ui/Widgets/ToolTip/TtItemInt.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkill.h"
#include "Vara/Ui/Widgets/Trait/TraitInt.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {

namespace TraitUnlockFile {

namespace CS = ContentSchema;

// Implements a trait button, a trait tooltip built around a skill tooltip, an unlock dialog that
// contains the button, and a preview dialog that contains the tooltip. The button opens the
// tooltip on hover and passes right clicks on to it. Both dialogs hold themselves with the dialog
// manager from OnCreate to OnDestroy and are given their trait after creation, the unlock dialog
// by message and the preview through TraitPreviewPageOp. TraitUnlockOpen and TraitPreviewOpen
// start them, passing the records as integers in the dialog arguments.
constexpr uint32_t ENTRY_MOUSE_INPUT = 0x104;
constexpr float ENTRY_DIM_SECONDS = 0.03f;
// Material-cache shaders of the icon through its mask: shaded by state, plain.
constexpr uint32_t ENTRY_SHADER_SHADED = 33, ENTRY_SHADER_PLAIN = 31;
constexpr uint32_t ENTRY_TINT_COLOR = 7;
constexpr uint32_t ART_SHADER = 2;
constexpr uint32_t TRAIT_KIND_ROUND = 2;

constexpr uint32_t CHILD_STYLES = 0x30;
constexpr uint32_t UNLOCK_BUTTON_STYLES = 0x430;
constexpr uint32_t TEXT_PLACEHOLDER = 49800, TEXT_TITLE = 300442, TEXT_LITERAL = 49787, TEXT_TIER = 300449,
                   TEXT_LINE = 300451, TEXT_FOOTER = 300456, TEXT_UNLOCK = 47921, TEXT_CLOSE = 49370,
                   TEXT_NEEDS_LEVEL = 48288;
constexpr uint32_t HERO_SLOT = 45, HERO_TAB_VALUE = 5, HERO_VALUE_7 = 7;
constexpr Coord2f BACKGROUND_SIZE{450, 385};
constexpr Coord2f LINE_ART_SIZE{1024, 128};
// The line's artwork: its part (41, 16)-(662, 108) of the 1024 x 128 image
// (rows from the top) over (-25, 286)-(418, 358) of the dialog (rows from
// its top).
constexpr Rect2f LINE_ART_PART{41, 16, 662, 108};
// TraitUnlock::Draw turns these rows into upward y: in a frame 385 high the art spans y 27 to 99.
// The negative left edge makes it start 25 units outside the frame.
constexpr Rect2f LINE_ART_PLACE{-25, 286, 418, 358};
constexpr float PREVIEW_SPACE = 12;

// Reads one little-endian 32-bit field of a trait record. A null trait, or a field that the
// content arena does not hold, gives 0, so callers treat 0 as "no value".
uint32_t TraitWord(const void* trait, uint32_t offset) {
    const uint8_t* field = trait ? ContentArenaRange(ContentArenaOffsetOf(trait) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

// Null while there is no client context or no controlled character; each caller has to handle
// that.
CharClient::CCharacter* ControlledCharacter() {
    CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledCharacter() : nullptr;
}

uint32_t MakeButton(uint32_t parent, uint32_t styles, uint32_t code, uint32_t textId) {
    // The label lives only until this function returns, so the button has to take its text during
    // creation.
    TArray<char16_t> label;
    TextSetBufferStr(&label, textId);
    return FrameCreate(parent, styles, code, CtlBtnNormalProc, label.Data());
}

// A missing child is skipped and leaves the area untouched, so it takes up no room in the layout.
void Place(uint32_t frame, uint32_t flags, Rect2f* area, FrameMarginsParams* params = nullptr) {
    if (frame)
        FrameSetMargins(frame, flags, area, params);
}

uint32_t ArgbOf(ConstColor4 color) {
    uint32_t value;
    // Copies the four bytes in memory order, which avoids reading the byte array through a pointer
    // of another type.
    std::memcpy(&value, color.bytes, 4);
    return value;
}

}  // namespace TraitUnlockFile
using namespace TraitUnlockFile;

// ---- the trait button ----

void TraitUnlockEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<TraitUnlockEntry>::Proc(hdr, in, out);
}

void TraitUnlockEntry::OnCreate(void*) {
    m_hover.frameId = m_frameId;
    FrameSetMouseInput(m_frameId, ENTRY_MOUSE_INPUT);
}

void TraitUnlockEntry::OnDestroy() {
    m_hover.Stop();
    // The tween writes into m_dim, so it must not outlive this instance.
    FrameTweenStop(&m_dim);
    CtlArtForget(m_frameId);
}

// Changes the bit without asking for a redraw; setters whose bit affects the drawing invalidate
// the frame themselves.
void TraitUnlockEntry::SetBit(uint8_t bit, bool on) {
    m_state = on ? static_cast<uint8_t>(m_state | bit) : static_cast<uint8_t>(m_state & ~bit);
}

void TraitUnlockEntry::SetTinted(bool on) {
    SetBit(TRAIT_ENTRY_TINTED, on);
    FrameInvalidate(m_frameId);
}

void TraitUnlockEntry::SetHoverMode(bool dimUnlessHovered, bool hoverHighlight) {
    SetBit(TRAIT_ENTRY_DIM_UNLESS_HOVER, dimUnlessHovered);
    // The bit is stored inverted, so a cleared state means that the hover highlight is on.
    SetBit(TRAIT_ENTRY_NO_HOVER_HIGHLIGHT, !hoverHighlight);
    FrameInvalidate(m_frameId);
}

void TraitUnlockEntry::SetDimmed(bool on) {
    // A button without hover highlight cannot be dimmed this way: the tween then runs to 0 even
    // when on is true.
    const bool dim = on && !(m_state & TRAIT_ENTRY_NO_HOVER_HIGHLIGHT);
    // The running tween is stopped first, so that two of them never drive m_dim at once.
    FrameTweenStop(&m_dim);
    FrameTweenStart(m_frameId, &m_dim, ENTRY_DIM_SECONDS, dim ? 1.0f : 0.0f, FRAME_TWEEN_SMOOTHERSTEP,
                    FRAME_TWEEN_FLAG_INVALIDATE, nullptr, nullptr);
}

void TraitUnlockEntry::SetLocked(bool locked, bool alternateMask) {
    SetBit(TRAIT_ENTRY_LOCKED, locked);
    SetBit(TRAIT_ENTRY_ALTERNATE_MASK, alternateMask);
    FrameInvalidate(m_frameId);
}

// No redraw is needed: Draw does not read this bit, only Hover does when it chooses the tooltip's
// extra line.
void TraitUnlockEntry::SetStateBit2(bool on) { SetBit(TRAIT_ENTRY_STATE_2, on); }

void TraitUnlockEntry::SetTrait(const void* traitDef) {
    // A tooltip that is already open keeps the earlier trait until the next hover creates a new
    // one.
    m_trait = traitDef;
    FrameInvalidate(m_frameId);
}

void TraitUnlockEntry::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f limit{record->maxWidth, record->maxHeight};
    *record->nativeSize = Coord2f{std::min(limit.x, TRAIT_ENTRY_SIZE), std::min(limit.y, TRAIT_ENTRY_SIZE)};
}

void TraitUnlockEntry::Hover(bool gained) {
    // Losing the mouse updates m_hover in either mode, so a highlight that began before
    // SetHoverMode turned it off can still end.
    if (!(m_state & TRAIT_ENTRY_NO_HOVER_HIGHLIGHT) || !gained)
        m_hover.Update();
    if (!gained)
        return;
    CharClient::CCharacter* character = ControlledCharacter();
    if (!m_trait || !character)
        return;
    const uint32_t tooltip =
        CtlTooltipCreateContent(m_frameId, TRAIT_ENTRY_CHILD_TOOLTIP, CtlTooltipContent{0, TtTraitProc, nullptr});
    // The locked line needs both bits: a button that is locked but lacks TRAIT_ENTRY_STATE_2 shows
    // the plain tooltip.
    const bool lockedMark = (m_state & TRAIT_ENTRY_LOCKED) && (m_state & TRAIT_ENTRY_STATE_2);
    if (TtTrait* content = TtTraitGet(CtlTooltipGetContentFrame(tooltip)))
        content->SetTrait(m_trait, character, lockedMark ? TextEncodeStr(TRAIT_ENTRY_LOCKED_TEXT).words : nullptr);
}

void TraitUnlockEntry::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        Draw(FrameGetRect(m_frameId));
        break;
    case FRAME_MSG_MOUSE_OVER:
        Hover(CtlMsgUnsigned(in) != 0);
        break;
    case FRAME_MSG_MOUSE_DOWN:
        // The right button turns the open tooltip to the next related skill.
        if (in && static_cast<const FrameMouseRecord*>(in)->button == INPUT_BUTTON_RIGHT)
            if (TtTrait* tooltip = TtTraitGet(CtlTooltipGetContentFrame(FrameGetChild(m_frameId, TRAIT_ENTRY_CHILD_TOOLTIP))))
                tooltip->CycleVariant();
        break;
    default:
        break;
    }
}

void TraitUnlockEntry::Draw(const Rect2f& frameRect) {
    CtlArtBeginContent(m_frameId);
    const bool locked = m_state & TRAIT_ENTRY_LOCKED;
    // A locked button is drawn even without a trait, as the locked art; with neither there is
    // nothing to draw.
    if (!m_trait && !locked)
        return;
    // Shading also needs a trait, so a locked button without one is drawn with the plain shader.
    const bool shaded = m_trait && (m_state & (TRAIT_ENTRY_LOCKED | TRAIT_ENTRY_DIM_UNLESS_HOVER | TRAIT_ENTRY_TINTED));
    // Without a trait TraitWord gives 0, which is not the round kind, so the square mask is used.
    const bool square =
        (m_state & TRAIT_ENTRY_ALTERNATE_MASK) || TraitWord(m_trait, CS::TRAIT_TYPE) != TRAIT_KIND_ROUND;
    FrameContentParams params;
    params.SetLayer(0);
    // The quad is placed relative to the frame, so the frame's rectangle is moved to the origin
    // and only its size is kept.
    params.SetModelRect(Rect2f{0, 0, frameRect.x1 - frameRect.x0, frameRect.y1 - frameRect.y0});
    params.materialDims = Coord2f{TRAIT_ENTRY_SIZE, TRAIT_ENTRY_SIZE};
    if (m_state & TRAIT_ENTRY_TINTED)
        params.SetColor(ArgbOf(ConstColorGet(ENTRY_TINT_COLOR)));
    if (shaded) {
        // Two sources can dim the icon. In the dim-unless-hovered mode it is the inverse of the
        // hover value, so 0 gives fully dimmed and 1 not at all; otherwise it is the tween that
        // SetDimmed starts.
        const float disable = (m_state & TRAIT_ENTRY_DIM_UNLESS_HOVER) ? 1 - m_hover.value : m_dim;
        params.SetInnerRect(CMaterialCache::MakeStateParams(m_hover.value, m_press, disable, 1.0f).AsRect());
    }
    const uint32_t shader = shaded ? ENTRY_SHADER_SHADED : ENTRY_SHADER_PLAIN;
    const uint32_t mask = square ? TraitUnlockArt::MASK_SQUARE : TraitUnlockArt::MASK_ROUND;
    // A locked button does not look up the trait's own icon, so it falls into the branch that
    // draws the locked art.
    const char16_t* icon = locked ? nullptr : ItemConstRecordText(m_trait, CS::TRAIT_ICON_FILE);
    if (locked || !icon || !icon[0]) {
        // A trait without an icon name shows the locked art rather than
        // nothing at all.
        const uint32_t files[2] = {TraitUnlockArt::LOCKED, mask};
        CtlArtAddQuad(m_frameId, &params, shader, files, 2);
        return;
    }
    const CtlArtName maskName = CtlArtFileName(mask);
    const char16_t* names[2] = {icon, maskName.chars};
    WidgetArtAddQuad(m_frameId, &params, shader, names, 2);
}

// ---- the trait tooltip ----

void TtTraitProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<TtTrait>::Proc(hdr, in, out); }

void TtTrait::OnCreate(void* createParam) {
    const TtTraitCreate* create = nullptr;
    // The create record arrives in m_createValue when the frame has the preset style, and as the
    // create parameter otherwise. It may be null, as it is from the button and the preview, which
    // call SetTrait afterwards.
    if (FrameTestStyles(m_frameId, FRAME_STYLE_INSTANCE_PRESET))
        create = reinterpret_cast<const TtTraitCreate*>(m_createValue);
    else
        create = static_cast<const TtTraitCreate*>(createParam);
    if (create)
        SetTrait(create->traitDef, create->character, nullptr);
}

void TtTrait::SetTrait(const void* traitDef, CharClient::CCharacter* character, const char16_t* text) {
    // Each call rebuilds the children, so the child codes are free again and no line of an earlier
    // trait remains. The skill tooltip is a new one, so a variant reached through CycleVariant is
    // not kept.
    FrameDestroyChildren(m_frameId);
    // The wrapper turns the trait into the skill record that the skill tooltip shows, so it has to
    // be set before GetSkillDef is called.
    m_wrapper.SetTrait(traitDef);
    const uint32_t skill = FrameCreate(m_frameId, TT_TRAIT_SKILL_STYLES, TT_TRAIT_CHILD_SKILL, TtSkillProc, nullptr);
    if (TtSkill* tooltip = TtSkillGet(skill))
        tooltip->SetSkillDef(character, m_wrapper.GetSkillDef());
    if (text && text[0]) {
        const uint32_t line = FrameCreate(m_frameId, CHILD_STYLES, TT_TRAIT_CHILD_TEXT, CtlTextProc, nullptr);
        CtlTextSetCodedText(line, text);
        FrameSetMouseInput(line, 0);
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void TtTrait::CycleVariant() {
    if (TtSkill* tooltip = TtSkillGet(FrameGetChild(m_frameId, TT_TRAIT_CHILD_SKILL)))
        tooltip->CycleVariant();
}

void TtTrait::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f skill = FrameMeasureOrZero(FrameGetChild(m_frameId, TT_TRAIT_CHILD_SKILL), Coord2f{record->maxWidth, record->maxHeight});
    // The text is measured within the skill tooltip's width, so a long line wraps under it instead
    // of widening the whole.
    const Coord2f text =
        FrameMeasureOrZero(FrameGetChild(m_frameId, TT_TRAIT_CHILD_TEXT), Coord2f{skill.x, record->maxHeight});
    *record->nativeSize = Coord2f{std::max(skill.x, text.x), skill.y + text.y};
}

void TtTrait::OnArrange(FrameArrangeRecord* record) {
    Rect2f r = record->content;
    const uint32_t text = FrameGetChild(m_frameId, TT_TRAIT_CHILD_TEXT);
    // The text takes its height from the bottom first, and the skill tooltip then gets all that is
    // left.
    if (text)
        Place(text, FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_VERTICAL, &r);
    FrameSetRect(FrameGetChild(m_frameId, TT_TRAIT_CHILD_SKILL), r);
}

// ---- the unlock dialog ----

uint32_t TraitUnlockProfessionBackground(uint32_t profession) {
    // Indexed by profession. Entry 0 and values from 10 up give 0, which Draw takes as "no
    // background"; entries 2 and 9 share one file.
    constexpr uint32_t FILES[] = {0, 0x71BE6, 0x71BEC, 0x71BE5, 0x71BEA, 0x71BEB, 0x71BE4, 0x71BE7, 0x71BE9, 0x71BEC};
    return profession < std::size(FILES) ? FILES[profession] : 0;
}

void TraitUnlockProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<TraitUnlock>::Proc(hdr, in, out); }

void TraitUnlock::OnCreate(void*) {
    if (CDialogManager* dialogs = DialogManagerGet()) {
        dialogs->HoldDialog(TRAIT_UNLOCK_DIALOG);
        // Remembers that the hold was really made, so OnDestroy releases only what was held.
        m_held = true;
    }
    CharClient::CCharacter* character = ControlledCharacter();
    // Without a controlled character the dialog shows no background.
    const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    // Read once here; SetTrait and Draw use this copy, so a profession that changes while the
    // dialog is open is not followed.
    m_profession = stats ? stats->GetProfession() : 0;
    // The background settings belong to the dialog frame around this one, so the parent's class is
    // checked before it is touched.
    if (const uint32_t dialog = FrameGetParent(m_frameId); dialog && FrameHasClass(dialog, CtlDialogProc)) {
        CtlDialogSetBackgroundBase(dialog, 3);
        CtlDialogSetBackgroundWipe(dialog, 0);
        CtlDialogSetBackgroundMask(dialog, 2);
        CtlDialogSetBackgroundMask2(dialog, 1);
    }
    // The placeholder texts stand until SetTrait fills them in.
    WidgetMakeText(m_frameId, TRAIT_UNLOCK_CHILD_TITLE, 11, TEXT_PLACEHOLDER);
    FrameCreate(m_frameId, 0, TRAIT_UNLOCK_CHILD_ENTRY, TraitUnlockEntryProc, nullptr);
    if (auto* divider = CtlInstanceCreateChild<SimpleImage>(m_frameId, CHILD_STYLES, TRAIT_UNLOCK_CHILD_DIVIDER, nullptr))
        divider->SetImage(CtlArtFileName(TraitUnlockArt::DIVIDER).chars, Coord2f{1024, 16}, Rect2f{0, 5, 1024, 11});
    WidgetMakeText(m_frameId, TRAIT_UNLOCK_CHILD_DESCRIPTION, 5, TEXT_PLACEHOLDER);
    CtlTextSetDrawFlags(WidgetMakeText(m_frameId, TRAIT_UNLOCK_CHILD_FOOTER, -1, TEXT_PLACEHOLDER), 2);
    const uint32_t unlock = MakeButton(m_frameId, UNLOCK_BUTTON_STYLES, TRAIT_UNLOCK_CHILD_UNLOCK, TEXT_UNLOCK);
    const uint32_t required = TraitTierRequiredLevel(1);
    // Missing stats disable the button just as too low a level does. The level is compared only at
    // creation, so the button does not become usable if the character levels up while the dialog
    // is open.
    if (!stats || stats->GetLevel() < required) {
        TextSetBufferStrWithParams(&m_unlockHint, TEXT_NEEDS_LEVEL,
                                   {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, required)});
        FrameEnable(unlock, false);
    }
    MakeButton(m_frameId, CHILD_STYLES, TRAIT_UNLOCK_CHILD_CLOSE, TEXT_CLOSE);
}

void TraitUnlock::OnDestroy() {
    CtlArtForget(m_frameId);
    if (m_held)
        if (CDialogManager* dialogs = DialogManagerGet())
            dialogs->ReleaseDialog(TRAIT_UNLOCK_DIALOG);
    m_held = false;
}

void TraitUnlock::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    // The message's input pointer is the trait record itself, not a structure that holds it.
    if (hdr->msgId != TRAIT_UNLOCK_MSG_SET_TRAIT)
        return;
    ASSERTMSG(in, "trait");
    if (in)
        SetTrait(in);
}

void TraitUnlock::SetTrait(const void* traitDef) {
    const auto child = [&](uint32_t code) { return FrameGetChild(m_frameId, code); };
    m_trait = traitDef;
    // Cleared first, so a trait that none of the profession's lines offers ends up without a line:
    // its line name is then the placeholder and Draw leaves out the line art.
    m_line = nullptr;
    // The trait's line: where the profession's lines offer it.
    const void* profession = CharProfessionGetDef(m_profession);
    uint32_t line = 0, entry = 0;
    const void* traitLine = nullptr;
    // The indices line and entry carry the search position from one call to the next, and
    // traitLine receives the line of the trait just returned. The search ends at the first match.
    while (const void* offered = CharProfessionNextTrait(profession, &line, &entry, &traitLine))
        if (offered == traitDef) {
            m_line = traitLine;
            break;
        }
    // A name id of 0 is replaced by the placeholder text below, so the title still has something
    // to wrap.
    const uint32_t nameText = TraitWord(traitDef, CS::TRAIT_NAME_TEXT);
    TArray<char16_t> title;
    TextSetBufferStrWithParams(&title, TEXT_TITLE,
                               {TextParam::Coded(TEXT_PARAM_CODED_FIRST,
                                                 TextEncodeStr(nameText ? nameText : TEXT_PLACEHOLDER))});
    CtlTextSetCodedText(child(TRAIT_UNLOCK_CHILD_TITLE), title.Data());
    if (TraitUnlockEntry* button = TraitUnlockEntryGet(child(TRAIT_UNLOCK_CHILD_ENTRY)))
        button->SetTrait(traitDef);
    // The description, its tier and its line.
    const uint8_t* description =
        ContentArenaRange(TraitWord(traitDef, CS::TRAIT_DESCRIPTION), CS::DESCRIPTION_BYTES);
    // The trait holds only the place of its description record, which is range-checked before the
    // text id is read from it. A record outside the arena, or an id of 0, leads to the placeholder
    // text.
    const uint32_t descriptionText = description ? BytesLoadLe32(description + CS::DESCRIPTION_TEXT) : 0;
    const uint32_t lineName = m_line ? CharConstTraitLineTypeName(CharProfessionLineType(m_line)) : TEXT_PLACEHOLDER;
    TArray<char16_t> text;
    TextSetBufferStr(&text, descriptionText ? descriptionText : TEXT_PLACEHOLDER);
    const auto literal = [](const char16_t* chars) {
        return TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{chars});
    };
    // Each call appends to the result so far, so the order of calls is the order on screen:
    // description, blank line, tier, line break, line.
    TextCoded all = TextCoded(text.Data());
    all = TextAppendStrWithParams(all, TraitUnlockFile::TEXT_LITERAL, {literal(u"\n\n")});
    all = TextAppendStrWithParams(all, TEXT_TIER, {TextParam::Coded(TEXT_PARAM_CODED_FIRST,
                                                                    TextEncodeStr(CharConstTraitTierName(
                                                                        CharClient::TraitDefGetTier(traitDef))))});
    all = TextAppendStrWithParams(all, TraitUnlockFile::TEXT_LITERAL, {literal(u"\n")});
    all = TextAppendStrWithParams(all, TEXT_LINE, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextEncodeStr(lineName))});
    CtlTextSetCodedText(child(TRAIT_UNLOCK_CHILD_DESCRIPTION), all.words);
    CtlTextSetCodedText(child(TRAIT_UNLOCK_CHILD_FOOTER), TextEncodeStr(TEXT_FOOTER).words);
    FrameInvalidate(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void TraitUnlock::Unlock() {
    if (CDialogManager* dialogs = DialogManagerGet()) {
        // The values are set before Open, so they are in place when the panel opens. With the
        // account flag the tab value is 1 and the second value is set as well; without it only the
        // tab value is set, to 2.
        if (CharWorld().AccountConfigFlag(CharClient::CHAR_ACCOUNT_FLAG_KEEP_LEARNED_GUIDES)) {
            dialogs->SetDialogValue(HERO_TAB_VALUE, 1);
            dialogs->SetDialogValue(HERO_VALUE_7, 1);
        } else {
            dialogs->SetDialogValue(HERO_TAB_VALUE, 2);
        }
        (void)dialogs->Open(HERO_SLOT);
    }
    // Closes the surrounding dialog rather than just this page, or the page itself when it has no
    // parent. This happens even when there is no dialog manager to open the other panel.
    FrameClose(FrameGetParent(m_frameId) ? FrameGetParent(m_frameId) : m_frameId);
}

void TraitUnlock::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = TRAIT_UNLOCK_SIZE; }

// y grows upward: the top of the area is its y1.
void TraitUnlock::OnArrange(FrameArrangeRecord* record) {
    const auto child = [&](uint32_t code) { return FrameGetChild(m_frameId, code); };
    Rect2f r = record->content;
    const Rect2f whole = r;
    Place(child(TRAIT_UNLOCK_CHILD_ENTRY), 0x118, &r);
    // Placing the button lowered r.y1, so the strip between it and the old top is the button's
    // row. With a top of 385 and a button 50 high, it runs from 335 to 385.
    Rect2f band{whole.x0, r.y1, whole.x1, whole.y1};
    // The title may use the row's width less the button's size; the lower bound of 0 covers a row
    // narrower than the button.
    FrameMarginsParams title{FrameMarginsParams::INPUT_WIDTH_MAX, std::max(0.0f, band.x1 - band.x0 - TRAIT_ENTRY_SIZE), 0};
    Place(child(TRAIT_UNLOCK_CHILD_TITLE), FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER, &band, &title);
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &r, 3);
    Place(child(TRAIT_UNLOCK_CHILD_DIVIDER), 0x130, &r);
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &r, 15);
    Place(child(TRAIT_UNLOCK_CHILD_DESCRIPTION), 0x114, &r);
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &r, 10);
    // Both buttons use the same flags on the same shrinking area, so the second is placed in what
    // the first leaves; swapping the calls would swap their places.
    Place(child(TRAIT_UNLOCK_CHILD_CLOSE), 0x89, &r);
    Place(child(TRAIT_UNLOCK_CHILD_UNLOCK), 0x89, &r);
    FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &r, 5);
    Place(child(TRAIT_UNLOCK_CHILD_FOOTER), 0x85, &r);
}

void TraitUnlock::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        Draw(FrameGetRect(m_frameId));
        break;
    case FRAME_MSG_NOTIFY: {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        // Children send other notifications too; only clicks are acted on.
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED)
            break;
        if (record->childCode == TRAIT_UNLOCK_CHILD_UNLOCK)
            Unlock();
        else if (record->childCode == TRAIT_UNLOCK_CHILD_CLOSE)
            FrameClose(FrameGetParent(m_frameId) ? FrameGetParent(m_frameId) : m_frameId);
        break;
    }
    default:
        break;
    }
}

void TraitUnlock::Draw(const Rect2f& frameRect) {
    CtlArtBeginContent(m_frameId);
    const float width = frameRect.x1 - frameRect.x0, height = frameRect.y1 - frameRect.y0;
    if (const uint32_t background = TraitUnlockProfessionBackground(m_profession)) {
        // The background keeps its fixed size and is centred: in a frame 500 wide it spans x 25 to
        // 475.
        const Coord2f centre{width / 2, height / 2};
        const Rect2f rect{centre.x - BACKGROUND_SIZE.x / 2, centre.y - BACKGROUND_SIZE.y / 2,
                          centre.x + BACKGROUND_SIZE.x / 2, centre.y + BACKGROUND_SIZE.y / 2};
        CtlArtAddFiles(m_frameId, 0, rect, 0xFFFFFFFF, ART_SHADER, {background}, BACKGROUND_SIZE);
    }
    // Without a line, or for a line type that has no artwork, only the background is drawn.
    const uint32_t art = m_line ? TraitIntGetLineImage(CharProfessionLineType(m_line)) : 0;
    if (!art)
        return;
    FrameContentParams params;
    // One layer above the background, which is on layer 0.
    params.SetLayer(1);
    // Rows from the top turned into y upward.
    params.SetModelRect(Rect2f{LINE_ART_PLACE.x0, height - LINE_ART_PLACE.y1, LINE_ART_PLACE.x1,
                               height - LINE_ART_PLACE.y0});
    params.materialDims = LINE_ART_SIZE;
    // Texture coordinates run from 0 to 1 with v upward, so the rows are flipped here too: x 41 to
    // 662 becomes about 0.040 to 0.646, and rows 16 to 108 become v 0.156 to 0.875.
    params.SetTextureRect(0, Rect2f{LINE_ART_PART.x0 / LINE_ART_SIZE.x, 1 - LINE_ART_PART.y1 / LINE_ART_SIZE.y,
                                    LINE_ART_PART.x1 / LINE_ART_SIZE.x, 1 - LINE_ART_PART.y0 / LINE_ART_SIZE.y});
    CtlArtAddQuad(m_frameId, &params, ART_SHADER, &art, 1);
}

// ---- the preview ----

void TraitPreviewProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<TraitPreview>::Proc(hdr, in, out); }

void TraitPreview::OnCreate(void*) {
    if (CDialogManager* dialogs = DialogManagerGet()) {
        dialogs->HoldDialog(TRAIT_PREVIEW_DIALOG);
        m_held = true;
    }
}

void TraitPreview::OnDestroy() {
    if (m_held)
        if (CDialogManager* dialogs = DialogManagerGet())
            dialogs->ReleaseDialog(TRAIT_PREVIEW_DIALOG);
    m_held = false;
}

void TraitPreview::SetTrait(const void* traitDef, const void* ownerDef) {
    // Both children are rebuilt on each call, so a second trait does not add a second title or
    // tooltip.
    FrameDestroyIfValid(FrameGetChild(m_frameId, TRAIT_PREVIEW_CHILD_TITLE));
    FrameDestroyIfValid(FrameGetChild(m_frameId, TRAIT_PREVIEW_CHILD_TOOLTIP));
    const uint32_t title = WidgetMakeText(m_frameId, TRAIT_PREVIEW_CHILD_TITLE, -1, 0);
    // Without an owner the title stays empty, but it still takes part in the layout together with
    // the spaces around it.
    if (ownerDef)
        CtlTextSetCodedText(title, TtRecordPlainName(ownerDef).words);
    // Without a controlled character there is no tooltip, and OnMeasure then lets the title use
    // the full width allowed.
    if (CharClient::CCharacter* character = ControlledCharacter()) {
        const uint32_t tooltip = FrameCreate(m_frameId, CHILD_STYLES, TRAIT_PREVIEW_CHILD_TOOLTIP, TtTraitProc, nullptr);
        if (TtTrait* content = TtTraitGet(tooltip))
            content->SetTrait(traitDef, character, nullptr);
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void TraitPreview::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f tooltip = FrameMeasureOrZero(FrameGetChild(m_frameId, TRAIT_PREVIEW_CHILD_TOOLTIP), Coord2f{record->maxWidth, record->maxHeight});
    // The title is measured at the tooltip's width, as OnArrange places it. With a tooltip of 300
    // by 200 and a title 20 high, the height is 12 + 20 + 12 + 200 = 244.
    const float width = tooltip.x;
    const Coord2f title = FrameMeasureOrZero(FrameGetChild(m_frameId, TRAIT_PREVIEW_CHILD_TITLE),
                                             Coord2f{width > 0 ? width : record->maxWidth, record->maxHeight});
    *record->nativeSize = Coord2f{std::max(width, title.x), PREVIEW_SPACE + title.y + PREVIEW_SPACE + tooltip.y};
}

// One column from the top: a space, the title as wide as the tooltip, a
// space, the tooltip at its own width.
void TraitPreview::OnArrange(FrameArrangeRecord* record) {
    Rect2f r = record->content;
    const uint32_t tooltip = FrameGetChild(m_frameId, TRAIT_PREVIEW_CHILD_TOOLTIP);
    // Without a tooltip the title gets the whole content width.
    const float width = tooltip ? FrameGetNativeSizeOrZero(tooltip).x : r.x1 - r.x0;
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &r, PREVIEW_SPACE);
    FrameMarginsParams title{FrameMarginsParams::INPUT_WIDTH_FIXED, width, 0};
    Place(FrameGetChild(m_frameId, TRAIT_PREVIEW_CHILD_TITLE), 0x112, &r, &title);
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &r, PREVIEW_SPACE);
    Place(tooltip, 0x194, &r);
}

// ---- the dialog manager's panels ----

namespace TraitUnlockFile {

uint64_t TraitPreviewPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b) {
    // Only operation 1 is handled, and the class is checked because the instance is cast without a
    // further test.
    if (op != 1 || !FrameHasClass(pageFrame, TraitPreviewProc))
        return 0;
    // The two integers are the trait and owner pointers that TraitPreviewOpen packed, in that
    // order.
    if (auto* preview = static_cast<TraitPreview*>(FrameGetInstance(pageFrame)))
        preview->SetTrait(reinterpret_cast<const void*>(static_cast<uintptr_t>(a)),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(b)));
    return 0;
}

}  // namespace TraitUnlockFile

// This panel has no page operation, since TraitUnlock takes its trait through OnMsgEx.
ScnDialogPanel TraitUnlockPanel() { return ScnDialogPanel{TraitUnlockProc}; }

ScnDialogPanel TraitPreviewPanel() { return ScnDialogPanel{TraitPreviewProc, TraitPreviewPageOp}; }

bool TraitUnlockOpen(const void* traitDef) {
    CDialogManager* dialogs = DialogManagerGet();
    ScnDialogArgs args;
    args.a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(traitDef));
    // Returns false without opening anything when the trait is null or there is no dialog manager.
    return traitDef && dialogs && dialogs->Open(TRAIT_UNLOCK_OPEN_SLOT, args);
}

bool TraitPreviewOpen(const void* traitDef, const void* ownerDef) {
    CDialogManager* dialogs = DialogManagerGet();
    ScnDialogArgs args;
    args.a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(traitDef));
    // The owner may be null, unlike the trait; it then travels as 0 and SetTrait leaves the title
    // empty.
    args.b = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(ownerDef));
    return traitDef && dialogs && dialogs->Open(TRAIT_PREVIEW_OPEN_SLOT, args);
}

}  // namespace Ui
