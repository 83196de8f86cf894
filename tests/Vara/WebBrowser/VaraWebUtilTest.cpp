// The web session's shared id and its listeners, the network records that
// set and clear it, and the page-argument names and service addresses.

#include "Vara/WebBrowser/VaraWebUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "tests/Support/TestPlatform.h"

namespace {

using namespace VaraWeb;

// Checks the web helpers: name and code lookups, service addresses, and the session id that all
// web sessions share. The service domain and datacenter are process-wide settings that the address
// builder reads. For the session part, the fixture packs a header and payload into one network
// record and hands it to the session's handler, which sets or clears the shared id or asks for a
// new one. Listeners note who was told and in what order, and a counter notes the requests.
TEST(VaraWebUtil, NamesAndCodes) {
    EXPECT_EQ(WebUtilOutfitFromName(u"armor"), 0u);
    EXPECT_EQ(WebUtilOutfitFromName(u"clothing"), 1u);
    EXPECT_EQ(WebUtilOutfitFromName(u"shapeshift"), 3u);
    // Names are matched with their case, and an unknown name yields the number of outfits, one
    // past the last valid index.
    EXPECT_EQ(WebUtilOutfitFromName(u"Armor"), CHAR_OUTFITS);
    EXPECT_EQ(WebUtilTabFromName(u"RudiruvUzez"), 2u);
    EXPECT_EQ(WebUtilTabFromName(u"exchange"), WEBPAGE_TABS);
    EXPECT_STREQ(WebUtilLanguageString(3), "de");
    // A language without a code gives an empty string, not null; EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(WebUtilLanguageString(6), "");
    // The position is the datacenter number. Numbers without a code, 10 among them, give an empty
    // string.
    const char* codes[] = {"", "dfw", "fra", "", "", "", "pek", "pvg", "can", "sjw", ""};
    for (unsigned i = 0; i < 11; ++i)
        EXPECT_STREQ(WebUtilDatacenterString(i), codes[i]) << i;
}

TEST(VaraWebUtil, ServiceAddressesAndAppendedPaths) {
    WebUtilSetServiceDomain("store.example/");
    TString<char> address;
    struct Case {
        uint32_t datacenter;
        unsigned token;
        const char* expected;
    };
    // The host is the service name, the datacenter code if there is one, then "live" and the
    // domain. With datacenter 2 that gives "dodorero-fra-live"; without a code its hyphen goes
    // too, leaving "exchange-live".
    const Case cases[] = {
        {0, WEB_DOMAIN_EXCHANGE, "https://exchange-live.store.example/"},
        {2, WEB_DOMAIN_DODORERO, "https://dodorero-fra-live.store.example/"},
        {9, WEB_DOMAIN_RUDIRUVUZEZ, "https://rudiruvuzez-sjw-live.store.example/"},
        // A datacenter without a code is left out rather than stopping.
        {4, WEB_DOMAIN_EXCHANGE, "https://exchange-live.store.example/"},
    };
    for (const Case& c : cases) {
        WebUtilSetDatacenter(c.datacenter);
        WebUtilBuildServiceUrl(&address, c.token);
        EXPECT_STREQ(address.Str(), c.expected) << c.datacenter;
    }
    // The setting outlives this test, so it is put back to the datacenter without a code.
    WebUtilSetDatacenter(0);

    struct Append {
        const char* address;
        const char* path;
        const char* expected;
    };
    // Exactly one slash joins the two parts, whether both, one or neither brings it. A slash at
    // the end of the path is kept, and an empty address still gets one in front.
    const Append appends[] = {
        {"https://a/", "/item/sell/", "https://a/item/sell/"},
        {"https://a", "item", "https://a/item"},
        {"https://a/", "item", "https://a/item"},
        {"https://a", "/item", "https://a/item"},
        {"", "item", "/item"},
    };
    for (const Append& a : appends) {
        address.Assign(a.address);
        WebUtilAppendPath(&address, a.path);
        EXPECT_STREQ(address.Str(), a.expected) << a.address << " + " << a.path;
    }
    address.Assign("q=");
    // The UTF-16 text is appended as UTF-8 after what is there: U+00E9 becomes two bytes and
    // U+4E2D three.
    WebUtilAppendUtf8(&address, u"\u00e9\u4e2d");
    EXPECT_STREQ(address.Str(), "q=\xc3\xa9\xe4\xb8\xad");
}

class CListener final : public IWebSessionNotifyVara {
public:
    // The order list is shared by several listeners and not owned, so it has to outlive them.
    explicit CListener(std::vector<int>* order, int tag) : m_order(order), m_tag(tag) {}
    void OnWebSessionId(const uint8_t* id) override {
        m_order->push_back(m_tag);
        std::memcpy(last, id, sizeof last);
    }
    uint8_t last[16] = {};

private:
    std::vector<int>* m_order;
    int m_tag;
};

int s_requests = 0;

class VaraWebSessionTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        // SetUp runs for each test, but the initialiser of a static local runs once per process,
        // and so do these startups.
        static const bool started = [] {
            TimeEventStartup();
            EvtStartup();
            return true;
        }();
        (void)started;
        m_context = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        // Makes the event context's property context the current one; TearDown destroys it and
        // leaves none current.
        PropContextSet(EvtContextGetPropContext(m_context));
        s_requests = 0;
        // The counter sits outside the fixture because this lambda captures nothing.
        WebSessionSetRequest([] { ++s_requests; });
    }
    void TearDown() override {
        WebSessionSetRequest(nullptr);
        PropContextDestroy(EvtContextGetPropContext(m_context));
        PropContextSet(nullptr);
        TestPlatformFixture::TearDown();
    }
    // Hands a network record to the session's handler; the declined flag.
    int Net(uint32_t subType, const void* payload, uint32_t bytes) {
        std::vector<uint8_t> record(sizeof(EventNet) + bytes);
        EventNet header{subType, 0, bytes, 0};
        std::memcpy(record.data(), &header, sizeof header);
        // A record without payload passes null, and memcpy must not be given a null pointer even
        // for 0 bytes.
        if (bytes)
            std::memcpy(record.data() + sizeof header, payload, bytes);
        int32_t stop = 0, decline = 0;
        EvtArgs args{};
        args.id = EVENT_NET;
        // The size covers the header as well as the payload.
        args.bytes = static_cast<uint32_t>(record.size());
        args.stop = &stop;
        args.decline = &decline;
        WebSessionOnNetEvent(args, record.data());
        return decline;
    }
    int State(uint32_t state) {
        // The state is the first of three words; the other two stay 0.
        uint32_t body[3] = {state, 0, 0};
        return Net(NET_EVENT_SESSION_STATE, body, sizeof body);
    }
    EvtContext* m_context = nullptr;
};

}  // namespace

TEST_F(VaraWebSessionTest, TheLinkedSessionIdReachesEveryListenerUntilTheLastSessionGoes) {
    uint8_t id[16];
    for (unsigned i = 0; i < 16; ++i)
        id[i] = static_cast<uint8_t>(0xA0 + i);
    std::vector<int> order;
    CListener a(&order, 1), b(&order, 2), c(&order, 3);
    CWebSession* first = WebSessionCreate();
    CWebSession* second = WebSessionCreate();
    first->AddNotify(&a);
    first->AddNotify(&b);
    second->AddNotify(&c);
    EXPECT_FALSE(first->HasId());

    EXPECT_EQ(Net(NET_EVENT_LINKED_SESSION, id, 16), 0);
    // Listeners of both sessions are told, in the order in which they were added.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(std::memcmp(c.last, id, 16), 0);
    EXPECT_TRUE(second->HasId());
    EXPECT_EQ(std::memcmp(second->GetId(), id, 16), 0);
    // A record too short for an id changes nothing.
    EXPECT_EQ(Net(NET_EVENT_LINKED_SESSION, id, 15), 0);
    EXPECT_EQ(order.size(), 3u);

    // Session states: 1 and 2 ask for a new linked session, 3 does nothing,
    // 0 clears the id; other sub-types are declined.
    EXPECT_EQ(State(1), 0);
    EXPECT_EQ(State(2), 0);
    EXPECT_EQ(State(3), 0);
    // One request each for states 1 and 2, none for 3.
    EXPECT_EQ(s_requests, 2);
    EXPECT_EQ(State(0), 0);
    EXPECT_FALSE(first->HasId());
    EXPECT_EQ(Net(75, nullptr, 0), 1);

    // The listeners are locals, so they are taken off before the sessions are destroyed.
    first->RemoveNotify(&a);
    first->RemoveNotify(&b);
    second->RemoveNotify(&c);
    // Sets the id again while both sessions live, so that destroying the last one has something to
    // clear.
    WebSessionSetId(id);
    WebSessionDestroy(first);
    WebSessionDestroy(second);
    // The last session gone: the id is cleared, and a later id reaches nobody.
    CWebSession* probe = WebSessionCreate();
    // The id is shared, so a new session would show it if it had survived.
    EXPECT_FALSE(probe->HasId());
    WebSessionDestroy(probe);
    order.clear();
    WebSessionSetId(id);
    EXPECT_TRUE(order.empty());
    // Without any session the record is still accepted rather than declined.
    EXPECT_EQ(Net(NET_EVENT_LINKED_SESSION, id, 16), 0);
    EXPECT_TRUE(order.empty());
}
