// The notice of a companion unlocked (dialog 7) and the kennel's skill
// displays.

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Kennel/KenDialog.h"
#include "Vara/Ui/Widgets/Skill/SkillImage.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFactText.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkill.h"

namespace Ui {

namespace KenUnlockedFile {

constexpr Coord2f NOTICE_SIZE{400, 350};
constexpr uint32_t NOTICE_TITLE_TEXT = 142903, NOTICE_SPECIAL_TEXT = 143103, NOTICE_QUESTION_TEXT = 102475;
constexpr uint32_t NOTICE_SWAP_TEXT = 47921, NOTICE_CLOSE_TEXT = 49370;
constexpr uint32_t NOTICE_PLACEHOLDER_TEXT = 49800;
constexpr uint32_t NOTICE_DIVIDER_FILE = 0x302E8;
constexpr Coord2f NOTICE_PORTRAIT_ART{256, 256};
// A 101 x 98 cut of the 256 x 256 portrait art.
constexpr Rect2f NOTICE_PORTRAIT_RECT{72, 80, 173, 178};
constexpr uint32_t NOTICE_SWAP_STYLES = 0x430;
constexpr uint32_t SKILL_DISPLAY_INPUT = 0x100;
constexpr uint32_t SKILL_DISPLAY_CHILD_IMAGE = 0, SKILL_DISPLAY_CHILD_TOOLTIP = 1;

// A child that doesn't exist is skipped and leaves the area alone. The area goes on by pointer
// because OnArrange hands the same one from piece to piece.
void NoticePlace(uint32_t frame, uint32_t flags, Rect2f* area) {
    if (frame)
        FrameSetMargins(frame, flags, area, nullptr);
}

}  // namespace KenUnlockedFile
using namespace KenUnlockedFile;

// The lookup's result is dropped: a caller tests the field it needs, such as speciesNameText or
// hasSpecies, and has a fallback for each. An empty record gives the default look.
CharClient::KennelCompanionLook KenCompanionLook(const CharClient::KennelRecord& companion) {
    CharClient::KennelCompanionLook look;
    if (companion)
        (void)CharClient::CharCliGetKennelContent().GetCompanionLook(companion.id, &look);
    return look;
}

// Water is tested first, so land matters only for a species that also has water: both flags give
// amphibious, water alone aquatic, and a species with neither flag counts as terrestrial.
uint32_t KenSpeciesKindText(uint32_t speciesFlags) {
    constexpr uint32_t AMPHIBIOUS = 142985, AQUATIC = 143102, TERRESTRIAL = 143094;
    if (!(speciesFlags & CharClient::CHAR_KENNEL_SPECIES_WATER))
        return TERRESTRIAL;
    return speciesFlags & CharClient::CHAR_KENNEL_SPECIES_LAND ? AMPHIBIOUS : AQUATIC;
}

// Null when there is no context, no controlled character or no kennel. Ask for it at each use
// instead of keeping it, since the character can change or leave.
CharClient::CKennel* KenControlledKennel() {
    CharClient::CContext* chars = CharClientContext();
    CharClient::CCharacter* character = chars ? chars->GetControlledCharacter() : nullptr;
    return character ? character->GetKennel() : nullptr;
}

// The caller must give room for four pointers. All are cleared first, so a missing kennel,
// companion or content record leaves nulls that can be tested one by one. The first one is the
// skill the notice names in its special line.
void KenCompanionSkills(const CharClient::CKennel* kennel, const CharClient::KennelRecord& companion,
                        const void* out[4]) {
    for (uint32_t i = 0; i < 4; ++i)
        out[i] = nullptr;
    if (kennel && companion && CharClient::CharCliGetKennelContent().GetCompanionRecord(companion.id))
        (void)kennel->GetPetSkills(companion, &out[0], &out[1], &out[2], &out[3]);
}

// An empty record and a look without that portrait both give the empty picture, so the result can
// be used as a file without a test.
uint32_t KenPortraitFile(const CharClient::KennelRecord& companion, bool second) {
    if (!companion)
        return KEN_PORTRAIT_EMPTY;
    const CharClient::KennelCompanionLook look = KenCompanionLook(companion);
    const uint32_t file = look.portraits[second ? 1 : 0];
    return file ? file : KEN_PORTRAIT_EMPTY;
}

// ---- a skill display ----

void KenSkillDisplayProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSkillDisplay>::Proc(hdr, in, out);
}

void CSkillDisplay::OnCreate(void*) {
    CtlCreateParam param{nullptr, 0};
    const uint32_t image = FrameCreate(m_frameId, 0x130 | FRAME_STYLE_INSTANCE_PRESET, SKILL_DISPLAY_CHILD_IMAGE,
                                       SkillImageProc, &param);
    // The image takes no mouse input, so the pointer is the display's own and OnFrameMsg can drive
    // both the highlight and the tooltip.
    FrameSetMouseInput(image, 0);
    FrameSetMouseInput(m_frameId, SKILL_DISPLAY_INPUT);
}

void CSkillDisplay::OnDestroy() {
    // The character would otherwise go on notifying a display that is gone.
    if (m_character)
        m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
    m_character = nullptr;
}

// Changes the registration only when the character does, so repeated calls with the same one don't
// add a second. The character may be null, and the tooltip then uses the controlled one. The skill
// is kept as a bare pointer that this class doesn't free, and null clears it.
void CSkillDisplay::SetSkill(const void* skillDef, CharClient::CCharacter* character) {
    if (m_character != character) {
        if (m_character)
            m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
        m_character = character;
        if (m_character)
            m_character->AddNotify(static_cast<CharClient::ICharacterNotify*>(this));
    }
    m_skill = skillDef;
    if (auto* image = static_cast<SkillImage*>(FrameGetInstance(FrameGetChild(m_frameId, SKILL_DISPLAY_CHILD_IMAGE))))
        image->SetSkill(skillDef, false);
}

void CSkillDisplay::SetSize(float size) {
    m_size = size;
    // OnMeasure answers with m_size, so the old measure no longer holds once it changes.
    FrameInvalidateMeasure(m_frameId);
}

void CSkillDisplay::OnCharacterDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(m_character == character, "m_character == character");
    if (character != m_character)
        return;
    m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
    // From here the tooltip falls back to the controlled character, and OnDestroy has nothing left
    // to unregister.
    m_character = nullptr;
}

void CSkillDisplay::Tooltip(bool shown) {
    // The old tooltip is closed first in every case: this ends it when the pointer leaves, and
    // frees the child code before a new one is made under it.
    if (const uint32_t old = FrameGetChild(m_frameId, SKILL_DISPLAY_CHILD_TOOLTIP))
        FrameClose(old);
    if (!shown || !m_skill)
        return;
    CharClient::CCharacter* character = m_character;
    // The notice sets its skills without a character, so its tooltips are described for whoever is
    // controlled at the moment of hovering. Without a context this stays null and is passed on as
    // such.
    if (!character)
        if (CharClient::CContext* context = CharClientContext())
            character = context->GetControlledCharacter();
    const uint32_t tooltip =
        CtlTooltipCreateContent(m_frameId, SKILL_DISPLAY_CHILD_TOOLTIP, CtlTooltipContent{0, TtSkillProc, nullptr});
    if (TtSkill* content = TtSkillGet(CtlTooltipGetContentFrame(tooltip)))
        content->SetSkillDef(character, m_skill);
}

void CSkillDisplay::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{m_size, m_size}; }

void CSkillDisplay::OnArrange(FrameArrangeRecord* record) {
    FrameSetRect(FrameGetChild(m_frameId, SKILL_DISPLAY_CHILD_IMAGE), record->content);
}

void CSkillDisplay::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_MOUSE_OVER)
        return;
    const bool over = CtlMsgUnsigned(in) != 0;
    // A display without a skill doesn't light up. The tooltip call below still runs, because it
    // also closes what an earlier hover opened.
    if (auto* image = static_cast<SkillImage*>(FrameGetInstance(FrameGetChild(m_frameId, SKILL_DISPLAY_CHILD_IMAGE))))
        image->SetHovering(over && m_skill);
    Tooltip(over);
}

// ---- the notice ----

void KenCompanionUnlockedProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCompanionUnlockedNotice>::Proc(hdr, in, out);
}

void CCompanionUnlockedNotice::OnCreate(void*) {
    // The backdrop belongs to the surrounding dialog, so it is set only when the parent really is
    // one; under another parent the notice still works.
    if (const uint32_t dialog = FrameGetParent(m_frameId); dialog && FrameHasClass(dialog, CtlDialogProc)) {
        CtlDialogSetBackgroundBase(dialog, 3);
        CtlDialogSetBackgroundWipe(dialog, 0);
        CtlDialogSetBackgroundMask(dialog, 2);
        CtlDialogSetBackgroundMask2(dialog, 1);
    }
    KenMakeText(m_frameId, KEN_UNLOCKED_CHILD_TITLE, 11, NOTICE_PLACEHOLDER_TEXT);
    if (auto* divider =
            CtlInstanceCreateChild<SimpleImage>(m_frameId, KEN_STYLE_CHILD, KEN_UNLOCKED_CHILD_DIVIDER, nullptr))
        divider->SetImage(CtlArtFileName(NOTICE_DIVIDER_FILE).chars, Coord2f{1024, 16}, Rect2f{0, 5, 1024, 11});
    // Sets the art's size and the cut; SetCompanion later passes a file name alone, and this first
    // picture gives way to the companion's portrait.
    if (auto* portrait = CtlInstanceCreateChild<SimpleImage>(m_frameId, 0, KEN_UNLOCKED_CHILD_PORTRAIT, nullptr))
        portrait->SetImage(CtlArtFileName(NOTICE_DIVIDER_FILE).chars, NOTICE_PORTRAIT_ART, NOTICE_PORTRAIT_RECT);
    // The four displays have consecutive child codes, which SetCompanion and OnArrange rely on to
    // reach them by index.
    for (uint32_t i = 0; i < 4; ++i)
        FrameCreate(m_frameId, KEN_STYLE_CHILD, KEN_UNLOCKED_CHILD_SKILL_FIRST + i, KenSkillDisplayProc, nullptr);
    KenMakeText(m_frameId, KEN_UNLOCKED_CHILD_KIND, 4, 0);
    KenMakeText(m_frameId, KEN_UNLOCKED_CHILD_SPECIAL, 4, 0);
    KenMakeText(m_frameId, KEN_UNLOCKED_CHILD_DESCRIPTION, 5, 0);
    const uint32_t question = KenMakeText(m_frameId, KEN_UNLOCKED_CHILD_QUESTION, -1, NOTICE_QUESTION_TEXT);
    CtlTextSetDrawFlags(question, 2);
    TArray<char16_t> label;
    TextSetBufferStr(&label, NOTICE_SWAP_TEXT);
    FrameCreate(m_frameId, NOTICE_SWAP_STYLES, KEN_UNLOCKED_CHILD_SWAP, CtlBtnNormalProc, label.Data());
    TextSetBufferStr(&label, NOTICE_CLOSE_TEXT);
    FrameCreate(m_frameId, KEN_STYLE_CHILD, KEN_UNLOCKED_CHILD_CLOSE, CtlBtnNormalProc, label.Data());
}

void CCompanionUnlockedNotice::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    if (hdr->msgId != KEN_MSG_SET_COMPANION)
        return;
    CharClient::KennelRecord companion;
    // The message's pointer argument is the companion's id itself and must not be dereferenced.
    const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
    // Zero or an id without content leaves the notice as it was, so SetCompanion is reached with a
    // record that was found.
    if (!id || !CharClient::CharCliGetKennelContent().FindCompanion(id, &companion)) {
        ASSERTMSG(false, "m_companionDef");
        return;
    }
    SetCompanion(companion);
}

// A companion whose content record has no species shows the placeholders
// rather than stopping the game.
void CCompanionUnlockedNotice::SetCompanion(const CharClient::KennelRecord& companion) {
    const auto child = [&](uint32_t code) { return FrameGetChild(m_frameId, code); };
    m_companion = companion;
    const CharClient::KennelCompanionLook look = KenCompanionLook(companion);
    // The kennel may have gone while the notice stayed open.
    const void* skills[4];
    // Without a kennel all four skills are null: the displays are emptied and the special line
    // gets its placeholder.
    KenCompanionSkills(KenControlledKennel(), companion, skills);
    for (uint32_t i = 0; i < 4; ++i)
        if (auto* display = static_cast<CSkillDisplay*>(FrameGetInstance(child(KEN_UNLOCKED_CHILD_SKILL_FIRST + i))))
            display->SetSkill(skills[i], nullptr);
    TArray<char16_t> line;
    // A text id of zero means the look has no species name, and the title is then built around the
    // placeholder.
    const TextCoded species = look.speciesNameText ? TextEncodeStr(look.speciesNameText) : TextEncodeStr(NOTICE_PLACEHOLDER_TEXT);
    TextSetBufferStrWithParams(&line, NOTICE_TITLE_TEXT, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, species)});
    CtlTextSetCodedText(child(KEN_UNLOCKED_CHILD_TITLE), line.Data());
    if (auto* portrait = static_cast<SimpleImage*>(FrameGetInstance(child(KEN_UNLOCKED_CHILD_PORTRAIT))))
        portrait->SetTexture(CtlArtFileName(KenPortraitFile(companion, false)).chars);
    // Tests hasSpecies and not the flags, because KenSpeciesKindText would call a companion with
    // no flags terrestrial.
    CtlTextSetCodedText(child(KEN_UNLOCKED_CHILD_KIND),
                        TextEncodeStr(look.hasSpecies ? KenSpeciesKindText(look.speciesFlags) : NOTICE_PLACEHOLDER_TEXT).words);
    // Each branch writes the line, so a notice filled a second time doesn't keep the first
    // companion's skill name.
    if (skills[0]) {
        TextSetBufferStrWithParams(&line, NOTICE_SPECIAL_TEXT, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, SdSkillName(skills[0]))});
        CtlTextSetCodedText(child(KEN_UNLOCKED_CHILD_SPECIAL), line.Data());
    } else {
        CtlTextSetCodedText(child(KEN_UNLOCKED_CHILD_SPECIAL), TextEncodeStr(NOTICE_PLACEHOLDER_TEXT).words);
    }
    CtlTextSetCodedText(child(KEN_UNLOCKED_CHILD_DESCRIPTION),
                        look.descriptionText ? TextEncodeStr(look.descriptionText).words : u"");
    // The new words can differ in size from the old ones, so the pieces are placed again.
    FrameInvalidateArrange(m_frameId);
}

// The kennel may have gone while the notice stayed open (the character
// left the map): the notice then only closes.
void CCompanionUnlockedNotice::Swap() {
    // The kennel is looked up at the click, and the request's result is not waited for: the notice
    // closes either way.
    if (CharClient::CKennel* kennel = KenControlledKennel())
        (void)kennel->RequestPetSwapForced();
    FrameClose(m_frameId);
}

void CCompanionUnlockedNotice::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = NOTICE_SIZE; }

// y grows upward: the top of the area is its y1.
void CCompanionUnlockedNotice::OnArrange(FrameArrangeRecord* record) {
    // Placed from the top down, with r as what is left of the notice. The order of the calls is
    // the layout: moving one shifts the pieces placed after it.
    const auto child = [&](uint32_t code) { return FrameGetChild(m_frameId, code); };
    constexpr uint32_t LEFT_TOP = 0x114, FILL_TOP = 0x130, LEFT_TOP_ACROSS = 0x94, RIGHT_BOTTOM = 0x89,
                       LEFT_BOTTOM = 0x85;
    Rect2f r = record->content;
    NoticePlace(child(KEN_UNLOCKED_CHILD_TITLE), LEFT_TOP, &r);
    NoticePlace(child(KEN_UNLOCKED_CHILD_DIVIDER), FILL_TOP, &r);
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &r, 20);
    // A copy for the row of the portrait and the column beside it. What is cut from s doesn't
    // touch r, so r still starts at the top of the row afterwards.
    Rect2f s = r;
    NoticePlace(child(KEN_UNLOCKED_CHILD_PORTRAIT), LEFT_TOP_ACROSS, &s);
    FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &s, 22);
    NoticePlace(child(KEN_UNLOCKED_CHILD_KIND), LEFT_TOP, &s);
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &s, 4);
    NoticePlace(child(KEN_UNLOCKED_CHILD_SPECIAL), LEFT_TOP, &s);
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &s, 10);
    for (uint32_t i = 0; i < 4; ++i) {
        NoticePlace(child(KEN_UNLOCKED_CHILD_SKILL_FIRST + i), LEFT_TOP_ACROSS, &s);
        // Three gaps of 10 between four displays, and none after the last.
        if (i < 3)
            FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &s, 10);
    }
    // Since r was not cut along with s, the height of the whole row is taken off here by hand. A
    // taller portrait or skill row needs a larger number, or the description would run into it.
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &r, 112);
    NoticePlace(child(KEN_UNLOCKED_CHILD_DESCRIPTION), LEFT_TOP, &r);
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &r, 35);
    // Close is placed before swap from the same corner, so close has the outer place and swap the
    // one beside it.
    NoticePlace(child(KEN_UNLOCKED_CHILD_CLOSE), RIGHT_BOTTOM, &r);
    NoticePlace(child(KEN_UNLOCKED_CHILD_SWAP), RIGHT_BOTTOM, &r);
    // Lifts the question 10 above the line the buttons stand on.
    FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &r, 10);
    NoticePlace(child(KEN_UNLOCKED_CHILD_QUESTION), LEFT_BOTTOM, &r);
}

void CCompanionUnlockedNotice::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    // Other notifications from the children are ignored; the child code then tells the two buttons
    // apart.
    if (record->notifyId != CTL_BTN_NOTIFY_CLICKED)
        return;
    if (record->childCode == KEN_UNLOCKED_CHILD_SWAP)
        Swap();
    else if (record->childCode == KEN_UNLOCKED_CHILD_CLOSE)
        FrameClose(m_frameId);
}

}  // namespace Ui
