// The active pet's details beside the kennel's portraits.

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"
#include "Vara/Ui/Widgets/Kennel/KenDialog.h"

namespace Ui {

namespace KenDetailsFile {

// Shows one pet's name, level, kind, portrait, attributes and skills beside a rename button.
// OnCreate takes the character as its create parameter, registers for its notifications, builds
// the children under fixed codes and ends with Refresh, which finds them by code and fills them.
// Name, level and attributes come from the character itself, while kind, portrait and skills come
// from the active companion in its master's kennel. m_character is cleared when the character or
// the frame goes, and Refresh then does nothing.
constexpr Coord2f DETAILS_SIZE{295, 275};
constexpr uint32_t RENAME_TOOLTIP = 47227, HEADING_TEXT = 46501, LEVEL_TEXT = 47325, VALUE_TEXT = 49780;
constexpr uint32_t PLACEHOLDER_TEXT = 49800;
constexpr uint32_t DIVIDER_FILE = 0x302E8;
// The names of attributes 1 to 10.
constexpr uint32_t ATTRIBUTE_NAMES[] = {46935, 46903, 47474, 48084, 300342, 49691, 49692, 559939, 560589, 216690};
// Attributes count from 1 and the table from 0, hence the attribute - 1 in the loops. Each
// attribute takes two child codes: number 3 has its name at KEN_DETAILS_CHILD_ATTRIBUTE_FIRST + 4
// and its value at + 5, so the ten need 20 free codes from there on.
constexpr uint32_t ATTRIBUTES = sizeof ATTRIBUTE_NAMES / sizeof ATTRIBUTE_NAMES[0];
constexpr float LINE_HEIGHT = 17, NAME_HEIGHT = 24;
// The pet's four skills along the bottom.
constexpr uint32_t SKILLS = 4;
constexpr float SKILL_SIZE = 40, SKILL_GAP = 18;

void SetNumberText(uint32_t frame, uint32_t textId, uint32_t value) {
    TArray<char16_t> line;
    TextSetBufferStrWithParams(&line, textId, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, value)});
    CtlTextSetCodedText(frame, line.Data());
}

}  // namespace KenDetailsFile
using namespace KenDetailsFile;

uint32_t KenMakeText(uint32_t parent, uint32_t code, int32_t font, uint32_t textId) {
    // This helper passes no style on to WidgetMakeText, so a changed KEN_STYLE_CHILD would not
    // reach the texts. The assertion stops the build instead.
    static_assert(KEN_STYLE_CHILD == 0x30);
    return WidgetMakeText(parent, code, font, textId);
}

void KenPetDetailsProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CPetDetails>::Proc(hdr, in, out); }

void CPetDetails::OnCreate(void* createParam) {
    m_character = static_cast<CharClient::CCharacter*>(createParam);
    ASSERTMSG(m_character, "m_character");
    // The interface pointer is what gets registered, so OnDestroy and OnCharacterDestroyed remove
    // it through the same cast.
    if (m_character)
        m_character->AddNotify(static_cast<CharClient::ICharacterNotify*>(this));
    KenMakeText(m_frameId, KEN_DETAILS_CHILD_NAME, 4, 0);
    // The crop takes the strip from 5 to 11 of art that is 16 high, which gives the 6 that
    // OnArrange uses as the divider's height.
    if (auto* divider = CtlInstanceCreateChild<SimpleImage>(m_frameId, KEN_STYLE_CHILD, KEN_DETAILS_CHILD_DIVIDER, nullptr))
        divider->SetImage(CtlArtFileName(DIVIDER_FILE).chars, Coord2f{1024, 16}, Rect2f{0, 5, 1024, 11});
    const CtlArtName normal = CtlArtFileName(0x30262), hover = CtlArtFileName(0x30261), pushed = CtlArtFileName(0x30263),
                     disabled = CtlArtFileName(0x30260);
    CtlBtnIconSet icons{64, 64, 20, 17, 45, 55, normal.chars, hover.chars, pushed.chars, disabled.chars};
    const uint32_t rename = FrameCreate(m_frameId, KEN_STYLE_CHILD, KEN_DETAILS_CHILD_RENAME, CtlBtnIconProc, &icons);
    CtlBtnIconSetToolTipText(rename, TextEncodeStr(RENAME_TOOLTIP).words);
    KenMakeText(m_frameId, KEN_DETAILS_CHILD_HEADING, 4, HEADING_TEXT);
    for (uint32_t attribute = 1; attribute <= ATTRIBUTES; ++attribute) {
        KenMakeText(m_frameId, KEN_DETAILS_CHILD_ATTRIBUTE_FIRST + 2 * (attribute - 1), -1, ATTRIBUTE_NAMES[attribute - 1]);
        KenMakeText(m_frameId, KEN_DETAILS_CHILD_ATTRIBUTE_FIRST + 2 * (attribute - 1) + 1, -1, 0);
    }
    if (auto* portrait = CtlInstanceCreateChild<SimpleImage>(m_frameId, KEN_STYLE_CHILD, KEN_DETAILS_CHILD_PORTRAIT, nullptr))
        portrait->SetImage(CtlArtFileName(KEN_PORTRAIT_EMPTY).chars, Coord2f{256, 256}, Rect2f{70, 74, 188, 194});
    for (uint32_t code : {KEN_DETAILS_CHILD_KIND, KEN_DETAILS_CHILD_LEVEL, KEN_DETAILS_CHILD_SECTOR})
        KenMakeText(m_frameId, code, -1, PLACEHOLDER_TEXT);
    for (uint32_t i = 0; i < SKILLS; ++i)
        if (auto* display = CtlInstanceCreateChild<CSkillDisplay>(m_frameId, KEN_STYLE_CHILD,
                                                                  KEN_DETAILS_CHILD_SKILL_FIRST + i, nullptr))
            display->SetSize(SKILL_SIZE);
    // Refresh finds its targets by child code, so it has to come after they are made.
    Refresh();
}

void CPetDetails::OnDestroy() {
    if (m_character)
        m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
    m_character = nullptr;
}

// The character shown is the pet, and the kennel belongs to its master. A missing character or
// master gives null, which callers must allow for.
CharClient::CKennel* CPetDetails::Kennel() const {
    CharClient::CCharacter* master = m_character ? m_character->GetMaster() : nullptr;
    return master ? master->GetKennel() : nullptr;
}

void CPetDetails::OnCharacterDestroyed(CharClient::CCharacter* character) {
    if (character != m_character)
        return;
    // The notification is removed and m_character cleared before FrameDestroy, so that OnDestroy
    // does not remove it a second time.
    m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
    m_character = nullptr;
    FrameDestroy(m_frameId);
}

void CPetDetails::Refresh() {
    const auto child = [&](uint32_t code) { return FrameGetChild(m_frameId, code); };
    if (!m_character)
        return;
    const char16_t* name = m_character->GetName();
    // CtlTextSetCodedText takes coded text, so the plain name goes through UiLiteral first, with
    // an empty string for a missing name.
    CtlTextSetCodedText(child(KEN_DETAILS_CHILD_NAME), UiLiteral(name ? name : u"").Data());
    const CharClient::CCoreStats* stats = m_character->GetCoreStats();
    SetNumberText(child(KEN_DETAILS_CHILD_LEVEL), LEVEL_TEXT, stats ? stats->GetLevel() : 0);
    // The companion of the slot that is out: its first portrait and its
    // species' kind (the placeholder without a species).
    CharClient::CKennel* kennel = Kennel();
    // Without a kennel an empty record goes through the same calls, so the portrait, kind and
    // skills of an earlier refresh are replaced rather than left standing.
    const CharClient::KennelRecord companion = kennel ? kennel->GetActiveCompanionDef() : CharClient::KennelRecord{};
    const CharClient::KennelCompanionLook look = KenCompanionLook(companion);
    if (auto* portrait = static_cast<SimpleImage*>(FrameGetInstance(child(KEN_DETAILS_CHILD_PORTRAIT))))
        portrait->SetTexture(CtlArtFileName(KenPortraitFile(companion, false)).chars);
    CtlTextSetCodedText(child(KEN_DETAILS_CHILD_KIND),
                        TextEncodeStr(look.hasSpecies ? KenSpeciesKindText(look.speciesFlags) : PLACEHOLDER_TEXT).words);
    // The special skill and the three weapon skills of the companion (none
    // without its record in the content).
    const void* skills[SKILLS];
    KenCompanionSkills(kennel, companion, skills);
    for (uint32_t i = 0; i < SKILLS; ++i)
        if (auto* display = static_cast<CSkillDisplay*>(FrameGetInstance(child(KEN_DETAILS_CHILD_SKILL_FIRST + i))))
            display->SetSkill(skills[i], m_character);
    for (uint32_t attribute = 1; attribute <= ATTRIBUTES; ++attribute)
        SetNumberText(child(KEN_DETAILS_CHILD_ATTRIBUTE_FIRST + 2 * (attribute - 1) + 1), VALUE_TEXT,
                      stats ? stats->GetAttributeValue(attribute) : 0);
}

// The rename is for the slot that is out now; a details frame left over
// from a pet the server swapped away opens nothing.
void CPetDetails::Rename() {
    CharClient::CKennel* kennel = Kennel();
    // The rename goes by slot and not by character, so the pet in the active slot must still be
    // this one before the slot number is passed on.
    if (!kennel || kennel->GetActiveRangerPetCharacter() != m_character)
        return;
    if (CDialogManager* dialogs = DialogManagerGet()) {
        ScnDialogArgs args;
        args.a = kennel->GetActiveEquipSlot();
        (void)dialogs->Open(KEN_RENAME_OPEN_SLOT, args);
    }
}

void CPetDetails::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = DETAILS_SIZE; }

void CPetDetails::OnArrange(FrameArrangeRecord* record) {
    const auto child = [&](uint32_t code) { return FrameGetChild(m_frameId, code); };
    // y grows upward, so top and line start at the upper edge and count down. With content of 295
    // by 275 at the origin, the name sits at y 251, the divider at 243, the portrait from 134 to
    // 234, the kind at 114 and the level at 94. The attributes begin at x 115 and run from y 198
    // down to 45, just clear of the skills, which end at 40. A change to one height can upset
    // this.
    const Rect2f r = record->content;
    const float w = r.x1 - r.x0;
    float top = r.y1;
    FrameSetPosSize(child(KEN_DETAILS_CHILD_RENAME), Coord2f{r.x0, top - 25}, Coord2f{25, 38 * 25 / 38.0f});
    FrameSetPosSize(child(KEN_DETAILS_CHILD_NAME), Coord2f{r.x0 + 30, top - NAME_HEIGHT}, Coord2f{w - 30, NAME_HEIGHT});
    top -= NAME_HEIGHT + 2;
    FrameSetPosSize(child(KEN_DETAILS_CHILD_DIVIDER), Coord2f{r.x0, top - 6}, Coord2f{w, 6});
    top -= 15;
    const float portrait = 100;
    FrameSetPosSize(child(KEN_DETAILS_CHILD_PORTRAIT), Coord2f{r.x0, top - portrait}, Coord2f{portrait, portrait});
    // The kind and level lines may reach into the gap before the attributes.
    const float lineWidthUnder = portrait + 14;
    FrameSetPosSize(child(KEN_DETAILS_CHILD_KIND), Coord2f{r.x0, top - portrait - 20}, Coord2f{lineWidthUnder, LINE_HEIGHT});
    FrameSetPosSize(child(KEN_DETAILS_CHILD_LEVEL), Coord2f{r.x0, top - portrait - 40}, Coord2f{lineWidthUnder, LINE_HEIGHT});
    // The sector text is created with the others but kept hidden here.
    FrameShow(child(KEN_DETAILS_CHILD_SECTOR), false);
    ArrangeSkills(r);
    const float left = r.x0 + portrait + 15, lineWidth = r.x1 - left;
    float line = top;
    FrameSetPosSize(child(KEN_DETAILS_CHILD_HEADING), Coord2f{left, line - LINE_HEIGHT}, Coord2f{lineWidth, LINE_HEIGHT});
    line -= LINE_HEIGHT + 2;
    for (uint32_t attribute = 1; attribute <= ATTRIBUTES; ++attribute, line -= LINE_HEIGHT) {
        const uint32_t code = KEN_DETAILS_CHILD_ATTRIBUTE_FIRST + 2 * (attribute - 1);
        FrameSetPosSize(child(code), Coord2f{left, line - LINE_HEIGHT}, Coord2f{lineWidth * 0.7f, LINE_HEIGHT});
        FrameSetPosSize(child(code + 1), Coord2f{left + lineWidth * 0.7f, line - LINE_HEIGHT},
                        Coord2f{lineWidth * 0.3f, LINE_HEIGHT});
    }
}

void CPetDetails::ArrangeSkills(const Rect2f& r) {
    // The row stands on the bottom edge: with 40 for a skill and 18 between two, the four begin at
    // 0, 58, 116 and 174 from r.x0.
    for (uint32_t i = 0; i < SKILLS; ++i)
        FrameSetPosSize(FrameGetChild(m_frameId, KEN_DETAILS_CHILD_SKILL_FIRST + i),
                        Coord2f{r.x0 + i * (SKILL_SIZE + SKILL_GAP), r.y0}, Coord2f{SKILL_SIZE, SKILL_SIZE});
}

void CPetDetails::OnFrameMsg(uint32_t msgId, void* in, void*) {
    // The cast below holds for a notify message alone, so the message id is tested first.
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    if (record->childCode == KEN_DETAILS_CHILD_RENAME && record->notifyId == 3)
        Rename();
}

}  // namespace Ui
