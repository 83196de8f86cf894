/*
 * These tests drive the address resolver through the three kinds of name it takes: literal
 * addresses, DNS names and '@' system names. A fake look-up replaces the platform's; it only
 * queues requests, which a test later answers from a table or the resolver cancels. CAddressOwner
 * turns every callback into a string, so a test checks the content and order of deliveries by
 * comparing lists. Both fixtures install the fake before any resolver exists and remove it only
 * after the resolvers have gone, since cancelling still goes through it.
 */
#include "Services/StsLib/StsAddress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Platform/Common/Env.h"
#include "Services/StsLib/StsMonitor.h"
#include "Services/StsLib/StsServer.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"

namespace {

// The injected look-up: answers from a table, later, on its own thread;
// a cancelled look-up is answered empty, as the platform's is.
struct AddressFakeLookup {
    std::mutex lock;
    std::map<std::string, std::vector<std::string>> answers;
    // Grows with every request and is never trimmed, so its tail lines up with pending as long as
    // no newer request was cancelled.
    std::vector<std::string> asked;
    // An entry is removed before its callback runs, so a request is answered or cancelled, not
    // both.
    std::vector<std::pair<uint32_t, IAddressLookupNotify*>> pending;
    uint32_t nextId = 0;
};
// The look-up hooks are plain functions without a context argument, so they reach the running
// fixture's table through this pointer.
AddressFakeLookup* s_addressLookup = nullptr;

// Never calls notify itself: the id is written under the lock before the request becomes visible,
// so no answer can overtake it.
void AddressTestLookupStart(uint32_t* outId, const char16_t* host, uint16_t, IAddressLookupNotify* notify) {
    std::lock_guard<std::mutex> lock(s_addressLookup->lock);
    s_addressLookup->asked.push_back(TestNarrow(host));
    *outId = ++s_addressLookup->nextId;
    s_addressLookup->pending.push_back({*outId, notify});
}

// An id that is no longer pending was already answered, and nothing happens.
void AddressTestLookupCancel(uint32_t id) {
    IAddressLookupNotify* notify = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_addressLookup->lock);
        for (auto at = s_addressLookup->pending.begin(); at != s_addressLookup->pending.end(); ++at) {
            if (at->first == id) {
                notify = at->second;
                s_addressLookup->pending.erase(at);
                break;
            }
        }
    }
    // Called after the lock is released, because the mutex is not recursive and the callback may
    // start another look-up.
    if (notify)
        notify->OnLookup(u"", 0, nullptr);
}

// Answers every pending look-up from the table.
void AddressAnswerAll() {
    std::vector<std::pair<uint32_t, IAddressLookupNotify*>> pending;
    std::vector<std::string> hosts;
    {
        std::lock_guard<std::mutex> lock(s_addressLookup->lock);
        // Taking the whole list at once means that a look-up started by one of the callbacks waits
        // for the next call.
        pending.swap(s_addressLookup->pending);
        // The last pending.size() names belong to the pending requests: with six asked and three
        // pending, names four to six.
        hosts = std::vector<std::string>(s_addressLookup->asked.end() - static_cast<long>(pending.size()), s_addressLookup->asked.end());
    }
    for (size_t i = 0; i < pending.size(); ++i) {
        std::vector<NetAddress> addresses;
        // A host missing from the table yields an empty list here, so its resolver is told of zero
        // addresses.
        for (const std::string& text : s_addressLookup->answers[hosts[i]]) {
            addresses.emplace_back();
            EXPECT_TRUE(AddressParseA(&addresses.back(), text.c_str(), 0));
        }
        // The array lasts only for this pass, so the receiver must take what it needs before
        // returning.
        pending[i].second->OnLookup(u"", static_cast<unsigned>(addresses.size()), addresses.data());
    }
}

// An owner that notes what its resolver tells it.
class CAddressOwner final : public IStsAddressOwner {
public:
    void OnResolveFailed(CStsAddress*) override { Note("failed"); }
    void OnAddresses(CStsAddress*, const StsNode* nodes, unsigned count) override {
        std::string text;
        // One delivery becomes one entry, its nodes joined by "|", so Count() counts callbacks
        // rather than nodes.
        for (unsigned i = 0; i < count; ++i) {
            char16_t node[STS_NODE_TEXT_CHARS];
            StsNodeFormat(node, STS_NODE_TEXT_CHARS, nodes[i], 0);
            text += (i ? "|" : "") + TestNarrow(node);
        }
        Note(text);
    }
    void OnResolverDestroyed(CStsAddress*) override { Note("destroyed"); }

    // Returns a copy, so a test can compare it while another thread adds entries.
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen;
    }
    size_t Count() { return Seen().size(); }
    // Accepts more entries than asked for; the exact content has to be checked separately.
    bool WaitCount(size_t count) { return TestWaitUntil([&] { return Count() >= count; }); }

private:
    void Note(const std::string& entry) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_seen.push_back(entry);
    }
    std::mutex m_lock;
    std::vector<std::string> m_seen;
};

using Strings = std::vector<std::string>;

class StsAddressTest : public StsConsoleFixture {
protected:
    void SetUp() override {
        s_addressLookup = &m_lookup;
        StsAddressSetLookup(&AddressTestLookupStart, &AddressTestLookupCancel);
        StsConsoleFixture::SetUp();
    }
    void TearDown() override {
        // The base goes first because its shutdown cancels leftover resolvers, which still need
        // the fake and its table.
        StsConsoleFixture::TearDown();
        StsAddressSetLookup(nullptr, nullptr);
        s_addressLookup = nullptr;
    }

    CFakeClock m_clock{100000};
    AddressFakeLookup m_lookup;
};

}  // namespace

// A port in the name wins over the default: ":6112" stays, while the bare address gets 7000. When
// four numbers follow, the node shows neither the default nor the ":9".
TEST_F(StsAddressTest, LiteralNamesDeliverTheirNodeAtOnce) {
    const struct {
        const char16_t* name;
        const char* node;
    } cases[] = {
        {u"10.0.0.1:6112", "10.0.0.1:6112 0 0 0 0"},
        {u"10.0.0.1", "10.0.0.1:7000 0 0 0 0"},
        {u"10.0.0.1 1 2 3 4", "10.0.0.1 1 2 3 4"},
        {u"10.0.0.1:9 1 2 3 4", "10.0.0.1 1 2 3 4"},
    };
    for (const auto& c : cases) {
        CAddressOwner owner;
        CStsAddress* resolver = StsAddressCreateHost(&owner, c.name, 7000, nullptr, nullptr);
        // Checked without waiting: a literal is delivered before the create call returns, and
        // likewise on refresh.
        EXPECT_EQ(owner.Seen(), Strings{c.node}) << TestNarrow(c.name);
        StsAddressRefresh(resolver, 0);
        StsAddressCancel(resolver);
        EXPECT_EQ(owner.Seen(), (Strings{c.node, c.node, "destroyed"}));
    }
    EXPECT_TRUE(m_lookup.asked.empty());
    EXPECT_TRUE(StsAddressQueryAllGone());
}

TEST_F(StsAddressTest, DnsNamesAreLookedUpThroughTheirServiceAndAgainEveryHalfHour) {
    m_lookup.answers["_portal._tcp.gate.test"] = {"10.1.1.1:6112", "10.1.1.2:6112"};
    CAddressOwner owner, plain, underscore;
    // The service name becomes a lower-case prefix without its "Ex", so "ExPortal" asks for
    // "_portal._tcp.gate.test".
    CStsAddress* resolver = StsAddressCreate(&owner, u"gate.test", 6112, nullptr, nullptr, u"ExPortal");
    CStsAddress* other = StsAddressCreate(&plain, u"gate.test", 6112, nullptr, nullptr, nullptr);
    // A name that already starts with a service prefix is kept, although a service is passed too.
    CStsAddress* given = StsAddressCreate(&underscore, u"_x._tcp.h", 6112, nullptr, nullptr, u"Portal");
    EXPECT_EQ(TestNarrow(StsAddressGetLookupName(resolver)), "_portal._tcp.gate.test");
    EXPECT_EQ(TestNarrow(StsAddressGetLookupName(other)), "gate.test");
    EXPECT_EQ(TestNarrow(StsAddressGetLookupName(given)), "_x._tcp.h");
    AddressAnswerAll();
    ASSERT_TRUE(owner.WaitCount(1) && plain.WaitCount(1) && underscore.WaitCount(1));
    EXPECT_EQ(owner.Seen(), Strings{"10.1.1.1:6112 0 0 0 0|10.1.1.2:6112 0 0 0 0"});
    EXPECT_EQ(plain.Seen(), Strings{"failed"});

    // Successful or not, each name is asked again after 30 minutes.
    const size_t asked = m_lookup.asked.size();
    // Stops one millisecond short of the interval; the next step of two crosses it, and all three
    // resolvers ask again, including the two that failed.
    StsTestAdvance(STS_ADDRESS_REFRESH_MS - 1);
    EXPECT_EQ(m_lookup.asked.size(), asked);
    StsTestAdvance(2);
    EXPECT_EQ(m_lookup.asked.size(), asked + 3);

    // A pending look-up is cancelled with its resolver; no delivery follows.
    StsAddressCancel(resolver);
    ASSERT_TRUE(owner.WaitCount(2));
    EXPECT_EQ(owner.Seen().back(), "destroyed");
    StsAddressCancel(other);
    StsAddressCancel(given);
    EXPECT_TRUE(TestWaitUntil([] { return StsAddressQueryAllGone(); }));
    // Still the first addresses and "destroyed": the empty answer given on cancelling must not
    // show up as "failed".
    EXPECT_EQ(owner.Count(), 2u);
}

TEST_F(StsAddressTest, ShutdownCancelsTheResolversThatAreLeft) {
    CAddressOwner owner;
    StsAddressCreate(&owner, u"left.test", 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(StsAddressGetCount(), 1u);
    // The fixture's shutdown cancels it and waits for it to go.
    StsConsoleFixture::TearDown();
    EXPECT_EQ(owner.Seen(), Strings{"destroyed"});
    // Starts the base again so that the fixture's own TearDown has something to shut down.
    StsConsoleFixture::SetUp();
}

// This machine: 10.1.2.5.
void AddressTestMachine(TArray<NetAddress>* addresses) {
    // Falls in the East range 10.1.2.* of the test's Network.ini.
    AddressParseA(&addresses->New(), "10.1.2.5", 0);
}

// '@' names resolve through the server configuration, which needs a mode
// that reads it.
class StsAddressConfigTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        s_addressLookup = &m_lookup;
        StsAddressSetLookup(&AddressTestLookupStart, &AddressTestLookupCancel);
        std::filesystem::create_directories(m_folder.Path() + "/Config");
        char16_t previous[ENV_MAX_PATH];
        EnvGetCurrentDirectory(ENV_MAX_PATH, previous);
        m_previous = previous;
        // The configuration is found relative to the current directory, so this must precede the
        // server's start.
        EnvSetCurrentDirectory(TestWide(m_folder.Path()).c_str());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything reads it.
        std::ofstream(m_folder.Path() + "/Config/Network.ini")
            << "[Datacenters]\ncenter = East, 1\ncenter = West, 2\n"
               "[Addresses]\nAddr = East, lan, 10.1.2.*\nAddr = West, wan, 10.9.9.*\n";
        std::ofstream(m_folder.Path() + "/Config/StServer.ini")
            << "[Systems]\n"
               "Addr = 10.1.2.5, Game, 1\n"
               "Addr = 10.1.2.8, Auth, 1\n"
               "Addr = 10.1.2.20, Portal, 1\n"
               "Host = portal.test, Portal\n"
               "[Systems.Game]\nStsTest = 6112, 1, self\n"
               "[Systems.Auth]\nAuth = 7000, 3, main\n"
               "[Systems.Portal]\nPortal = 6112, 0, gate\n";
        StsAppSetAddressSource(&AddressTestMachine);
        StsAppConfigure(1, u"StsTest", 1, 6, 0, nullptr);
        StsAppSetProductName(u"StsTest");
        StsTimerInitialize();
        StsServerInitialize();
    }
    void TearDown() override {
        StsMonitorCloseAll();
        // Resolvers are cancelled and awaited while timers and the fake look-up still exist.
        StsAddressCancelAll();
        EXPECT_TRUE(TestWaitUntil([] { return StsAddressQueryAllGone(); }));
        StsTimerShutdown();
        StsAppReset();
        StsAppSetAddressSource(nullptr);
        EnvSetCurrentDirectory(m_previous.c_str());
        StsAddressSetLookup(nullptr, nullptr);
        s_addressLookup = nullptr;
    }

    AddressFakeLookup m_lookup;
    CTestTempFolder m_folder;
    std::u16string m_previous;
};

TEST_F(StsAddressConfigTest, SystemNamesGiveTheirAddressesOrTheirHost) {
    CAddressOwner auth;
    // The port passed here, 1, goes unused: the node takes 7000 and 3 from the [Systems.Auth]
    // entry.
    CStsAddress* resolver = StsAddressCreateHost(&auth, u"@Auth", 1, u"Ctx", nullptr);
    EXPECT_EQ(auth.Seen(), Strings{"10.1.2.8:7000 0 3 0 0"});
    StsAddressCancel(resolver);

    // A host entry comes first (it is nearer); the address after it is left out.
    CLogCapture log;
    // One address lies in East, like this machine, and one in West, so the filter has something to
    // drop.
    m_lookup.answers["_portal._tcp.portal.test"] = {"10.1.2.9:6112", "10.9.9.1:6112"};
    CAddressOwner portal;
    CStsAddress* gate = StsAddressCreateHost(&portal, u"@Portal", 1, u"Gate", nullptr);
    EXPECT_EQ(log.Take(), Strings{"Error:Gate: host combined with other hosts or addresses (@Portal)"});
    ASSERT_TRUE(TestWaitUntil([&] { return !m_lookup.pending.empty(); }));
    EXPECT_EQ(m_lookup.asked.back(), "_portal._tcp.portal.test");
    AddressAnswerAll();
    // The host's visibility "D" keeps the datacenter's address only.
    ASSERT_TRUE(portal.WaitCount(1));
    EXPECT_EQ(portal.Seen(), Strings{"10.1.2.9:6112 0 0 0 0"});

    // Nothing configured: the fallback host is looked up.
    CAddressOwner fallback;
    CStsAddress* spare = StsAddressCreateHost(&fallback, u"@Nothing", 5, nullptr, u"spare.test");
    EXPECT_TRUE(TestWaitUntil([&] {
        // Locked because the request may be made on another thread while this polls.
        std::lock_guard<std::mutex> lock(m_lookup.lock);
        return m_lookup.asked.back() == "_nothing._tcp.spare.test";
    }));

    // Cancelled, each goes with its nested resolver.
    StsAddressCancel(gate);
    // Its look-up is still unanswered, so this also covers cancelling in mid-request.
    StsAddressCancel(spare);
    EXPECT_TRUE(TestWaitUntil([] { return StsAddressQueryAllGone(); }));
    EXPECT_EQ(portal.Seen().back(), "destroyed");
    EXPECT_EQ(fallback.Seen().back(), "destroyed");
}
