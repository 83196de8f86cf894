#include "Services/EventDispatcher/EventDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/Support/TestAssertion.h"

namespace {

struct MoveEvent final : IDispatchedEvent {
    static inline uint32_t EventIdentifier = 0;
    uint32_t GetEventId() const override { return EventIdentifier; }
    int step = 0;
};

struct StopEvent final : IDispatchedEvent {
    static inline uint32_t EventIdentifier = 0;
    uint32_t GetEventId() const override { return EventIdentifier; }
};

// What the callbacks did, in order.
class CTrace {
public:
    void Add(const std::string& entry) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_entries.push_back(entry);
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<std::string> entries;
        entries.swap(m_entries);
        return entries;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_entries;
};

// Counts its own end: the callback holding it has been disposed.
struct DisposeCounter {
    std::atomic<int>* disposed;
    explicit DisposeCounter(std::atomic<int>* counter) : disposed(counter) {}
    DisposeCounter(const DisposeCounter& other) = delete;
    DisposeCounter(DisposeCounter&& other) noexcept : disposed(other.disposed) { other.disposed = nullptr; }
    ~DisposeCounter() {
        if (disposed)
            ++*disposed;
    }
};

class EventDispatcherTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!MoveEvent::EventIdentifier) {
            EventDispatcherRegisterType(&MoveEvent::EventIdentifier, "MoveEvent");
            EventDispatcherRegisterType(&StopEvent::EventIdentifier, "StopEvent");
        }
    }

    // Registers a callback that notes "name" in the trace.
    bool Note(const CListenerHandle& handle, const std::string& name, uint32_t target, uint32_t phase) {
        CTrace* trace = &m_trace;
        return EventDispatcherAddListener<MoveEvent>(handle, target, phase, [trace, name](const MoveEvent&, uint32_t) {
            trace->Add(name);
        });
    }

    CTrace m_trace;
};

using Trace = std::vector<std::string>;

}  // namespace

TEST_F(EventDispatcherTest, DeliversByPhaseThenTarget) {
    CEventDispatcher dispatcher;
    CListenerHandle a = dispatcher.CreateListenerHandle();
    CListenerHandle b = dispatcher.CreateListenerHandle();
    ASSERT_TRUE(Note(a, "a5", 0, 5));
    ASSERT_TRUE(Note(b, "b1", 0, 1));
    ASSERT_TRUE(Note(a, "a3@7", 7, 3));
    ASSERT_TRUE(Note(b, "b3@8", 8, 3));
    ASSERT_TRUE(Note(a, "a3", 0, 3));
    ASSERT_TRUE(Note(b, "b3", 0, 3));
    ASSERT_TRUE(Note(b, "bmax", 0, 0xFFFFFFFF));  // phases compare unsigned

    dispatcher.Invoke(MoveEvent(), 0);
    EXPECT_EQ(m_trace.Take(), (Trace{"b1", "a3", "b3", "a5", "bmax"}));
    dispatcher.Invoke(MoveEvent(), 7);
    EXPECT_EQ(m_trace.Take(), (Trace{"b1", "a3", "b3", "a3@7", "a5", "bmax"}));
    dispatcher.Invoke(StopEvent(), 7);
    EXPECT_EQ(m_trace.Take(), Trace{});

    EXPECT_FALSE(Note(CListenerHandle(), "nobody", 0, 1));
}

TEST_F(EventDispatcherTest, AdditionsDuringADeliveryWaitForTheNext) {
    CEventDispatcher dispatcher;
    CListenerHandle handle = dispatcher.CreateListenerHandle();
    Note(handle, "p2", 0, 2);
    Note(handle, "p4", 0, 4);
    int round = 0;
    EventDispatcherAddListener<MoveEvent>(handle, 0, 2, [&](const MoveEvent&, uint32_t) {
        if (round++)
            return;
        // The same phase, a lower one, a higher one and a new target.
        Note(handle, "new2", 0, 2);
        Note(handle, "new1", 0, 1);
        Note(handle, "new3", 0, 3);
        Note(handle, "new4@9", 9, 4);
    });
    dispatcher.Invoke(MoveEvent(), 9);
    EXPECT_EQ(m_trace.Take(), (Trace{"p2", "p4"}));
    dispatcher.Invoke(MoveEvent(), 9);
    EXPECT_EQ(m_trace.Take(), (Trace{"new1", "p2", "new2", "new3", "p4", "new4@9"}));
}

TEST_F(EventDispatcherTest, RegistrationFromAnotherThreadIsParkedUntilTheNextDelivery) {
    CEventDispatcher dispatcher;
    CListenerHandle handle = dispatcher.CreateListenerHandle();
    CListenerHandle other = dispatcher.CreateListenerHandle();
    std::promise<void> delivering;
    std::promise<void> registered;
    std::shared_future<void> registeredFuture = registered.get_future().share();
    bool first = true;
    EventDispatcherAddListener<MoveEvent>(handle, 0, 1, [&](const MoveEvent&, uint32_t) {
        if (!first)
            return;
        first = false;
        delivering.set_value();
        registeredFuture.wait();  // the other thread registers meanwhile, without waiting for us
    });
    std::thread registrar([&] {
        delivering.get_future().wait();
        Note(other, "parked", 0, 1);
        Note(other, "parked-target", 4, 1);
        registered.set_value();
    });
    dispatcher.Invoke(MoveEvent(), 4);
    registrar.join();
    EXPECT_EQ(m_trace.Take(), Trace{});
    dispatcher.Invoke(MoveEvent(), 4);
    EXPECT_EQ(m_trace.Take(), (Trace{"parked", "parked-target"}));
}

TEST_F(EventDispatcherTest, AListenerDroppedInsideItsOwnCallbackIsSkippedThenRemoved) {
    CEventDispatcher dispatcher;
    std::atomic<int> disposed{0};
    auto owned = std::make_unique<CListenerHandle>(dispatcher.CreateListenerHandle());
    CListenerHandle bystander = dispatcher.CreateListenerHandle();
    CTrace* trace = &m_trace;
    EventDispatcherAddListener<MoveEvent>(*owned, 0, 1,
                                          [&owned, trace, counter = DisposeCounter(&disposed)](const MoveEvent&, uint32_t) {
                                              trace->Add("dropping");
                                              owned.reset();
                                          });
    EventDispatcherAddListener<MoveEvent>(*owned, 0, 2, [trace, counter = DisposeCounter(&disposed)](const MoveEvent&, uint32_t) {
        trace->Add("late");
    });
    EventDispatcherAddListener<MoveEvent>(*owned, 3, 2, [trace, counter = DisposeCounter(&disposed)](const MoveEvent&, uint32_t) {
        trace->Add("late@3");
    });
    Note(bystander, "bystander", 0, 2);

    dispatcher.Invoke(MoveEvent(), 3);
    EXPECT_EQ(m_trace.Take(), (Trace{"dropping", "bystander"}));
    EXPECT_EQ(disposed.load(), 3);  // taken out when the delivery ended
    dispatcher.Invoke(MoveEvent(), 3);
    EXPECT_EQ(m_trace.Take(), (Trace{"bystander"}));
}

TEST_F(EventDispatcherTest, ACopiedHandleKeepsTheListenerAlive) {
    CEventDispatcher dispatcher;
    std::atomic<int> disposed{0};
    auto first = std::make_unique<CListenerHandle>(dispatcher.CreateListenerHandle());
    EXPECT_EQ(first->GetSequenceId(), 0u);
    CTrace* trace = &m_trace;
    EventDispatcherAddListener<MoveEvent>(*first, 0, 1, [trace, counter = DisposeCounter(&disposed)](const MoveEvent&, uint32_t) {
        trace->Add("alive");
    });
    auto copy = std::make_unique<CListenerHandle>(*first);
    CListenerHandle assigned;
    assigned = *copy;
    first.reset();
    EXPECT_TRUE(copy->IsValid());
    dispatcher.Invoke(MoveEvent(), 0);
    EXPECT_EQ(m_trace.Take(), Trace{"alive"});

    copy.reset();
    EXPECT_TRUE(assigned.IsValid());
    const uint32_t id = assigned.GetId();
    assigned = CListenerHandle();  // the last reference: the listener goes
    EXPECT_EQ(disposed.load(), 1);
    EXPECT_FALSE(assigned.IsValid());
    dispatcher.Invoke(MoveEvent(), 0);
    EXPECT_EQ(m_trace.Take(), Trace{});

    // The record is reused under the next sequence id.
    CListenerHandle reused = dispatcher.CreateListenerHandle();
    EXPECT_EQ(reused.GetId(), id);
    EXPECT_EQ(reused.GetSequenceId(), 1u);
    EXPECT_TRUE(reused.IsValid());
}

TEST_F(EventDispatcherTest, SequenceIdsSkipTheNoneValue) {
    const struct {
        uint32_t previous;
        uint32_t next;
    } cases[] = {{EVENT_NONE, 0}, {0, 1}, {41, 42}, {0xFFFFFFFD, 0xFFFFFFFE}, {0xFFFFFFFE, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(EventDispatcherNextSequence(c.previous), c.next) << c.previous;
}

TEST_F(EventDispatcherTest, RemovingAnotherListenerDuringADelivery) {
    CEventDispatcher dispatcher;
    CListenerHandle killer = dispatcher.CreateListenerHandle();
    auto victim = std::make_unique<CListenerHandle>(dispatcher.CreateListenerHandle());
    EventDispatcherAddListener<MoveEvent>(killer, 0, 1, [&](const MoveEvent&, uint32_t) { victim.reset(); });
    Note(*victim, "victim1", 0, 1);
    Note(*victim, "victim2", 0, 2);
    Note(*victim, "victimStop", 0, 1);
    dispatcher.Invoke(MoveEvent(), 0);
    EXPECT_EQ(m_trace.Take(), Trace{});
    EventDispatcherAddListener<StopEvent>(killer, 0, 1, [](const StopEvent&, uint32_t) {});
    dispatcher.Invoke(StopEvent(), 0);
    dispatcher.Invoke(MoveEvent(), 0);
    EXPECT_EQ(m_trace.Take(), Trace{});
}

TEST_F(EventDispatcherTest, NestedDeliveriesOfOneEvent) {
    CEventDispatcher dispatcher;
    CListenerHandle handle = dispatcher.CreateListenerHandle();
    CTrace* trace = &m_trace;
    EventDispatcherAddListener<MoveEvent>(handle, 0, 1, [&dispatcher, trace](const MoveEvent& event, uint32_t) {
        trace->Add("depth" + std::to_string(event.step));
        if (event.step < 3) {
            MoveEvent deeper;
            deeper.step = event.step + 1;
            dispatcher.Invoke(deeper, 0);
        }
    });
    dispatcher.Invoke(MoveEvent(), 0);
    EXPECT_EQ(m_trace.Take(), (Trace{"depth0", "depth1", "depth2", "depth3"}));
}

TEST_F(EventDispatcherTest, DestroyingTheDispatcherInvalidatesHandles) {
    std::atomic<int> disposed{0};
    auto dispatcher = std::make_unique<CEventDispatcher>();
    CListenerHandle handle = dispatcher->CreateListenerHandle();
    CListenerHandle copy = handle;
    EventDispatcherAddListener<MoveEvent>(handle, 0, 1, [counter = DisposeCounter(&disposed)](const MoveEvent&, uint32_t) {});
    EventDispatcherAddListener<StopEvent>(handle, 2, 1, [counter = DisposeCounter(&disposed)](const StopEvent&, uint32_t) {});
    dispatcher.reset();
    EXPECT_EQ(disposed.load(), 2);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(copy.GetHost(), nullptr);
}

TEST_F(EventDispatcherTest, ThreadsRegisterDeliverAndDropTogether) {
    CEventDispatcher dispatcher;
    std::atomic<int> calls{0};
    auto work = [&](unsigned seed) {
        std::mt19937 random(seed);
        std::vector<CListenerHandle> handles;
        for (int i = 0; i < 3000; ++i) {
            switch (random() % 4) {
            case 0:
                handles.push_back(dispatcher.CreateListenerHandle());
                break;
            case 1:
                if (!handles.empty())
                    EventDispatcherAddListener<MoveEvent>(handles[random() % handles.size()], random() % 3,
                                                          random() % 4, [&calls](const MoveEvent&, uint32_t) { ++calls; });
                break;
            case 2:
                dispatcher.Invoke(MoveEvent(), random() % 3);
                break;
            default:
                if (!handles.empty())
                    handles.erase(handles.begin() + static_cast<long>(random() % handles.size()));
                break;
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t <= 4; ++t)
        threads.emplace_back(work, t);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(calls.load(), 0);
}

using EventDispatcherDeathTest = TestDataHome;

TEST_F(EventDispatcherDeathTest, MisuseIsRefused) {
    EXPECT_ASSERTION(
        {
            static uint32_t identifier = 0;
            EventDispatcherRegisterType(&identifier, "JumpEvent");
            EventDispatcherRegisterType(&identifier, "JumpEvent");
        },
        "JumpEvent::EventIdentifier == 0");
    EXPECT_ASSERTION(
        {
            if (!MoveEvent::EventIdentifier)
                EventDispatcherRegisterType(&MoveEvent::EventIdentifier, "MoveEvent");
            CEventDispatcher dispatcher;
            CListenerHandle handle = dispatcher.CreateListenerHandle();
            EventDispatcherAddListener<MoveEvent>(handle, 0, 1, [&dispatcher](const MoveEvent& event, uint32_t) {
                dispatcher.Invoke(event, 0);  // without end
            });
            dispatcher.Invoke(MoveEvent(), 0);
        },
        "eventRecord.invokeDepth < 500");
}
