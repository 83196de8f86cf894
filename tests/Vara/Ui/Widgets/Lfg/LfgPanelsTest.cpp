// The looking-for-group tab: the click limiter and the join and post rules
// (tables); on the group-finding context over a content pack of reasons and
// a portal that records its requests, the reason list's choice (deferred
// by the limiter, refused below the group level), the listings revealed one
// position at a time with the own group first, joining with its back-off,
// the row's report menu, advertising through the dialog, and closing the tab.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <set>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Content/Content.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlArtImage.h"
#include "Vara/Ui/Controls/CtlCollapsible.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"
#include "Vara/Ui/Widgets/Dialog/DlgConductReport.h"
#include "Vara/Ui/Widgets/Lfg/LfgPanels.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Lfg/Cli/LfgTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace lfg_panels_test {

using namespace Ui;
using namespace LfgTest;

// Add first lets the penalty decay by the time since lastMs, then adds the cost and returns the
// new penalty. A click goes at once while the result is at most LFG_LIMIT_THRESHOLD (10), and the
// excess above it is the wait in seconds. With a cost of 2.5, four clicks reach exactly 10 and
// still pass, so the comparison must be a strict one.
TEST(LfgLimiterTest, FourQuickClicksGoTheFifthWaitsAndThePenaltyDecays) {
    LfgLimiter limiter;
    uint32_t now = 100000;
    // With lastMs equal to now no time has elapsed at the first Add, so each expected value comes
    // from the costs alone.
    limiter.lastMs = now;
    for (float want : {2.5f, 5.0f, 7.5f, 10.0f})
        EXPECT_FLOAT_EQ(limiter.Add(LFG_SELECT_COST, now), want);
    EXPECT_FLOAT_EQ(limiter.Add(LFG_SELECT_COST, now), 12.5f) << "above 10: waits 2.5 s";
    // 20 s without clicks: back at 0 before the cost.
    now += 20000;
    // The decay stops at 0. If 20 s of rest could take 12.5 below zero, idle time would be saved
    // up as credit and this result would be less than one cost.
    EXPECT_FLOAT_EQ(limiter.Add(LFG_SELECT_COST, now), 2.5f);
    // Clamped to 20 before the cost: the peak is 22.5, and the advertise
    // lock lasts at most 15 s.
    for (int i = 0; i < 12; ++i)
        (void)limiter.Add(LFG_SELECT_COST, now);
    // From 2.5, seven more clicks give 20 and the eighth gives 22.5. The clicks after that clamp
    // 22.5 back to 20 and add 2.5 again, so the value stays put however often the player clicks,
    // and so does the longest wait of 12.5 s.
    EXPECT_FLOAT_EQ(limiter.penalty, 22.5f);
    LfgLimiter advertise;
    advertise.lastMs = now;
    for (int i = 0; i < 6; ++i)
        (void)advertise.Add(LFG_ADVERTISE_COST, now);
    // The advertise cost is 5, so the same clamp gives 5, 10, 15, 20, 25 and then 25 again. The
    // next line takes the threshold from a seventh call, 25 - 10, and gets the 15 s that bound the
    // lock.
    EXPECT_FLOAT_EQ(advertise.penalty, 25.0f);
    EXPECT_FLOAT_EQ(advertise.Add(LFG_ADVERTISE_COST, now) - LFG_LIMIT_THRESHOLD, 15.0f);
}

// The table fixes which answer wins when several apply: an unusable row comes before the own
// group, and the own group before the back-off. A party then has to fit into capacity minus
// listingMembers. Reordering the checks in LfgJoinStatusOf changes what these mixed cases return.
TEST(LfgRulesTest, JoinStatusFollowsTheListingTheGroupAndTheBackOff) {
    struct Case {
        LfgJoinFacts facts;
        uint32_t want;
        const char* what;
    };
    // The neutral starting point: a valid listing with 2 of 5 places taken, no group on the
    // player's side and no back-off. Each case changes only the facts it is about.
    auto base = [] {
        LfgJoinFacts f;
        f.valid = true;
        f.capacity = 5;
        f.listingMembers = 2;
        return f;
    };
    std::vector<Case> cases;
    cases.push_back({base(), LFG_JOIN_MAY, "a stranger's open party"});
    {
        LfgJoinFacts f = base();
        f.disabled = true;
        cases.push_back({f, LFG_JOIN_UNUSABLE, "the row disabled"});
        f = base();
        f.valid = false;
        f.own = true;
        cases.push_back({f, LFG_JOIN_UNUSABLE, "closed or full beats the own group"});
        f = base();
        f.own = true;
        f.cooldownMs = 5000;
        cases.push_back({f, LFG_JOIN_OWN, "the own group stays the own group"});
        f = base();
        f.cooldownMs = 1;
        cases.push_back({f, LFG_JOIN_COOLDOWN, "the back-off runs"});
        // The next three cases build on one another without a fresh base. With 3 members listed, 5
        // - 3 leaves 2 places: a party of 3 is too large, a party of 2 fits. That same fitting
        // party is then refused once one of its members is on an instance, so fitting alone is not
        // enough.
        f = base();
        f.hasGroup = true;
        f.groupMembers = 3;
        f.listingMembers = 3;
        cases.push_back({f, LFG_JOIN_TOO_LARGE, "a party of 3 and 2 free places"});
        f.groupMembers = 2;
        cases.push_back({f, LFG_JOIN_MAY, "a party of 2 fits"});
        f.memberOnInstance = true;
        cases.push_back({f, LFG_JOIN_ON_INSTANCE, "a member on an instance"});
        f = base();
        // With 7 members for 5 places the free count must come out as zero. If the difference
        // wrapped round to a huge number instead, the single player here would be let in.
        f.listingMembers = 7;  // more than the capacity: no free places
        f.hasGroup = true;
        f.groupMembers = 1;
        cases.push_back({f, LFG_JOIN_TOO_LARGE, "no free places"});
        f = base();
        f.invites = true;
        cases.push_back({f, LFG_JOIN_INVITE, "the squad may take the party"});
    }
    for (const Case& c : cases)
        EXPECT_EQ(LfgJoinStatusOf(c.facts), c.want) << c.what;
}

// Which facts matter depends on the kind of reason. A party reason looks at whether the party is
// full, or whether the player is in a squad without a party. A squad reason looks at the squad's
// room, its leader and its size, and without a squad asks a party member to leave the party first.
TEST(LfgRulesTest, ThePostCheckRefusesAGroupThatDoesNotFitTheReason) {
    struct Case {
        LfgPostFacts facts;
        uint32_t refusal;  // 0: allowed
        const char* what;
    };
    auto party = [](bool inParty, bool full, bool inSquad) {
        LfgPostFacts f;
        f.partyReason = true;
        f.inParty = inParty, f.partyFull = full, f.inSquad = inSquad;
        return f;
    };
    // The squad's capacity is compared with the reason's group size: 50 against 50 may post, while
    // a squad for 50 under a reason for 10 is refused as too large for it. Without a squad the
    // capacity is passed as 0 and the size plays no part in the expected answer.
    auto squad = [](bool inSquad, bool full, bool ledByOther, uint32_t size, uint32_t capacity, bool inParty) {
        LfgPostFacts f;
        f.partyReason = false;
        f.inSquad = inSquad, f.squadFull = full, f.squadLedByOther = ledByOther;
        f.reasonGroupSize = size, f.squadCapacity = capacity, f.inParty = inParty;
        return f;
    };
    const Case cases[] = {
        {party(true, true, false), LFG_TEXT_PARTY_FULL, "party full"},
        {party(false, false, true), LFG_TEXT_LEAVE_SQUAD, "no party but a squad"},
        {party(true, false, true), 0, "a party with room"},
        {party(false, false, false), 0, "alone"},
        {squad(true, true, false, 50, 50, false), LFG_TEXT_SQUAD_FULL, "squad full"},
        {squad(true, false, true, 50, 50, false), LFG_TEXT_NOT_SQUAD_LEADER, "another player leads it"},
        {squad(true, false, false, 50, 50, false), 0, "led by the player, the reason's size reaches its capacity"},
        {squad(true, false, false, 10, 50, false), LFG_TEXT_SQUAD_TOO_SMALL, "a squad larger than the reason's"},
        {squad(false, false, false, 10, 0, true), LFG_TEXT_LEAVE_PARTY, "a party, no squad"},
        {squad(false, false, false, 10, 0, false), 0, "alone"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LfgPostRefusal(c.facts), c.refusal) << c.what;
}

// Guild, self and friend each have a colour of their own; the plain kind 1 at the end gets opaque
// white.
TEST(LfgRulesTest, MemberKindsHaveTheirColours) {
    EXPECT_EQ(LfgMemberKindColor(LFG_MEMBER_GUILD), 0xFFEED135u);
    EXPECT_EQ(LfgMemberKindColor(LFG_MEMBER_SELF), 0xFF35EE35u);
    EXPECT_EQ(LfgMemberKindColor(LFG_MEMBER_FRIEND), 0xFF55B5FFu);
    EXPECT_EQ(LfgMemberKindColor(1), 0xFFFFFFFFu);
}

// A dialog command that records what the panels open.
struct CRecordedDialogs final : public IScnDialogCommand {
    // The record is read as a zero-terminated narrow string, which holds only for dialogs whose
    // record begins with such text, as the conduct report's does with the channel name. Without a
    // record the entry is the slot number and a trailing space. Returning true tells the caller
    // that the dialog was opened.
    bool Open(uint32_t slot, const ScnDialogArgs& args) override {
        opened.push_back(std::to_string(slot) + " " +
                         (args.record ? std::string(static_cast<const char*>(args.record)) : std::string()));
        return true;
    }
    void CloseDialog(uint32_t) override {}
    void ShowDialog(uint32_t, bool) override {}
    void DestroyDialog(uint32_t) override {}
    // Belongs to the fixture's own command object, which gtest builds anew for each test, so the
    // list begins empty without being cleared.
    std::vector<std::string> opened;
};

// Reasons: 0 a party reason of category 1 (minimum level 0), 1 a party
// reason of category 1 at level 30, 2 a squad reason of category 3, 3 a
// party reason of category 7, 4 and 5 party reasons of the ranked
// categories 1 and 6 at rank 3. The category table shows 3 before 1, holds
// a category 9 without reasons, and none for 6 or 7.
class LfgPanelsTest : public UiCtlTest {
protected:
    // Runs once before the suite's first test. The comma expression in a local static registers
    // the slot once, even if the suite is repeated in the same process. The order counts: the
    // world contexts come first, then the content slot, then this one.
    static void SetUpTestSuite() {
        WorldContextTest::StartWorldContexts();
        // The content context's slot before the fixture's property context.
        ContentTestStartup();
        static const bool registered = (CLfgContextSlot::Register(), true);
        (void)registered;
    }
    // Builds the world from the bottom up: archive, content pack, clock, portal and services, and
    // last the tab. The tab has to be last because its rows read the reasons, the group's level
    // and the progress services while they are being built.
    void SetUp() override {
        UiCtlTest::SetUp();
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        unsigned error = 0;
        const std::u16string path = TestWide(m_root + "/LfgPanels.dat");
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        // Set before the pack is loaded by its path further down. TearDown puts it back to null
        // before it releases the archive, so the file system never keeps a default that has been
        // released.
        FileSetDefaultArchive(m_archive);
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(CONTENT_TYPE_LFG_REASON);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        struct Row {
            uint32_t category, minLevel, groupType, rank;
        };
        // The position in this list is the reason index that the tests pass to ReasonRow, and it
        // is also the digit used as the query's name. Adding a row at the end is harmless to the
        // existing indices; inserting one shifts them all.
        for (const Row& r : {Row{1, 0, 0, 0}, Row{1, 30, 0, 0}, Row{3, 0, 1, 0}, Row{7, 0, 0, 0}, Row{1, 0, 0, 3},
                             Row{6, 0, 0, 3}}) {
            // AddStandardRecord gives a handle that RecordOffset turns into a byte offset, and
            // every field is then written relative to it. The offset is fetched anew for each
            // record and used before the next one is added.
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_LFG_REASON, ns, nullptr, 0, 0,
                                                                         u"Reason", nullptr, LFG_REASON_RECORD_BYTES));
            pack.SetU32(at + LFG_REASON_ENABLED, 1);
            pack.SetU32(at + LFG_REASON_KIND, r.category);
            pack.SetU32(at + LFG_REASON_MIN_LEVEL, r.minLevel);
            pack.SetU32(at + LFG_REASON_GROUP_TYPE, r.groupType);
            // The same 11 turns up as the last number of the search request \"start 0 1002 11\",
            // whose 1002 is the world that the services below report.
            pack.SetU32(at + LFG_REASON_VALUE, 11);
            pack.SetU32(at + LFG_REASON_REQUIRED_RANK, r.rank);
            // Only reason 1 has a minimum level, so only it gets a description text. The tooltip
            // test depends on this: the row has \"Deep in the mine\" to show and must still show
            // the refusal.
            pack.SetU32(at + LFG_REASON_DESCRIPTION_TEXT, r.minLevel ? TEXT_HIGH_DESCRIPTION : 0);
        }
        namespace LC = ContentSchema::LfgCategoryRecord;
        pack.SetStandardTypeInfo(LC::CONTENT_TYPE_LFG_CATEGORY);
        // The order of these records is what the section order is tested against: 3, then 1.
        // Category 9 goes into the table too, but no reason refers to it, so it must not produce a
        // section.
        for (const uint32_t* c : {CATEGORY_SQUADS, CATEGORY_PARTIES, CATEGORY_EMPTY}) {
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(LC::CONTENT_TYPE_LFG_CATEGORY, ns, nullptr, 0,
                                                                         0, u"Category", nullptr, LC::CATEGORY_BYTES));
            pack.SetU32(at + LC::CATEGORY_ID, c[0]);
            pack.SetU32(at + LC::CATEGORY_ICON, c[1]);
            pack.SetU32(at + LC::CATEGORY_NAME_TEXT, c[2]);
            pack.SetU32(at + LC::CATEGORY_TOOLTIP_TEXT, c[3]);
        }
        // The strings are short and plain so that tests can compare whole lines. A template of
        // just %str1% comes out as the inserted name, and the rank templates give lines such as
        // \"Orla short 2\" or \"Bram has 3\", which show both the verdict and the number it was
        // based on.
        m_strings.Set(0, TEXT_HIGH_DESCRIPTION, u"Deep in the mine");
        m_strings.Set(0, 704482, u"Not for your group now");
        m_strings.Set(0, CATEGORY_SQUADS[2], u"Squads");
        m_strings.Set(0, CATEGORY_PARTIES[2], u"Parties");
        m_strings.Set(0, CATEGORY_PARTIES[3], u"Up to five players");
        m_strings.Set(0, 49789, u"");
        m_strings.Set(0, 49804, u"%str1%");
        m_strings.Set(0, 49787, u"%str1%");
        m_strings.Set(0, 49800, u"(unnamed)");
        m_strings.Set(0, 300372, u"German");
        m_strings.Set(0, LFG_TEXT_RANK_HEADING, u"Rank:");
        m_strings.Set(0, LFG_TEXT_RANK_SHORT, u"%str1% short %num1%");
        m_strings.Set(0, LFG_TEXT_RANK_MET, u"%str1% has %num1%");
        TArray<uint8_t> bytes;
        // The finished pack is written to the archive as file 7000 and flushed before the id is
        // turned into a path and loaded from there, so the tests read their content through the
        // same route as a file on disk.
        ASSERT_TRUE(pack.Write(&bytes, 0, nullptr));
        m_archive->Write(7000, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(7000, 0, name);
        const char16_t* names[] = {name};
        ASSERT_TRUE(ContentContext()->LoadCommonFrom(1, names, 0, nullptr));
        // These are statics shared with the support code and outlive a test, so each test has to
        // begin by putting them back: no requests recorded, no party or squad, one party member.
        s_calls.clear();
        s_hasParty = s_hasSquad = false;
        s_partyMembers = 1;
        LfgTest::s_now = 1000000;
        // The time functions and the tween clock both read s_now, so limiter, back-off and fades
        // stand still until a test moves the clock. Clicks made without a Run in between all
        // happen at the same millisecond.
        TimeSetOverride([] { return LfgTest::s_now.load(); }, nullptr);
        FrameSetTweenClock([] { return LfgTest::s_now.load(); });
        LfgSetPortal(FAKE_PORTAL);
        LfgSetServices({&Relation, &LocalUser, &OwnGroupName, [] { return 1002u; }});
        // Lies between the minimum levels 0 and 30 of the reasons, so that reason 0 is open and
        // reason 1 is closed to the group.
        s_level = 20;
        LfgPanelServices services;
        services.groupLevel = [] { return s_level; };
        services.playerName = [] { return u"Tamsyn"; };
        s_party.clear();
        // First value 1, second value 0. The second is shown with 1 added, so the player alone
        // reads as \"Tamsyn short 1\" for either ranked reason.
        s_own = LfgMemberProgress{u"Tamsyn", 1, 0};
        s_flags.clear();
        // Copies at most max entries and returns how many it wrote. An empty party returns 0, and
        // the panels then judge the player by ownProgress instead.
        services.partyProgress = [](LfgMemberProgress* out, unsigned max) {
            unsigned count = 0;
            for (; count < s_party.size() && count < max; ++count)
                out[count] = s_party[count];
            return count;
        };
        services.ownProgress = [] { return s_own; };
        services.accountFlag = [](uint32_t flag) { return s_flags.count(flag) != 0; };
        LfgPanelSetServices(services);
        DialogManagerGet()->SetCommand(&m_dialogs);
        m_lfg = LfgClientContext();
        m_tab = FrameCreate(m_parent, 0, 0, LookingForGroupProc, nullptr);
        FrameSetPosSize(m_tab, Coord2f{0, 0}, Coord2f{900, 500});
        FrameUpdate(0, 0, 0);
    }
    // Takes things down in the reverse order of their dependence. The tab goes first because
    // closing it can still send a stop request, which needs the context and the portal. The
    // content is released before the archive it was loaded from, and the job system is shut down
    // after both.
    void TearDown() override {
        FrameDestroyIfValid(m_tab);
        DialogManagerGet()->SetCommand(nullptr);
        // The client context is started for the whole suite, so a search or listing left in it
        // would show up in the next test.
        m_lfg->ClearSearch();
        m_lfg->ResetListings();
        LfgPanelSetServices({});
        LfgSetPortal({});
        LfgSetServices({});
        TimeSetOverride(nullptr, nullptr);
        FrameSetTweenClock(nullptr);
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        m_archive->Release();
        JmShutdown();
        UiCtlTest::TearDown();
    }

    // The tab as the player opens it anew (its rows read the group then).
    void Rebuild() {
        // The new tab takes the same parent and child code, so the old one has to go first. Row
        // and section ids fetched before this call belong to the destroyed tab and must be looked
        // up again.
        FrameDestroyIfValid(m_tab);
        m_tab = FrameCreate(m_parent, 0, 0, LookingForGroupProc, nullptr);
        FrameSetPosSize(m_tab, Coord2f{0, 0}, Coord2f{900, 500});
        FrameUpdate(0, 0, 0);
    }
    uint32_t Filters() const { return FrameGetChild(m_tab, LFG_TAB_CHILD_FILTERS); }
    uint32_t Listings() const { return FrameGetChild(m_tab, LFG_TAB_CHILD_LISTINGS); }
    // Goes from the reason's index through its content record to the row's frame. The result is 0
    // when the list has no row for that reason, which the test of the account flag uses as its
    // answer.
    uint32_t ReasonRow(unsigned index) const {
        return LfgFilterListFindRow(Filters(), LfgConstGetReasonByIndex(index));
    }
    // Sends the button's release straight to the row's frame, without a hit test or a press before
    // it. A row that is closed to the group therefore gets the message too and has to ignore it by
    // itself.
    void ClickRow(uint32_t row) {
        FrameMouseRecord record{0, 0, 5, 5, 1, 0, 0};
        FrameMsgSend(FrameFromId(row), FRAME_MSG_MOUSE_UP, &record, nullptr);
    }
    // Moves time in steps of 50 ms: first the clock, then the context, then the frames, so that
    // each frame update sees the time and listings of its own step. Run(2.6f) is about 52 such
    // steps; one large jump would skip the one-by-one reveal that the tests watch.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f) {
            LfgTest::s_now += 50;
            m_lfg->Advance(0.05f);
            FrameUpdate(0.05f, 0, 0);
        }
    }
    // An index entry of the party reason's query (or another's), its
    // members with profession 1 (or their own).
    void Index(const char16_t* name, std::vector<uint32_t> members, const char16_t* description,
               std::vector<uint32_t> professions = {}, uint32_t language = 0, const char16_t* query = u"0") {
        // The entry and the listed record live on the stack, so OnIndexEntry can use their
        // addresses only during the call.
        PlListingEntry entry{};
        entry.name = name;
        // Reads a single digit, so a query name must be one character from 0 to 9.
        entry.lfgOn = static_cast<uint32_t>(query[0] - u'0');  // the query names its reason's index
        entry.description = description;
        entry.language = language;
        entry.worldId = 1002;
        entry.currentCount = static_cast<uint32_t>(members.size());
        PortalClient::ChannelListed listed{};
        listed.query = query;
        listed.entry = &entry;
        // Only the first four members fit into the record, while currentCount above counts all
        // that were passed. A member of 0 becomes an empty key: it is part of the count but leaves
        // its slot unfilled, as in {7, 0, 9}, which counts 3 and fills slots 0 and 2.
        for (size_t i = 0; i < members.size() && i < 4; ++i) {
            listed.members[i].id = members[i] ? Id(members[i]) : Guid{};
            listed.members[i].number = i < professions.size() ? professions[i] : 1;
        }
        m_lfg->OnIndexEntry(listed);
    }
    // Positions are counted from 1. Those without a row are skipped, so during the reveal the
    // result is simply shorter, with the names in the order of their positions.
    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        for (uint32_t p = 1; p <= LfgClient::LFG_PAGE_SLOTS; ++p)
            if (const uint32_t row = LfgPlayerListRow(Listings(), p))
                names.push_back(LfgTest::Narrow(LfgPlayerListEntryName(row).Str()));
        return names;
    }

    uint32_t Page() const { return CtlViewGetPageFrame(FrameGetChild(Filters(), LFG_FILTER_CHILD_VIEW)); }
    // An empty text may leave the array without elements, so its data is read only after the count
    // has been checked.
    std::string Plain(uint32_t text) const {
        TArray<char16_t> plain;
        CtlTextGetPlainText(text, &plain);
        return plain.Count() ? LfgTest::Narrow(plain.Data()) : std::string();
    }
    // The frame system's pointer message: a non-null flag over, null off.
    void Hover(uint32_t frame, bool over) {
        FrameMsgSend(FrameFromId(frame), FRAME_MSG_MOUSE_OVER, over ? reinterpret_cast<void*>(uintptr_t{1}) : nullptr,
                     nullptr);
    }
    // The content frame of the frame's tooltip child.
    static uint32_t TipContent(uint32_t frame, uint32_t code) {
        const uint32_t tip = FrameGetChild(frame, code);
        return tip ? CtlTooltipGetContentFrame(tip) : 0;
    }
    // The row's icons as its content build draws them: file and left edge.
    std::vector<std::pair<uint32_t, float>> DrawnIcons(uint32_t row) {
        // Asks the row to build its content for a fixed 400 by 60 area and then reads back the art
        // pieces it produced. The positions therefore depend on this rectangle and not on how the
        // list laid the row out.
        FrameContentRecord content{Coord2f{400, 60}, Rect2f{0, 0, 400, 60}, 0, 0};
        FrameMsgSend(FrameFromId(row), FRAME_MSG_CONTENT, &content, nullptr);
        uint32_t count = 0;
        const CtlArtPiece* pieces = CtlArtGetPieces(row, &count);
        std::vector<std::pair<uint32_t, float>> icons;
        for (uint32_t i = 0; i < count; ++i)
            icons.emplace_back(pieces[i].files[0], pieces[i].rect.x0);
        return icons;
    }

    static constexpr uint32_t TEXT_HIGH_DESCRIPTION = 705900;
    // Id, icon, name text, tooltip text (the squads have none).
    static constexpr uint32_t CATEGORY_SQUADS[4] = {3, 0x1111, 705901, 0},
                              CATEGORY_PARTIES[4] = {1, 0x2222, 705902, 705904},
                              CATEGORY_EMPTY[4] = {9, 0x3333, 705903, 0};
    // Static because the service lambdas in SetUp capture nothing and can only reach static state.
    // That also makes the values survive a test, so SetUp assigns each of them again.
    static inline uint32_t s_level = 20;
    static inline std::vector<LfgMemberProgress> s_party;
    static inline LfgMemberProgress s_own;
    static inline std::set<uint32_t> s_flags;
    IFileSystem* m_archive = nullptr;
    CRecordedDialogs m_dialogs;
    LfgClient::CContext* m_lfg = nullptr;
    // Zero means there is no tab. A test that destroys the tab itself sets this back to 0 for
    // TearDown.
    uint32_t m_tab = 0;
};

TEST_F(LfgPanelsTest, AClickChoosesTheReasonAndTheFifthQuickOneWaitsForTheLimiter) {
    ASSERT_NE(ReasonRow(0), 0u);
    ASSERT_NE(ReasonRow(2), 0u) << "the squad reason in a section of its own";
    EXPECT_TRUE(LfgFilterEntryIsAllowed(ReasonRow(0)));
    EXPECT_FALSE(LfgFilterEntryIsAllowed(ReasonRow(1))) << "level 30 above the group's 20";
    ClickRow(ReasonRow(1));
    EXPECT_TRUE(s_calls.empty()) << "a reason above the level takes no click";
    ClickRow(ReasonRow(0));
    EXPECT_TRUE(LfgFilterEntryIsSelected(ReasonRow(0)));
    EXPECT_EQ(m_lfg->GetSearchReason(), LfgConstGetReasonByIndex(0));
    // Neither this click nor the refused one on reason 1 adds to the penalty. Only the four clicks
    // that change the choice count, and the check below would read 15 instead of 10 if these two
    // were charged as well.
    ClickRow(ReasonRow(0));  // the selected row: nothing
    EXPECT_EQ(s_calls, (std::vector<std::string>{"start 0 1002 11"}));
    ClickRow(ReasonRow(2));
    ClickRow(ReasonRow(0));
    ClickRow(ReasonRow(2));  // 10: still at once
    EXPECT_FLOAT_EQ(LookingForGroupSelectPenalty(m_tab), 10.0f);
    EXPECT_TRUE(LfgFilterEntryIsSelected(ReasonRow(2)));
    ClickRow(ReasonRow(0));  // 12.5: deferred by 2.5 s
    EXPECT_TRUE(LfgFilterEntryIsPending(ReasonRow(0)));
    EXPECT_EQ(LookingForGroupPendingReason(m_tab), LfgConstGetReasonByIndex(0));
    EXPECT_EQ(m_lfg->GetSearchReason(), LfgConstGetReasonByIndex(2)) << "the search waits too";
    // Just longer than the 2.5 s by which 12.5 exceeds the threshold, so the pending choice comes
    // due within this run.
    Run(2.6f);
    EXPECT_TRUE(LfgFilterEntryIsSelected(ReasonRow(0))) << "the deferral ended: selected";
    EXPECT_EQ(LookingForGroupPendingReason(m_tab), nullptr);
    EXPECT_EQ(m_lfg->GetSearchReason(), LfgConstGetReasonByIndex(0));
    // The host's choice (the server's offer) is forced, but not above the level.
    LookingForGroupSelectReasonIfAllowed(m_tab, LfgConstGetReasonByIndex(1));
    EXPECT_EQ(m_lfg->GetSearchReason(), LfgConstGetReasonByIndex(0));
    // The reason is handed over as the frame value, a pointer in an integer. It takes effect with
    // no time run in between, where a player's click may be deferred.
    LookingForGroupValue(m_tab, reinterpret_cast<uintptr_t>(LfgConstGetReasonByIndex(2)));
    EXPECT_EQ(m_lfg->GetSearchReason(), LfgConstGetReasonByIndex(2));
    // Gives the context the name of the running query. That name is what the stop request carries
    // when the tab closes, hence \"stop 2\" below.
    m_lfg->OnQueryStarted(u"2");
    // Closing the tab ends the search.
    s_calls.clear();
    FrameDestroy(m_tab);
    m_tab = 0;
    EXPECT_EQ(s_calls, (std::vector<std::string>{"stop 2"}));
}

TEST_F(LfgPanelsTest, ListingsAppearOnePositionAtATimeAndAJoinStartsTheBackOff) {
    s_hasParty = true;  // the player's party, listed under the reason
    ClickRow(ReasonRow(0));
    m_lfg->OnQueryStarted(u"0");
    // The four listings arrive in an order unlike the expected one, so the result shows sorting
    // and not arrival. The digits before the semicolon are not part of the shown text: such a
    // description appears in the tooltip as just \"LF tank\". One blocked member, 50, is enough to
    // keep the whole listing out.
    Index(u"stranger", {7, 8}, u"00000000-0000-0000-0000-000000000001;LF tank");
    Index(u"friends", {100, 101}, u"00000000-0000-0000-0000-000000000002;LF dps");
    Index(s_partyName, {900}, u"00000000-0000-0000-0000-000000000003;Ours");
    Index(u"blocked", {50, 9}, u"00000000-0000-0000-0000-000000000004;");
    Run(0.55f);  // the context's first wait
    EXPECT_LE(RowNames().size(), 1u) << "revealed one at a time";
    Run(0.5f);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{LfgTest::Narrow(s_partyName), "friends", "stranger"}))
        << "the own group first, then friends; the blocked user's listing left out";
    const uint32_t own = LfgPlayerListRow(Listings(), 1);
    const uint32_t friends = LfgPlayerListRow(Listings(), 2);
    EXPECT_EQ(LfgPlayerListEntryStatus(own), uint32_t{LFG_JOIN_OWN});
    EXPECT_EQ(LfgPlayerListEntryStatus(friends), uint32_t{LFG_JOIN_MAY});
    // The search box filters by the description.
    const uint32_t search = FrameGetChild(Listings(), LFG_LIST_CHILD_SEARCH);
    // The filter is applied on the enter notification, which is sent by hand after the text is
    // set. The list then fills up again position by position, so it needs time before its rows are
    // read.
    CtlEditSetText(search, u"tank");
    FrameNotify(search, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
    Run(0.5f);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"stranger"}));
    CtlEditSetText(search, u"");
    FrameNotify(search, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
    Run(0.5f);
    ASSERT_EQ(RowNames().size(), 3u);
    // After five requests a join (the sixth) starts the back-off: every
    // other row waits it out, the own group stays the own group.
    for (int i = 0; i < 5; ++i)
        m_lfg->NoteRequest();
    s_calls.clear();
    FrameNotify(FrameGetChild(LfgPlayerListRow(Listings(), 2), LFG_ENTRY_CHILD_JOIN), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    ASSERT_FALSE(s_calls.empty());
    // rfind with position 0 tests only the start of the string. The listing has two members and
    // may cause several requests, and every one of them has to begin this way.
    for (const std::string& call : s_calls)
        EXPECT_EQ(call.rfind("with 4 ", 0), 0u) << "a party request with the listing's member: " << call;
    ASSERT_GT(m_lfg->GetRequestWaitMs(), 0u);
    // The position is still occupied during the back-off: the row keeps its join button visible
    // but disabled, so the player can see that joining will be possible again.
    const uint32_t waiting = LfgPlayerListRow(Listings(), 3);
    EXPECT_EQ(LfgPlayerListEntryStatus(waiting), uint32_t{LFG_JOIN_COOLDOWN});
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(waiting, LFG_ENTRY_CHILD_JOIN)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(waiting, LFG_ENTRY_CHILD_JOIN)));
    EXPECT_EQ(LfgPlayerListEntryStatus(own), uint32_t{LFG_JOIN_OWN});
    // A disabled row fades out and its listing goes.
    const uint32_t stranger = LfgPlayerListRow(Listings(), 3);
    // Disabling outranks the back-off that is still running, the same order as in the table of
    // join rules. The opacity target drops at once, while the listing stays in the context until
    // the fade has run.
    FrameEnable(stranger, false);
    EXPECT_EQ(LfgPlayerListEntryStatus(stranger), uint32_t{LFG_JOIN_UNUSABLE});
    EXPECT_FLOAT_EQ(LfgPlayerListEntryOpacityTarget(stranger), 0.0f);
    Run(3.2f);
    EXPECT_EQ(m_lfg->FindListing(u"stranger"), nullptr);
}

TEST_F(LfgPanelsTest, TheRowsMenuReportsTheListingByItsChannel) {
    ClickRow(ReasonRow(0));
    m_lfg->OnQueryStarted(u"0");
    Index(u"party-07", {7}, u"00000000-0000-0000-0000-000000000001;Rude");
    Run(1.2f);
    const uint32_t row = LfgPlayerListRow(Listings(), 1);
    ASSERT_NE(row, 0u);
    // The first field is the button, here 2 where ClickRow sends 0. The row creates its menu on
    // the press, so no release is needed before the menu child is looked up.
    FrameMouseRecord right{2, 0, 10, 10, 1, 0, 0};
    FrameMsgSend(FrameFromId(row), FRAME_MSG_MOUSE_DOWN, &right, nullptr);
    const uint32_t menu = FrameGetChild(row, LFG_ENTRY_CHILD_MENU);
    ASSERT_NE(menu, 0u);
    // Stands for the player's pick in the menu. The row answers by opening the report dialog
    // through the dialog manager, where the recording command notes the slot and the listing's
    // channel name.
    FrameNotify(menu, CONTEXT_MENU_NOTIFY_CHOSEN, LFG_ENTRY_MENU_REPORT, nullptr);
    EXPECT_EQ(m_dialogs.opened, (std::vector<std::string>{std::to_string(DLG_CONDUCT_REPORT_SLOT_CHANNEL) + " party-07"}));
}

TEST_F(LfgPanelsTest, TheDialogAdvertisesAndThirdQuickAdvertLocksTheButtons) {
    ClickRow(ReasonRow(0));
    const uint32_t list = Listings();
    const uint32_t advertise = FrameGetChild(list, LFG_LIST_CHILD_ADVERTISE);
    ASSERT_TRUE(FrameIsShown(advertise));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(list, LFG_LIST_CHILD_WITHDRAW)));
    FrameNotify(advertise, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    const uint32_t dialog = FrameGetChild(list, LFG_LIST_CHILD_POST);
    ASSERT_NE(dialog, 0u);
    const uint32_t page = CtlDialogGetPageFrame(dialog);
    CtlEditSetText(FrameGetChild(page, LFG_POST_CHILD_TEXT), u"LF healer");
    // Drops the search request that choosing the reason has recorded, so that only the request
    // made by confirming is left to compare.
    s_calls.clear();
    FrameNotify(FrameGetChild(page, LFG_POST_CHILD_CONFIRM), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"create 4"})) << "no party: one is asked for";
    EXPECT_EQ(FrameGetChild(list, LFG_LIST_CHILD_POST), 0u) << "the dialog closed";
    // A full party is told why it cannot post, and the button is disabled.
    s_hasParty = true;
    s_partyMembers = 5;
    FrameNotify(advertise, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    const uint32_t again = CtlDialogGetPageFrame(FrameGetChild(list, LFG_LIST_CHILD_POST));
    FrameNotify(FrameGetChild(again, LFG_POST_CHILD_CONFIRM), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(again, LFG_POST_CHILD_REFUSAL)));
    EXPECT_NE(FrameGetChild(list, LFG_LIST_CHILD_POST), 0u) << "stays open";
    // The own party listed three times in quick succession (withdrawn in
    // between, which costs nothing): locked for 5 s.
    s_partyMembers = 1;
    // The refused post left its dialog open. It is removed by hand so that the loop below starts
    // without one and each round finds the dialog that it opened itself.
    FrameDestroyIfValid(FrameGetChild(list, LFG_LIST_CHILD_POST));
    Run(20);  // the first advert's cost decays
    // Each advert costs 5, so the penalty goes 5, 10, 15. Two adverts only reach the threshold and
    // leave the button usable; the third exceeds it by 5, which is the lock of 5 s that Run(5.1f)
    // outlasts.
    for (int i = 0; i < 3; ++i) {
        FrameNotify(advertise, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
        const uint32_t p = CtlDialogGetPageFrame(FrameGetChild(list, LFG_LIST_CHILD_POST));
        FrameNotify(FrameGetChild(p, LFG_POST_CHILD_CONFIRM), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    }
    EXPECT_TRUE(LfgPlayerListIsLocked(list));
    EXPECT_FALSE(FrameIsEnabled(advertise));
    Run(5.1f);
    EXPECT_FALSE(LfgPlayerListIsLocked(list));
    EXPECT_TRUE(FrameIsEnabled(advertise));
}

TEST_F(LfgPanelsTest, SectionsFollowTheCategoryTableWithItsNamesAndThenTheUnlistedCategories) {
    const uint32_t page = Page();
    std::vector<uint32_t> order;
    uint32_t frame = 0, code = 0;
    // Walks the list from its first item to the one after the last code found, until no frame
    // comes back. Each section's code is its category id, so the collected codes give the order of
    // the categories.
    CtlFrameListGetRelatedItem(page, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
    while (frame) {
        order.push_back(code);
        const uint32_t at = code;
        CtlFrameListGetRelatedItem(page, CTL_FRAME_LIST_AFTER, at, &frame, &code);
    }
    // The two categories without a record follow in ascending order, not in the order of their
    // reasons: category 7 belongs to reason 3 and category 6 to the later reason 5, yet 6 comes
    // first.
    EXPECT_EQ(order, (std::vector<uint32_t>{3, 1, 6, 7})) << "the table's order; 9 has no reason, 6 and 7 no record";
    const auto title = [&](uint32_t category) {
        return Plain(FrameGetChild(LfgFilterListSectionHeader(Filters(), category), LFG_FILTER_HEADER_CHILD_NAME));
    };
    EXPECT_EQ(title(3), "Squads");
    EXPECT_EQ(title(1), "Parties");
    EXPECT_EQ(title(7), "") << "a category the table lacks has no name";
    EXPECT_EQ(CtlArtImageGet(FrameGetChild(LfgFilterListSectionHeader(Filters(), 1), LFG_FILTER_HEADER_CHILD_ICON))
                  ->GetFile(),
              CATEGORY_PARTIES[1]);
    EXPECT_EQ(LfgConstGetCategoryIcon(LfgConstGetCategory(1)), CATEGORY_PARTIES[1]);
    EXPECT_EQ(LfgConstGetCategory(7), nullptr);
}

TEST_F(LfgPanelsTest, ASectionsBandShowsItsCategorysTooltip) {
    struct Case {
        uint32_t category;
        const char* tooltip;  // null: none
    };
    // Two ways of having no tooltip: category 3 has a record whose tooltip text is 0, and category
    // 7 has no record at all.
    for (const Case& c : {Case{1, "Up to five players"}, Case{3, nullptr}, Case{7, nullptr}}) {
        SCOPED_TRACE(c.category);
        const uint32_t band = LfgFilterListSectionHeader(Filters(), c.category);
        ASSERT_NE(band, 0u);
        Hover(band, true);
        const uint32_t tip = TipContent(band, LFG_FILTER_HEADER_CHILD_TOOLTIP);
        if (!c.tooltip) {
            EXPECT_EQ(tip, 0u) << "a category without a tooltip text shows none";
            continue;
        }
        ASSERT_NE(tip, 0u);
        TArray<char16_t> plain;
        // Here the tooltip's content frame is itself the text, unlike a reason's tooltip, whose
        // texts are children of the content frame.
        CtlTextGetPlainText(tip, &plain);
        EXPECT_EQ(LfgTest::Narrow(plain.Count() ? plain.Data() : u""), c.tooltip);
        Hover(band, false);
        EXPECT_EQ(FrameGetChild(band, LFG_FILTER_HEADER_CHILD_TOOLTIP), 0u) << "gone with the pointer";
    }
}

// A closed section over the chosen reason carries the mark on its band;
// an open one, or one the choice left, does not.
TEST_F(LfgPanelsTest, AClosedSectionHoldingTheChosenReasonIsMarked) {
    const uint32_t parties = LfgFilterListSectionHeader(Filters(), 1), squads = LfgFilterListSectionHeader(Filters(), 3);
    ASSERT_NE(parties, 0u);
    ASSERT_NE(squads, 0u);
    // Has the band rebuild its content for 300 by 32 and looks for the mark's art. It counts only
    // if it lies within the last 30 units at the right; a mark drawn elsewhere gives false just as
    // a missing one does.
    const auto marked = [](uint32_t band) {
        FrameContentRecord content{Coord2f{300, 32}, Rect2f{0, 0, 300, 32}, 0, 0};
        FrameMsgSend(FrameFromId(band), FRAME_MSG_CONTENT, &content, nullptr);
        uint32_t count = 0;
        const CtlArtPiece* pieces = CtlArtGetPieces(band, &count);
        for (uint32_t i = 0; i < count; ++i)
            if (pieces[i].files[0] == LFG_ART_ADVERTISED)
                return pieces[i].rect.x0 > 270 && pieces[i].rect.x1 < 300;
        return false;
    };
    // The section's own header (the collapsible's child) takes the click.
    const auto toggle = [](uint32_t band) {
        // The band is the content of the header, so the click has to go to its parent. Unlike a
        // reason row, the header is sent a press as well as a release.
        const uint32_t header = FrameGetParent(band);
        FrameMouseRecord record{0, 0, 5, 5, 1, 0, 0};
        FrameMsgSend(FrameFromId(header), FRAME_MSG_MOUSE_DOWN, &record, nullptr);
        FrameMsgSend(FrameFromId(header), FRAME_MSG_MOUSE_UP, &record, nullptr);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool partiesHolds, partiesOpen, partiesMarked, squadsHolds, squadsOpen, squadsMarked;
    };
    // The steps build on one another, and each row lists the state of both sections after its act.
    // Choosing a reason opens its section, and only closing that section by hand brings out the
    // mark. Opening or closing never moves the choice.
    const Step steps[] = {
        {"at the start", [] {}, false, false, false, false, false, false},
        {"a party reason chosen", [&] { ClickRow(ReasonRow(0)); }, true, true, false, false, false, false},
        {"its section closed", [&] { toggle(parties); }, true, false, true, false, false, false},
        {"the squads opened by hand", [&] { toggle(squads); }, true, false, true, false, true, false},
        {"a squad reason chosen", [&] { ClickRow(ReasonRow(2)); }, false, false, false, true, true, false},
        {"the squads closed", [&] { toggle(squads); }, false, false, false, true, false, true},
        // Two more at once, the third waits for the limiter: the party
        // reason is pending, and its section holds it.
        {"the party reason pending",
         [&] {
             // The two earlier choices have brought the penalty to 5. These clicks take it to 7.5,
             // 10 and 12.5, so the last one is pending. The middle click has opened the squads
             // again, which is why they end up open but no longer hold the choice.
             for (unsigned reason : {0, 2, 0})
                 ClickRow(ReasonRow(reason));
         },
         true, true, false, false, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(LfgFilterHeaderHoldsSelection(parties), step.partiesHolds);
        EXPECT_EQ(LfgFilterHeaderIsOpen(parties), step.partiesOpen);
        EXPECT_EQ(marked(parties), step.partiesMarked);
        EXPECT_EQ(LfgFilterHeaderHoldsSelection(squads), step.squadsHolds);
        EXPECT_EQ(LfgFilterHeaderIsOpen(squads), step.squadsOpen);
        EXPECT_EQ(marked(squads), step.squadsMarked);
    }
}

TEST_F(LfgPanelsTest, AReasonsTooltipDescribesItAndNamesThePlayerBelowItsLevel) {
    const uint32_t high = ReasonRow(1);
    // A disabled row still has to answer the pointer, as the tooltip is where the player learns
    // why it is closed.
    Hover(high, true);
    const uint32_t tip = TipContent(high, LFG_FILTER_ENTRY_CHILD_TOOLTIP);
    ASSERT_NE(tip, 0u);
    // A row the group cannot choose says so in place of its description.
    EXPECT_FALSE(FrameIsEnabled(high));
    EXPECT_EQ(Plain(FrameGetChild(tip, LFG_FILTER_TIP_CHILD_TEXT)), "Not for your group now");
    EXPECT_NE(FrameGetChild(tip, LFG_FILTER_TIP_CHILD_LEVEL), 0u) << "level 20 is below 30";
    EXPECT_EQ(Plain(FrameGetChild(tip, LFG_FILTER_TIP_CHILD_NAMES)), "Tamsyn");
    // Its border: the dark strip along the four edges.
    FrameContentRecord content{Coord2f{220, 80}, Rect2f{0, 0, 220, 80}, 0, 0};
    FrameMsgSend(FrameFromId(tip), FRAME_MSG_CONTENT, &content, nullptr);
    uint32_t count = 0, edges = 0;
    const CtlArtPiece* pieces = CtlArtGetPieces(tip, &count);
    // Adds 1 for each piece that has both the border's file and the opaque black colour; other art
    // in the tooltip does not count.
    for (uint32_t i = 0; i < count; ++i)
        edges += pieces[i].files[0] == LFG_ART_TOOLTIP_BORDER && pieces[i].color == 0xFF000000;
    EXPECT_EQ(edges, 4u);
    Hover(high, false);
    EXPECT_EQ(FrameGetChild(high, LFG_FILTER_ENTRY_CHILD_TOOLTIP), 0u) << "gone with the pointer";
    Hover(ReasonRow(0), true);
    const uint32_t open = TipContent(ReasonRow(0), LFG_FILTER_ENTRY_CHILD_TOOLTIP);
    ASSERT_NE(open, 0u);
    EXPECT_EQ(FrameGetChild(open, LFG_FILTER_TIP_CHILD_LEVEL), 0u);
    EXPECT_EQ(FrameGetChild(open, LFG_FILTER_TIP_CHILD_NAMES), 0u);
    // The rows' group-type icons: a party's, a squad's.
    EXPECT_EQ(CtlArtImageGet(FrameGetChild(ReasonRow(0), LFG_FILTER_ENTRY_CHILD_GROUP_ICON))->GetFile(),
              LfgGroupTypeIcon(0));
    EXPECT_EQ(CtlArtImageGet(FrameGetChild(ReasonRow(2), LFG_FILTER_ENTRY_CHILD_GROUP_ICON))->GetFile(), 0xBEC08u);
}

TEST_F(LfgPanelsTest, RankedReasonsCheckTheGroupsProgressUnlessTheAccountLiftsIt) {
    struct Case {
        const char* what;
        unsigned reason;  // 4: the best first value counts, 5: every second value + 1
        std::vector<LfgMemberProgress> party;
        std::set<uint32_t> flags;
        bool allowed;
        std::string first, second;  // the tooltip's rank lines ("-": no such line)
    };
    // For reason 4 a single member with a first value of 3 is enough, so 2 and 3 pass while 2 and
    // 1 do not. For reason 5 every member needs a second value plus 1 of at least 3: values 1 and
    // 2 read as 2 and 3, and the first of them holds the whole party back. The lines name each
    // member in both outcomes.
    const Case cases[] = {
        {"one member at rank carries the party", 4, {{u"Orla", 2, 0}, {u"Bram", 3, 0}}, {}, true,
         "Rank:\nOrla has 2\nBram has 3", "-"},
        {"the whole party below rank", 4, {{u"Orla", 2, 0}, {u"Bram", 1, 0}}, {}, false,
         "Rank:\nOrla short 2\nBram short 1", "-"},
        {"without a party the player alone", 4, {}, {}, false, "Rank:\nTamsyn short 1", "-"},
        {"the account lifts the first rank", 4, {{u"Orla", 1, 0}}, {LFG_FLAG_NO_FIRST_RANK}, true, "-", "-"},
        {"one member below the second rank holds all back", 5, {{u"Orla", 0, 1}, {u"Bram", 0, 2}}, {}, false, "-",
         "Orla short 2\nBram has 3"},
        {"every member at the second rank", 5, {{u"Orla", 0, 2}, {u"Bram", 0, 5}}, {}, true, "-",
         "Orla has 3\nBram has 6"},
        {"the second rank for the player alone", 5, {}, {}, false, "-", "Tamsyn short 1"},
    };
    const auto line = [&](uint32_t tip, uint32_t code) {
        const uint32_t child = FrameGetChild(tip, code);
        return child ? Plain(child) : std::string("-");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Party and flags must be in place before Rebuild, because the rows decide whether they
        // are enabled while they are built.
        s_party = c.party;
        s_flags = c.flags;
        Rebuild();
        const uint32_t row = ReasonRow(c.reason);
        ASSERT_NE(row, 0u);
        EXPECT_EQ(FrameIsEnabled(row), c.allowed);
        Hover(row, true);
        const uint32_t tip = TipContent(row, LFG_FILTER_ENTRY_CHILD_TOOLTIP);
        ASSERT_NE(tip, 0u);
        // Compares two truth values, so it fails both when an open row shows the refusal and when
        // a closed row lacks it.
        EXPECT_EQ(line(tip, LFG_FILTER_TIP_CHILD_TEXT) == "Not for your group now", !c.allowed);
        EXPECT_EQ(line(tip, LFG_FILTER_TIP_CHILD_RANKS), c.first);
        EXPECT_EQ(line(tip, LFG_FILTER_TIP_CHILD_SECOND_RANKS), c.second);
        Hover(row, false);
    }
    // Below the level the tooltip names the members and shows no ranks.
    s_party = {{u"Orla", 9, 9}};
    Rebuild();
    Hover(ReasonRow(1), true);
    const uint32_t low = TipContent(ReasonRow(1), LFG_FILTER_ENTRY_CHILD_TOOLTIP);
    ASSERT_NE(low, 0u);
    EXPECT_EQ(line(low, LFG_FILTER_TIP_CHILD_RANKS), "-");
}

TEST_F(LfgPanelsTest, TheAccountFlagClosesTheSecondRankedCategory) {
    // Shows that the row is there without the flag, so that its absence after the rebuild can be
    // put down to the flag.
    ASSERT_NE(ReasonRow(5), 0u);
    s_flags = {LFG_FLAG_NO_SECOND_RANK_CATEGORY};
    // A second value of 9 is far above the rank asked for, so the row cannot be missing for lack
    // of progress.
    s_party = {{u"Orla", 0, 9}};
    Rebuild();
    EXPECT_EQ(ReasonRow(5), 0u);
    EXPECT_EQ(CtlFrameListGetItemFrameId(Page(), LFG_CATEGORY_SECOND_RANK), 0u) << "no section";
    EXPECT_NE(ReasonRow(4), 0u);
}

TEST_F(LfgPanelsTest, ARowDrawsItsMembersInTheirSlotsAndItsLanguageAfterTheIconsDrawn) {
    ClickRow(ReasonRow(0));
    m_lfg->OnQueryStarted(u"0");
    // Three members, the second slot without a key; German.
    Index(u"party-07", {7, 0, 9}, u"00000000-0000-0000-0000-000000000001;LF tank", {2, 4, 5}, 3);
    Run(1.2f);
    const uint32_t row = LfgPlayerListRow(Listings(), 1);
    ASSERT_NE(row, 0u);
    const std::vector<std::pair<uint32_t, float>> icons = DrawnIcons(row);
    // Three members were listed, yet only two profession icons are drawn, plus the language. The
    // second slot was given profession 4, but an empty key leaves it out whatever its profession.
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_EQ(icons[0], std::make_pair(LfgProfessionIcon(2), 7.0f));
    // Slots are 20 apart, at 7, 27 and 47. The third member keeps its own place and does not move
    // up into the gap.
    EXPECT_EQ(icons[1], std::make_pair(LfgProfessionIcon(5), 47.0f)) << "the third slot's place";
    EXPECT_EQ(icons[2], std::make_pair(0x71BC2u, 72.0f)) << "after two icons drawn, not three slots";
    // The pointer over it: the members' tooltip, a line per filled slot.
    Hover(row, true);
    const uint32_t tip = TipContent(row, LFG_ENTRY_CHILD_TOOLTIP);
    ASSERT_NE(tip, 0u);
    EXPECT_EQ(Plain(FrameGetChild(tip, LFG_MEMBER_TIP_CHILD_TEXT)), "LF tank");
    EXPECT_TRUE(FrameIsShown(FrameGetChild(tip, LFG_MEMBER_TIP_CHILD_NAME)));
    // The name frames are numbered by slot, so the empty slot still has its frame at code + 1,
    // only hidden, and the third member is found at code + 2.
    EXPECT_FALSE(FrameIsShown(FrameGetChild(tip, LFG_MEMBER_TIP_CHILD_NAME + 1)));
    EXPECT_EQ(Plain(FrameGetChild(tip, LFG_MEMBER_TIP_CHILD_NAME + 2)), "(unnamed)");
    EXPECT_EQ(CtlArtImageGet(FrameGetChild(tip, LFG_MEMBER_TIP_CHILD_ICON))->GetFile(), LfgProfessionIcon(2));
    EXPECT_EQ(Plain(FrameGetChild(tip, LFG_MEMBER_TIP_CHILD_LANGUAGE)), "German");
    // While the join back-off runs the row explains why instead.
    for (int i = 0; i < 6; ++i)
        m_lfg->NoteRequest();
    Run(0.1f);
    Hover(row, true);
    EXPECT_EQ(LfgPlayerListEntryStatus(row), uint32_t{LFG_JOIN_COOLDOWN});
    const uint32_t why = FrameGetChild(row, LFG_ENTRY_CHILD_TOOLTIP);
    ASSERT_NE(why, 0u);
    EXPECT_FALSE(FrameHasClass(CtlTooltipGetContentFrame(why), LfgPlayerListEntryTooltipProc));
}

TEST_F(LfgPanelsTest, ASquadListingWithoutALeaderSaysSoInItsTooltip) {
    ClickRow(ReasonRow(2));
    m_lfg->OnQueryStarted(u"2");
    // Language 0xFFFFFFFF stands for none, so neither a language icon nor a language line may
    // appear. The one member has a key and a default profession, and still no icon is drawn for
    // this squad.
    Index(u"squad-01", {7}, u"00000000-0000-0000-0000-000000000001;Keep run", {}, 0xFFFFFFFFu, u"2");
    Run(1.2f);
    const uint32_t row = LfgPlayerListRow(Listings(), 1);
    ASSERT_NE(row, 0u);
    EXPECT_EQ(DrawnIcons(row).size(), 0u) << "no leader, no icon; no language";
    Hover(row, true);
    const uint32_t tip = TipContent(row, LFG_ENTRY_CHILD_TOOLTIP);
    ASSERT_NE(tip, 0u);
    EXPECT_EQ(Plain(FrameGetChild(tip, LFG_MEMBER_TIP_CHILD_NAME)), "No Squad Leader");
    EXPECT_EQ(FrameGetChild(tip, LFG_MEMBER_TIP_CHILD_LANGUAGE), 0u);
}

// Content without reasons (the table missing): the tab says it has none,
// lists nothing and asks for a choice; a choice of none changes nothing.
class LfgPanelsNoContentTest : public UiCtlTest {
protected:
    // Starts the same contexts as the other suite but loads no pack and sets no portal or panel
    // services, so the tab has to cope with a reason table that is missing. The registration has a
    // static of its own, apart from the other suite's.
    static void SetUpTestSuite() {
        WorldContextTest::StartWorldContexts();
        ContentTestStartup();
        static const bool registered = (CLfgContextSlot::Register(), true);
        (void)registered;
    }
};

TEST_F(LfgPanelsNoContentTest, ATabWithoutReasonsSaysSoAndListsNothing) {
    // Must exist before the tab is created, so that a line logged during the creation is captured
    // as well.
    CLogCapture log;
    const uint32_t tab = FrameCreate(m_parent, 0, 0, LookingForGroupProc, nullptr);
    ASSERT_NE(tab, 0u);
    FrameSetPosSize(tab, Coord2f{0, 0}, Coord2f{900, 500});
    FrameUpdate(0.05f, 0, 0);
    bool said = false;
    for (const std::string& line : CLogCapture::Take())
        said = said || line.find("group finding: no reasons to list") != std::string::npos;
    EXPECT_TRUE(said);
    const uint32_t list = FrameGetChild(tab, LFG_TAB_CHILD_LISTINGS);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(list, LFG_LIST_CHILD_CHOOSE)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(list, LFG_LIST_CHILD_ADVERTISE))) << "nothing to advertise for";
    LookingForGroupSelectReasonIfAllowed(tab, nullptr);
    // The context is shared by the process, so this also relies on earlier tests having cleared
    // their search when they ended.
    EXPECT_EQ(LfgClientContext()->GetSearchReason(), nullptr);
    EXPECT_EQ(LfgPlayerListShownRows(list), 0u);
    FrameDestroy(tab);
}

}  // namespace lfg_panels_test
