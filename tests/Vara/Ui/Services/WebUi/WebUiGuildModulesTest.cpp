// The guild page modules over the real guild context and portal model (the
// portal's group events applied as the network carries them): the module
// guild a page chooses, the roster's pulled changes, the history log and
// the escrow's refusals.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Vara/Guild/GldHistory.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildBasic.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildEscrow.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildHistory.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildInfluence.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildMission.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildPermissions.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildPortal.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildRoster.h"
#include "tests/Vara/Guild/GldTestSupport.h"

using namespace Ui;
using gldtest::IdOf;
using gldtest::IdText;

namespace web_ui_guild_test {

// Renders a value as the JSON text the tests compare against. The writer fills a TString, and an
// empty buffer is turned into "" here, so Str() is only read when there is text in it.
std::string GuildJson(const TwWebValue* value) {
    TString<char> out;
    TwWebWriteJson(value, &out);
    return out.Count() ? out.Str() : "";
}

// Stands in for the page's side of a call and flattens the outcome to text: "ok " plus JSON when
// resolved, "no " plus JSON when rejected. A null value pointer passed to Resolve reads as "ok
// null". The initial "unsettled" survives only if neither method was called, which lets a test
// tell a pending call from an answered one. A second settlement would overwrite the first.
struct CGuildPromise final : IWebPromise {
    void Resolve(TwWebValue* value) override { answer = "ok " + (value ? GuildJson(value) : std::string("null")); }
    void Reject(TwWebValue* value) override { answer = "no " + GuildJson(value); }
    std::string answer = "unsettled";
};

// The number behind a second member's Guid. OTHER + 1 serves as a third member, so that value has
// to stay free as well.
constexpr unsigned OTHER = 0x30;

// Builds one member entry of a group event. The name and role go into the markup unescaped, so
// they must hold no XML special characters. The role "none" is how the roster test makes a member
// leave.
std::string MemberXml(unsigned user, const char* name, const char* role) {
    return "<User><UserId>" + IdText(user) + "</UserId><UserName>" + name + "</UserName><UserRole>" + role +
           "</UserRole></User>";
}

// A page of one module: what it was told, in order ("name=json" for a
// property, "!name json" for an event).
class CPage {
public:
    // The callbacks capture nothing and reach the page through the backend's user pointer, which
    // is this object. A CPage must therefore stay at one address for as long as its binder can
    // call back.
    explicit CPage(const char16_t* module) {
        TwWebBackend backend;
        backend.user = this;
        backend.setProperty = [](void* user, const char16_t* name, TwWebValue* value) {
            static_cast<CPage*>(user)->heard.push_back(Narrow(name) + "=" + GuildJson(value));
        };
        // An event's arguments arrive as a bare array, so they are wrapped in a value before being
        // written. An event without arguments therefore reads "!changed []".
        backend.triggerEvent = [](void* user, const char16_t* name, TwWebArray* args) {
            const TRef<TwWebValue> value = TwWebNewArrayValue(args);
            static_cast<CPage*>(user)->heard.push_back("!" + Narrow(name) + " " + GuildJson(value.Get()));
        };
        backend.unsetProperty = [](void* user, const char16_t* name) {
            static_cast<CPage*>(user)->heard.push_back("-" + Narrow(name));
        };
        binder = std::make_unique<TwWebBinder>(backend, module);
    }
    // Cuts each UTF-16 unit down to one char, which keeps only plain ASCII names intact. Whatever
    // stands before the last "::" is dropped, so a name such as "a::b::log" is recorded as "log".
    static std::string Narrow(const char16_t* text) {
        std::string out;
        for (; *text; ++text)
            out += static_cast<char>(*text);
        // The module's qualified name is left out.
        const size_t at = out.rfind("::");
        // Skips the two characters of "::" itself. A name without a qualifier is returned whole.
        return at == std::string::npos ? out : out.substr(at + 2);
    }
    // Invokes a bound function the way a page does and returns the settled text. The arguments
    // must be a JSON array, even when there are none ("[]"), because the decoded value is read as
    // one. The answer is read straight after Invoke, so a call that would settle later returns
    // "unsettled".
    std::string Call(const char16_t* name, const std::string& args) {
        TRef<TwWebValue> value;
        EXPECT_TRUE(TwWebDecodeMessage(args.data(), args.size(), &value)) << args;
        TRef<CGuildPromise> promise(new CGuildPromise);
        binder->Invoke(name, value->GetArray().Get(), promise.Get());
        return promise->answer;
    }
    // Hands over the recorded lines and leaves the list empty, so that later Heard checks see only
    // what came after this call.
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
    // Matches from the start of a line. "moduleGuildGuid" finds that property with whatever value
    // it was sent, while "moduleGuildGuid=" plus a Guid finds one value only. The leading "!" and
    // "-" are part of the prefix for events and unset properties.
    bool Heard(const std::string& prefix) const {
        for (const std::string& line : heard)
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    std::unique_ptr<TwWebBinder> binder;
    std::vector<std::string> heard;
};

// Starts each test with the standard guild already in the portal model. The ASSERT in SetUp keeps
// the test body from running if that guild did not come to exist, so the bodies can use Guild()
// without checking it.
class WebUiGuildModulesTest : public gldtest::GuildPortalTest {
protected:
    void SetUp() override {
        GuildPortalTest::SetUp();
        StandardGuild();
        ASSERT_TRUE(Guild());
    }
    // Attaches a module to a page's binder. The module works with the page's binder by raw pointer
    // here, so the tests finish by calling Unbind with that same binder while the page still
    // exists.
    template <class M>
    void Bind(M* module, CPage* page) {
        module->Bind(page->binder.get());
    }
    // The zero Guid with its JSON quotes, ready to be put into an argument list or compared with a
    // recorded property value. Quoted does the same for a numbered Guid.
    std::string Zero() const { return "\"" + IdText(0) + "\""; }
    std::string Quoted(unsigned n) const { return "\"" + IdText(n) + "\""; }
};


TEST_F(WebUiGuildModulesTest, APageChoosesItsGuildByGuidAndHearsItGo) {
    // No player is controlled: nothing is chosen for the page.
    CPage page(u"vl2/guild/history");
    TRef<WuModuleGuildHistory> module(new WuModuleGuildHistory);
    Bind(module.Get(), &page);
    EXPECT_EQ(module->ModuleGuild(), nullptr);
    EXPECT_FALSE(page.Heard("representedGuildGuid") || page.Heard("mapGuildGuid") || page.Heard("moduleGuildGuid"));

    // A successful choice resolves with null; the new guild reaches the page as a property, not as
    // the call's result.
    EXPECT_EQ(page.Call(u"setModuleGuildByGuid", "[" + Quoted(gldtest::GUILD) + "]"), "ok null");
    EXPECT_EQ(module->ModuleGuild(), Guild());
    EXPECT_TRUE(page.Heard("moduleGuildGuid=" + Quoted(gldtest::GUILD)));
    page.Take();

    // Errors leave the guild as it was.
    const struct {
        const char* args;
        const char* answer;
    } refused[] = {
        {"[]", "no \"Invalid parameter count. Expected 1, got 0.\""},
        {"[3]", "no \"Invalid parameter at index #0: Invalid type; expected string or null\""},
        {"[\"not a guid\"]", "no \"Invalid parameter at index #0: Could not parse guid\""},
    };
    for (const auto& c : refused)
        EXPECT_EQ(page.Call(u"setModuleGuildByGuid", c.args), c.answer) << c.args;
    // This Guid parses but belongs to no guild in the model, so the refusal comes from the lookup
    // and carries no parameter index, unlike the three malformed argument lists above.
    EXPECT_EQ(page.Call(u"setModuleGuildByGuid", "[" + Quoted(0x99) + "]"),
              "no \"GuildId does not map to a known guild\"");
    EXPECT_EQ(module->ModuleGuild(), Guild());

    // Null and the zero Guid both clear it.
    for (const std::string& none : {std::string("null"), Zero()}) {
        // The guild is set again on each pass, since clearing a guild that is already clear would
        // not show that the argument had an effect.
        ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[" + Quoted(gldtest::GUILD) + "]"), "ok null");
        page.Take();
        EXPECT_EQ(page.Call(u"setModuleGuildByGuid", "[" + none + "]"), "ok null");
        EXPECT_EQ(module->ModuleGuild(), nullptr);
        EXPECT_EQ(page.Take().back(), "moduleGuildGuid=" + Zero());
    }

    // The guild object goes: the page first sees no guild, then "lostGuild".
    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[" + Quoted(gldtest::GUILD) + "]"), "ok null");
    page.Take();
    ASSERT_TRUE(m_guilds->RemoveGuild(IdOf(gldtest::GUILD)));
    EXPECT_EQ(module->ModuleGuild(), nullptr);
    const std::vector<std::string> heard = page.Take();
    // The next check indexes size() - 2, which would wrap around for a list of fewer than two
    // lines, so the test has to stop here in that case.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[heard.size() - 2], "moduleGuildGuid=" + Zero());
    EXPECT_EQ(heard.back(), "!lostGuild []");
    module->Unbind(page.binder.get());
}

// Follows the roster's pull protocol: changes gather in the module, and the page fetches them with
// "pushUpdates". Each drain empties what is pending, so the order of the calls in this test
// matters.
TEST_F(WebUiGuildModulesTest, TheRosterSendsWholeRecordsOnceThenOnlyWhatChanged) {
    Group("<Members>" + MemberXml(OTHER, "Other", "member") + MemberXml(OTHER + 1, "Third", "recruit") + "</Members>");
    CPage page(u"vl2/guild/roster");
    TRef<WuModuleGuildRoster> module(new WuModuleGuildRoster(nullptr));
    // The page function exists only after Bind. Before that the binder itself refuses the name.
    EXPECT_EQ(page.Call(u"pushUpdates", "[]"), "no \"Invalid binding name: pushUpdates\"");
    Bind(module.Get(), &page);
    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[" + Quoted(gldtest::GUILD) + "]"), "ok null");

    // First drain: every member's whole record; then nothing.
    std::string first = page.Call(u"pushUpdates", "[]");
    for (const char* field : {"\"userName\":\"Me\"", "\"userName\":\"Other\"", "\"userName\":\"Third\"",
                              "\"name\":\"recruit\"", "\"crafting\":[null,null]", "\"status\":"})
        EXPECT_NE(first.find(field), std::string::npos) << field << " in " << first;
    EXPECT_EQ(page.Call(u"pushUpdates", "[]"), "ok []");

    // A rank change of a sent member: its id and the role only. Many changes
    // before a drain stay one entry with their fields merged.
    for (const char* role : {"officer", "recruit", "officer"})
        Group("<Members>" + MemberXml(OTHER, "Other", role) + "</Members>");
    // Three role changes of the same member count as one pending entry, because entries are kept
    // per member. The last role sent, "officer", is the one the drain must show.
    EXPECT_EQ(module->PendingCount(), 1u);
    const std::string changed = page.Call(u"pushUpdates", "[]");
    TRef<TwWebValue> drained;
    // Skips the three characters of "ok " so that only the JSON is decoded.
    ASSERT_TRUE(TwWebDecodeMessage(changed.data() + 3, changed.size() - 3, &drained)) << changed;
    ASSERT_EQ(drained->GetArray()->Count(), 1u) << changed;
    const TRef<TwWebObject> record = drained->GetArray()->Get(0)->GetObject();
    // The two fields are the member's id and the role. A third one would mean that unchanged data
    // was sent along.
    EXPECT_EQ(record->Count(), 2u) << changed;
    EXPECT_NE(changed.find("\"userId\":" + Quoted(OTHER)), std::string::npos) << changed;
    EXPECT_NE(changed.find("\"name\":\"officer\""), std::string::npos) << changed;

    // A member that leaves: pending changes dropped, "removed" at once.
    Group("<Members>" + MemberXml(OTHER + 1, "Third", "officer") + "</Members>");
    EXPECT_EQ(module->PendingCount(), 1u);
    page.Take();
    // The promotion of this member is still waiting when the leave arrives. Were the entry kept,
    // the next drain would describe a member the page has just been told to remove.
    Group("<Members>" + MemberXml(OTHER + 1, "Third", "none") + "</Members>");
    EXPECT_EQ(module->PendingCount(), 0u);
    EXPECT_TRUE(page.Heard("!removed [{\"userId\":" + Quoted(OTHER + 1) + "}]"));
    EXPECT_EQ(page.Call(u"pushUpdates", "[]"), "ok []");

    // "refreshAll" sends every whole record again.
    const std::string again = page.Call(u"refreshAll", "[]");
    for (const char* field : {"\"userName\":\"Me\"", "\"userName\":\"Other\"", "\"charName\""})
        EXPECT_NE(again.find(field), std::string::npos) << field << " in " << again;

    // Arguments and the module guild are checked.
    EXPECT_EQ(page.Call(u"kick", "[" + Quoted(0x77) + "]"),
              "no \"Invalid parameter at index #0: Guid does not represent a User\"");
    // The surplus argument is refused even though the function takes none, so the parameter count
    // is checked for an empty signature too.
    EXPECT_EQ(page.Call(u"pushUpdates", "[1]"), "no \"Invalid parameter count. Expected 0, got 1.\"");
    // Without a module guild even well-formed arguments are refused. OTHER is still a member of
    // the guild, so the refused kick below is due to the missing guild and not to the user.
    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[null]"), "ok null");
    EXPECT_EQ(page.Call(u"invite", "[\"Someone.1234\"]"), "no \"Guild not set\"");
    EXPECT_EQ(page.Call(u"kick", "[" + Quoted(OTHER) + "]"), "no \"Guild not set\"");
    module->Unbind(page.binder.get());
}

TEST_F(WebUiGuildModulesTest, TheRosterTakesOneInvitationAtATime) {
    CPage page(u"vl2/guild/roster");
    TRef<WuModuleGuildRoster> module(new WuModuleGuildRoster(nullptr));
    Bind(module.Get(), &page);
    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[" + Quoted(gldtest::GUILD) + "]"), "ok null");
    // The promise is kept in the test instead of going through Call, so the test itself holds the
    // request that has to stay open.
    TRef<CGuildPromise> first(new CGuildPromise);
    TRef<TwWebValue> args;
    // The length is given by hand: 12 characters of name, two quotes and two brackets make 16. It
    // must be changed together with the text.
    ASSERT_TRUE(TwWebDecodeMessage("[\"Someone.1234\"]", 16, &args));
    page.binder->Invoke(u"invite", args->GetArray().Get(), first.Get());
    EXPECT_EQ(first->answer, "unsettled");
    // The first invitation has not settled, so a second one is rejected at once and not queued,
    // even for another account.
    EXPECT_EQ(page.Call(u"invite", "[\"Another.5678\"]"), "no \"Existing request in progress\"");
    module->Unbind(page.binder.get());
}

TEST_F(WebUiGuildModulesTest, HistoryRecordsNameTheirFieldsAndTypesAsThePageReadsThem) {
    // Each case is a log list, the raw text with fields split by ";", and fragments the JSON must
    // contain. In the upgrade texts the third field picks the event (2 is "queued", 1 is
    // "complete"), the fourth is the influence cost, and the sixth is the count whose sign decides
    // between spent and gained. A roster text names the target first, then the new role, then the
    // old one.
    const struct {
        uint32_t list;
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        // Upgrades: a count below 1 lists what was spent, else what was gained.
        {Guild::GUILD_HISTORY_LIST_TYPE_UPGRADES, "1;7;2;50;" + IdText(gldtest::CLIENT_USER) + ";-1;items",
         {"\"type\":\"upgrades\"", "\"collectablesSpent\":[]", "\"eventType\":\"queued\"", "\"influenceCost\":50"}},
        {Guild::GUILD_HISTORY_LIST_TYPE_UPGRADES, "1;7;1;5;" + IdText(gldtest::CLIENT_USER) + ";1;items",
         {"\"collectablesGained\":[]", "\"eventType\":\"complete\"", "\"displayName\":\"Me\""}},
        // An author the portal does not know: null, the text kept.
        {Guild::GUILD_HISTORY_LIST_TYPE_MOTD, "1;" + IdText(0x55) + ";Hello all",
         {"\"type\":\"motd\"", "\"author\":null", "\"codedMotd\":\"Hello all\""}},
        {Guild::GUILD_HISTORY_LIST_TYPE_ROSTER, "setRole;" + IdText(0x55) + ";officer;member;" + IdText(gldtest::CLIENT_USER),
         {"\"eventType\":\"set_role\"", "\"targetuser\":null", "\"newRole\":\"officer\"", "\"oldRole\":\"member\""}},
    };
    for (const auto& c : cases) {
        Guild::HistoryEventRecord record;
        record.time = 10;
        record.text = c.text.c_str();
        const GuildClient::CHistoryEvent event(c.list, record);
        const std::string json = GuildJson(WebUiGuildHistoryRecord(&event, m_portal).Get());
        // The page gets milliseconds on a shifted epoch: (978307200 + 10) * 1000 = 978307210000
        // for the record time of 10. All cases use the same time, so this one check fits each of
        // them.
        EXPECT_NE(json.find("\"time\":978307210000"), std::string::npos) << json;
        for (const std::string& want : c.expected)
            EXPECT_NE(json.find(want), std::string::npos) << want << " in " << json;
    }
    // A missing event gives JSON null rather than an empty record.
    EXPECT_EQ(GuildJson(WebUiGuildHistoryRecord(nullptr, m_portal).Get()), "null");

    // The module publishes the guild's log on a guild set and each new entry.
    CPage page(u"vl2/guild/history");
    TRef<WuModuleGuildHistory> module(new WuModuleGuildHistory);
    Bind(module.Get(), &page);
    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[" + Quoted(gldtest::GUILD) + "]"), "ok null");
    EXPECT_TRUE(page.Heard("log=[]"));
    page.Take();
    Group("<Events type='motd' scope='vl2cn'><Event age='3'>1;" + IdText(gldtest::CLIENT_USER) +
          ";Welcome</Event></Events>");
    const std::vector<std::string> heard = page.Take();
    // Exactly two lines are expected, the property first and the event second. A page that reads
    // the log when it hears "changed" must already find the new entry there.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NE(heard[0].find("\"codedMotd\":\"Welcome\""), std::string::npos) << heard[0];
    EXPECT_EQ(heard[1], "!changed []");
    module->Unbind(page.binder.get());
}

// Escrow modules share one count of bound pages, so two are bound here to show that the count
// follows Bind and Unbind rather than the lifetime of the objects.
TEST_F(WebUiGuildModulesTest, TheEscrowRefusesWithoutAGuildAndCountsItsPages) {
    CPage first(u"vl2/guild/escrow"), second(u"vl2/guild/escrow");
    TRef<WuModuleGuildEscrow> a(new WuModuleGuildEscrow), b(new WuModuleGuildEscrow);
    Bind(a.Get(), &first);
    Bind(b.Get(), &second);
    EXPECT_EQ(WuModuleGuildEscrow::BoundCount(), 2u);
    EXPECT_EQ(first.Call(u"commit", "[]"), "no \"No guild available.\"");
    EXPECT_EQ(first.Call(u"cancel", "[]"), "no \"No guild available.\"");
    // No guild is chosen yet, but the answer is about the argument. Parameters are thus checked
    // before the guild is looked for.
    EXPECT_EQ(first.Call(u"addPendingItem", "[5]"), "no \"Invalid parameter count. Expected 2, got 1.\"");
    EXPECT_EQ(first.Call(u"addPendingItem", "[{\"name\":5}, 1]"), "no \"Invalid parameter at index #0: Expected id property\"");
    ASSERT_EQ(first.Call(u"setModuleGuildByGuid", "[" + Quoted(gldtest::GUILD) + "]"), "ok null");
    EXPECT_TRUE(first.Heard("items=[]") && first.Heard("itemsPending=[]") && first.Heard("!changed"));
    // Nothing is pending, and with a guild present committing that empty list still resolves.
    EXPECT_EQ(first.Call(u"commit", "[]"), "ok null");
    a->Unbind(first.binder.get());
    EXPECT_EQ(WuModuleGuildEscrow::BoundCount(), 1u);
    b->Unbind(second.binder.get());
    // The count is shared by all escrow modules in the process, so a binding left over here would
    // spoil the numbers for a later test.
    EXPECT_EQ(WuModuleGuildEscrow::BoundCount(), 0u);
}

constexpr unsigned HALL_GUILD = 0x40;

TEST_F(WebUiGuildModulesTest, BasicStateListsTheGuildsToChooseFromAndTheHallsOwner) {
    // Another guild's hall, a guild the client is no member of.
    Group("<NewBeginning/><Rules><Roles><Role><Name>leader</Name><Rank>1</Rank></Role></Roles></Rules><Members>" +
              MemberXml(OTHER, "Other", "leader") + "</Members>",
          HALL_GUILD);
    ASSERT_TRUE(m_guilds->FindGuild(IdOf(HALL_GUILD)));
    // The map guild source is given as a lambda without captures, so it can reach the context only
    // through a static. The value is assigned in a statement of its own because a static's
    // initializer runs only once, while the fixture's context may differ the next time this test
    // runs.
    static GuildClient::CContext* s_guilds;
    s_guilds = m_guilds;
    WebUiGuildSetMapGuildSource([] { return s_guilds->FindGuild(IdOf(HALL_GUILD)); });
    CPage page(u"vl2/guild/basic");
    TRef<WuModuleGuildBasic> module(new WuModuleGuildBasic(nullptr));
    Bind(module.Get(), &page);
    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[" + Quoted(gldtest::GUILD) + "]"), "ok null");
    // Turns the latest "availableGuilds" property into one text row per guild: the name followed
    // by the flags that are set. Earlier publications stay in the heard list, so the loop keeps
    // overwriting until the last one remains. The 16 skipped characters are the length of
    // "availableGuilds=".
    auto available = [&] {
        std::string last;
        for (const std::string& line : page.heard)
            if (line.rfind("availableGuilds=", 0) == 0)
                last = line.substr(16);
        TRef<TwWebValue> value;
        EXPECT_TRUE(TwWebDecodeMessage(last.data(), last.size(), &value)) << last;
        std::vector<std::string> rows;
        for (TwWebValue* row : *value->GetArray()) {
            const TRef<TwWebObject> record = row->GetObject();
            TRef<TwWebObject> guild;
            EXPECT_TRUE(record->GetObject(u"guild", &guild));
            TString<char16_t> name;
            guild->GetString(u"name", &name);
            std::string text = CPage::Narrow(name.Str());
            // The flags are tested in this fixed order, so a row's text does not depend on the
            // order of the fields in the JSON. A flag that is absent counts as not set, because
            // the local starts as false for each one.
            for (const char16_t* flag : {u"isMember", u"isInvited", u"isRepresenting", u"ownsMap", u"usedByModule"}) {
                bool set = false;
                record->GetBool(flag, &set);
                if (set)
                    text += " " + CPage::Narrow(flag);
            }
            rows.push_back(text);
        }
        return rows;
    };
    // The hall's guild comes last with only "ownsMap".
    EXPECT_EQ(available(), (std::vector<std::string>{"Night Watch isMember isRepresenting usedByModule", "Night Watch ownsMap"}));
    // The module's guild moves with the page's choice.
    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[" + Quoted(HALL_GUILD) + "]"), "ok null");
    // Only "usedByModule" moved. Both guilds carry the same name in this fixture, so the rows can
    // be told apart only by their position and flags.
    EXPECT_EQ(available(), (std::vector<std::string>{"Night Watch isMember isRepresenting", "Night Watch ownsMap usedByModule"}));
    EXPECT_TRUE(page.Heard("!guildsChanged"));
    // The settings carry no level table: no level bounds on the page.
    EXPECT_TRUE(page.Heard("-xpNextLevel") && page.Heard("-xpCurrentLevel"));
    EXPECT_TRUE(page.Heard("name=\"Night Watch\"") && page.Heard("id=" + Quoted(HALL_GUILD)));

    // Index 5 lies past the end of the list and -1 before its start; both bounds are refused with
    // the same text.
    EXPECT_EQ(page.Call(u"reorderGuildSwap", "[5, 0]"), "no \"Bad index\"");
    EXPECT_EQ(page.Call(u"reorderGuildSwap", "[0, -1]"), "no \"Bad index\"");
    EXPECT_EQ(page.Call(u"join", "[" + Zero() + "]"), "no \"Unknown guild\"");
    EXPECT_EQ(page.Call(u"represent", "[" + Quoted(0x99) + "]"), "no \"GuildId does not map to a known guild\"");
    // The fire-and-forget calls settle nothing.
    EXPECT_EQ(page.Call(u"showCreatePopup", "[]"), "unsettled");

    // The hall trip: request 218 with the module guild's Guid.
    gldtest::Sent().clear();
    EXPECT_EQ(page.Call(u"teleportToGuildHall", "[]"), "ok null");
    ASSERT_EQ(gldtest::Sent().size(), 1u);
    EXPECT_EQ(gldtest::Sent()[0].id, GuildClient::GUILD_REQUEST_218);
    // The request carries the guild the page chose, which at this point is the hall's guild, not
    // the one the client represents.
    EXPECT_TRUE(GuidEqual(gldtest::Sent()[0].groupId, IdOf(HALL_GUILD)));
    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[null]"), "ok null");
    EXPECT_EQ(page.Call(u"teleportToGuildHall", "[]"), "no \"Guild not set\"");
    module->Unbind(page.binder.get());
    // The source outlives the test, and the static behind it would keep pointing at this fixture's
    // context. Clearing it keeps later tests from seeing a hall.
    WebUiGuildSetMapGuildSource(nullptr);
}

TEST_F(WebUiGuildModulesTest, RanksCarryTheirPermissionsByIdAndTheirEditsAreChecked) {
    // The content has 42 permissions, one of them numbered 45.
    ASSERT_EQ(m_content.PermissionCount(), 42u);
    CPage page(u"vl2/guild/permissions");
    TRef<WuModuleGuildPermissions> module(new WuModuleGuildPermissions);
    Bind(module.Get(), &page);
    std::string icons;
    for (const std::string& line : page.heard)
        if (line.rfind("rankIcons=", 0) == 0)
            icons = line.substr(10);
    TRef<TwWebValue> value;
    ASSERT_TRUE(TwWebDecodeMessage(icons.data(), icons.size(), &value)) << icons;
    // The icon list is published on Bind, before a guild has been chosen.
    EXPECT_EQ(value->GetArray()->Count(), 12u);

    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[" + Quoted(gldtest::GUILD) + "]"), "ok null");
    std::string ranks;
    for (const std::string& line : page.heard)
        if (line.rfind("ranks=", 0) == 0)
            ranks = line.substr(6);
    // The four ranks, each with permission 45 under its own key.
    ASSERT_TRUE(TwWebDecodeMessage(ranks.data(), ranks.size(), &value)) << ranks;
    ASSERT_EQ(value->GetArray()->Count(), 4u) << ranks;
    TRef<TwWebObject> permissions;
    ASSERT_TRUE(value->GetArray()->Get(0)->GetObject()->GetObject(u"permissions", &permissions));
    // Number 45 exists and 44 does not, which shows that the keys are permission ids with gaps and
    // not a running index.
    EXPECT_TRUE(permissions->Contains(u"45") && !permissions->Contains(u"44")) << ranks;
    EXPECT_NE(ranks.find("\"name\":\"leader\""), std::string::npos);
    EXPECT_TRUE(page.Heard("!changed"));

    // A page addresses a rank by the guild's Guid and the rank's name together. The three variants
    // are a rank that exists, an unknown name in a known guild, and a known name in an unknown
    // guild.
    const std::string leader = "{\"groupGuid\":" + Quoted(gldtest::GUILD) + ",\"name\":\"leader\"}";
    const std::string nobody = "{\"groupGuid\":" + Quoted(gldtest::GUILD) + ",\"name\":\"nobody\"}";
    const std::string stranger = "{\"groupGuid\":" + Quoted(0x99) + ",\"name\":\"leader\"}";
    // The refusals tell the layers apart: a wrong parameter is named by its index, whereas a
    // well-formed reference to a rank that does not exist gives plain "Invalid rank". A permission
    // may be given as a number; when it is an object it needs a "dataId".
    const struct {
        const char16_t* function;
        std::string args;
        std::string answer;
    } cases[] = {
        {u"removeRank", "[" + nobody + "]", "no \"Invalid rank\""},
        {u"renameRank", "[" + stranger + ", \"x\"]", "no \"Invalid parameter at index #0: unknown group\""},
        {u"renameRank", "[5, \"x\"]", "no \"Invalid parameter at index #0: Expected object type\""},
        {u"renameRank", "[{\"name\":\"leader\"}, \"x\"]", "no \"Invalid parameter at index #0: Expected groupGuid property\""},
        {u"setPermission", "[" + leader + ", 44, 1]", "no \"Invalid parameter at index #1: permission not found\""},
        {u"setPermission", "[" + leader + ", {\"id\":3}, 1]", "no \"Invalid parameter at index #1: Expected dataId property\""},
        {u"setPermission", "[" + leader + ", 3, true]", "ok null"},
        {u"renameRank", "[" + leader + ", \"chief\"]", "ok null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page.Call(c.function, c.args), c.answer) << c.args;
    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[null]"), "ok null");
    EXPECT_EQ(page.Call(u"renameRank", "[" + leader + ", \"x\"]"), "no \"Guild not set\"");
    module->Unbind(page.binder.get());
}

// Holds the queue orders that were sent, one text per request such as "3 2 1". It is a static
// behind a function because the request sender below captures nothing. The contents survive a
// test, so the user has to clear them first.
std::vector<std::string>& QueueWrites() {
    static std::vector<std::string> s_writes;
    return s_writes;
}

TEST_F(WebUiGuildModulesTest, TheBuildQueueIsRewrittenWholeAndItsErrorsAreSaid) {
    // Upgrades 7, 8 and 9 queued as entries 1, 2 and 3.
    const Guid guild = IdOf(gldtest::GUILD);
    ASSERT_TRUE(m_guilds->BeginUpgradeQueueUpdate(guild));
    // For n = 1 this adds entry 1 at 0 with upgrade 7, and for n = 3 entry 3 at 2 with upgrade 9.
    // The page functions below that change or boost the queue take the entry number, not the
    // upgrade's id.
    for (uint32_t n = 1; n <= 3; ++n)
        ASSERT_TRUE(m_guilds->UpdateUpgradeQueueItem(guild, n, n - 1, 6 + n, 60));
    ASSERT_TRUE(m_guilds->EndUpgradeQueueUpdate(guild));
    // Replaces the fixture's recorder, because the test needs the entry order inside each request.
    // Returning true reports the request as sent.
    GuildClient::GldSetRequestSender([](const GuildClient::GuildRequest& request) {
        std::string order;
        for (unsigned i = 0; i < request.entryCount; ++i)
            order += (i ? " " : "") + std::to_string(request.entries[i].queueId);
        QueueWrites().push_back(order);
        return true;
    });
    QueueWrites().clear();
    CPage page(u"vl2/guild/influence");
    TRef<WuModuleGuildInfluence> module(new WuModuleGuildInfluence);
    Bind(module.Get(), &page);
    EXPECT_EQ(page.Call(u"swap", "[1, 3]"), "no \"No guild available.\"");
    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[" + Quoted(gldtest::GUILD) + "]"), "ok null");
    EXPECT_TRUE(page.Heard("queuedUpgrades=") && page.Heard("techInventory=[]") && page.Heard("activeUpgrades=[]"));

    // Sending a request does not change the local queue, so each call starts again from 1 2 3.
    // Swapping 1 and 3 gives 3 2 1; the next call moves 1 to the end of the original order and
    // gives 2 3 1, not a variation of the first result.
    EXPECT_EQ(page.Call(u"swap", "[1, 3]"), "ok null");
    // One of the two not queued: the queued one goes last.
    EXPECT_EQ(page.Call(u"swap", "[1, 40]"), "ok null");
    // With neither entry queued the call is refused before anything is written, which is why the
    // list compared below has no line for it.
    EXPECT_EQ(page.Call(u"swap", "[40, 41]"), "no \"Failed to find upgrades in queue.\"");
    // An id not queued writes the order unchanged.
    EXPECT_EQ(page.Call(u"dequeue", "[40]"), "ok null");
    EXPECT_EQ(QueueWrites(), (std::vector<std::string>{"3 2 1", "2 3 1", "1 2 3"}));
    // A shorter queue is not one the guild sends: the page hears so.
    EXPECT_EQ(page.Call(u"dequeue", "[2]"), "no \"Failed to write the queue.\"");

    EXPECT_EQ(page.Call(u"activate", "[77]"),
              "no \"Invalid parameter at index #0: Id does not represent a guildUpgradeDef\"");
    // Upgrade 7 is a known definition, unlike 77, so the id passes the parameter check and it is
    // the activation itself that is refused.
    EXPECT_EQ(page.Call(u"activate", "[7]"), "no \"Upgrade not valid.\"");
    EXPECT_EQ(page.Call(u"boost", "[40]"), "no \"Upgrade not valid.\"");
    EXPECT_EQ(page.Call(u"calcUpgradeBoostCost", "[40]"), "no \"Failed to find upgrade in queue.\"");
    // Only the "ok " prefix is compared, which leaves the computed cost open.
    EXPECT_EQ(page.Call(u"calcUpgradeBoostCost", "[1]").rfind("ok ", 0), 0u);
    EXPECT_EQ(page.Call(u"queueSchematic", "[5]"), "no \"Bad schematic.\"");
    module->Unbind(page.binder.get());
    // Puts the fixture's recorder back, since the sender is not tied to this test and others read
    // gldtest::Sent().
    GuildClient::GldSetRequestSender(&gldtest::RecordRequest);
}

TEST_F(WebUiGuildModulesTest, TheModuleFollowsTheControlledPlayerButNotItsRepresentedGuild) {
    CharClient::CContext* characters = CharClientContext();
    ASSERT_TRUE(characters);
    // This page is bound before any player is controlled. It stays bound throughout, next to
    // modules that are bound later under other conditions.
    CPage early(u"vl2/guild/history");
    TRef<WuModuleGuildHistory> waiting(new WuModuleGuildHistory);
    Bind(waiting.Get(), &early);
    // A player comes: the page hears of it, and still has no guild.
    CharClient::CPlayer* player = characters->PlayerCreate(1, u"Me", Guid{}, 0);
    characters->SetControlledPlayer(player);
    EXPECT_TRUE(early.Heard("!playerChanged"));
    EXPECT_EQ(waiting->ModuleGuild(), nullptr);

    // Bound with a player: the represented guild, no hall.
    CPage page(u"vl2/guild/history");
    TRef<WuModuleGuildHistory> module(new WuModuleGuildHistory);
    Bind(module.Get(), &page);
    // Here the guild is picked during Bind, without any call from the page. The module bound
    // earlier got none even when the player appeared, so the default is chosen at binding time
    // only.
    EXPECT_EQ(module->ModuleGuild(), Guild());
    EXPECT_TRUE(page.Heard("representedGuildGuid=" + Quoted(gldtest::GUILD)) && page.Heard("mapGuildGuid=" + Zero()) &&
                page.Heard("moduleGuildGuid=" + Quoted(gldtest::GUILD)));
    page.Take();
    // Another represented guild is told; the module keeps its guild.
    GuildClient::GldSetRepresentedGuildSource([](Guid* id) { return *id = Guid{}, true; });
    // Changing this id is what makes the module look again. The page is told the zero Guid that
    // the replaced source returns, not the 0x99 set here, so the value comes from the source.
    player->SetThirdId(IdOf(0x99));
    EXPECT_TRUE(page.Heard("representedGuildGuid=" + Zero()) && page.Heard("!representedGuildChanged []"));
    EXPECT_FALSE(page.Heard("moduleGuildGuid"));
    EXPECT_EQ(module->ModuleGuild(), Guild());

    // On a hall's map a new module shows the hall's guild.
    static GuildClient::CGuild* s_hall;
    // Assigned apart from the declaration for the same reason as in the basic module's test: the
    // static must take this run's guild, and the source lambda cannot capture it.
    s_hall = Guild();
    WebUiGuildSetMapGuildSource([] { return s_hall; });
    CPage hall(u"vl2/guild/history");
    TRef<WuModuleGuildHistory> inHall(new WuModuleGuildHistory);
    Bind(inHall.Get(), &hall);
    EXPECT_TRUE(hall.Heard("mapGuildGuid=" + Quoted(gldtest::GUILD)));
    // The represented guild is zero by now, so the guild can only have come from the map source.
    EXPECT_EQ(inHall->ModuleGuild(), Guild());
    WebUiGuildSetMapGuildSource(nullptr);

    // The controlled player goes: the context first says it is no longer
    // controlled, and the module leaves it before it is deleted.
    page.Take();
    characters->PlayerRemove(player);
    // The whole list is compared, so the module must send nothing but this one event when the
    // player goes, and no guild property with it.
    EXPECT_EQ(page.Take(), (std::vector<std::string>{"!playerChanged []"}));
    for (auto [m, p] : {std::pair{waiting.Get(), &early}, std::pair{module.Get(), &page}, std::pair{inHall.Get(), &hall}})
        m->Unbind(p->binder.get());
}

TEST_F(WebUiGuildModulesTest, MissionSlotsShowTheCurrentCategoryWithTheServersBits) {
    CPage page(u"vl2/guild/mission");
    TRef<WuModuleGuildMission> module(new WuModuleGuildMission);
    Bind(module.Get(), &page);
    EXPECT_EQ(page.Call(u"launchMission", "[0]"), "ok null");  // no guild: nothing
    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[" + Quoted(gldtest::GUILD) + "]"), "ok null");
    // Category 1 of the three holds two missions with two and one targets.
    TArray<GuildClient::MissionSlot> slots;
    // Slot 0 gets two targets (10 and 11) and slot 1 gets one (10). The uneven numbers let the
    // cinematic checks below tell a bad slot from a bad target.
    for (unsigned n = 0; n < 2; ++n) {
        GuildClient::MissionSlot& slot = slots.New();
        slot.missionOp = IdOf(0x500 + n);
        for (unsigned t = 0; t < 2 - n; ++t) {
            slot.targets.Add(IdOf(0x600 + t));
            slot.targetIds.Add(10 + t);
        }
    }
    ASSERT_TRUE(m_guilds->SetMissionSlots(std::move(slots), 1, 0, 1, 0));
    page.Take();
    // Returns the value of the latest "missionSlots" property, since each update adds another
    // line. The 13 skipped characters are the length of "missionSlots=".
    auto slotsHeard = [&] {
        std::string last;
        for (const std::string& line : page.heard)
            if (line.rfind("missionSlots=", 0) == 0)
                last = line.substr(13);
        return last;
    };
    // Bits for both slots: the first disabled, the second active.
    const uint8_t bits[] = {0x1, 0x2};
    // One byte per slot: 0x1 disables the first and 0x2 makes the second active. The 1 and 2 after
    // the count are the current and the pending category, which the page receives as separate
    // properties.
    Guild()->GetMissions().SetMissionTargets(bits, 2, 1, 2, 0, 0);
    std::string shown = slotsHeard();
    TRef<TwWebValue> value;
    ASSERT_TRUE(TwWebDecodeMessage(shown.data(), shown.size(), &value)) << shown;
    ASSERT_EQ(value->GetArray()->Count(), 2u) << shown;
    // Both start as false, so a field missing from the record fails the check just as a false one
    // does.
    bool disabled = false, active = false;
    value->GetArray()->Get(0)->GetObject()->GetBool(u"disabled", &disabled);
    value->GetArray()->Get(1)->GetObject()->GetBool(u"active", &active);
    EXPECT_TRUE(disabled && active) << shown;
    EXPECT_TRUE(page.Heard("currentPreferenceCategory=1") && page.Heard("pendingPreferenceCategory=2"));
    EXPECT_NE(shown.find("\"guid\":" + Quoted(0x500)), std::string::npos) << shown;
    // Bits for another number of slots describe none of these.
    const uint8_t three[] = {0x2, 0x2, 0x2};
    // The first two bytes would make both slots active if they were applied. The count of 3 does
    // not match the two slots, so the bits are left out altogether rather than used in part.
    Guild()->GetMissions().SetMissionTargets(three, 3, 1, 2, 0, 0);
    shown = slotsHeard();
    EXPECT_EQ(shown.find("\"active\":true"), std::string::npos) << shown;

    const struct {
        const char* args;
        const char* answer;
    } cinematics[] = {
        {"[2, 0]", "no \"Invalid slotID\""},
        {"[1, 1]", "no \"Invalid targetID\""},
        {"[0, 1]", "no \"Cannot play the cinematic\""},
    };
    // Slot 2 is past the two slots, and target 1 is past slot 1's single target. Slot 0 does have
    // a target 1, so the last case passes both index checks and is refused only when the cinematic
    // itself is tried.
    for (const auto& c : cinematics)
        EXPECT_EQ(page.Call(u"showMapCinematic", c.args), c.answer) << c.args;
    gldtest::Sent().clear();
    EXPECT_EQ(page.Call(u"launchMission", "[1]"), "ok null");
    ASSERT_EQ(gldtest::Sent().size(), 1u);
    EXPECT_EQ(gldtest::Sent()[0].id, GuildClient::GUILD_REQUEST_MISSION_START);
    // No guild: no slots, categories 0.
    page.Take();
    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[null]"), "ok null");
    EXPECT_TRUE(page.Heard("missionSlots=[]") && page.Heard("currentPreferenceCategory=0"));
    // The indices are the same kind that were checked against the slots before, but without a
    // guild the category is refused first.
    EXPECT_EQ(page.Call(u"showMapCinematic", "[0, 0]"), "no \"Invalid categoryId\"");
    module->Unbind(page.binder.get());
}

TEST_F(WebUiGuildModulesTest, ThePortalListsNoDestinationsAndMakesNoRequest) {
    CPage page(u"vl2/guild/portal");
    TRef<WuModuleGuildPortal> module(new WuModuleGuildPortal);
    Bind(module.Get(), &page);
    // Both properties are published on Bind, so a page without a guild starts out locked. Choosing
    // a guild unlocks it, although the destination list stays empty.
    EXPECT_TRUE(page.Heard("portalDestinations=[]") && page.Heard("portalLocked=true"));
    ASSERT_EQ(page.Call(u"setModuleGuildByGuid", "[" + Quoted(gldtest::GUILD) + "]"), "ok null");
    EXPECT_TRUE(page.Heard("portalLocked=false"));
    gldtest::Sent().clear();
    // An index equal to the list's length: resolved, nothing sent.
    EXPECT_EQ(page.Call(u"openPortal", "[0]"), "ok null");
    EXPECT_EQ(page.Call(u"teleportPlayer", "[0]"), "ok null");
    EXPECT_TRUE(gldtest::Sent().empty());
    // The argument's type is still checked, even though a valid index leads to no request here.
    EXPECT_EQ(page.Call(u"openPortal", "[\"x\"]"), "no \"Invalid parameter at index #0: Invalid type; expected number\"");
    module->Unbind(page.binder.get());
}

}  // namespace web_ui_guild_test
