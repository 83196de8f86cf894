#include "Core/Platform/Common/Sync.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestAssertion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Spins until another thread has reached the state the test waits for.
template <class Pred>
bool WaitUntil(Pred pred) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

class CTrace {
public:
    void Add(const char* step) {
        CCriticalSectionScope scope(m_lock);
        m_text += step;
        m_text += ' ';
    }
    std::string Text() {
        CCriticalSectionScope scope(m_lock);
        return m_text;
    }

private:
    CCriticalSection m_lock;
    std::string m_text;
};

}  // namespace

TEST(CLock, WaitingWriterBlocksNewReadersAndHandsOverToThem) {
    CLock lock;
    CTrace trace;
    CEvent writerMayLeave;

    lock.LockRead();  // two readers hold the lock
    lock.LockRead();
    std::thread writer([&] {
        lock.LockWrite();
        trace.Add("writer");
        writerMayLeave.Wait(false);
        lock.UnlockWrite();
    });
    ASSERT_TRUE(WaitUntil([&] { return lock.GetStatus() & LOCK_WRITERS_WAITING_MASK; }));

    std::thread reader([&] {
        lock.LockRead();
        trace.Add("reader");
        lock.UnlockRead();
    });
    ASSERT_TRUE(WaitUntil([&] { return lock.GetStatus() & LOCK_READERS_WAITING_MASK; }));

    lock.UnlockRead();
    EXPECT_EQ(lock.GetStatus(), 1u | LOCK_READER_WAITING | LOCK_WRITER_WAITING);
    trace.Add("left");
    lock.UnlockRead();
    ASSERT_TRUE(WaitUntil([&] { return trace.Text() == "left writer "; }));
    EXPECT_EQ(lock.GetStatus(), LOCK_WRITER | LOCK_READER_WAITING);

    writerMayLeave.Set();
    writer.join();
    reader.join();
    EXPECT_EQ(trace.Text(), "left writer reader ");
    EXPECT_EQ(lock.GetStatus(), 0u);
}

TEST(CLock, LeavingWriterPrefersTheNextWriterToWaitingReaders) {
    CLock lock;
    CTrace trace;
    lock.LockWrite();
    std::thread reader([&] {
        lock.LockRead();
        trace.Add("reader");
        lock.UnlockRead();
    });
    ASSERT_TRUE(WaitUntil([&] { return lock.GetStatus() & LOCK_READERS_WAITING_MASK; }));
    std::thread writer([&] {
        lock.LockWrite();
        trace.Add("writer");
        lock.UnlockWrite();
    });
    ASSERT_TRUE(WaitUntil([&] { return lock.GetStatus() & LOCK_WRITERS_WAITING_MASK; }));
    lock.UnlockWrite();
    writer.join();
    reader.join();
    EXPECT_EQ(trace.Text(), "writer reader ");
    EXPECT_EQ(lock.GetStatus(), 0u);
}

TEST(CLock, UncontendedUseOnlyChangesTheStateWord) {
    CLock lock;
    lock.LockRead();
    lock.LockRead();
    EXPECT_EQ(lock.GetStatus(), 2u);
    lock.UnlockRead();
    lock.UnlockRead();
    lock.LockWrite();
    EXPECT_EQ(lock.GetStatus(), LOCK_WRITER);
    lock.UnlockWrite();
    EXPECT_EQ(lock.GetStatus(), 0u);
}

TEST(CLock, WritersExcludeEveryoneUnderContention) {
    CLock lock;
    int value = 0;       // guarded: only ever even outside a write
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i) {
                if ((i + t) % 4 == 0) {
                    CLockWriteScope scope(lock);
                    ++value;
                    std::this_thread::yield();
                    ++value;
                } else {
                    CLockReadScope scope(lock);
                    if (value % 2)
                        ++torn;
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(value, 2 * 6 * 3000 / 4);
    EXPECT_EQ(lock.GetStatus(), 0u);
}

TEST(CCriticalSection, IsRecursiveAndExcludesOtherThreads) {
    CCriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter());
    bool otherEntered = true;
    std::thread([&] { otherEntered = section.TryEnter(); }).join();
    EXPECT_FALSE(otherEntered);
    section.Leave();
    std::thread([&] { otherEntered = section.TryEnter(); }).join();
    EXPECT_FALSE(otherEntered);  // still held once
    section.Leave();
    std::thread([&] {
        otherEntered = section.TryEnter();
        if (otherEntered)
            section.Leave();
    }).join();
    EXPECT_TRUE(otherEntered);

    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                CCriticalSectionScope scope(section);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 4 * 20000);
}

// Each spin in a row that catches nothing makes more of the waits after it
// sleep at once: 1, 3, 7, 15, then at most 31 of them; one spin that pays
// makes every wait spin again.
TEST(CSyncSpinHint, MissesDoubleTheSkippedSpinsUpToALimitAndACatchEndsThem) {
    CSyncSpinHint hint;
    for (unsigned expected : {1u, 3u, 7u, 15u, 31u, 31u}) {
        ASSERT_TRUE(hint.ShouldSpin());
        hint.Record(false);
        unsigned skipped = 0;
        while (!hint.ShouldSpin())
            ++skipped;
        EXPECT_EQ(skipped, expected);
    }
    hint.Record(true);
    for (unsigned i = 0; i < 4; ++i) {
        ASSERT_TRUE(hint.ShouldSpin());
        hint.Record(i % 2 == 0);
        if (i % 2 == 0)
            continue;
        EXPECT_FALSE(hint.ShouldSpin());  // one miss after a catch: one wait sleeps at once
        ASSERT_TRUE(hint.ShouldSpin());
        hint.Record(true);
    }
}

TEST(CEvent, ManualResetStaysSignalledAndAutoResetReleasesOneWait) {
    CEvent manual(true);
    EXPECT_TRUE(manual.WaitTimeout(0));
    EXPECT_TRUE(manual.WaitTimeout(0));
    manual.Reset();
    EXPECT_FALSE(manual.WaitTimeout(0));

    CEvent automatic(false, true);
    EXPECT_FALSE(automatic.WaitTimeout(0));
    automatic.Set();
    EXPECT_TRUE(automatic.WaitTimeout(0));
    EXPECT_FALSE(automatic.WaitTimeout(0));
}

TEST(CEvent, SetReleasesEveryWaiterOfAManualEventAndOneOfAnAutoEvent) {
    for (const bool autoReset : {false, true}) {
        CEvent event(false, autoReset);
        std::atomic<int> released{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.emplace_back([&] {
                if (event.Wait(false))
                    ++released;
            });
        event.Set();
        if (autoReset) {
            // Each Set releases one waiter; a Set of a signalled event adds nothing.
            for (int i = 1; i < 3; ++i) {
                ASSERT_TRUE(WaitUntil([&] { return released == i; }));
                event.Set();
            }
        }
        for (auto& t : waiters)
            t.join();
        EXPECT_EQ(released.load(), 3) << "autoReset " << autoReset;
    }
}

// The waiter owns the event and frees it as soon as its wait returns, as a
// caller does with an event on its stack: the Set that released it must not
// touch the event after publishing the signal. The window is a few
// instructions wide; under a sanitizer a fault shows in most runs.
TEST(CEvent, AWaiterMayFreeTheEventAsSoonAsItsWaitReturns) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    std::atomic<CEvent*> posted{nullptr};
    std::atomic<bool> stop{false};
    std::thread setter([&] {
        while (!stop.load(std::memory_order_acquire)) {
            if (CEvent* event = posted.exchange(nullptr, std::memory_order_acq_rel))
                event->Set();
            else
                std::this_thread::yield();
        }
    });
    int rounds = 0;
    for (; std::chrono::steady_clock::now() < until; ++rounds) {
        auto event = std::make_unique<CEvent>(false, rounds % 2 == 0);
        posted.store(event.get(), std::memory_order_release);
        ASSERT_TRUE(event->Wait(false));
    }
    stop.store(true, std::memory_order_release);
    setter.join();
    EXPECT_GT(rounds, 0);
}

// A waiter that sees a Set must also see what it stored: its Reset right
// after the wait leaves the event clear once that Set has returned. The
// window is a few instructions wide, so several thread pairs try it for a
// while; a fault shows in most runs.
TEST(CEvent, ResetAfterAWaitIsNotOvertakenByTheSetThatEndedIt) {
    constexpr int PAIRS = 3;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    std::atomic<int> leftSignalled{0};
    std::atomic<int> rounds{0};
    auto pair = [&] {
        CEvent event;
        std::atomic<int> go{0};
        std::atomic<int> setDone{0};
        std::atomic<bool> stop{false};
        std::thread setter([&] {
            for (int round = 1;; ++round) {
                int seen;
                while ((seen = go.load(std::memory_order_acquire)) != round && !stop)
                    std::this_thread::yield();
                if (seen != round)
                    return;
                event.Set();
                setDone.store(round, std::memory_order_release);
            }
        });
        int round = 1;
        for (; std::chrono::steady_clock::now() < until; ++round) {
            go.store(round, std::memory_order_release);
            if (!event.Wait(false))
                ADD_FAILURE() << "wait without time-out failed";
            event.Reset();
            while (setDone.load(std::memory_order_acquire) != round)
                std::this_thread::yield();
            if (event.WaitTimeout(0)) {
                ++leftSignalled;
                event.Reset();
            }
        }
        stop = true;
        setter.join();
        rounds += round - 1;
    };
    std::vector<std::thread> pairs;
    for (int i = 0; i < PAIRS; ++i)
        pairs.emplace_back(pair);
    for (auto& t : pairs)
        t.join();
    EXPECT_EQ(leftSignalled.load(), 0) << "of " << rounds.load() << " rounds";
}

namespace {

struct AlertRecord {
    std::atomic<int> runs{0};
    std::atomic<uint32_t> advanceMs{0};
    std::thread::id ranOn;
};

void AlertAdvanceClock(void* param) {
    auto* record = static_cast<AlertRecord*>(param);
    record->ranOn = std::this_thread::get_id();
    CFakeClock::AdvanceMs(record->advanceMs);
    ++record->runs;
}

}  // namespace

TEST(CEvent, AlertableTimedWaitGoesOnForTheTimeLeftAfterAnAlert) {
    CFakeClock clock(1000);
    CEvent event;
    std::atomic<SyncAlertTarget*> target{nullptr};
    std::atomic<int> result{-1};
    AlertRecord first, second;
    first.advanceMs = 30000;
    second.advanceMs = 30001;

    std::thread waiter([&] {
        target = SyncGetAlertTarget();
        result = event.WaitTimeout(60000) ? 1 : 0;
    });
    ASSERT_TRUE(WaitUntil([&] { return target.load() != nullptr; }));
    // 30 s of the 60 s pass in the first alert: the wait goes on.
    ASSERT_TRUE(SyncQueueAlert(target, AlertAdvanceClock, &first));
    ASSERT_TRUE(WaitUntil([&] { return first.runs == 1; }));
    EXPECT_EQ(first.ranOn, waiter.get_id());
    EXPECT_EQ(result.load(), -1);
    // The second alert passes the deadline: the wait ends without a signal,
    // although far less than 60 s of real time went by.
    ASSERT_TRUE(SyncQueueAlert(target, AlertAdvanceClock, &second));
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(second.runs.load(), 1);
}

TEST(CEvent, AlertsDoNotEndAnUntimedWaitAndWaitForAnAlertableOne) {
    CEvent event;
    CEvent plainDone;
    std::atomic<SyncAlertTarget*> target{nullptr};
    AlertRecord alertable, plain;

    std::thread waiter([&] {
        target = SyncGetAlertTarget();
        EXPECT_TRUE(event.Wait());
        // A wait that is not alertable leaves queued alerts alone.
        EXPECT_TRUE(plainDone.Wait(false));
        EXPECT_EQ(plain.runs.load(), 0);
        EXPECT_EQ(SyncRunAlerts(), 1u);
    });
    ASSERT_TRUE(WaitUntil([&] { return target.load() != nullptr; }));
    ASSERT_TRUE(SyncQueueAlert(target, AlertAdvanceClock, &alertable));
    ASSERT_TRUE(WaitUntil([&] { return alertable.runs == 1; }));
    event.Set();
    ASSERT_TRUE(SyncQueueAlert(target, AlertAdvanceClock, &plain));
    plainDone.Set();
    waiter.join();
    EXPECT_EQ(plain.runs.load(), 1);
}

TEST(CEvent, AlertQueueIsBounded) {
    AlertRecord record;
    SyncAlertTarget* self = SyncGetAlertTarget();
    for (unsigned i = 0; i < SYNC_ALERTS_MAX; ++i)
        ASSERT_TRUE(SyncQueueAlert(self, AlertAdvanceClock, &record));
    EXPECT_FALSE(SyncQueueAlert(self, AlertAdvanceClock, &record));
    EXPECT_EQ(SyncRunAlerts(), SYNC_ALERTS_MAX);
    EXPECT_EQ(SyncRunAlerts(), 0u);
}

TEST(CSemaphore, CountRisesOnReleaseAndFallsOnlyWhenAWaitReturns) {
    CSemaphore semaphore(0, 4);
    EXPECT_EQ(semaphore.Count(), 0u);
    semaphore.Release();
    semaphore.Release();
    EXPECT_EQ(semaphore.Count(), 2u);
    semaphore.Wait();
    EXPECT_EQ(semaphore.Count(), 1u);
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_EQ(semaphore.Count(), 0u);
    EXPECT_FALSE(semaphore.TryWait());  // nothing to take: no wait either
    EXPECT_EQ(semaphore.Count(), 0u);

    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        semaphore.Wait();
        returned = true;
    });
    std::this_thread::yield();
    EXPECT_FALSE(returned.load());
    semaphore.Release();
    waiter.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(semaphore.Count(), 0u);
}

// Waiters that sleep and releases that race them: every release is taken by
// exactly one wait, none is lost (a lost wake leaves a waiter asleep for
// good) and none is taken twice (the count would end below zero).
TEST(CSemaphore, ReleasesFromManyThreadsWakeEveryWaiterOnce) {
    constexpr int WAITERS = 6;
    constexpr int RELEASERS = 3;
    constexpr int ROUNDS = 2000;
    CSemaphore semaphore(0, 0x7FFFFFFF);
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < WAITERS; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < ROUNDS * RELEASERS / WAITERS; ++n) {
                semaphore.Wait();
                taken.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < RELEASERS; ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; n < ROUNDS; ++n) {
                semaphore.Release();
                if ((n + i) % 64 == 0)
                    std::this_thread::yield();  // lets the waiters fall asleep now and then
            }
        });
    }
    ASSERT_TRUE(WaitUntil([&] { return taken.load() == ROUNDS * RELEASERS; }));
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(semaphore.Count(), 0u);
    EXPECT_FALSE(semaphore.TryWait());
}

namespace {

using SyncDeathTest = TestDataHome;

}  // namespace

TEST_F(SyncDeathTest, MisuseIsAnAssertion) {
    EXPECT_ASSERTION(CLock().UnlockRead(), "CLock: reader not owned");
    EXPECT_ASSERTION(CLock().UnlockWrite(), "CLock: writer not owned");
    EXPECT_ASSERTION(
        {
            CLock lock;
            lock.LockRead();
        },
        "!m_status");
    EXPECT_ASSERTION(
        {
            CSemaphore semaphore(1, 1);
            semaphore.Release();
        },
        "CSemaphore::Release() failed.");
    EXPECT_ASSERTION(CSemaphore(2, 1), "m_semaphore");
}
