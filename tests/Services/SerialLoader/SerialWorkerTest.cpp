// The serial worker: priority order, pausing, removal, and misuse; the
// asset CPU worker built on it.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Core/Platform/Common/Sync.h"
#include "Services/Asset/AssetWork.h"
#include "Services/SerialLoader/SerialWorker.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Collects tags in the order the items ran. Add locks because it is called on the worker's thread;
// the tests read order directly, so they must do so only while no item can be running.
struct Recorder {
    std::mutex lock;
    std::vector<int> order;
    void Add(int tag) {
        std::lock_guard<std::mutex> guard(lock);
        order.push_back(tag);
    }
};

// The item's param points back at this struct, so it must stay at the same address until its item
// has run or been removed.
struct TaggedItem {
    SerialWorkItem item;
    Recorder* recorder;
    int tag;
    CEvent* done = nullptr;
};

void RunTagged(void* param) {
    auto* tagged = static_cast<TaggedItem*>(param);
    // The tag is recorded before the event is set, so whoever waits on it finds the tag already in
    // the list.
    tagged->recorder->Add(tagged->tag);
    if (tagged->done)
        tagged->done->Set();
}

void Prepare(TaggedItem* tagged, Recorder* recorder, int tag) {
    tagged->item.func = RunTagged;
    tagged->item.param = tagged;
    tagged->recorder = recorder;
    tagged->tag = tag;
}

using SerialWorker = TestPlatformFixture;

}  // namespace

TEST_F(SerialWorker, PausedItemsRunInListOrderAfterResume) {
    CSerialWorker worker;
    worker.Initialize(u"TestSerial", 1);
    Recorder recorder;
    TaggedItem items[6];
    const unsigned lists[6] = {3, 1, 4, 0, 1, 3};
    // Pauses are counted: two here need two resumes before anything runs.
    worker.Pause();
    worker.Pause();
    for (int i = 0; i < 6; ++i) {
        // The tag is the list number times ten plus the position, so the third item, on list 4,
        // becomes 42.
        Prepare(&items[i], &recorder, static_cast<int>(lists[i]) * 10 + i);
        worker.Add(&items[i].item, lists[i]);
    }
    worker.Resume();  // still paused once
    CEvent last;
    TaggedItem closing;
    Prepare(&closing, &recorder, 99);
    closing.done = &last;
    // List 4 is the last one used and this item joins it behind 42, so its event means that all
    // the others have run.
    worker.Add(&closing.item, 4);
    EXPECT_TRUE(recorder.order.empty());
    worker.Resume();
    last.Wait(false);
    // Lower lists run first, and items on one list keep the order they were added in, as 11 before
    // 14 shows.
    EXPECT_EQ(recorder.order, (std::vector<int>{3, 11, 14, 30, 35, 42, 99}));
    worker.Shutdown();
}

TEST_F(SerialWorker, RemoveTakesBackOnlyItemsThatHaveNotStarted) {
    CSerialWorker worker;
    worker.Initialize(u"TestSerial", 1);
    CEvent started, release;
    struct Blocking {
        SerialWorkItem item;
        CEvent* started;
        CEvent* release;
    } blocking{{}, &started, &release};
    blocking.item.func = [](void* param) {
        auto* self = static_cast<Blocking*>(param);
        self->started->Set();
        self->release->Wait(false);
    };
    blocking.item.param = &blocking;
    Recorder recorder;
    TaggedItem queued;
    Prepare(&queued, &recorder, 1);
    worker.Add(&blocking.item, 2);
    started.Wait(false);
    // The blocking item holds the worker until release is set, so this one cannot start despite
    // its more urgent list.
    worker.Add(&queued.item, 0);
    EXPECT_FALSE(worker.Remove(&blocking.item));  // runs already
    EXPECT_TRUE(worker.Remove(&queued.item));
    EXPECT_FALSE(worker.Remove(&queued.item));
    // This must come before Shutdown, since the running item is still waiting for the event.
    release.Set();
    worker.Shutdown();
    EXPECT_TRUE(recorder.order.empty());
}

TEST_F(SerialWorker, ItemsMayQueueMoreUrgentItems) {
    CSerialWorker worker;
    worker.Initialize(u"TestSerial", 1);
    Recorder recorder;
    TaggedItem urgent, old;
    Prepare(&urgent, &recorder, 0);
    Prepare(&old, &recorder, 4);
    CEvent done;
    old.done = &done;
    struct Spawner {
        SerialWorkItem item;
        CSerialWorker* worker;
        TaggedItem* child;
        Recorder* recorder;
    } spawner{{}, &worker, &urgent, &recorder};
    spawner.item.func = [](void* param) {
        auto* self = static_cast<Spawner*>(param);
        self->recorder->Add(-1);
        self->worker->Add(&self->child->item, 0);
    };
    spawner.item.param = &spawner;
    // The pause gets both items queued before either starts. The spawner then adds its child to
    // list 0, ahead of the old item waiting on list 4.
    worker.Pause();
    worker.Add(&spawner.item, 1);
    worker.Add(&old.item, 4);
    worker.Resume();
    done.Wait(false);
    EXPECT_EQ(recorder.order, (std::vector<int>{-1, 0, 4}));
    worker.Shutdown();
}

TEST_F(SerialWorker, Misuse) {
    CSerialWorker worker;
    SerialWorkItem item;
    item.func = [](void*) {};
    EXPECT_ASSERTION(worker.Add(&item, 0), "CSerialWorker::Initialize was not called.");
    EXPECT_ASSERTION(worker.Resume(), "m_pauseRef");
    // The limit is strict: 62 characters are refused, while the 61 below are accepted.
    const std::u16string longName(62, u'a');
    EXPECT_ASSERTION(worker.Initialize(longName.c_str(), 1), "StrLen(threadName) < arrsize(nameBuffer) - 2");
    const std::u16string name61(61, u'a');
    worker.Initialize(name61.c_str(), 2);
    worker.Shutdown();
}

TEST_F(SerialWorker, TheAssetCpuWorkerRunsItemsInQueueOrder) {
    SerialWorkItem item;
    item.func = [](void*) {};
    EXPECT_ASSERTION(AssetWorkQueue(&item), "AssetWorkInitialize was not called.");
    AssetWorkInitialize();
    Recorder recorder;
    TaggedItem items[5];
    CEvent done;
    for (int i = 0; i < 5; ++i)
        Prepare(&items[i], &recorder, i);
    // Only the last item signals, which is enough because the items run in the order they were
    // queued.
    items[4].done = &done;
    for (TaggedItem& tagged : items)
        AssetWorkQueue(&tagged.item);
    done.Wait(false);
    EXPECT_EQ(recorder.order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(AssetWorkRemove(&items[2].item));  // ran already
    AssetWorkShutdown();
}

// The program may end while work is queued (a load asked for as the player
// quits): the shutdown leaves it queued, unrun, and its owner can still
// take it back.
TEST_F(SerialWorker, AShutdownWithWorkQueuedLeavesItUnrunAndTakenBackByItsOwner) {
    CSerialWorker worker;
    worker.Initialize(u"SerialTest", 1);
    Recorder recorder;
    TaggedItem queued;
    Prepare(&queued, &recorder, 7);
    // Pausing first guarantees that the item is still waiting when the shutdown comes.
    worker.Pause();
    worker.Add(&queued.item, 2);
    worker.Shutdown();
    EXPECT_TRUE(recorder.order.empty());
    EXPECT_TRUE(worker.Remove(&queued.item));
    // The first Remove unlinked the item, so a second finds nothing to take back.
    EXPECT_FALSE(worker.Remove(&queued.item));
}
