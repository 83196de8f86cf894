// The load handle's life cycle: races between the requester and the worker
// that serves the request end with the notify called exactly once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/File3/FileId.h"
#include "Services/LoadHandle/LoadHandle.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Records what the request reported. The data and size are plain fields written before the atomic
// count goes up; the tests read them after the reporting call has returned or its thread has been
// joined.
class CNotify final : public ILoadNotify {
public:
    void OnLoaded(void* data, uint32_t size) override {
        m_data = data;
        m_size = size;
        m_calls.fetch_add(1);
    }
    std::atomic<unsigned> m_calls{0};
    void* m_data = nullptr;
    // A start value that no test expects, so a reported size of 0 can be told from no report at
    // all.
    uint32_t m_size = 99;
};

// The reference added here is the test's own: it keeps the handle readable after the request has
// ended, and the test gives it back with Release.
CLoadHandle* NewHandle(void* destination, uint32_t length, ILoadNotify* notify) {
    CLoadHandle* handle = MemNew<CLoadHandle>(MemCategoryGetUncategorized(), destination, 0u, length, notify);
    handle->AddRef();
    return handle;
}

// Starts two functions as close together as two threads allow.
template <class A, class B>
void Race(A a, B b) {
    // Each side counts itself in and then spins until the count is 2, so neither function starts
    // before both threads are running. Spinning avoids the wake-up delay of a blocking wait, which
    // would pull the two starts apart.
    std::atomic<int> ready{0};
    std::thread other([&] {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        b();
    });
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    a();
    // After the join both functions have finished, so callers can read plain variables that either
    // one wrote.
    other.join();
}

class LoadHandle : public TestPlatformFixture {
protected:
};

}  // namespace

TEST_F(LoadHandle, CancelRacingBeginHasOneWinner) {
    char buffer[4];
    // The scheduler picks the winner, so many rounds with a fresh handle and notify give both
    // outcomes a chance.
    for (int round = 0; round < 300; ++round) {
        CNotify notify;
        CLoadHandle* handle = NewHandle(buffer, 4, &notify);
        bool began = false, cancelled = false;
        Race([&] { began = handle->Begin(); }, [&] { cancelled = handle->Cancel(); });
        // Exactly one of the two calls may return true. If Cancel wins, it has already told the
        // notify, with size 0; if Begin wins, the notify hears nothing until Complete passes on
        // the buffer and its length of 4.
        ASSERT_NE(began, cancelled);
        if (cancelled) {
            EXPECT_EQ(notify.m_calls.load(), 1u);
            EXPECT_EQ(notify.m_size, 0u);
            EXPECT_TRUE(handle->IsCancelled());
        } else {
            EXPECT_EQ(notify.m_calls.load(), 0u);
            handle->Complete();
            EXPECT_EQ(notify.m_calls.load(), 1u);
            EXPECT_EQ(notify.m_data, buffer);
            EXPECT_EQ(notify.m_size, 4u);
        }
        handle->Release();
    }
}

TEST_F(LoadHandle, CancelOrWaitRacingCompleteCallsTheNotifyOnce) {
    char buffer[8];
    for (int round = 0; round < 300; ++round) {
        CNotify notify;
        CLoadHandle* handle = NewHandle(buffer, 8, &notify);
        ASSERT_TRUE(handle->Begin());
        // Starts as true, so the false expected below can only come from CancelOrWait itself.
        bool cancelled = true;
        // The load has begun, so it is too late to cancel: whichever call comes first,
        // CancelOrWait has to end with the load completed and must not add a second notify call.
        Race([&] { cancelled = handle->CancelOrWait(true); }, [&] { handle->Complete(); });
        EXPECT_FALSE(cancelled);
        EXPECT_TRUE(handle->IsReady());
        EXPECT_EQ(notify.m_calls.load(), 1u);
        EXPECT_EQ(notify.m_size, 8u);
        handle->Release();
    }
}

TEST_F(LoadHandle, CancelOrWaitWithoutARace) {
    CNotify notify;
    CLoadHandle* handle = NewHandle(nullptr, 0, &notify);
    EXPECT_TRUE(handle->CancelOrWait(false));  // pending: cancelled, nobody told
    EXPECT_TRUE(handle->IsCancelled());
    EXPECT_EQ(notify.m_calls.load(), 0u);
    EXPECT_TRUE(handle->CancelOrWait(true));  // cancelled already
    // Cancel returns true only to the call that does the cancelling, whereas CancelOrWait above
    // also returns true for a request cancelled earlier. A cancelled request can't be begun
    // either.
    EXPECT_FALSE(handle->Cancel());
    EXPECT_FALSE(handle->Begin());
    handle->Release();

    CNotify done;
    handle = NewHandle(nullptr, 0, &done);
    handle->Begin();
    handle->Complete();
    EXPECT_FALSE(handle->CancelOrWait(true));
    EXPECT_EQ(done.m_calls.load(), 1u);
    // Requeue and Complete both need a load in progress. This one has finished, so each asserts.
    EXPECT_ASSERTION(handle->Requeue(), "!IsIdle()");
    EXPECT_ASSERTION(handle->Complete(), "Load was not in progress when Complete() occurred.");
    handle->Release();

    // A request taken back for a retry can be begun again.
    handle = NewHandle(nullptr, 0, nullptr);
    handle->Begin();
    handle->Requeue();
    EXPECT_TRUE(handle->Begin());
    handle->Complete();
    handle->Release();
}

// A failed load ends its request: a requester waiting for it, from before
// or after the failure, goes on, and its notify hears (null, 0) once.
TEST_F(LoadHandle, AFailedLoadEndsCancelOrWait) {
    CLogCapture log;
    char buffer[8];
    for (int round = 0; round < 100; ++round) {
        CNotify notify;
        // The failable type is needed here, because OnFailed on a plain CLoadHandle asserts.
        auto* handle = MemNew<CLoadHandleFailable>(MemCategoryGetUncategorized(), buffer, 0u, 8u, &notify);
        handle->AddRef();
        ASSERT_TRUE(handle->Begin());
        // Even rounds fail before the waiter exists; odd rounds fail while it may be anywhere from
        // starting up to waiting.
        const bool failFirst = round % 2 == 0;
        if (failFirst)
            handle->OnFailed(u"x");
        // The result travels through a future because that wait can time out, while a join on a
        // stuck waiter would hang the test.
        std::promise<bool> waited;
        std::future<bool> ended = waited.get_future();
        std::thread waiter([&] { waited.set_value(handle->CancelOrWait(false)); });
        if (!failFirst)
            handle->OnFailed(u"x");
        const bool returned = ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!returned)
            handle->Complete();  // frees a waiter that the failure left behind
        waiter.join();
        // Asserted only after the join: returning early with a joinable thread would terminate the
        // process.
        ASSERT_TRUE(returned) << "round " << round;
        // A failure counts as "no data will come", so CancelOrWait answers true as it does for a
        // cancelled request.
        EXPECT_TRUE(ended.get());
        EXPECT_EQ(notify.m_calls.load(), 1u);
        EXPECT_EQ(notify.m_data, nullptr);
        EXPECT_EQ(notify.m_size, 0u);
        EXPECT_FALSE(handle->IsReady());
        handle->Release();
    }
    log.Take();
}

// An owner frees its notify once the request is idle or CancelOrWait has
// returned: while an ending thread is still inside the notify, neither may
// tell it so, whether the load completed or failed.
TEST_F(LoadHandle, ANotifyStillRunningKeepsTheRequestBusyUntilItReturns) {
    // Holds the ending thread inside the notify until the test sets letGo; entered tells the test
    // that it has got there.
    class CHeldNotify final : public ILoadNotify {
    public:
        void OnLoaded(void*, uint32_t) override {
            entered.store(true);
            while (!letGo.load())
                std::this_thread::yield();
        }
        std::atomic<bool> entered{false}, letGo{false};
    };
    CLogCapture log;
    char buffer[8];
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failed" : "completed");
        CHeldNotify notify;
        CLoadHandle* handle = MemNew<CLoadHandleFailable>(MemCategoryGetUncategorized(), buffer, 0u, 8u, &notify);
        handle->AddRef();
        ASSERT_TRUE(handle->Begin());
        std::thread ender([&] { fail ? handle->OnFailed(u"x") : handle->Complete(); });
        while (!notify.entered.load())
            std::this_thread::yield();
        // A completed load is ready while its notify is still running, so being ready is no sign
        // that the notify may be freed.
        EXPECT_EQ(handle->IsReady(), !fail);
        EXPECT_FALSE(handle->IsIdle());
        std::promise<bool> waited;
        std::future<bool> ended = waited.get_future();
        std::thread owner([&] { waited.set_value(handle->CancelOrWait(false)); });
        // The notify can't return before letGo is set, so the owner has to be waiting still. A
        // slow machine can't make this check fail wrongly.
        EXPECT_EQ(ended.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        // Has to come before the joins, since both threads depend on it to finish.
        notify.letGo.store(true);
        ender.join();
        owner.join();
        EXPECT_EQ(ended.get(), fail);
        // A failed request isn't idle even now. For that case the return of CancelOrWait is what
        // tells the owner.
        EXPECT_EQ(handle->IsIdle(), !fail);
        handle->Release();
    }
    log.Take();
}

TEST_F(LoadHandle, FailuresAreLoggedByIdOrName) {
    CLogCapture log;
    CLoadHandleFailable* handle =
        MemNew<CLoadHandleFailable>(MemCategoryGetUncategorized(), nullptr, 0u, 0u, nullptr);
    handle->AddRef();
    char16_t path[FILE_ID_PATH_CHARS];
    // The path made from an id is not readable text, so the log has to recognise it and print the
    // id in eight hex digits with the 3 in brackets.
    FileConvertIdToPath(0x1234, 3, path);
    handle->OnFailed(path);
    EXPECT_TRUE(handle->IsFailed());
    handle->OnFailed(u"art/missing.dds");
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Failed to load file {0x00001234[3]}"), std::string::npos);
    EXPECT_NE(lines[1].find("Failed to load file {art/missing.dds}"), std::string::npos);
    handle->Begin();
    // Beginning the load again and taking it back leaves no trace of the earlier failure.
    handle->Requeue();
    EXPECT_FALSE(handle->IsFailed());
    handle->Release();
    CLoadHandle* fatal = NewHandle(nullptr, 0, nullptr);
    EXPECT_ASSERTION(fatal->OnFailed(u"x"), "Failed to load file.");
    fatal->Release();
}
