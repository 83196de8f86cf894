// The item tooltip over generated item content and a character whose
// answers the test sets: its sections (value, equipped note, binding,
// hints, durations), the body's attribute comparison, the equipped items it
// is compared with and where the comparison tooltip puts them.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextNotation.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Item/IsTextEncodeTooltip.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/ToolTip/TtItem.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Item/ItCliKinds.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"
#include "tests/Vara/World/Item/ItCliTestItems.h"

namespace tt_item_test {

namespace TI = ItCliTestItems;

// Definitions of the test's own besides the generated ones.
constexpr uint32_t PELT = 500;          // a trophy worth 12
// Both trophies are written by the same loop and differ only in this flag, so a difference in
// their shown value can come from nothing else.
constexpr uint32_t PELT_NO_VALUE = 501; // the same with definition flag 0x4000
constexpr uint32_t POTION = 502;        // a consumable of kind 6
constexpr uint32_t RING = 503;          // a trinket of kind 2 (a ring)
constexpr uint32_t GREATSWORD = 504;    // a two-handed weapon
// The file id under which SetUp stores the generated pack in the archive and from which it loads
// it again.
constexpr uint32_t PACK_FILE = 7100;

// Null and an empty text both give "", so callers can pass whatever a text control holds. Coded
// text becomes readable notation such as {7100}, which lets the tests compare text ids and
// parameters without any string table.
std::string Note(const char16_t* coded) {
    if (!coded || !coded[0])
        return "";
    TArray<char16_t> out;
    TextNotationFormat(coded, 4096, &out);
    std::string text;
    for (unsigned i = 0; i < out.Count() && out[i]; ++i)
        text += static_cast<char>(out[i]);
    return text;
}

// Answers as a level 80 character with every weapon mask bit set. Only the usability varies, so a
// test that changes it sees the effect of that answer alone.
class CFakeCharacter final : public Ui::IIsItemCharacter {
public:
    // 0 means nothing stops the character from using the item; a test sets a flag such as
    // IS_USE_PROFESSION to refuse it.
    uint32_t usability = 0;
    uint32_t GetLevel() const override { return 80; }
    uint32_t GetProfession() const override { return 1; }
    uint32_t GetUsability(const ItemConstDef&, const ItemConstDef*) const override { return usability; }
    uint32_t GetWeaponMask(unsigned) const override { return ~0u; }
    bool HasSkin(const void*) const override { return false; }
    bool FindWeaponUnlock(uint32_t, TextCoded*, uint32_t*) const override { return false; }
    uint32_t GetOffHandLevelRestriction() const override { return 0; }
};

// The controlled character's equipment as the test lays it out.
class CFakeEnv final : public ITtItemEnv {
public:
    CFakeCharacter hero;
    // False makes Character() return null, which stands for having no controlled character.
    bool player = true;
    std::map<uint32_t, ItemClient::CItem*> equipped;    // slot -> item
    std::map<const void*, std::set<uint32_t>> fits;     // definition -> slots
    std::set<uint32_t> asked;                           // the slots Fits was asked of
    uint32_t mainSlot = TT_SLOT_MAIN_A, offSlot = TT_SLOT_OFF_A;  // TT_EQUIP_SLOTS: no set selected
    const Ui::IIsItemCharacter* Character() override { return player ? &hero : nullptr; }
    // The name is a literal wrapped in text 49787, so it appears in the notation as {49787
    // s1="Tamsin"}.
    TextCoded CharacterName() override {
        return TextEncodeStrWithParams(49787, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(u"Tamsin"))});
    }
    ItemClient::CItem* EquippedItem(uint32_t slot) override {
        const auto it = equipped.find(slot);
        return it == equipped.end() ? nullptr : it->second;
    }
    // The reverse of EquippedItem: it searches by item pointer, and TT_EQUIP_SLOTS, one past the
    // last slot, means the item is not equipped.
    uint32_t EquipSlotOf(const ItemClient::CItem* item) override {
        for (const auto& [slot, at] : equipped)
            if (at == item)
                return slot;
        return TT_EQUIP_SLOTS;
    }
    // The slot is recorded before the answer is known, so refused questions count too. A
    // definition without an entry in fits goes into no slot, which means a test has to list the
    // slots of each definition it wants compared.
    bool Fits(const void* itemDef, uint32_t slot) override {
        asked.insert(slot);
        const auto it = fits.find(itemDef);
        return it != fits.end() && it->second.count(slot);
    }
    uint32_t SelectedMainSlot() override { return mainSlot; }
    uint32_t SelectedOffSlot() override { return offSlot; }
    uint32_t SelectedAquaticSlot() override { return TT_SLOT_AQUATIC_MAIN; }
    const char16_t* BindingOwnerName(const ItemClient::CItem*) override { return nullptr; }
};

// Runs the tooltip against item definitions loaded from a real content pack, with m_env answering
// for the character. Items made by a test are owned by m_items, so the raw pointers handed out
// stay good for the whole test.
class TtItemTest : public UiCtlTest {
protected:
    // The generated content takes the whole way through the file system: it is packed to bytes,
    // written to an archive and loaded back by path. The order matters, since the file and job
    // services must run before the archive is opened, and the archive must be the default one
    // before the loader is given a bare path.
    void SetUp() override {
        ContentTestStartup();
        UiCtlTest::SetUp();
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        const std::u16string path = TestWide(m_root + "/TtItemContent.dat");
        unsigned error = 0;
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        CContentPackBuilder pack(0);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // The generated items and the test's own share one namespace and are looked up by id, so
        // 500 to 504 must stay clear of the generated ids.
        TI::Add(pack, ns);
        AddOwnItems(pack, ns);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack.Write(&bytes, 0, nullptr));
        m_archive->Write(PACK_FILE, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        // Flushed before the load below reads the same file back.
        m_archive->Flush();
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(PACK_FILE, 0, name);
        const char16_t* names[1] = {name};
        ASSERT_TRUE(ContentContext()->LoadCommonFrom(1, names, 0, nullptr));
        TtItemSetEnv(&m_env);
    }
    // The environment goes first, so nothing asks m_env from here on, and the interface is torn
    // down before the content its tooltips refer to is released. The archive can still be null
    // here when an assertion ended SetUp early.
    void TearDown() override {
        TtItemSetEnv(nullptr);
        UiCtlTest::TearDown();
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        JmShutdown();
    }
    static void AddOwnItems(CContentPackBuilder& pack, uint32_t ns) {
        using namespace ContentSchema;
        // Adds a record of content type 25 with rarity 1 and a separate, linked block of type
        // data. It returns the offsets of both, because some fields tested live in the record
        // (value, flags) and others in the type data (consumable kind, weapon type).
        const auto item = [&](uint32_t id, uint32_t type, uint32_t dataBytes) {
            const uint32_t at = pack.RecordOffset(
                pack.AddStandardRecord(25, ns, nullptr, 0, id, u"Items.Tooltip", nullptr, ITEM_RECORD_BYTES));
            pack.SetU32(at + ITEM_TYPE, type);
            pack.SetU32(at + ITEM_RARITY, 1);
            const uint32_t data = pack.AddBytes(dataBytes);
            pack.SetLocalSlot(at + ITEM_TYPE_DATA, data);
            return std::pair{at, data};
        };
        for (uint32_t id : {PELT, PELT_NO_VALUE}) {
            const uint32_t at = item(id, 16, 4).first;
            pack.SetU32(at + ITEM_FIXED_VALUE, 12);
            if (id == PELT_NO_VALUE)
                pack.SetU32(at + ITEM_FLAGS, 0x4000);
        }
        pack.SetU32(item(POTION, 3, CONSUMABLE_DATA_BYTES).second + CONSUMABLE_DATA_KIND, 6);
        pack.SetU32(item(RING, 15, TRINKET_DATA_EQUIPMENT + EQUIPMENT_BYTES).second + TRINKET_DATA_KIND, 2);
        const uint32_t sword = item(GREATSWORD, 18, WEAPON_DATA_EQUIPMENT + EQUIPMENT_BYTES).second;
        pack.SetU32(sword + ITEM_DATA_WEAPON_TYPE, 3);
    }
    static const void* Def(uint32_t id) { return ContentContext()->GetItemDef(id); }

    // An item of the definition (its full state applied).
    ItemClient::CItem* MakeItem(uint32_t id, uint32_t defId) {
        // Each item has its own allocation, so the pointers returned earlier stay valid when the
        // vector grows.
        m_items.push_back(std::make_unique<ItemClient::CItem>(id, nullptr));
        EXPECT_TRUE(m_items.back()->ApplyFullState(ItMsgFullState{712, id, defId, 0, nullptr}));
        return m_items.back().get();
    }
    // The parameters are released right after creation and before the first update, so the tooltip
    // must have taken what it needs from them by the time FrameCreate returns. Callers may then
    // fill the same parameters again.
    uint32_t Open(ItemToolTipCreateParams& params, FrameProc proc = TtItemProc, uint32_t styles = 0) {
        const uint32_t frame = FrameCreate(m_parent, styles, 9, proc, &params);
        params.Release();
        FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{350, 400});
        Update();
        return frame;
    }
    // Init comes before the flags and the count, because it resets what the parameters held. With
    // a definition and no item, the tooltip knows only what is set here.
    uint32_t OpenDef(uint32_t defId, uint32_t flags = 0, uint32_t count = 1, uint32_t styles = 0) {
        ItemToolTipCreateParams params;
        params.Init(nullptr, Def(defId));
        params.flags = flags;
        params.count = count;
        return Open(params, TtItemProc, styles);
    }
    // A missing child and a child with empty text both give "". A test that has to tell them apart
    // asks FrameGetChild itself.
    static std::string Child(uint32_t frame, uint32_t code) {
        const uint32_t child = FrameGetChild(frame, code);
        if (!child)
            return "";
        TArray<char16_t> coded;
        CtlTextGetCodedText(child, &coded);
        return coded.Count() ? Note(coded.Data()) : "";
    }
    // Body children have consecutive codes, so the walk ends at the first code without a frame.
    // Children that are not text lines, such as upgrade slots, also take an entry.
    static std::vector<std::string> Body(uint32_t frame) {
        std::vector<std::string> lines;
        for (uint32_t code = TT_ITEM_CHILD_BODY_FIRST; FrameGetChild(frame, code); ++code)
            lines.push_back(Child(frame, code));
        return lines;
    }
    // Reads the amount from the money meter itself, not from drawn text. 0 stands for a missing
    // meter as well as for an amount of 0, so the value test also checks whether the child exists.
    static uint32_t Value(uint32_t frame) {
        const uint32_t meter = FrameGetChild(frame, TT_ITEM_CHILD_VALUE);
        const auto* money = meter ? static_cast<Ui::MoneyMeter*>(FrameGetInstance(meter)) : nullptr;
        return money ? money->GetAmount() : 0;
    }

    IFileSystem* m_archive = nullptr;
    CFakeEnv m_env;
    std::vector<std::unique_ptr<ItemClient::CItem>> m_items;
};

TEST_F(TtItemTest, TheValueIsTheStacksWorthUnlessTheDefinitionOrTheFrameLeavesItOut) {
    const struct {
        uint32_t def, flags, count, styles, value;
    } cases[] = {
        {PELT, 0, 5, 0, 60},                                              // value × count
        {PELT, 0, 1, 0, 12},
        {PELT_NO_VALUE, 0, 5, 0, 0},                                      // definition flag 0x4000
        {PELT, 0, 5, TT_ITEM_STYLE_NO_VALUE, 0},                          // the buy side's frame style
        {PELT, ToolTip::ITEM_TOOL_TIP_FLAG_NO_VALUE, 5, 0, 0},
        {PELT, ToolTip::ITEM_TOOL_TIP_FLAG_PREVIEW, 5, 0, 0},
    };
    for (const auto& c : cases) {
        const uint32_t tip = OpenDef(c.def, c.flags, c.count, c.styles);
        EXPECT_EQ(Value(tip), c.value) << c.def << " flags " << c.flags << " styles " << c.styles;
        // A value that is left out has no meter at all, rather than a meter showing 0.
        EXPECT_EQ(FrameGetChild(tip, TT_ITEM_CHILD_VALUE) != 0, c.value != 0);
        FrameDestroy(tip);
    }
}

TEST_F(TtItemTest, ADefinitionOnlyTooltipShowsItsNameWithTheCountAndNoBindingOwner) {
    const uint32_t tip = OpenDef(PELT, 0, 5);
    // The count is n1 and the name is c2. AddOwnItems sets no name text, so the record's own name,
    // Items.Tooltip, stands there as a literal.
    EXPECT_EQ(Child(tip, TT_ITEM_CHILD_NAME),
              "{48954 s1=\"#FFFFFF\" n1=5 c2=({49787 s1=\"Items.Tooltip\"})}");
    EXPECT_EQ(Child(tip, TT_ITEM_CHILD_BINDING), "");
    EXPECT_FALSE(FrameGetChild(tip, TT_ITEM_CHILD_EQUIPPED));
    // Starts at -1 so that the 0 read back shows the tooltip answered the message, and did not
    // merely leave the variable alone.
    float height = -1;
    FrameSendMsg(tip, TT_ITEM_MSG_GET_EQUIPPED_HEIGHT, nullptr, &height);
    EXPECT_EQ(height, 0.0f);
}

namespace {

// A chat link naming an item definition (none: a link whose item is gone).
class CItemLink final : public CtlDataLinkObject {
public:
    CItemLink(const void* def, uint32_t count) : m_def(def), m_count(count) {}
    uint32_t Kind() const override { return CTL_DATA_LINK_ITEM; }
    const char16_t* DisplayText() const override { return nullptr; }
    uint32_t LinkColor() const override { return 0xFFFFFFFF; }
    // False tells the tooltip there is nothing to show, and the output is then left untouched.
    bool GetItem(CtlDataLinkItem* item) const override {
        if (!m_def)
            return false;
        item->itemDef = m_def;
        item->count = m_count;
        return true;
    }
    // The links are locals of the test, so releasing one must not delete it.
    void Release() override {}

private:
    const void* m_def;
    uint32_t m_count;
};

}  // namespace

// An item link's tooltip is the item tooltip of the linked definition with
// the link's count; a link without an item gives an empty tooltip.
TEST_F(TtItemTest, AnItemLinksTooltipShowsTheLinkedItemWithItsCount) {
    CItemLink link(Def(PELT), 3);
    uint32_t tip = CtlTooltipCreate(m_parent, 5, CtlTooltipContent{0, TtItemLinkProc, &link});
    Update();
    // The link tooltip puts the item tooltip into its content frame as child 0; the same child is
    // missing when the link has no item.
    const uint32_t item = FrameGetChild(CtlTooltipGetContentFrame(tip), 0);
    ASSERT_NE(item, 0u);
    EXPECT_EQ(Child(item, TT_ITEM_CHILD_NAME), "{48954 s1=\"#FFFFFF\" n1=3 c2=({49787 s1=\"Items.Tooltip\"})}");
    // The link's count reaches the value as well as the name: 3 pelts at 12 each make 36.
    EXPECT_EQ(Value(item), 36u);
    FrameDestroy(tip);
    CItemLink gone(nullptr, 1);
    tip = CtlTooltipCreate(m_parent, 5, CtlTooltipContent{0, TtItemLinkProc, &gone});
    Update();
    EXPECT_FALSE(FrameGetChild(CtlTooltipGetContentFrame(tip), 0));
    FrameDestroy(tip);
}

TEST_F(TtItemTest, TheEquippedNoteNamesTheHandOfAnEquippedWeaponAndIsPlainForArmour) {
    ItemClient::CItem* sword = MakeItem(7, TI::Def(18));
    // The hand in the note comes from the slot the item is found in, so the sword has to be in the
    // equipment before its tooltip is opened. The off hand gives text 49052 as c2.
    m_env.equipped[TT_SLOT_OFF_A] = sword;
    ItemToolTipCreateParams params;
    params.Init(sword, nullptr);
    params.flags = ToolTip::ITEM_TOOL_TIP_FLAG_CURRENTLY_EQUIPPED;
    const uint32_t weapon = Open(params);
    EXPECT_EQ(Child(weapon, TT_ITEM_CHILD_EQUIPPED), "{47583 c1=({49787 s1=\"Tamsin\"}) c2=({49052})}");
    float height = 0;
    FrameSendMsg(weapon, TT_ITEM_MSG_GET_EQUIPPED_HEIGHT, nullptr, &height);
    EXPECT_GT(height, 0.0f);
    // Opened from a definition alone, with no item that could be looked up in a slot, the armour
    // gets the note without a character or hand.
    const uint32_t armour = OpenDef(TI::Def(0), ToolTip::ITEM_TOOL_TIP_FLAG_CURRENTLY_EQUIPPED);
    EXPECT_EQ(Child(armour, TT_ITEM_CHILD_EQUIPPED), "{46944}");
}

TEST_F(TtItemTest, AConsumableOfKind6HasNoBindingLineAndItsOwnHint) {
    const uint32_t potion = OpenDef(POTION);
    EXPECT_EQ(Child(potion, TT_ITEM_CHILD_BINDING), "");
    EXPECT_EQ(Child(potion, TT_ITEM_CHILD_CONSUMABLE_HINT), "{40280}");
    // The comparison case: a consumable that is not of kind 6 gets the general hint, so 40280
    // above depends on the kind.
    const uint32_t other = OpenDef(TI::UNRESTRICTED);
    EXPECT_EQ(Child(other, TT_ITEM_CHILD_CONSUMABLE_HINT), "{114821}");
    // Compact tooltips leave the hint out.
    EXPECT_EQ(Child(OpenDef(POTION, ToolTip::ITEM_TOOL_TIP_FLAG_COMPACT), TT_ITEM_CHILD_CONSUMABLE_HINT), "");
}

TEST_F(TtItemTest, TheDurationLineCountsHoursAndShowsAYearOrMoreInDays) {
    // 3661000 ms is 1 hour, 1 minute and 1 second, with the hour padded to two places by a space.
    // The switch to days lies at 8760 hours (365 x 24): 8759 hours still count as hours, one more
    // reads 365d with the hours starting again at 0.
    const struct {
        uint64_t ms;
        const char* text;
    } cases[] = {
        {3661000, " 1:01:01"},
        {uint64_t{8759} * 3600000, "8759:00:00"},
        // The server may send a year or more: days, never an assertion.
        {uint64_t{8760} * 3600000, "365d  0:00:00"},
        {uint64_t{10000} * 86400000 + 61000, "10000d  0:01:01"},
    };
    for (const auto& c : cases) {
        char16_t out[32];
        TtItemFormatDuration(c.ms, out, 32);
        // The expected text is widened character by character, which works because it is plain
        // ASCII.
        EXPECT_EQ(std::u16string(out), std::u16string(c.text, c.text + std::char_traits<char>::length(c.text)));
    }
    // 400 days, well past the 365 at which the line changes to days. The tooltip is handed its
    // address, so it stays a local of the whole test.
    const uint64_t year = uint64_t{400} * 86400000;
    // The schematic form: definition, duration and flags in one call.
    ItemToolTipCreateParams params;
    params.InitWithDuration(Def(PELT), nullptr, &year, ToolTip::ITEM_TOOL_TIP_FLAG_NO_VALUE);
    const uint32_t tip = Open(params);
    EXPECT_EQ(Child(tip, TT_ITEM_CHILD_DURATION), "{640843 s1=\"400d  0:00:00\"}");
    EXPECT_FALSE(FrameGetChild(tip, TT_ITEM_CHILD_VALUE));
    // Init on used parameters clears the earlier duration and the flag that hid the value, so the
    // next tooltip shows its value again.
    params.Init(nullptr, Def(PELT));
    EXPECT_FALSE(params.duration);
    EXPECT_TRUE(FrameGetChild(Open(params), TT_ITEM_CHILD_VALUE));
}

TEST_F(TtItemTest, TheFooterIsWrappedUnlessPlainAndTheNoteStandsInItsSection) {
    ItemToolTipCreateParams params;
    params.Init(nullptr, Def(PELT));
    params.footerTextId = 585802;
    // The note is coded text appended to a buffer, while the footer is given as a bare text id;
    // that is why only the footer has a wrapped and a plain form.
    TextAppendCodedToBuffer(&params.noteText, TextEncodeStr(7100));
    const uint32_t tip = Open(params);
    EXPECT_EQ(Child(tip, TT_ITEM_CHILD_FOOTER), "{634948 c1=({585802})}");
    EXPECT_EQ(Child(tip, TT_ITEM_CHILD_NOTE), "{7100}");
    ItemToolTipCreateParams plain;
    plain.Init(nullptr, Def(PELT));
    plain.footerTextId = 585802;
    plain.flags = ToolTip::ITEM_TOOL_TIP_FLAG_FOOTER_PLAIN;
    EXPECT_EQ(Child(Open(plain), TT_ITEM_CHILD_FOOTER), "{585802}");
}

TEST_F(TtItemTest, AttributeLinesCompareWithTheSumOfTheComparedItems) {
    // Indexed by attribute. Entries left at 0 mean the item does not have that attribute.
    int32_t own[TT_ITEM_ATTRIBUTES] = {}, first[TT_ITEM_ATTRIBUTES] = {}, second[TT_ITEM_ATTRIBUTES] = {};
    own[3] = 100;
    first[3] = 60;
    second[3] = 50;
    first[4] = 30;  // the item has none of attribute 4: no line
    const int32_t* both[2] = {first, second};
    // Room for a line per attribute. The return value says how many were filled, and only those
    // may be read.
    TtItemAttributeLine lines[TT_ITEM_ATTRIBUTES];
    // 100 on a two-hander against 60 + 50 on two one-handers: worse, red.
    ASSERT_EQ(TtItemAttributeLines(own, both, 2, true, lines), 1u);
    EXPECT_EQ(lines[0].attribute, 3u);
    // The first 24 characters run up to the opening quote of s3, so this checks the text id and
    // the colour but not the difference written after it.
    EXPECT_EQ(Note(lines[0].text.words).substr(0, 24), "{47205 s1=\"#FF0000\" s3=\"");
    // Against one of them: better, green.
    ASSERT_EQ(TtItemAttributeLines(own, both, 1, true, lines), 1u);
    // The same 100 now stands against 60 alone, which turns the line from red to green although
    // the item did not change.
    EXPECT_EQ(Note(lines[0].text.words).substr(0, 24), "{47205 s1=\"#00FF00\" s3=\"");
    // A character that cannot use the item sees plain lines.
    ASSERT_EQ(TtItemAttributeLines(own, both, 2, false, lines), 1u);
    EXPECT_EQ(Note(lines[0].text.words).substr(0, 6), "{48137");
}

TEST_F(TtItemTest, AnUnusableItemsTypeLineIsDimmedAndTwoHandersShowTwoEmptySlots) {
    m_env.hero.usability = Ui::IS_USE_PROFESSION;
    const std::vector<std::string> unusable = Body(OpenDef(GREATSWORD));
    // Text 47297 is the wrapper that dims a line. Exactly one may have it, so the refusal marks
    // the type line and leaves the rest of the body as it was.
    int dimmed = 0, slots = 0;
    for (const std::string& line : unusable)
        dimmed += line.rfind("{47297", 0) == 0;
    EXPECT_EQ(dimmed, 1);
    m_env.hero.usability = 0;
    const uint32_t twoHanded = OpenDef(GREATSWORD);
    // The upgrade slots are recognised by their frame class, since an empty slot has no text of
    // its own to go by.
    for (uint32_t code = TT_ITEM_CHILD_BODY_FIRST; FrameGetChild(twoHanded, code); ++code)
        slots += FrameHasClass(FrameGetChild(twoHanded, code), TtItemUpgradeSlotProc);
    EXPECT_EQ(slots, 2);
    // The same item without the refusal must have no dimmed line left.
    for (const std::string& line : Body(twoHanded))
        EXPECT_NE(line.rfind("{47297", 0), 0u) << line;
    // Without a controlled character there is no body at all.
    m_env.player = false;
    EXPECT_TRUE(Body(OpenDef(GREATSWORD)).empty());
}

TEST_F(TtItemTest, TheEquippedItemsComparedAreThoseTheItemWouldReplace) {
    // The ids 21 to 24 identify the items in the results, which are compared as lists and so check
    // the order too.
    ItemClient::CItem* leftRing = MakeItem(21, RING);
    ItemClient::CItem* rightRing = MakeItem(22, RING);
    ItemClient::CItem* main = MakeItem(23, TI::Def(18));
    ItemClient::CItem* off = MakeItem(24, TI::Def(18));
    m_env.fits[Def(RING)] = {11, 12};
    m_env.fits[Def(TI::Def(18))] = {TT_SLOT_MAIN_A, TT_SLOT_OFF_A};
    // The greatsword fits the main hand only, yet the off-hand weapon is expected in its
    // comparison as well, because a two-hander displaces both.
    m_env.fits[Def(GREATSWORD)] = {TT_SLOT_MAIN_A};
    // Asks by definition, as for an item that is not equipped, and reduces the result to item ids.
    const auto compared = [&](const void* def) {
        TArray<ItemClient::CItem*> out;
        TtItemGetComparableEquippedItemsForDef(def, &out);
        std::vector<uint32_t> ids;
        for (ItemClient::CItem* item : out)
            ids.push_back(item->GetId());
        return ids;
    };
    EXPECT_TRUE(compared(Def(RING)).empty());  // nothing equipped
    m_env.equipped = {{11, leftRing}, {12, rightRing}, {TT_SLOT_MAIN_A, main}, {TT_SLOT_OFF_A, off}};
    EXPECT_EQ(compared(Def(RING)), (std::vector<uint32_t>{21, 22}));
    EXPECT_EQ(compared(Def(TI::Def(18))), (std::vector<uint32_t>{23, 24}));  // fits both hands
    EXPECT_EQ(compared(Def(GREATSWORD)), (std::vector<uint32_t>{23, 24}));   // a two-hander over two one-handers
    // An equipped item is compared with itself.
    TArray<ItemClient::CItem*> self;
    // Asked by item instead of definition: the left ring is already worn, so the right ring, which
    // its definition alone would bring in, is left out.
    TtItemGetComparableEquippedItems(leftRing, &self);
    ASSERT_EQ(self.Count(), 1u);
    EXPECT_EQ(self[0], leftRing);
    m_env.player = false;
    EXPECT_TRUE(compared(Def(RING)).empty());
}

TEST_F(TtItemTest, TheComparisonShowsEachEquippedRingBesideTheItemAwayFromThePointer) {
    // The layout has one bit per axis: 1 for a pointer in the far half of x and 2 for the far half
    // of y. The exact middle counts as far, so (50, 50) in 100 x 100 gives 3.
    EXPECT_EQ(TtItemComparisonLayout({10, 10}, {100, 100}), 0u);
    EXPECT_EQ(TtItemComparisonLayout({60, 10}, {100, 100}), 1u);
    EXPECT_EQ(TtItemComparisonLayout({10, 60}, {100, 100}), 2u);
    EXPECT_EQ(TtItemComparisonLayout({50, 50}, {100, 100}), 3u);
    m_env.fits[Def(RING)] = {11, 12};
    m_env.equipped = {{11, MakeItem(21, RING)}, {12, MakeItem(22, RING)}};
    ItemToolTipCreateParams params;
    params.Init(nullptr, Def(RING));
    const uint32_t tip = FrameCreate(m_parent, 0, 9, TtItemComparisonProc, &params);
    params.Release();
    FrameSetPosSize(tip, Coord2f{0, 0}, Coord2f{900, 600});
    // Child 0 is the item itself and the compared items follow from 1, so two worn rings mean
    // children 1 and 2 and no child 3. They exist as soon as the frame is created, before any
    // update.
    ASSERT_TRUE(FrameGetChild(tip, 1) && FrameGetChild(tip, 2));
    EXPECT_FALSE(FrameGetChild(tip, 3));
    for (uint32_t code : {1u, 2u}) {
        // Each side is a dialog frame; the item tooltip with its sections is that dialog's page,
        // so it has to be fetched before its children can be read.
        const uint32_t content = CtlDialogGetPageFrame(FrameGetChild(tip, code));
        EXPECT_EQ(Child(content, TT_ITEM_CHILD_EQUIPPED), "{46944}") << code;
    }
    // Only the worn rings are marked as equipped, not the item they are compared with.
    EXPECT_FALSE(FrameGetChild(CtlDialogGetPageFrame(FrameGetChild(tip, 0)), TT_ITEM_CHILD_EQUIPPED));
    // The pointer on the left: the item at the left edge, the rings to its
    // right; crossing the middle flips them at the next arrange.
    MoveTo(100, 300);
    Update();
    // Only the order of the left edges is compared, so the test does not depend on the exact
    // widths of the tooltips.
    const float leftMain = FrameGetRect(FrameGetChild(tip, 0)).x0;
    const float leftRing = FrameGetRect(FrameGetChild(tip, 1)).x0;
    EXPECT_LT(leftMain, leftRing);
    MoveTo(800, 300);
    // The frame is 900 wide, so x = 800 lies past its middle at 450. The arrange is requested by
    // hand because the test does not count on a pointer move causing one.
    FrameInvalidateArrange(tip);
    Update();
    EXPECT_GT(FrameGetRect(FrameGetChild(tip, 0)).x0, FrameGetRect(FrameGetChild(tip, 1)).x0);
}

// Before the server names the selected weapon set, the hands are no slot:
// a weapon's comparison asks nothing of a slot past the equipment (the
// game's equip rules assert on one) and shows the item alone: no hand
// holds a weapon to compare with.
TEST_F(TtItemTest, AWeaponsComparisonWithoutASelectedWeaponSetAsksOnlyEquipmentSlots) {
    // TT_EQUIP_SLOTS is one past the last real slot and means that no hand is selected.
    m_env.mainSlot = m_env.offSlot = TT_EQUIP_SLOTS;
    m_env.fits[Def(TI::Def(18))] = {TT_SLOT_MAIN_A, TT_SLOT_OFF_A};
    // A weapon is in the main hand all the same, so the missing comparison below comes from the
    // missing selection and not from empty hands.
    m_env.equipped = {{TT_SLOT_MAIN_A, MakeItem(23, TI::Def(18))}};
    ItemToolTipCreateParams params;
    // A second item of the same definition that is not equipped, so the rule that a worn item is
    // compared with itself does not apply.
    params.Init(MakeItem(25, TI::Def(18)), nullptr);
    const uint32_t tip = FrameCreate(m_parent, 0, 9, TtItemComparisonProc, &params);
    params.Release();
    FrameSetPosSize(tip, Coord2f{0, 0}, Coord2f{900, 600});
    Update();
    // Some slot must have been asked about, or the next check would prove nothing; reading the
    // last element of an empty set would also be invalid.
    ASSERT_FALSE(m_env.asked.empty());
    // The set is ordered, so its last element is the highest slot asked about, and one check
    // covers them all.
    EXPECT_LT(*m_env.asked.rbegin(), TT_EQUIP_SLOTS);
    EXPECT_TRUE(FrameGetChild(tip, 0));
    EXPECT_FALSE(FrameGetChild(tip, 1));
}

}  // namespace tt_item_test
