/*
 * Registers recording modules and checks on which threads, and in what order, their attach and
 * detach calls run. The recorders write to one shared list, so the order across modules and
 * threads can be read back from it. The attach and detach tests run in a child process, which
 * keeps their registrations and pool size away from the other tests.
 */
#include "Services/TlsResource/TlsResource.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Core/Platform/Common/Thread.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

struct Call {
    std::string what;
    uint64_t thread;
};

class CRecorder final : public ITlsResourceNotify {
public:
    explicit CRecorder(std::string name) : m_name(std::move(name)) {}
    void AttachCallingThread(uint32_t param) override { Record("attach", param); }
    void DetachCallingThread(uint32_t param) override { Record("detach", param); }
    void AttachPoolThread(uint32_t param) override { Record("pool-attach", param); }
    void DetachPoolThread(uint32_t param) override { Record("pool-detach", param); }

    // Static, so calls from different recorders fall into one sequence; the lock is needed because
    // pool threads record at the same time.
    static inline std::mutex s_lock;
    static inline std::vector<Call> s_calls;

private:
    void Record(const char* what, uint32_t param) {
        std::lock_guard<std::mutex> guard(s_lock);
        s_calls.push_back({m_name + " " + what + " " + std::to_string(param), ThreadGetCurrentId()});
    }
    std::string m_name;
};

using TlsResourceDeathTest = TestDataHome;

}  // namespace

TEST(TlsResource, WithoutModulesEveryComputeThreadStillRunsItsTask) {
    EXPECT_CHILD_SUCCEEDS({
        CHILD_CHECK(ThreadPoolGetComputeThreadCount() > 0);
        TlsResourceAttachAll(1);
        TlsResourceDetachAll(1);
    });
}

namespace {

void AttachAndDetachTwoModules() {
    ThreadPoolSetThreadPoolCount(THREAD_POOL_COMPUTE, 3);
    // Static, because the registry is given their addresses and uses them in later calls.
    static CRecorder a("a"), b("b");
    TlsResourceRegister(&a);
    TlsResourceRegister(&b);
    const uint64_t caller = ThreadGetCurrentId();
    const unsigned threads = ThreadPoolGetComputeThreadCount();
    CHILD_CHECK(threads == 3);

    TlsResourceAttachAll(1);
    // Read without the lock, which relies on TlsResourceAttachAll returning only after the pool
    // threads have finished their calls.
    std::vector<Call> calls = CRecorder::s_calls;
    // Two modules on the caller and two on each of three pool threads make 8 calls.
    CHILD_CHECK(calls.size() == 2 + 2 * threads);
    CHILD_CHECK(calls[0].what == "a attach 1" && calls[0].thread == caller);
    CHILD_CHECK(calls[1].what == "b attach 1" && calls[1].thread == caller);
    std::set<uint64_t> poolThreads;
    for (size_t i = 2; i < calls.size(); ++i) {
        CHILD_CHECK(calls[i].what.find("pool-attach 1") != std::string::npos);
        CHILD_CHECK(calls[i].thread != caller);
        poolThreads.insert(calls[i].thread);
    }
    // The set drops repeats, so the six pool calls must come from three different threads; one
    // thread running two tasks would leave another unattached.
    CHILD_CHECK(poolThreads.size() == threads);

    CRecorder::s_calls.clear();
    TlsResourceDetachAll(1);
    calls = CRecorder::s_calls;
    CHILD_CHECK(calls.size() == 2 + 2 * threads);
    // The reverse of attaching: entries 0 to 5 are the pool's, and the caller's own follow at 6
    // and 7, with a still ahead of b.
    for (size_t i = 0; i < 2 * threads; ++i)
        CHILD_CHECK(calls[i].what.find("pool-detach 1") != std::string::npos);
    CHILD_CHECK(calls[2 * threads].what == "a detach 1" && calls[2 * threads].thread == caller);
    CHILD_CHECK(calls[2 * threads + 1].what == "b detach 1");
    }

// Registers one module more than the table takes, so the last call trips the assertion.
void RegisterNine() {
    static CRecorder recorders[9] = {CRecorder("0"), CRecorder("1"), CRecorder("2"), CRecorder("3"), CRecorder("4"),
                                     CRecorder("5"), CRecorder("6"), CRecorder("7"), CRecorder("8")};
    for (CRecorder& recorder : recorders)
        TlsResourceRegister(&recorder);
}

}  // namespace

TEST(TlsResource, ModulesAttachOnTheCallerFirstAndDetachOnItLast) {
    EXPECT_CHILD_SUCCEEDS(AttachAndDetachTwoModules());
}

TEST_F(TlsResourceDeathTest, ANinthModuleIsRefused) { EXPECT_ASSERTION(RegisterNine(), "i < TLS_RESOURCE_NOTIFIES"); }
