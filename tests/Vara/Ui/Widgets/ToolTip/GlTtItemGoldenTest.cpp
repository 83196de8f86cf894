// The item comparison tooltip as a player sees it, drawn through the
// OpenGL back end (Mesa's software rasteriser) with the generated interface
// art, read back and compared with a PNG golden at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes it again).
//
// A ring of the generated content held over two equipped rings, the
// pointer at the left: the ring's own tooltip (name row with its icon
// frame, the empty upgrade slot, the type line) at the left edge, the two
// equipped rings' tooltips stacked at its right, each under its equipped
// note.

#include <memory>
#include <vector>

#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Item/IsTextEncodeTooltip.h"
#include "Vara/Ui/Widgets/ToolTip/TtItem.h"
#include "Vara/World/Item/ItCliItem.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tests/Vara/World/Item/ItCliTestItems.h"

namespace gl_tt_item_test {

namespace TI = ItCliTestItems;
constexpr uint32_t GL_TT_PACK_FILE = 7101;

class CHero final : public Ui::IIsItemCharacter {
public:
    uint32_t GetLevel() const override { return 80; }
    uint32_t GetProfession() const override { return 1; }
    uint32_t GetUsability(const ItemConstDef&, const ItemConstDef*) const override { return 0; }
    uint32_t GetWeaponMask(unsigned) const override { return ~0u; }
    bool HasSkin(const void*) const override { return false; }
    bool FindWeaponUnlock(uint32_t, TextCoded*, uint32_t*) const override { return false; }
    uint32_t GetOffHandLevelRestriction() const override { return 0; }
};

// Two rings in slots 11 and 12, which the trinket fits.
class CRingsEnv final : public ITtItemEnv {
public:
    CHero hero;
    ItemClient::CItem* rings[2] = {};
    const void* ringDef = nullptr;
    const Ui::IIsItemCharacter* Character() override { return &hero; }
    TextCoded CharacterName() override { return TextCoded(); }
    ItemClient::CItem* EquippedItem(uint32_t slot) override { return slot == 11 ? rings[0] : slot == 12 ? rings[1] : nullptr; }
    uint32_t EquipSlotOf(const ItemClient::CItem* item) override {
        return item == rings[0] ? 11u : item == rings[1] ? 12u : static_cast<uint32_t>(TT_EQUIP_SLOTS);
    }
    bool Fits(const void* itemDef, uint32_t slot) override { return itemDef == ringDef && (slot == 11 || slot == 12); }
    uint32_t SelectedMainSlot() override { return TT_SLOT_MAIN_A; }
    uint32_t SelectedOffSlot() override { return TT_SLOT_OFF_A; }
    uint32_t SelectedAquaticSlot() override { return TT_SLOT_AQUATIC_MAIN; }
    const char16_t* BindingOwnerName(const ItemClient::CItem*) override { return nullptr; }
};

class GlTtItemGolden : public GlUiArtGoldenTest {
protected:
    Coord2u DeviceSize() const override { return Coord2u{640, 520}; }
    void SetUp() override {
        ContentTestStartup();
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        const std::u16string path = TestWide(m_root + "/GlTtItem.dat");
        unsigned error = 0;
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        CContentPackBuilder pack(0);
        TI::Add(pack, pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET));
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack.Write(&bytes, 0, nullptr));
        m_archive->Write(GL_TT_PACK_FILE, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(GL_TT_PACK_FILE, 0, name);
        const char16_t* names[1] = {name};
        ASSERT_TRUE(ContentContext()->LoadCommonFrom(1, names, 0, nullptr));
        m_content = true;
        // The texts the tooltip shows.
        const struct {
            uint32_t id;
            const char16_t* text;
        } strings[] = {
            {49467, u"<c=%str1%>%str2%</c>"}, {49787, u"%str1%"}, {46944, u"Equipped"}, {49785, u" "},
            {49789, u""}, {49801, u"\n"}, {300341, u"%str1% on use"}, {46390, u"Soulbound"},
            {49144, u"Masterwork"}, {48972, u"Trinket"}, {48398, u"Required level %num1%"},
            {216663, u"Empty %str1% slot"}, {216671, u"offensive"}, {216668, u"defensive"}, {47252, u"Empty slot"},
        };
        for (const auto& s : strings)
            m_strings.Set(0, s.id, s.text);
        TtItemSetEnv(&m_env);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_tip);
        m_items.clear();
        TtItemSetEnv(nullptr);
    }
    void TearDown() override {
        GlUiArtGoldenTest::TearDown();
        if (m_content)
            ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        if (m_content)
            JmShutdown();
    }
    ItemClient::CItem* Ring(uint32_t id) {
        m_items.push_back(std::make_unique<ItemClient::CItem>(id, nullptr));
        EXPECT_TRUE(m_items.back()->ApplyFullState(ItMsgFullState{712, id, TI::Def(15), 0, nullptr}));
        return m_items.back().get();
    }

    IFileSystem* m_archive = nullptr;
    bool m_content = false;
    CRingsEnv m_env;
    std::vector<std::unique_ptr<ItemClient::CItem>> m_items;
    uint32_t m_tip = 0;
};

TEST_F(GlTtItemGolden, ARingBesideTheTwoEquippedRings) {
    m_env.ringDef = ContentContext()->GetItemDef(TI::Def(15));
    m_env.rings[0] = Ring(21);
    m_env.rings[1] = Ring(22);
    ItemToolTipCreateParams params;
    params.Init(nullptr, m_env.ringDef);
    m_tip = FrameCreate(FrameGetRootId(), 0, 900, TtItemComparisonProc, &params);
    params.Release();
    // Placed at its measured size, as a tooltip host places it.
    GlUiGeneratedArt::Settle();
    const Coord2f size = FrameMeasure(m_tip, Coord2f{620, 500});
    FrameSetPosSize(m_tip, Coord2f{10, 10}, size);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame(640, 520);
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-tt-item-comparison"));
    ASSERT_TRUE(FrameGetChild(m_tip, 1) && FrameGetChild(m_tip, 2));
    // The pointer stands at the frame's lower left (0, 0): the item at the
    // left edge, the equipped rings to its right.
    EXPECT_LT(FrameGetRect(FrameGetChild(m_tip, 0)).x0, FrameGetRect(FrameGetChild(m_tip, 1)).x0);
}

}  // namespace gl_tt_item_test
