// The collectible tooltips over records the test writes into the content
// arena and a game stand-in that says what is unlocked, what the store
// offers and how many charges a finisher has: names, the store's hint and
// its blank lines, the finisher's body, the name row above the body, and
// an outfit's chat link.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextNotation.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/ToolTip/TtCollectible.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace tt_collectible_test {

using namespace Ui;
using namespace ContentSchema;

std::string Note(uint32_t frame, uint32_t code) {
    const uint32_t child = FrameGetChild(frame, code);
    if (!child)
        return "-";
    TArray<char16_t> coded;
    CtlTextGetCodedText(child, &coded);
    if (!coded.Count() || !coded[0])
        return "";
    TArray<char16_t> out;
    TextNotationFormat(coded.Data(), 4096, &out);
    std::string text;
    for (unsigned i = 0; i < out.Count() && out[i]; ++i)
        text += static_cast<char>(out[i]);
    return text;
}

class CFakeEnv final : public ITtCollectibleEnv {
public:
    bool unlocked = false;
    uint8_t store = 0;
    TtFinisherCharges charges;
    bool IsUnlocked(TtCollectibleKind, const void*) override { return unlocked; }
    uint8_t StoreFlags(const void*) override { return store; }
    TtFinisherCharges FinisherCharges(const void*) override { return charges; }
};

class TtCollectibleTest : public UiCtlTest {
protected:
    void SetUp() override {
        ContentTestStartup();
        UiCtlTest::SetUp();
        ASSERT_TRUE(ContentArenaStartup());
        TtCollectibleSetEnv(&m_env);
    }
    void TearDown() override {
        TtCollectibleSetEnv(nullptr);
        FrameDestroyIfValid(m_tip);
        Update();
        UiCtlTest::TearDown();
    }
    static void Put(uint32_t at, uint32_t value) { BytesStoreLe32(ContentArenaRange(at, 4), value); }
    // An item-like record of the type with a name text (0: none).
    static uint32_t Record(uint32_t type, uint32_t nameText, uint32_t bytes = ITEM_RECORD_BYTES) {
        const uint32_t record = ContentArenaAlloc(bytes);
        Put(record + RECORD_TYPE, type);
        Put(record + ITEM_NAME_TEXT, nameText);
        Put(record + ITEM_RARITY, 4);
        return record;
    }
    // A collectible; a minipet or a finisher refers to its named record.
    static const void* Collectible(uint32_t type, uint32_t nameText, uint32_t referredName = 0) {
        const uint32_t record = Record(type, nameText, UNLOCK_RECORD_BYTES);
        if (referredName)
            Put(record + UNLOCK_REFERRED, Record(25, referredName));
        return ContentArenaRange(record, UNLOCK_RECORD_BYTES);
    }
    static const void* DefaultFinisher() {
        const void* finisher = Collectible(0, 0, 960);
        const uint32_t at = ContentArenaOffsetOf(finisher);
        const uint32_t words[4] = {0x9DED9262, 0x40F461FA, 0x30764294, 0x434A7D2F};
        for (uint32_t i = 0; i < 4; ++i)
            Put(at + RECORD_GUID + 4 * i, words[i]);
        return finisher;
    }
    uint32_t Open(FrameProc proc, const void* def) {
        FrameDestroyIfValid(m_tip);
        TtCollectibleParams params{def};
        m_tip = FrameCreate(m_parent, 0, 9, proc, &params);
        FrameSetPosSize(m_tip, Coord2f{0, 0}, Coord2f{300, 200});
        Update();
        return m_tip;
    }
    std::string Name() const { return Note(m_tip, TT_COLLECTIBLE_CHILD_NAME); }
    std::string Body() const { return Note(m_tip, TT_COLLECTIBLE_CHILD_BODY); }

    CFakeEnv m_env;
    uint32_t m_tip = 0;
};

TEST_F(TtCollectibleTest, TheStoresHintWhileLocked) {
    const struct {
        bool unlocked;
        uint8_t store;
        const char* body;
    } cases[] = {
        {true, TT_COLLECTIBLE_STORE_DISCOUNT, "{49789}"},  // unlocked: an empty body whatever the store says
        {false, 0, "{49789}"},                             // nothing from the store: no hint, no blank lines
        {false, TT_COLLECTIBLE_STORE_PRICED, "{49789}{303107}"},
        {false, TT_COLLECTIBLE_STORE_NEW | TT_COLLECTIBLE_STORE_PRICED, "{49789}{303155}"},
        {false, TT_COLLECTIBLE_STORE_DISCOUNT | TT_COLLECTIBLE_STORE_NEW, "{49789}{303141}"},
    };
    const FrameProc members[] = {TtOutfitProc, TtGliderSkinProc, TtMailCarrierProc, TtMinipetProc};
    for (const auto& c : cases)
        for (FrameProc proc : members) {
            m_env.unlocked = c.unlocked;
            m_env.store = c.store;
            Open(proc, Collectible(0, 950, 951));
            EXPECT_EQ(Body(), c.body) << int(c.store) << " " << c.unlocked;
        }
}

TEST_F(TtCollectibleTest, NamesOfEachMember) {
    Open(TtGliderSkinProc, Collectible(17, 950));
    EXPECT_EQ(Name(), "{950}");
    Open(TtMailCarrierProc, Collectible(29, 952));
    EXPECT_EQ(Name(), "{952}");
    // A minipet shows its item's name in the item's colours.
    Open(TtMinipetProc, Collectible(33, 950, 951));
    EXPECT_NE(Name().find("951"), std::string::npos) << Name();
    EXPECT_EQ(Name().find("950"), std::string::npos) << Name();
    // An outfit's title in its rarity colour, or the untitled text.
    Open(TtOutfitProc, Collectible(CharClient::CONTENT_TYPE_OUTFIT_DEF, 953));
    EXPECT_EQ(Name().rfind("{49467 s1=\"#", 0), 0u) << Name();
    EXPECT_NE(Name().find("c2=({953})"), std::string::npos) << Name();
    // Without a title text its own name (as its chat link shows it), else
    // the untitled text.
    const void* named = Collectible(CharClient::CONTENT_TYPE_OUTFIT_DEF, 0);
    const char16_t garb[] = u"Harbour Garb";
    const uint32_t text = ContentArenaAlloc(sizeof garb), nameRecord = ContentArenaAlloc(NAME_RECORD_BYTES);
    std::memcpy(ContentArenaRange(text, sizeof garb), garb, sizeof garb);
    Put(nameRecord + NAME_TEXT, text);
    Put(ContentArenaOffsetOf(named) + RECORD_NAME, nameRecord);
    Open(TtOutfitProc, named);
    EXPECT_EQ(Name().rfind("{49467 s1=\"#", 0), 0u) << Name();
    EXPECT_NE(Name().find("Harbour Garb"), std::string::npos) << Name();
    Open(TtOutfitProc, Collectible(CharClient::CONTENT_TYPE_OUTFIT_DEF, 0));
    EXPECT_EQ(Name(), "{179817}");
}

TEST_F(TtCollectibleTest, TheFinishersBody) {
    m_env.store = TT_COLLECTIBLE_STORE_PRICED;
    const std::string tail = "{49801}{49801}{265690}";
    const std::string hint = "{49801}{49801}{303107}";
    // The default finisher: its own name, never a hint.
    Open(TtFinisherProc, DefaultFinisher());
    EXPECT_EQ(Name(), "{265696}");
    EXPECT_EQ(Body(), "{265695}" + tail);
    const struct {
        bool unlocked;
        TtFinisherCharges charges;
        std::string body;
    } cases[] = {
        {false, {0, false, false}, "{265689}" + tail + hint},
        {true, {0, false, true}, "{265695}" + tail},            // unlocked for good
        {true, {0, false, false}, "{265695}" + tail + hint},    // used up: the store again
        {false, {3, true, false}, "{265687 n1=3}" + tail},      // charges left: no hint
    };
    for (const auto& c : cases) {
        m_env.unlocked = c.unlocked;
        m_env.charges = c.charges;
        Open(TtFinisherProc, Collectible(0, 0, 961));
        EXPECT_EQ(Name(), "{961}");
        EXPECT_EQ(Body(), c.body) << c.charges.count;
    }
}

TEST_F(TtCollectibleTest, TheNameRowStandsAboveTheBody) {
    m_env.store = TT_COLLECTIBLE_STORE_PRICED;
    Open(TtGliderSkinProc, Collectible(17, 950));
    const Coord2f size = FrameMeasure(m_tip, Coord2f{SIZE_LIMIT, SIZE_LIMIT});
    const uint32_t name = FrameGetChild(m_tip, TT_COLLECTIBLE_CHILD_NAME);
    const uint32_t body = FrameGetChild(m_tip, TT_COLLECTIBLE_CHILD_BODY);
    FrameSetPosSize(m_tip, Coord2f{0, 0}, size);
    Update();
    const Rect2f nameRect = FrameGetRect(name), bodyRect = FrameGetRect(body);
    // The name leaves the icon's room at its left; the row is at least the
    // icon's height, and the body fills the rest below it.
    EXPECT_GE(nameRect.x0, TT_COLLECTIBLE_ICON_ROOM - 0.5f);
    EXPECT_LE(bodyRect.x0, 0.5f);
    EXPECT_GE(size.y, TT_COLLECTIBLE_ICON_SIZE + (bodyRect.y1 - bodyRect.y0) - 0.5f);
    EXPECT_GE(nameRect.y0, bodyRect.y1 - 0.5f);
}

// An outfit's chat link, as the chat's text hands it to its tooltip.
class COutfitLink final : public CtlDataLinkObject {
public:
    explicit COutfitLink(uint32_t id) : m_id(id) {}
    uint32_t Kind() const override { return CTL_DATA_LINK_OUTFIT; }
    const char16_t* DisplayText() const override { return u"[Outfit]"; }
    uint32_t LinkColor() const override { return 0xFFFFFFFF; }
    uint32_t ObjectId() const override { return m_id; }
    void Release() override {}

private:
    uint32_t m_id;
};

// The content database holds an outfit of data id 12.
class TtOutfitLinkTest : public TtCollectibleTest {
protected:
    static constexpr uint32_t PACK_FILE = 7103;
    void SetUp() override {
        TtCollectibleTest::SetUp();
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        const std::u16string path = m_folder.Wide("TtOutfitContent.dat");
        unsigned error = 0;
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        CContentPackBuilder pack(0);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        const uint32_t type = CharClient::CONTENT_TYPE_OUTFIT_DEF;
        pack.SetStandardTypeInfo(type);
        const uint32_t at = pack.RecordOffset(
            pack.AddStandardRecord(type, ns, nullptr, 0, 12, u"Outfits.Harbour", nullptr, UNLOCK_RECORD_BYTES));
        pack.SetU32(at + ITEM_NAME_TEXT, 954);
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
        TtCollectibleTest::TearDown();
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        JmShutdown();
    }
    CTestTempFolder m_folder;
    IFileSystem* m_archive = nullptr;
};

TEST_F(TtOutfitLinkTest, AnOutfitLinksTooltipShowsTheLinkedOutfit) {
    m_env.store = TT_COLLECTIBLE_STORE_NEW;
    COutfitLink link(12);
    m_tip = CtlTooltipCreate(m_parent, 5, CtlTooltipContent{0, TtOutfitLinkProc, &link});
    Update();
    const uint32_t outfit = FrameGetChild(CtlTooltipGetContentFrame(m_tip), 0);
    ASSERT_TRUE(outfit);
    EXPECT_NE(Note(outfit, TT_COLLECTIBLE_CHILD_NAME).find("c2=({954})"), std::string::npos);
    EXPECT_EQ(Note(outfit, TT_COLLECTIBLE_CHILD_BODY), "{49789}{303155}");
    // An outfit the content lacks: an empty tooltip, no fault.
    COutfitLink unknown(13);
    FrameDestroy(m_tip);
    m_tip = CtlTooltipCreate(m_parent, 5, CtlTooltipContent{0, TtOutfitLinkProc, &unknown});
    Update();
    EXPECT_FALSE(FrameGetChild(CtlTooltipGetContentFrame(m_tip), 0));
}

}  // namespace tt_collectible_test
