/*
 * Checks name look-ups, which answer through a callback, and the list of local addresses. A
 * literal address is answered within the AddressLookup call; a name gets an id, is resolved on a
 * look-up thread and answered on a compute thread. CLookupRecorder gathers the answers under a
 * lock, so a test waits for a count and then reads a copy. To keep a look-up pending, a test
 * installs HoldResolve as the resolve hook and later sets s_release.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Linux/Exe/ExeAddressInt.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Records each OnLookup: the host, the texts of its addresses, the thread.
class CLookupRecorder : public IAddressLookupNotify {
public:
    struct Answer {
        std::string host;
        std::vector<std::string> addresses;
        std::string thread;
    };

    // May run on a compute thread while a test reads, so the answer is built first and the lock
    // held only to store it. A count of 0 gives an empty address list, the form a failed or
    // cancelled look-up takes.
    void OnLookup(const char16_t* host, unsigned count, const NetAddress* addresses) override {
        Answer answer;
        answer.host = TestNarrow(host);
        for (unsigned i = 0; i < count; ++i) {
            char text[ADDRESS_TEXT_CHARS];
            AddressToStringA(addresses[i], sizeof text, text, ADDRESS_FORMAT_ADDRESS_PORT);
            answer.addresses.push_back(text);
        }
        answer.thread = TestNarrow(ThreadGetName(ThreadGetCurrentId()));
        std::lock_guard<std::mutex> lock(m_lock);
        m_answers.push_back(answer);
        m_changed.notify_all();
    }

    // The condition looks at the number already stored, so an answer that came before the call is
    // not missed; false means 30 seconds passed without enough of them.
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_answers.size() >= count; });
    }
    std::vector<Answer> Answers() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_answers;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Answer> m_answers;
};

class LookupTest : public TestPlatformFixture {
protected:
    // The hook outlives a test, so it is cleared here even when an ASSERT left the test early.
    void TearDown() override {
        AddressSetResolveHook(nullptr);
        TestPlatformFixture::TearDown();
    }
};

using LookupDeathTest = LookupTest;

// Holds the look-up thread inside its first resolve until released.
CEvent s_release{false, false};
std::atomic<int> s_resolving{0};

// Counts before it waits: a test that sees s_resolving at 1 knows the look-up thread has entered
// the hook and that the next look-up stays queued behind it.
void HoldResolve(const char*) {
    ++s_resolving;
    s_release.Wait(false);
}

}  // namespace

TEST_F(LookupTest, ALiteralAddressIsAnsweredAtOnceWithoutAnId) {
    CLookupRecorder recorder;
    // Starts at 99 so that the 0 can only come from the call.
    uint32_t id = 99;
    AddressLookup(&id, u"10.0.0.1:8080", 1, &recorder);
    EXPECT_EQ(id, 0u);
    ASSERT_EQ(recorder.Answers().size(), 1u);
    EXPECT_EQ(recorder.Answers()[0].addresses, std::vector<std::string>{"10.0.0.1:8080"});
}

TEST_F(LookupTest, ANameIsResolvedOnTheLookupThreadAndAnsweredOnAComputeThread) {
    CLookupRecorder recorder;
    uint32_t id = 0;
    AddressLookup(&id, u"localhost:77", 1, &recorder);
    EXPECT_NE(id, 0u);
    ASSERT_TRUE(recorder.WaitFor(1));
    const auto answer = recorder.Answers()[0];
    EXPECT_EQ(answer.host, "localhost:77");
    EXPECT_EQ(answer.thread.rfind("ThreadPoolCompute", 0), 0u) << answer.thread;
    ASSERT_FALSE(answer.addresses.empty());
    bool loopback = false;
    for (const std::string& address : answer.addresses) {
        EXPECT_NE(address.find(":77"), std::string::npos) << address;
        loopback |= address == "127.0.0.1:77";
    }
    EXPECT_TRUE(loopback);

    AddressLookup(&id, u"no-such-host.invalid", 1, &recorder);
    ASSERT_TRUE(recorder.WaitFor(2));
    EXPECT_TRUE(recorder.Answers()[1].addresses.empty());
}

TEST_F(LookupTest, ACancelledLookupAnswersOnceWithNothing) {
    s_resolving = 0;
    AddressSetResolveHook(HoldResolve);
    CLookupRecorder recorder;
    uint32_t running = 0;
    uint32_t queued = 0;
    AddressLookup(&running, u"localhost", 1, &recorder);
    ASSERT_TRUE(TestWaitUntil([] { return s_resolving == 1; }));
    AddressLookup(&queued, u"localhost", 2, &recorder);
    EXPECT_NE(running, queued);

    AddressLookupCancel(running);
    AddressLookupCancel(queued);
    AddressLookupCancel(queued);  // no longer pending: nothing more
    ASSERT_TRUE(recorder.WaitFor(2));
    for (const auto& answer : recorder.Answers())
        EXPECT_TRUE(answer.addresses.empty());

    // The resolver's late answer for the cancelled look-up is dropped.
    AddressSetResolveHook(nullptr);
    // The hook is cleared before the thread is let go; otherwise the third look-up would enter
    // HoldResolve too and could be held again.
    s_release.Set();
    AddressLookup(&running, u"localhost", 3, &recorder);
    ASSERT_TRUE(recorder.WaitFor(3));
    const auto answers = recorder.Answers();
    // A late answer for the first look-up would make a fourth entry or take the third place.
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_FALSE(answers[2].addresses.empty());
}

// One look-up is held in the resolver and two are queued when PlatformShutdown runs. The helper
// thread frees the resolver once three answers are in, so the shutdown has to answer them without
// waiting for the resolver first.
TEST_F(LookupDeathTest, ShutdownAnswersPendingLookupsWithNothing) {
    EXPECT_CHILD_SUCCEEDS({
        AddressSetResolveHook(HoldResolve);
        static CLookupRecorder recorder;
        uint32_t id = 0;
        AddressLookup(&id, u"localhost", 1, &recorder);
        CHILD_CHECK(TestWaitUntil([] { return s_resolving == 1; }));
        AddressLookup(&id, u"localhost", 2, &recorder);
        AddressLookup(&id, u"example.invalid", 3, &recorder);
        std::thread release([] {
            // Once the shutdown has answered all three, the resolver may go on.
            TestWaitUntil([] { return recorder.Answers().size() == 3; });
            s_release.Set();
        });
        PlatformShutdown();
        release.join();
        const auto answers = recorder.Answers();
        CHILD_CHECK(answers.size() == 3);
        for (const auto& answer : answers)
            CHILD_CHECK(answer.addresses.empty());
    });
}

TEST(LocalAddresses, ListsTheMachinesAddressesMostPublicFirst) {
    TArray<NetAddress> addresses;
    AddressGetLocalAddresses(&addresses);
    ASSERT_GT(addresses.Count(), 0u);
    bool loopback = false;
    for (unsigned i = 0; i < addresses.Count(); ++i) {
        EXPECT_EQ(AddressGetPort(addresses[i]), 0);
        const unsigned type = AddressGetType(addresses[i]);
        // Public and private addresses come before loopback and link-local ones.
        if (type <= ADDRESS_TYPE_PRIVATE_192) {
            EXPECT_FALSE(loopback) << i;
        }
        loopback |= type == ADDRESS_TYPE_LOOPBACK;
    }
    EXPECT_TRUE(loopback);
    NetAddress first[1];
    EXPECT_EQ(AddressGetLocalAddressList(1, first), 1u);
    // Room for one address yields a count of 1 and the front of the same order.
    EXPECT_TRUE(AddressEqual(first[0], addresses[0]));
}
