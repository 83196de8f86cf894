// A trait as a buff skill (the wrapper's records in the content arena), the
// trait button and its tooltip, and the trait unlock and preview dialogs,
// over the real character client and a content pack of three traits and
// the ranger's two trait lines.

#include <gtest/gtest.h>

#include <string>

#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Input/Input.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/CharMiscRules.h"
#include "Vara/Char/Cli/CharCliBuild.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/Trait/TraitWrapper.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFactText.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkill.h"
#include "Vara/Ui/Widgets/Trait/TraitUnlock.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "Vara/World/Item/ItemConst.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/Char/Cli/CharCliBuildContent.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"
#include "tests/Vara/Ui/Widgets/Trait/TraitTestContent.h"

namespace trait_unlock_test {

using namespace Ui;
using namespace ContentSchema;
namespace WL = TraitWrapperLayout;

using namespace trait_test;
// One fixture builds the texts, the content pack and a level 30 ranger, and the tests drive frames
// through the messages and setters the game uses. Data runs from a trait record through a
// wrapper's arena records to the tooltip that shows them, so the record tests come first and the
// button and dialog tests build on them. The helpers share m_frame, which holds the frame under
// test. After a change, Update or Step has to run before pieces, children or rectangles are read
// back.
constexpr uint32_t HERO = 40;
constexpr uint32_t NAME_OWNER = 9005;

// Puts the local character client on top of the UI control fixture, so a frame can ask for the
// hero's profession and level while it is drawn. Tests start from the level 30 ranger and lower or
// replace what they need.
class TraitUnlockTest : public CharCliLocalOn<UiCtlTest> {
protected:
    // The order matters: content support starts before the base fixture, the arena exists before
    // the pack is written, and the hero gets a profession once the content describing it is there.
    void SetUp() override {
        ContentTestStartup();
        CharCliLocalOn<UiCtlTest>::SetUp();
        // The ids stored below reach 530904, so the text limit is set before the first of them.
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        // The wrappers' records refer to one another by arena offset, so without the arena none of
        // the record tests could resolve a buff or an effect.
        ASSERT_TRUE(ContentArenaStartup());
        // Texts with a placeholder are templates the dialogs fill with another text: 300442 with
        // "Quick Strike" reads "Learn Quick Strike", and 48288 with 30 reads "Needs level 30".
        for (const auto& [id, text] : std::initializer_list<std::pair<uint32_t, const char16_t*>>{
                 {NAME_STRIKE, u"Quick Strike"}, {TEXT_STRIKE, u"Strikes faster."}, {NAME_BORROWED, u"Borrowed"},
                 {300442, u"Learn %str1%"}, {300449, u"Tier: %str1%"}, {300451, u"Line: %str1%"},
                 {49787, u"%str1%"}, {49800, u""}, {191358, u"Adept"}, {530904, u"Skirmishing"},
                 {300439, u"Not yet unlocked"}, {48288, u"Needs level %num1%"}, {NAME_OWNER, u"Hunter"}})
            m_strings.Set(0, id, text);
        WriteContent();
        hero = JoinLocalPlayer(1, HERO);
        ASSERT_NE(hero, nullptr);
        stats = hero->CreateCoreStats();
        ASSERT_NE(stats, nullptr);
        stats->SetProfession(RANGER);
        // Level 30 is the lowest at which the tests expect a tier 1 trait to be unlockable; the
        // disabled-button test drops the hero to 29.
        ASSERT_TRUE(stats->SetLevel(30));
    }
    // Takes things down from the top: the frame first, then the client it reads from, then the
    // content and its archive, and the job manager last.
    void TearDown() override {
        // A test may already have destroyed its frame or never made one, so the handle is checked
        // rather than destroyed outright.
        FrameDestroyIfValid(m_frame);
        Update();
        CharCliLocalOn<UiCtlTest>::TearDown();
        ContentReleaseCommon();
        // The file layer's default is cleared before the reference goes, so it is not left
        // pointing at a released archive.
        FileSetDefaultArchive(nullptr);
        // The archive is null when SetUp stopped before writing the content, or when the writing
        // failed.
        if (m_archive)
            m_archive->Release();
        JmShutdown();
    }

    // Writes the pack under the fixture's own root folder and keeps the archive for TearDown to
    // release.
    void WriteContent() {
        m_archive = TraitTestWriteContent(m_root + "/TraitContent.dat");
        ASSERT_NE(m_archive, nullptr);
    }
    // Tests compare the returned address itself, which works because a wrapper, button or dialog
    // hands back the same record pointer it was given.
    static const void* Trait(uint32_t id) { return ContentContext()->FindByDataId(BS::CONTENT_TYPE_TRAIT, id); }
    // Reads one little-endian word at a byte offset, not a word index, so offset 20 is the sixth
    // word.
    static uint32_t At(const void* record, uint32_t offset) {
        return BytesLoadLe32(static_cast<const uint8_t*>(record) + offset);
    }
    // Matches the art in the first file slot; the mask sits in the second. The loop serves to
    // learn the layer, and the pointer handed out comes from CtlArtFindPiece. Null means the art
    // is not drawn, which several tests expect. Look a piece up again after an Update instead of
    // keeping the old pointer.
    static const CtlArtPiece* Find(uint32_t frame, uint32_t file) {
        for (const CtlArtPiece& p : Pieces(frame))
            if (p.files[0] == file)
                return CtlArtFindPiece(frame, p.layer, file);
        return nullptr;
    }
    // Runs the decoder first, because a text frame holds coded text until then. An empty result
    // becomes an empty literal, since a string cannot be built from a null pointer.
    std::u16string Text(uint32_t frame) {
        Decode();
        TArray<char16_t> out;
        CtlTextGetDecodedText(frame, &out);
        return std::u16string(out.Count() ? out.Data() : u"");
    }
    // Makes the button at 100, 100 with sides of 60, so it covers 100 to 160 both ways; the mouse
    // test's point 130, 130 is its middle.
    TraitUnlockEntry* Entry() {
        m_frame = FrameCreate(m_parent, 0, 4, TraitUnlockEntryProc, nullptr);
        FrameSetPosSize(m_frame, Coord2f{100, 100}, Coord2f{60, 60});
        Update();
        return TraitUnlockEntryGet(m_frame);
    }
    // Creates the dialog on the first call and refills the same one afterwards. A test that
    // destroys the dialog itself must set m_frame to 0, or the next call would send to a dead
    // frame.
    TraitUnlock* Unlock(const void* trait) {
        if (!m_frame)
            m_frame = CtlDialogCreate(m_parent, 4, TRAIT_UNLOCK_DIALOG, 0, TraitUnlockProc, nullptr);
        FrameSetPosSize(m_frame, Coord2f{100, 100}, Coord2f{440, 420});
        // The message's argument is the trait pointer itself, not a pointer to it; the cast is
        // there because message arguments are not const.
        FrameSendMsg(m_frame, TRAIT_UNLOCK_MSG_SET_TRAIT, const_cast<void*>(trait), nullptr);
        // The dialog draws its page once it has come in.
        for (int i = 0; i < 4; ++i)
            Step(0.1f);
        // The TraitUnlock object belongs to the page frame inside the dialog, not to m_frame.
        return static_cast<TraitUnlock*>(FrameGetInstance(CtlDialogGetPageFrame(m_frame)));
    }
    uint32_t UnlockChild(uint32_t code) const { return FrameGetChild(CtlDialogGetPageFrame(m_frame), code); }

    // Comes from the character client; TearDown does not release it or the stats below.
    CharClient::CCharacter* hero = nullptr;
    CharClient::CCoreStats* stats = nullptr;
    IFileSystem* m_archive = nullptr;
    // Zero means no frame yet, and Unlock relies on that to decide whether to create one.
    uint32_t m_frame = 0;
};

// One wrapper goes through all the rows, so each row also proves that SetTrait clears what the row
// before left behind. The plain trait follows the strike trait and must give the same values as no
// trait at all.
TEST_F(TraitUnlockTest, TheWrapperFillsTheSkillBuffAndEffectRecordsFromTheTraitAndItsFirstFact) {
    const struct {
        const char* what;
        uint32_t trait;
        uint32_t kind1, kind2, extra, icon, lead1, lead2, category, type, stacking, modifiers, parameter0,
            effectDef, effectPoint, effectText;
        uint32_t descriptionName;
    } cases[] = {
        // No trait: the construction values.
        {"none", 0, 10, 7, 0, 0, 0, 0, 2, 59, 11, 0, 0, 0, 0, 0, 0},
        {"own fields and a buff fact", TRAIT_STRIKE, 3, 4, 5, ICON_STRIKE, 0x10, 6, 0, 47, 1, 2, 100, 77, 0x55667788,
         NAME_STRIKE, NAME_STRIKE},
        {"nothing of its own", TRAIT_PLAIN, 10, 7, 0, 0, 0, 0, 2, 59, 11, 0, 0, 0, 0, 0, 0},
        // A fact of another kind lends its icon and description, no buff.
        {"borrowed from the fact", TRAIT_BORROWED, 3, 4, 5, ICON_BORROWED, 0, 0, 2, 59, 11, 0, 0, 0, 0, NAME_BORROWED,
         NAME_BORROWED},
        // A kind-1 fact whose skill has no buff block counts as another kind.
        {"a buff fact without a buff", TRAIT_ALONE, 3, 4, 5, 0, 0, 0, 2, 59, 11, 0, 0, 0, 0, 0, 0},
    };
    TraitWrapper wrapper;
    // The checks below resolve records by arena offset, so they mean nothing if the wrapper's
    // block lies elsewhere.
    ASSERT_TRUE(wrapper.InArena());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wrapper.SetTrait(c.trait ? Trait(c.trait) : nullptr);
        EXPECT_EQ(wrapper.GetTrait(), c.trait ? Trait(c.trait) : nullptr);
        const void* skill = wrapper.GetSkillDef();
        EXPECT_EQ(At(skill, RECORD_TYPE), 47u);
        EXPECT_EQ(At(skill, WL::SKILL_KIND_1), c.kind1);
        EXPECT_EQ(At(skill, WL::SKILL_KIND_2), c.kind2);
        EXPECT_EQ(At(skill, WL::SKILL_EXTRA), c.extra);
        // The two fixed fields hold 1 and 25 whatever the trait, even with none set.
        EXPECT_EQ(At(skill, WL::SKILL_FIXED_1), 1u);
        EXPECT_EQ(At(skill, WL::SKILL_FIXED_2), 25u);
        // Read as every content reader reads a skill: by its arena offset.
        const char16_t* icon = ItemConstRecordText(skill, SKILL_ICON_FILE);
        // The record holds a file name while the table holds a file id, so the id is turned into a
        // name first. A missing icon counts as an empty text.
        EXPECT_EQ(icon ? std::u16string(icon) : u"", c.icon ? std::u16string(CtlArtFileName(c.icon).chars) : u"");
        const uint8_t* description = SdSkillDescription(skill);
        EXPECT_EQ(description ? BytesLoadLe32(description + DESCRIPTION_NAME_TEXT) : 0u, c.descriptionName);
        // The skill's buff slot names the wrapper's buff record, which
        // names the parameter block and the effect record.
        const uint8_t* buff = ContentArenaRange(At(skill, SKILL_BUFF), WL::BUFF_BYTES);
        // A failure here ends the test, because the reads below go through this pointer.
        ASSERT_EQ(buff, wrapper.GetBuff());
        EXPECT_EQ(ContentArenaRange(At(buff, WL::BUFF_PARAMETERS), WL::PARAMETER_BYTES), wrapper.GetParameters());
        EXPECT_EQ(ContentArenaRange(At(buff, WL::BUFF_EFFECT), WL::EFFECT_BYTES), wrapper.GetEffect());
        EXPECT_EQ(At(buff, WL::BUFF_LEAD_1), c.lead1);
        EXPECT_EQ(At(buff, WL::BUFF_LEAD_2), c.lead2);
        EXPECT_EQ(At(buff, WL::BUFF_CATEGORY), c.category);
        EXPECT_EQ(At(buff, WL::BUFF_CONTENT_TYPE), c.type);
        EXPECT_EQ(At(buff, WL::BUFF_STACKING), c.stacking);
        EXPECT_EQ(At(buff, WL::BUFF_MODIFIER_COUNT), c.modifiers);
        EXPECT_EQ(At(buff, WL::BUFF_COUNT), 1u);
        // None of these buff skills lists related skills: the trait's
        // tooltip offers no related-skill page.
        EXPECT_EQ(At(buff, CombatSchema::BUFF_RELATED_SKILLS), 0u);
        EXPECT_EQ(SdSkillRelatedSkills(skill), nullptr);
        EXPECT_EQ(At(wrapper.GetParameters(), 0), c.parameter0);
        // The sixth word shows that the block is carried over beyond its first word: the strike
        // trait's starts at 100, so 105 is expected here. Without a buff both words are 0.
        EXPECT_EQ(At(wrapper.GetParameters(), 20), c.parameter0 ? c.parameter0 + 5 : 0u);
        EXPECT_EQ(At(wrapper.GetEffect(), WL::EFFECT_DEF), c.effectDef);
        EXPECT_EQ(At(wrapper.GetEffect(), WL::EFFECT_POINT), c.effectPoint);
        // The effect's text matches the description's name in all the rows, so the borrowed trait
        // has a text here although its effect definition is 0.
        EXPECT_EQ(At(wrapper.GetEffect(), WL::EFFECT_TEXT), c.effectText);
    }
}

TEST_F(TraitUnlockTest, AWrappersArenaBlockServesTheNextWrapperOnceItGoes) {
    uint32_t first = 0;
    {
        TraitWrapper a;
        // The offset is kept as a number because the wrapper is gone once the scope closes.
        first = ContentArenaOffsetOf(a.GetSkillDef());
    }
    // Marked after the first wrapper has gone and before the second is made, so any growth of the
    // arena would be the second one's doing.
    const uint32_t used = ContentArenaMark();
    TraitWrapper b;
    EXPECT_EQ(ContentArenaOffsetOf(b.GetSkillDef()), first);
    EXPECT_EQ(ContentArenaMark(), used) << "no new block";
    TraitWrapper c;  // two at once: two blocks
    EXPECT_NE(c.GetSkillDef(), b.GetSkillDef());
}

// The line and entry numbers are the caller's cursor: both start at 0, the call moves them on, and
// they must be passed back unchanged. At the end the trait and the line both come back null.
TEST_F(TraitUnlockTest, TheProfessionsLinesOfferTheirTraitsInOrderWithTheirLines) {
    const void* ranger = CharProfessionGetDef(RANGER);
    ASSERT_NE(ranger, nullptr);
    uint32_t line = 0, entry = 0;
    const void* traitLine = nullptr;
    EXPECT_EQ(CharProfessionNextTrait(ranger, &line, &entry, &traitLine), Trait(TRAIT_STRIKE));
    EXPECT_EQ(CharProfessionLineType(traitLine), LINE_TYPE_ART);
    // The second line's empty entry is passed over.
    EXPECT_EQ(CharProfessionNextTrait(ranger, &line, &entry, &traitLine), Trait(TRAIT_BORROWED));
    EXPECT_EQ(CharProfessionLineType(traitLine), LINE_TYPE_NO_ART);
    EXPECT_EQ(CharProfessionNextTrait(ranger, &line, &entry, &traitLine), nullptr);
    EXPECT_EQ(traitLine, nullptr);
    // The cursor goes back to the start so that the null result comes from the missing profession
    // and not from having reached the end. The line argument may be null too.
    line = entry = 0;
    EXPECT_EQ(CharProfessionNextTrait(nullptr, &line, &entry, nullptr), nullptr);
}

// The steps build on one another with a single button: locked without a trait, then a trait, then
// tinted, then locked again over the trait. Locked art replaces the icon, so the lock has to be
// lifted before the icon can be looked for.
TEST_F(TraitUnlockTest, TheButtonDrawsTheIconOrTheLockedArtThroughTheTraitsMask) {
    TraitUnlockEntry* entry = Entry();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(Pieces(m_frame).empty()) << "neither a trait nor locked: nothing";
    entry->SetLocked(true, false);
    Update();
    const CtlArtPiece* locked = Find(m_frame, TraitUnlockArt::LOCKED);
    ASSERT_NE(locked, nullptr) << "locked without a trait: the locked art";
    EXPECT_EQ(locked->files[1], TraitUnlockArt::MASK_SQUARE);
    EXPECT_EQ(locked->kind, 31u) << "not shaded without a trait";
    // The art fills the whole 60 unit button.
    EXPECT_FLOAT_EQ(locked->rect.x1 - locked->rect.x0, 60.0f);
    entry->SetLocked(false, false);
    entry->SetTrait(Trait(TRAIT_STRIKE));
    Update();
    const CtlArtPiece* icon = Find(m_frame, ICON_STRIKE);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->files[1], TraitUnlockArt::MASK_ROUND) << "a trait of kind 2";
    EXPECT_EQ(icon->kind, 31u);
    entry->SetTinted(true);
    Update();
    ASSERT_NE(Find(m_frame, ICON_STRIKE), nullptr);
    EXPECT_EQ(Find(m_frame, ICON_STRIKE)->kind, 33u) << "tinted: shaded";
    EXPECT_NE(Find(m_frame, ICON_STRIKE)->color, 0xFFFFFFFFu) << "in the constant colour";
    // The second argument gives the square mask to the same trait that was drawn through the round
    // one above.
    entry->SetLocked(true, true);
    Update();
    ASSERT_NE(Find(m_frame, TraitUnlockArt::LOCKED), nullptr);
    EXPECT_EQ(Find(m_frame, TraitUnlockArt::LOCKED)->files[1], TraitUnlockArt::MASK_SQUARE) << "the alternate mask";
    EXPECT_EQ(Find(m_frame, ICON_STRIKE), nullptr);
    // At most 60 on each side.
    EXPECT_EQ(FrameMeasure(m_frame, Coord2f{50, 50}).x, 50.0f);
    EXPECT_EQ(FrameMeasure(m_frame, Coord2f{500, 500}).y, 60.0f);
}

TEST_F(TraitUnlockTest, HoverOpensTheTraitsSkillTooltipWithTheLockedLineOnlyForBothBits) {
    TraitUnlockEntry* entry = Entry();
    entry->SetTrait(Trait(TRAIT_STRIKE));
    // The message carries its on or off as a plain value in the pointer argument. The Update after
    // it lets the tooltip be built or left before the test looks.
    const auto hover = [&](bool on) {
        FrameMsgSend(FrameFromId(m_frame), FRAME_MSG_MOUSE_OVER, CtlMsgValue(on ? 1 : 0), nullptr);
        Update();
    };
    hover(true);
    const uint32_t tooltip = FrameGetChild(m_frame, TRAIT_ENTRY_CHILD_TOOLTIP);
    TtTrait* content = TtTraitGet(CtlTooltipGetContentFrame(tooltip));
    ASSERT_NE(content, nullptr);
    // The way down runs from the button to its tooltip, to the tooltip's content, to the skill
    // frame inside it.
    const uint32_t skillFrame = FrameGetChild(content->m_frameId, TT_TRAIT_CHILD_SKILL);
    TtSkill* skill = TtSkillGet(skillFrame);
    ASSERT_NE(skill, nullptr);
    // The tooltip shows the record of its own wrapper, so the two addresses must be equal.
    EXPECT_EQ(skill->GetShownSkill(), content->GetWrapper().GetSkillDef());
    EXPECT_TRUE(FrameTestStyles(skillFrame, TT_SKILL_STYLE_BUFF_BORDER));
    EXPECT_EQ(State(FrameGetChild(skillFrame, TT_SKILL_CHILD_PAGE)).borderType, TT_SKILL_BORDER_BUFF);
    EXPECT_EQ(FrameGetChild(content->m_frameId, TT_TRAIT_CHILD_TEXT), 0u) << "unlocked: no extra line";
    hover(false);
    // Removed by hand so that the next hover has to build a new tooltip, and a line found there
    // cannot be an old one.
    FrameDestroyIfValid(FrameGetChild(m_frame, TRAIT_ENTRY_CHILD_TOOLTIP));
    // Locked alone: no line; locked and bit 2: text 300439.
    for (const bool bit2 : {false, true}) {
        // Locked is the same in both rounds; bit 2 alone decides whether the line appears.
        entry->SetLocked(true, false);
        entry->SetStateBit2(bit2);
        hover(true);
        TtTrait* shown = TtTraitGet(CtlTooltipGetContentFrame(FrameGetChild(m_frame, TRAIT_ENTRY_CHILD_TOOLTIP)));
        ASSERT_NE(shown, nullptr);
        const uint32_t line = FrameGetChild(shown->m_frameId, TT_TRAIT_CHILD_TEXT);
        EXPECT_EQ(line != 0, bit2);
        if (line) {
            EXPECT_EQ(Text(line), u"Not yet unlocked");
        }
        hover(false);
        FrameDestroyIfValid(FrameGetChild(m_frame, TRAIT_ENTRY_CHILD_TOOLTIP));
        Update();
    }
    // Without the hover highlight the amount stays, the tooltip still opens.
    entry->SetHoverMode(false, false);
    hover(true);
    EXPECT_NE(FrameGetChild(m_frame, TRAIT_ENTRY_CHILD_TOOLTIP), 0u);
    // Ten steps of 0.05 make half a second, time in which a hover highlight would have begun to
    // rise.
    for (int i = 0; i < 10; ++i)
        Step(0.05f);
    EXPECT_EQ(entry->GetHover(), 0.0f);
}

// The right button on the trait button turns its open tooltip to the next
// of the buff skill's related skills, after the last back to the first; the
// left button leaves the page as it is.
TEST_F(TraitUnlockTest, ARightPressTurnsTheOpenTooltipsRelatedSkillPage) {
    TraitUnlockEntry* entry = Entry();
    entry->SetTrait(Trait(TRAIT_VARIED));
    FrameMsgSend(FrameFromId(m_frame), FRAME_MSG_MOUSE_OVER, CtlMsgValue(1), nullptr);
    Update();
    TtTrait* content = TtTraitGet(CtlTooltipGetContentFrame(FrameGetChild(m_frame, TRAIT_ENTRY_CHILD_TOOLTIP)));
    ASSERT_NE(content, nullptr);
    TtSkill* skill = TtSkillGet(FrameGetChild(content->m_frameId, TT_TRAIT_CHILD_SKILL));
    ASSERT_NE(skill, nullptr);
    const uint8_t* list = SdSkillRelatedSkills(content->GetWrapper().GetSkillDef());
    // With two related skills, one right press goes from 0 to 1 and the next wraps to 0.
    ASSERT_EQ(SdRelatedSkillCount(list), 2u);
    ASSERT_NE(skill->GetVariantPage(), 0u);
    ASSERT_EQ(skill->GetVariantIndex(), 0u);
    // Sends a press straight to the button's frame, at a point inside it; the button number is all
    // that changes between calls.
    const auto press = [&](uint32_t button) {
        FrameMouseRecord mouse{};
        mouse.button = button;
        mouse.x = 130;
        mouse.y = 130;
        mouse.over = 1;
        FrameMsgSend(FrameFromId(m_frame), FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
        Update();
    };
    press(INPUT_BUTTON_LEFT);
    EXPECT_EQ(skill->GetVariantIndex(), 0u) << "the left button turns nothing";
    press(INPUT_BUTTON_RIGHT);
    EXPECT_EQ(skill->GetVariantIndex(), 1u);
    EXPECT_NE(skill->GetVariantPage(), 0u);
    press(INPUT_BUTTON_RIGHT);
    EXPECT_EQ(skill->GetVariantIndex(), 0u) << "after the last, the first";
    EXPECT_NE(skill->GetVariantPage(), 0u);
    // Without a list (Quick Strike's buff skill has none) a right press
    // leaves the tooltip with its one page.
    FrameMsgSend(FrameFromId(m_frame), FRAME_MSG_MOUSE_OVER, CtlMsgValue(0), nullptr);
    // Destroying the tooltip also ends the content and skill objects found above, so both are
    // fetched again for the new trait.
    FrameDestroyIfValid(FrameGetChild(m_frame, TRAIT_ENTRY_CHILD_TOOLTIP));
    entry->SetTrait(Trait(TRAIT_STRIKE));
    FrameMsgSend(FrameFromId(m_frame), FRAME_MSG_MOUSE_OVER, CtlMsgValue(1), nullptr);
    Update();
    content = TtTraitGet(CtlTooltipGetContentFrame(FrameGetChild(m_frame, TRAIT_ENTRY_CHILD_TOOLTIP)));
    ASSERT_NE(content, nullptr);
    skill = TtSkillGet(FrameGetChild(content->m_frameId, TT_TRAIT_CHILD_SKILL));
    ASSERT_NE(skill, nullptr);
    press(INPUT_BUTTON_RIGHT);
    EXPECT_EQ(skill->GetVariantPage(), 0u);
    EXPECT_EQ(skill->GetPageCount(), 1u);
}

TEST_F(TraitUnlockTest, TheUnlockDialogNamesTheTraitItsTierAndLineOverItsArtwork) {
    TraitUnlock* dialog = Unlock(Trait(TRAIT_STRIKE));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetProfession(), RANGER);
    EXPECT_EQ(Text(UnlockChild(TRAIT_UNLOCK_CHILD_TITLE)), u"Learn Quick Strike");
    // The trait's description, a blank line, then the tier and line templates filled with "Adept"
    // and "Skirmishing".
    EXPECT_EQ(Text(UnlockChild(TRAIT_UNLOCK_CHILD_DESCRIPTION)), u"Strikes faster.\n\nTier: Adept\nLine: Skirmishing");
    EXPECT_EQ(TraitUnlockEntryGet(UnlockChild(TRAIT_UNLOCK_CHILD_ENTRY))->GetTrait(), Trait(TRAIT_STRIKE));
    const uint32_t page = CtlDialogGetPageFrame(m_frame);
    ASSERT_NE(Find(page, 0x71BEA), nullptr) << "the ranger's background";
    // The background lies on layer 0 and the line's artwork on layer 1, so the artwork covers it.
    EXPECT_EQ(Find(page, 0x71BEA)->layer, 0u);
    const CtlArtPiece* line = Find(page, 0x307B2);
    ASSERT_NE(line, nullptr) << "line type 65 draws type 42's artwork";
    EXPECT_EQ(line->layer, 1u);
    EXPECT_TRUE(FrameIsEnabled(UnlockChild(TRAIT_UNLOCK_CHILD_UNLOCK))) << "level 30 reaches tier 1";
    // The same dialog refilled: a trait of tier 0 in no line.
    dialog = Unlock(Trait(TRAIT_PLAIN));
    // The page handle taken above still holds, because Unlock refills the dialog instead of making
    // a new one. The tier and line labels remain with nothing after them.
    EXPECT_EQ(dialog->GetLine(), nullptr);
    EXPECT_EQ(Text(UnlockChild(TRAIT_UNLOCK_CHILD_DESCRIPTION)), u"\n\nTier: \nLine: ");
    EXPECT_EQ(Find(page, 0x307B2), nullptr) << "no line, no artwork";
    // A line type without artwork draws none either.
    dialog = Unlock(Trait(TRAIT_BORROWED));
    ASSERT_NE(dialog->GetLine(), nullptr);
    // Counts the whole layer rather than searching for a file, so any artwork drawn by mistake
    // would show.
    EXPECT_EQ(CountLayer(page, 1), 0u);
}

TEST_F(TraitUnlockTest, BelowTheFirstTiersLevelTheUnlockButtonIsDisabledAndSaysWhy) {
    // One below the level that passes in the test above, and set before the dialog is filled.
    ASSERT_TRUE(stats->SetLevel(29));
    TraitUnlock* dialog = Unlock(Trait(TRAIT_STRIKE));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(FrameIsEnabled(UnlockChild(TRAIT_UNLOCK_CHILD_UNLOCK)));
    // The hint is coded text, so a spare text frame decodes it. TearDown knows nothing of this
    // frame, so the test destroys it.
    const uint32_t hint = FrameCreate(m_parent, 0, 9, CtlTextProc, nullptr);
    CtlTextSetCodedText(hint, dialog->GetUnlockHint());
    EXPECT_EQ(Text(hint), u"Needs level 30");
    FrameDestroy(hint);
}

// Zero stands for no background, and both 0 and 10 give it. Profession 9 shares the background of
// 2.
TEST_F(TraitUnlockTest, ProfessionBackgroundsAndNoneForProfessionZero) {
    EXPECT_EQ(TraitUnlockProfessionBackground(0), 0u);
    EXPECT_EQ(TraitUnlockProfessionBackground(9), TraitUnlockProfessionBackground(2));
    EXPECT_EQ(TraitUnlockProfessionBackground(4), 0x71BEAu);
    EXPECT_EQ(TraitUnlockProfessionBackground(10), 0u);
}

// Stands in for the scene, so a request to open a dialog is noted instead of building one. Open
// answers true, and the other calls do nothing because the test looks at openings alone.
struct CCommandRecorder final : IScnDialogCommand {
    bool Open(uint32_t slot, const ScnDialogArgs&) override {
        opened.push_back(slot);
        return true;
    }
    void CloseDialog(uint32_t) override {}
    void ShowDialog(uint32_t, bool) override {}
    void DestroyDialog(uint32_t) override {}
    std::vector<uint32_t> opened;
};

TEST_F(TraitUnlockTest, UnlockOpensTheHeroPanelAtItsTraitPageAndClosesAndTheDialogHoldsItsId) {
    CDialogManager* dialogs = DialogManagerGet();
    CCommandRecorder command;
    // The manager is handed the address of a local object, so it is set back to null before the
    // test returns.
    dialogs->SetCommand(&command);
    CTestWorld world;
    // Declared after the world, so it is destroyed first and never outlasts the object it points
    // to.
    CCharWorldQueryScope scope(&world);
    for (const bool flag47 : {false, true}) {
        SCOPED_TRACE(flag47);
        // The world is shared by both rounds, so its flags are emptied before one is put in.
        world.accountFlags.clear();
        if (flag47)
            world.accountFlags.insert(CharClient::CHAR_ACCOUNT_FLAG_KEEP_LEARNED_GUIDES);
        // Set to 0 beforehand, so a 1 found after the click must come from that click.
        dialogs->SetDialogValue(7, 0);
        TraitUnlock* dialog = Unlock(Trait(TRAIT_STRIKE));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialogs->IsDialogOpen(TRAIT_UNLOCK_DIALOG));
        FrameSendMsg(UnlockChild(TRAIT_UNLOCK_CHILD_UNLOCK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        Update();
        // Without the flag value 5 becomes 2 and value 7 stays at 0; with it both become 1.
        EXPECT_EQ(dialogs->GetDialogValue(5), flag47 ? 1 : 2);
        EXPECT_EQ(dialogs->GetDialogValue(7), flag47 ? 1 : 0);
        ASSERT_FALSE(command.opened.empty());
        EXPECT_EQ(command.opened.back(), 45u);
        CtlDialogState state{};
        ASSERT_TRUE(CtlDialogGetState(m_frame, &state));
        // The click begins the closing but the frame still stands, which is why its state can be
        // read here.
        EXPECT_EQ(state.wipeState, CTL_DIALOG_WIPE_CLOSING);
        // The test destroys the dialog itself and zeroes the handle, so the next round's Unlock
        // makes a new one. The dialog's id counts as open until the frame is gone.
        FrameDestroy(m_frame);
        m_frame = 0;
        Update();
        EXPECT_FALSE(dialogs->IsDialogOpen(TRAIT_UNLOCK_DIALOG));
    }
    dialogs->SetCommand(nullptr);
}

TEST_F(TraitUnlockTest, ThePreviewTitlesTheOwnerOverTheTraitsTooltip) {
    m_frame = CtlDialogCreate(m_parent, 0x34, TRAIT_PREVIEW_DIALOG, 0x30, TraitPreviewProc, nullptr);
    const uint32_t page = CtlDialogGetPageFrame(m_frame);
    auto* preview = static_cast<TraitPreview*>(FrameGetInstance(page));
    ASSERT_NE(preview, nullptr);
    // The id is held as soon as the dialog is created, before it has a trait.
    EXPECT_TRUE(DialogManagerGet()->IsDialogOpen(TRAIT_PREVIEW_DIALOG));
    preview->SetTrait(Trait(TRAIT_STRIKE), ContentContext()->FindByDataId(BS::CONTENT_TYPE_PROFESSION, RANGER));
    // The rectangles are read after two passes, since the title's place and width are checked
    // against the tooltip's.
    Update();
    Update();
    const uint32_t tooltip = FrameGetChild(page, TRAIT_PREVIEW_CHILD_TOOLTIP);
    // The child itself holds the trait content here, unlike the button's tooltip, where it sits
    // one frame further in.
    TtTrait* content = TtTraitGet(tooltip);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetWrapper().GetTrait(), Trait(TRAIT_STRIKE));
    const Rect2f title = FrameGetRect(FrameGetChild(page, TRAIT_PREVIEW_CHILD_TITLE));
    const Rect2f shown = FrameGetRect(tooltip);
    // The vertical axis points up: the title's lower edge must lie at or above the tooltip's upper
    // edge, give or take half a unit.
    EXPECT_GT(title.y0, shown.y1 - 0.5f) << "the title above the tooltip";
    EXPECT_NEAR(title.x1 - title.x0, shown.x1 - shown.x0, 0.5f) << "as wide as the tooltip";
    // Set again: the children are made anew, one of each.
    preview->SetTrait(Trait(TRAIT_PLAIN), nullptr);
    Update();
    EXPECT_NE(FrameGetChild(page, TRAIT_PREVIEW_CHILD_TOOLTIP), 0u);
    // Fetched afresh by child code, because the tooltip handle from the first trait is out of
    // date.
    EXPECT_EQ(TtTraitGet(FrameGetChild(page, TRAIT_PREVIEW_CHILD_TOOLTIP))->GetWrapper().GetTrait(), Trait(TRAIT_PLAIN));
}

}  // namespace trait_unlock_test
