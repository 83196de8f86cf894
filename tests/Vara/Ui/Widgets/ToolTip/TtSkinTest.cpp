// The skin tooltip over skin records the test writes into the content
// arena and a local player: its name in the rarity colour, the kind line
// by skin type, the wearer's refusal, the locked notice, the achievement
// line and its option, and the tooltip going with the core stats.

#include <gtest/gtest.h>

#include <string>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextNotation.h"
#include "Vara/Char/CharEquipRules.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkin.h"
#include "Vara/World/Item/ItemConst.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace tt_skin_test {

using namespace Ui;
using namespace ContentSchema;

// Puts skin records into the content arena, opens a tooltip frame on one at a time and compares
// the texts of its child frames as coded notation, so text ids are checked and not displayed
// words. What the tooltip asks about the wearer comes from a fake environment whose answers a test
// sets before it opens the tooltip. The link tests at the end load a pack from an archive instead,
// because a chat link carries just a data id and its skin has to be found in the loaded content.
std::string Note(uint32_t frame, uint32_t code) {
    const uint32_t child = FrameGetChild(frame, code);
    // "-" stands for a child that does not exist and "" for one without text, so a failed
    // comparison tells the two apart.
    if (!child)
        return "-";
    TArray<char16_t> coded;
    CtlTextGetCodedText(child, &coded);
    if (!coded.Count() || !coded[0])
        return "";
    TArray<char16_t> out;
    // The notation writes a text as its id in braces with its arguments nested inside, as in
    // {47297 c1=({49789})}, so the expected strings need no entries in the string table.
    TextNotationFormat(coded.Data(), 4096, &out);
    std::string text;
    for (unsigned i = 0; i < out.Count() && out[i]; ++i)
        text += static_cast<char>(out[i]);
    return text;
}

// The answers ignore the character and the skin. With the defaults there is no achievement line,
// no refusal and no locked notice, so a test sets just what it is about.
class CFakeEnv final : public ITtSkinEnv {
public:
    bool achievement = false, unlocked = true;
    uint32_t refusals = 0;
    bool HasAchievementLine(CharClient::CCharacter*, const void*) override { return achievement; }
    uint32_t Restrictions(CharClient::CCharacter*, const void*) override { return refusals; }
    bool IsSkinUnlocked(CharClient::CCharacter*, const void*) override { return unlocked; }
};

class TtSkinTest : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        ContentTestStartup();
        CharCliLocalOn<UiCtlTest>::SetUp();
        // The character client's own property context decodes the texts too.
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        ASSERT_TRUE(ContentArenaStartup());
        hero = JoinLocalPlayer(1, 40);
        ASSERT_NE(hero, nullptr);
        // The tooltip lives only as long as these stats, so they must exist before a test opens
        // one.
        ASSERT_NE(hero->CreateCoreStats(), nullptr);
        // The pointer leads into this fixture, so TearDown has to take it back before the fixture
        // goes.
        TtSkinSetEnv(&m_env);
    }
    void TearDown() override {
        TtSkinSetEnv(nullptr);
        // A test may end with its tooltip already gone, as the core stats one does, hence the
        // check for a valid frame. The update follows while the player still exists.
        FrameDestroyIfValid(m_tip);
        Update();
        CharCliLocalOn<UiCtlTest>::TearDown();
    }
    static void Put(uint32_t at, uint32_t value) { BytesStoreLe32(ContentArenaRange(at, 4), value); }
    // A skin record of the type (armour: weight 2, piece 3; weapon: type 5).
    static const void* Skin(uint32_t type, uint32_t nameText = 950) {
        // Rarity and name text are written at an item's offsets, so the record takes the size of
        // an item record.
        const uint32_t record = ContentArenaAlloc(ITEM_RECORD_BYTES);
        Put(record + RECORD_TYPE, 49);
        Put(record + SKIN_TYPE, type);
        Put(record + ITEM_RARITY, 5);
        Put(record + ITEM_NAME_TEXT, nameText);
        const uint32_t data = ContentArenaAlloc(ARMOR_DATA_BYTES);
        if (type == ConstItem::ITEM_TYPE_WEAPON) {
            Put(data + ITEM_DATA_WEAPON_TYPE, 5);
        } else {
            // Back, gathering and consumable skins get these armour words too; the expected bodies
            // show that the tooltip leaves them out for those types.
            Put(data + ARMOR_DATA_TYPE, 3);
            Put(data + ARMOR_DATA_WEIGHT, 2);
        }
        // The slot holds the block's arena offset, not a pointer.
        Put(record + SKIN_TYPE_DATA, data);
        return ContentArenaRange(record, ITEM_RECORD_BYTES);
    }
    uint32_t Open(const void* skin, uint32_t options = 0) {
        // One tooltip at a time: the next one is created under the same parent with the same child
        // id, 9.
        FrameDestroyIfValid(m_tip);
        // The options go in by address, and that address is good only until Open returns.
        m_tip = FrameCreate(m_parent, 0, 9, TtSkinProc, &options);
        TtSkinGet(m_tip)->SetSkin(hero, skin);
        FrameSetPosSize(m_tip, Coord2f{0, 0}, Coord2f{300, 200});
        Update();
        return m_tip;
    }
    std::string Body() const { return Note(m_tip, TT_SKIN_CHILD_BODY); }

    CharClient::CCharacter* hero = nullptr;
    CFakeEnv m_env;
    uint32_t m_tip = 0;
};

TEST_F(TtSkinTest, TheKindLineBySkinType) {
    // The failure counter runs on across tests, so the checks below compare against its value at
    // the start.
    const unsigned failures = DataCheckGetFailures();
    Open(Skin(ConstItem::ITEM_TYPE_ARMOR));
    const std::string armour = Body();
    Open(Skin(ConstItem::ITEM_TYPE_WEAPON));
    const std::string weapon = Body();
    Open(Skin(ConstItem::ITEM_TYPE_BACK));
    const std::string back = Body();
    Open(Skin(ConstItem::ITEM_TYPE_GATHERING));
    const std::string tool = Body();
    // Without a description every body starts empty; a gathering tool's has
    // no kind line at all, a back item's names it.
    EXPECT_EQ(tool, "{49789}");
    EXPECT_EQ(back, "{49789}{237414}");
    EXPECT_NE(armour.find("{49801}"), std::string::npos) << armour;  // weight, break, piece
    EXPECT_NE(weapon, tool);
    EXPECT_EQ(DataCheckGetFailures(), failures);
    // A type no skin should have: no kind line, logged, no fault.
    Open(Skin(ConstItem::ITEM_TYPE_CONSUMABLE));
    EXPECT_EQ(Body(), "{49789}");
    // Exactly one more: opening and updating the tooltip may log the bad type once, not at each
    // pass.
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
}

TEST_F(TtSkinTest, NameRefusalAndLock) {
    Open(Skin(ConstItem::ITEM_TYPE_GATHERING));
    const std::string name = Note(m_tip, TT_SKIN_CHILD_NAME);
    // rfind from position 0 is a starts-with test. The digits of the colour after the # are left
    // unchecked.
    EXPECT_EQ(name.rfind("{47773 s1=\"#", 0), 0u) << name;
    EXPECT_NE(name.find("c2=({950})"), std::string::npos) << name;
    // The body grows in a fixed order: the empty start {49789}, the refusal {47297 ...}, then a
    // break {49801} and the locked notice {300528}. The profession row, refused and locked, shows
    // all of them; the weight row is unlocked and stops after the refusal.
    const struct {
        uint32_t refusals;
        bool unlocked;
        const char* body;
    } cases[] = {
        {0, true, "{49789}"},
        {CHAR_EQUIP_FAIL_WEIGHT, true, "{49789}{47297 c1=({49789}{49801}{49383})}"},
        {CHAR_EQUIP_FAIL_PROFESSION, false, "{49789}{47297 c1=({49789}{49801}{49383})}{49801}{300528}"},
        {CHAR_EQUIP_FAIL_RESTRICTION, false, "{49789}{49801}{300528}"},  // not the wearer's kind of refusal
    };
    for (const auto& c : cases) {
        m_env.refusals = c.refusals;
        m_env.unlocked = c.unlocked;
        // A gathering tool has no kind line, so the body holds nothing but the refusal and the
        // notice.
        Open(Skin(ConstItem::ITEM_TYPE_GATHERING));
        EXPECT_EQ(Body(), c.body) << c.refusals;
    }
}

TEST_F(TtSkinTest, TheAchievementLineAndItsOption) {
    const void* skin = Skin(ConstItem::ITEM_TYPE_GATHERING);
    // Reads m_tip at the time of the call, so it follows each newly opened tooltip.
    const auto shown = [&] { return FrameIsShown(FrameGetChild(m_tip, TT_SKIN_CHILD_ACHIEVEMENT)); };
    Open(skin);
    EXPECT_FALSE(shown());
    m_env.achievement = true;
    Open(skin);
    EXPECT_TRUE(shown());
    // The environment still reports an achievement here; the option alone hides the line.
    Open(skin, TT_SKIN_FLAG_NO_ACHIEVEMENT);
    EXPECT_FALSE(shown());
}

TEST_F(TtSkinTest, TheTooltipGoesWithTheCoreStats) {
    Open(Skin(ConstItem::ITEM_TYPE_GATHERING));
    ASSERT_TRUE(FrameIsValid(m_tip));
    ASSERT_TRUE(hero->DestroyCoreStats());
    Update();
    EXPECT_FALSE(FrameIsValid(m_tip));
}

// A skin's chat link, as the chat's text hands it to its tooltip.
class CSkinLink final : public CtlDataLinkObject {
public:
    explicit CSkinLink(uint32_t id) : m_id(id) {}
    uint32_t Kind() const override { return CTL_DATA_LINK_SKIN; }
    const char16_t* DisplayText() const override { return u"[Skin]"; }
    uint32_t LinkColor() const override { return 0xFFFFFFFF; }
    uint32_t ObjectId() const override { return m_id; }
    // The tests keep their links on the stack, so a release must not free one.
    void Release() override {}

private:
    uint32_t m_id;
};

// The content database holds a back skin of data id 77.
class TtSkinLinkTest : public TtSkinTest {
protected:
    static constexpr uint32_t PACK_FILE = 7102;
    void SetUp() override {
        TtSkinTest::SetUp();
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        const std::u16string path = TestWide(m_root + "/TtSkinContent.dat");
        unsigned error = 0;
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        // The path made from PACK_FILE below names no archive, so this one has to be the default
        // before the content loads.
        FileSetDefaultArchive(m_archive);
        CContentPackBuilder pack(0);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.SetStandardTypeInfo(49);
        const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(49, ns, nullptr, 0, 77, u"Skins.Cape", nullptr, ITEM_RECORD_BYTES));
        // No type data is set for this skin; the kind line of a back item needs only the type.
        pack.SetU32(at + SKIN_TYPE, ConstItem::ITEM_TYPE_BACK);
        pack.SetU32(at + ITEM_NAME_TEXT, 951);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack.Write(&bytes, 0, nullptr));
        m_archive->Write(PACK_FILE, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(PACK_FILE, 0, name);
        const char16_t* names[1] = {name};
        ASSERT_TRUE(ContentContext()->LoadCommonFrom(1, names, 0, nullptr));
    }
    void TearDown() override {
        // The tooltip shows a record of the loaded content, so it goes first, then the content,
        // then the archive it came from.
        TtSkinTest::TearDown();
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        // Null when the open failed: SetUp stops at its assertion, but TearDown still runs.
        if (m_archive)
            m_archive->Release();
        JmShutdown();
    }
    IFileSystem* m_archive = nullptr;
};

TEST_F(TtSkinLinkTest, ASkinLinksTooltipShowsTheLinkedSkin) {
    CSkinLink link(77);
    m_tip = CtlTooltipCreate(m_parent, 5, CtlTooltipContent{0, TtSkinLinkProc, &link});
    Update();
    const uint32_t content = CtlTooltipGetContentFrame(m_tip);
    const TtSkin* skin = TtSkinGet(FrameGetChild(content, 0));
    ASSERT_NE(skin, nullptr);
    // Compares addresses: the tooltip must show the loaded record itself.
    EXPECT_EQ(skin->GetSkin(), ContentContext()->GetSkinDef(77));
    EXPECT_EQ(Note(FrameGetChild(content, 0), TT_SKIN_CHILD_BODY), "{49789}{237414}");
    // A skin the content lacks: an empty tooltip, no fault.
    CSkinLink unknown(78);
    // The second tooltip takes the same child id, 5, so the first has to go before it is created.
    FrameDestroy(m_tip);
    m_tip = CtlTooltipCreate(m_parent, 5, CtlTooltipContent{0, TtSkinLinkProc, &unknown});
    Update();
    EXPECT_FALSE(FrameGetChild(CtlTooltipGetContentFrame(m_tip), 0));
}

}  // namespace tt_skin_test
