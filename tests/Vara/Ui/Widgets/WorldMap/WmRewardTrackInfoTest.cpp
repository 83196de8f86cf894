// A map label's tooltip and the map's reward track: the reward section is
// there only while the track has a reward left, its item card shows the
// next reward, and the track's other items follow under their heading in
// track order. Over item records of a content pack of the test's own.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextNotation.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Widgets/ToolTip/TtItem.h"
#include "Vara/Ui/Widgets/WorldMap/WmMapLabel.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui::WorldMap;

// Builds a small item pack in a real archive, loads it as the common content, and checks the
// reward section of a map label's tooltip against it. The env turns a list of item ids and an
// index into the map's reward track. A test sets those fields first and then opens a tooltip,
// which is destroyed before the next case so that each starts from a fresh frame. Cards are
// identified by the record name inside their coded name text, so no item names are needed in the
// string table.
constexpr uint32_t REWARD_PACK_FILE = 7101;
constexpr uint32_t MAP = 10;
// Three trophies the track hands out.
constexpr uint32_t PELT = 600, HORN = 601, TUSK = 602;

class CRewardsEnv final : public IWorldMapEnv {
public:
    const Ui::WorldMapManagers::WorldMapDataContinent* GetContinent() override { return nullptr; }
    uint32_t GetCurrentMapId() override { return MAP; }
    bool GetPlayerPosition(Coord2f*) override { return false; }
    void GetItems(int32_t, TArray<Ui::WorldMapManagers::WmDrawItem>*) override {}
    void GetMapCompletion(uint32_t, Ui::UiMapCompletion* out) override { *out = {}; }
    // Resolves the ids against the loaded content on each call, so the pack must be in place
    // before a tooltip opens. Id 0 adds a null entry instead of being skipped, which keeps the
    // positions in the list in step with next. Without a track, or for another map, it returns
    // false and leaves out untouched.
    bool GetMapRewards(uint32_t mapId, WmMapRewards* out) override {
        if (!track || mapId != MAP)
            return false;
        for (uint32_t id : items)
            out->items.Add(id ? ContentContext()->GetItemDef(id) : nullptr);
        out->next = next;
        return true;
    }
    bool track = true;
    std::vector<uint32_t> items;  // 0: a reward without an item
    // Index into items of the reward to come; a value at or past the end of the list means none is
    // left.
    uint32_t next = 0;
};

class WmRewardTrackInfoTest : public UiCtlTest {
protected:
    // The order matters: the archive is opened and made the default before the pack is written to
    // it, and the pack is flushed before the content context loads it by the path made from its
    // file id.
    void SetUp() override {
        ContentTestStartup();
        UiCtlTest::SetUp();
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        const std::u16string path = TestWide(m_root + "/WmRewardsContent.dat");
        unsigned error = 0;
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        CContentPackBuilder pack(0);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
        const std::pair<uint32_t, const char16_t*> trophies[] = {
            {PELT, u"Items.Pelt"}, {HORN, u"Items.Horn"}, {TUSK, u"Items.Tusk"}};
        for (const auto& [id, name] : trophies) {
            using namespace ContentSchema;
            // The record's offset is the base for the field writes below; the ITEM_ constants are
            // relative to it.
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, ns, nullptr, 0, id,
                                                                         name, nullptr, ITEM_RECORD_BYTES));
            pack.SetU32(at + ITEM_TYPE, 16);
            pack.SetU32(at + ITEM_RARITY, 1);
            // The type data lives outside the record, so four bytes are added to the pack and the
            // record's slot is pointed at them.
            pack.SetLocalSlot(at + ITEM_TYPE_DATA, pack.AddBytes(4));
        }
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack.Write(&bytes, 0, nullptr));
        m_archive->Write(REWARD_PACK_FILE, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(REWARD_PACK_FILE, 0, name);
        const char16_t* names[1] = {name};
        ASSERT_TRUE(ContentContext()->LoadCommonFrom(1, names, 0, nullptr));
        m_strings.Set(0, 700, u"Saltmarsh");
        m_strings.Set(0, WM_TEXT_REWARDS_SECTION, u"Map rewards");
        m_strings.Set(0, WM_TEXT_REWARDS_NEXT, u"Next reward");
        m_strings.Set(0, WM_TEXT_REWARDS_OTHERS, u"Also on this track");
        WorldMapSetEnv(&m_env);
    }
    // The frames go down before the content their cards were built from, and the archive stops
    // being the default before it is released. The job manager, started before the archive was
    // opened, ends last.
    void TearDown() override {
        WorldMapSetEnv(nullptr);
        UiCtlTest::TearDown();
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        // TearDown also runs after a failed assertion in SetUp, when the archive may never have
        // opened.
        if (m_archive)
            m_archive->Release();
        JmShutdown();
    }

    // The params live on this function's stack while the frame outlives the call, so they serve
    // creation only. The caller destroys the frame.
    uint32_t OpenTooltip() {
        WmMapLabelTooltipParams params{700, MAP};
        const uint32_t frame = FrameCreate(m_parent, 0, 2, WmMapLabelTooltipProc, &params);
        Update();
        return frame;
    }
    // Null when the tooltip has no reward section or its content is of another class; the class is
    // checked before the cast because the instance pointer carries no type.
    static CWmRewardTrackInfo* InfoOf(uint32_t tooltip) {
        const uint32_t section = FrameGetChild(tooltip, WM_LABEL_TOOLTIP_CHILD_REWARDS);
        const uint32_t info = section ? FrameGetChild(section, WM_SECTION_CHILD_CONTENT) : 0;
        return info && FrameHasClass(info, WmRewardTrackInfoProc) ? static_cast<CWmRewardTrackInfo*>(FrameGetInstance(info))
                                                                  : nullptr;
    }
    static std::u16string Text(uint32_t frame) {
        Decode();
        TArray<char16_t> out;
        CtlTextGetDecodedText(frame, &out);
        return std::u16string(out.Count() ? out.Data() : u"");
    }
    // The item each card of the info names (its record's name), the next
    // reward's first (empty: no card).
    static std::vector<std::string> Cards(const CWmRewardTrackInfo* info) {
        std::vector<std::string> names;
        for (uint32_t code = WM_REWARDS_CHILD_NEXT; code < WM_REWARDS_CHILD_OTHER_FIRST + info->GetOtherCount(); ++code) {
            if (code == WM_REWARDS_CHILD_OTHERS_HEADING)
                continue;
            const uint32_t card = FrameGetChild(info->m_frameId, code);
            const uint32_t name = card && FrameHasClass(card, TtItemProc) ? FrameGetChild(card, TT_ITEM_CHILD_NAME) : 0;
            TArray<char16_t> coded, notation;
            if (name)
                CtlTextGetCodedText(name, &coded);
            if (coded.Count())
                TextNotationFormat(coded.Data(), 4096, &notation);
            const std::string text(notation.Data(), notation.Data() + notation.Count());
            const size_t at = text.find("Items.");
            // Cuts the part between "Items." (6 characters) and the closing quote. With the prefix
            // at 10 and the quote at 20, it takes 20 - 10 - 6 = 4 characters from 16: "Pelt".
            names.push_back(at == std::string::npos ? "" : text.substr(at + 6, text.find('"', at) - at - 6));
        }
        return names;
    }

    CRewardsEnv m_env;
    IFileSystem* m_archive = nullptr;
};

// The section's cards: the next reward first, then every reward of the
// track that is another item, in track order, under the second heading.
TEST_F(WmRewardTrackInfoTest, TheSectionShowsTheNextRewardAndTheTracksOtherItems) {
    // Others are left out by item, not by position. With PELT next at index 0, the PELT at index 2
    // goes too, leaving Horn and Tusk. With TUSK next at index 3, both PELTs stay, since
    // duplicates among the others are not merged.
    const struct {
        const char* what;
        std::vector<uint32_t> items;
        uint32_t next;
        std::vector<std::string> cards;  // next, then the others
    } cases[] = {
        {"the first tier next", {PELT, HORN, PELT, TUSK}, 0, {"Pelt", "Horn", "Tusk"}},
        {"a later tier next", {PELT, HORN, PELT, TUSK}, 3, {"Tusk", "Pelt", "Horn", "Pelt"}},
        {"every other reward the same item", {HORN, HORN, HORN}, 1, {"Horn"}},
        {"a reward without an item", {0, HORN}, 0, {"", "Horn"}},
    };
    for (const auto& c : cases) {
        m_env.items = c.items;
        m_env.next = c.next;
        const uint32_t tip = OpenTooltip();
        const CWmRewardTrackInfo* info = InfoOf(tip);
        ASSERT_NE(info, nullptr) << c.what;
        const uint32_t section = FrameGetChild(tip, WM_LABEL_TOOLTIP_CHILD_REWARDS);
        EXPECT_EQ(Text(FrameGetChild(section, WM_SECTION_CHILD_TITLE)), u"Map rewards") << c.what;
        EXPECT_EQ(Text(FrameGetChild(info->m_frameId, WM_REWARDS_CHILD_TITLE)), u"Next reward") << c.what;
        EXPECT_EQ(Cards(info), c.cards) << c.what;
        // The heading of the others only over others.
        const uint32_t heading = FrameGetChild(info->m_frameId, WM_REWARDS_CHILD_OTHERS_HEADING);
        EXPECT_EQ(heading != 0, c.cards.size() > 1) << c.what;
        // Laid out top down: the next reward's card above the others.
        if (c.cards.size() > 1 && !c.cards[0].empty()) {
            const Rect2f next = FrameGetRect(FrameGetChild(info->m_frameId, WM_REWARDS_CHILD_NEXT));
            const Rect2f other = FrameGetRect(FrameGetChild(info->m_frameId, WM_REWARDS_CHILD_OTHER_FIRST));
            // Screen y grows upward, so the upper card's bottom edge y0 lies above the lower
            // card's top edge y1.
            EXPECT_GT(next.y0, other.y1) << c.what;
            // The info also holds its title and heading, so it must be taller than the span from
            // the next card's top to the first other card's bottom.
            EXPECT_GT(FrameGetNativeSize(info->m_frameId).y, next.y1 - other.y0) << c.what;
        }
        FrameDestroy(tip);
    }
}

// No reward left for the player, or no track: no section at all.
TEST_F(WmRewardTrackInfoTest, NoRewardLeftOrNoTrackShowsNoSection) {
    m_env.items = {PELT, HORN};
    // The track has two rewards, so 2 is the first index past the end; 7 and UINT32_MAX lie
    // further out and must not wrap or be used as an index.
    for (const uint32_t next : {2u, 7u, UINT32_MAX}) {
        m_env.next = next;
        EXPECT_FALSE(WmHasRewardsLeft(MAP)) << next;
        const uint32_t tip = OpenTooltip();
        EXPECT_FALSE(FrameGetChild(tip, WM_LABEL_TOOLTIP_CHILD_REWARDS)) << next;
        FrameDestroy(tip);
    }
    // Index 1 is the last valid one, the other side of the boundary tested above. It stays set
    // below, so the later failures come from the map id and the missing track alone.
    m_env.next = 1;
    EXPECT_TRUE(WmHasRewardsLeft(MAP));
    EXPECT_FALSE(WmHasRewardsLeft(MAP + 1)) << "another map's track";
    m_env.track = false;
    EXPECT_FALSE(WmHasRewardsLeft(MAP));
    const uint32_t tip = OpenTooltip();
    EXPECT_FALSE(FrameGetChild(tip, WM_LABEL_TOOLTIP_CHILD_REWARDS));
    FrameDestroy(tip);
}

}  // namespace
