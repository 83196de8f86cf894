// Loads through the asset interface from a main and a local archive built by
// the archive writer: several threads at mixed priorities with cancels and
// finishes racing the serial loader, immediate loads, the queue order of a
// paused loader, finishing loads now, and pack files.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "Core/Basics/Bytes.h"
#include "Services/Packfile/Packfile.h"
#include "Services/Packfile/PfFormat.h"
#include "Services/SerialLoader/SerialWorker.h"
#include "tests/Services/Asset/AssetTestArchives.h"

namespace {

// Counts its calls and keeps what the last one saw.
class CCountingNotify final : public ILoadNotify {
public:
    void OnLoaded(void* data, uint32_t size) override {
        m_data = data;
        m_size = size;
        m_thread = std::this_thread::get_id();
        // Counted last and with release order: a thread that sees the new count through Calls()
        // also sees the data, size and thread stored above.
        m_calls.fetch_add(1, std::memory_order_acq_rel);
    }
    unsigned Calls() const { return m_calls.load(std::memory_order_acquire); }
    void* m_data = nullptr;
    uint32_t m_size = 0;
    std::thread::id m_thread;

private:
    std::atomic<unsigned> m_calls{0};
};

// Collects a file that arrives in pieces through Decode. It is passed as the user pointer, so it
// has to outlive the load.
struct Decoded {
    std::vector<uint8_t> bytes;
    bool closed = false;
};

// Copies each piece to its offset and grows the buffer when needed: 100 bytes at offset 4096 make
// it 4196 long, so pieces need not arrive in order. An aborted or closed call carries no data to
// keep and only sets the mark.
unsigned Decode(const void* data, uint32_t size, uint32_t offset, uint32_t, unsigned mode, void* user) {
    auto* decoded = static_cast<Decoded*>(user);
    if (mode & (FILE_DATA_ABORTED | FILE_DATA_CLOSED)) {
        decoded->closed = true;
        return 0;
    }
    if (decoded->bytes.size() < offset + size)
        decoded->bytes.resize(offset + size);
    std::memcpy(decoded->bytes.data() + offset, data, size);
    return 0;
}

class AssetLoading : public AssetTestArchives {};

}  // namespace

TEST_F(AssetLoading, ThreadsLoadHundredsOfFilesAtMixedPriorities) {
    // 600 loads are spread over 400 files, so some files are bound to be loaded more than once,
    // possibly by several threads at a time.
    constexpr uint32_t MAIN = 240, LOCAL = 160;
    Build(MAIN, LOCAL);
    constexpr unsigned THREADS = 4, LOADS = 150;
    std::atomic<unsigned> completed{0}, cancelled{0}, immediate{0};
    auto worker = [&](unsigned seed) {
        // Each thread has its own generator with a fixed seed, so the choices repeat from run to
        // run while the timing does not.
        std::mt19937 random(seed);
        // One request with everything the loader points at: buffer, notify and decode state stay
        // in place until the handle is idle.
        struct Load {
            uint32_t id;
            std::vector<uint8_t> buffer;
            CCountingNotify notify;
            CLoadHandle* handle = nullptr;
            Decoded decoded;
            bool decode = false;
        };
        // Sized once and never grown, since the loader keeps addresses inside the elements.
        std::vector<Load> loads(LOADS);
        for (Load& load : loads) {
            load.id = random() % 2 ? MAIN_FIRST + random() % MAIN : LOCAL_FIRST + random() % LOCAL;
            const std::u16string path = AssetTestPath(load.id);
            uint64_t size = 0;
            bool present = false;
            EXPECT_TRUE(AssetGetInfo(path.c_str(), &size, &present));
            EXPECT_TRUE(present);
            EXPECT_EQ(size, m_content.at(load.id).size());
            load.buffer.resize(size);
            const unsigned priority = random() % LOAD_PRIORITIES;
            load.decode = random() % 5 == 0;
            // About one load in five passes no buffer and takes its bytes through Decode.
            AssetLoad(path.c_str(), static_cast<uint32_t>(size), load.decode ? nullptr : load.buffer.data(),
                      &load.notify, &load.handle, priority, load.decode ? Decode : nullptr, &load.decoded);
            if (priority == LOAD_PRIORITY_IMMEDIATE) {
                // Served on this thread before the call returned.
                EXPECT_EQ(load.notify.Calls(), 1u);
                EXPECT_EQ(load.notify.m_thread, std::this_thread::get_id());
                immediate.fetch_add(1);
            }
            // A quarter of the loads are cancelled, a quarter are finished at once unless they
            // decode, and the rest are left to the queue.
            switch (random() % 4) {
            case 0:
                load.handle->Cancel();  // races the serial loader
                break;
            case 1:
                // AssetLoadFinish takes no data callback, so decoding loads are left out. It gets
                // the load's own notify, which keeps the expected total at one call even when the
                // queued load is replaced.
                if (!load.decode)
                    AssetLoadFinish(path.c_str(), &load.notify, &load.handle);
                break;
            default:
                break;
            }
        }
        // All loads are settled before any result is read. An idle handle means that the loader is
        // done with the buffer and the notify, so the second loop can look at their plain fields.
        for (Load& load : loads) {
            // Waits for what is in progress; cancels what has not started.
            load.handle->CancelOrWait(true);
            EXPECT_TRUE(load.handle->IsIdle());
            load.handle->Release();
        }
        for (Load& load : loads) {
            // Each load reports exactly once, cancelled or not. A cancelled one reports size 0,
            // which is how the two are told apart below.
            EXPECT_EQ(load.notify.Calls(), 1u) << "file " << load.id;
            if (!load.notify.m_size) {
                cancelled.fetch_add(1);
                continue;
            }
            completed.fetch_add(1);
            // Compared inside EXPECT_TRUE so that a mismatch does not print whole files into the
            // test log.
            if (load.decode)
                EXPECT_TRUE(load.decoded.bytes == m_content.at(load.id)) << "file " << load.id;
            else
                EXPECT_TRUE(load.buffer == m_content.at(load.id)) << "file " << load.id;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < THREADS; ++t)
        threads.emplace_back(worker, 1000 + t);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(completed + cancelled, THREADS * LOADS);
    // More than 200 of the 600 have to complete; otherwise cancelling would have swallowed most of
    // what this test is about.
    EXPECT_GT(completed.load(), THREADS * LOADS / 3);
    EXPECT_GT(immediate.load(), 0u);
}

TEST_F(AssetLoading, APausedLoaderDrainsInPriorityOrder) {
    Build(20, 0);
    // Notes the order of the callbacks. The vector has no lock: the callbacks must come one at a
    // time, and the test reads the result only after every handle is ready.
    struct COrdered final : ILoadNotify {
        std::vector<int>* order;
        int tag;
        void OnLoaded(void*, uint32_t) override { order->push_back(tag); }
    };
    std::vector<int> order;
    std::vector<COrdered> notifies(12);
    std::vector<std::vector<uint8_t>> buffers(12);
    std::vector<CLoadHandle*> handles(12, nullptr);
    // Paused until all twelve are queued, or the first ones would be served before the more urgent
    // ones arrive.
    SerialLoaderGet()->Pause();
    for (int i = 0; i < 12; ++i) {
        const unsigned priority = 4 - i % 4;  // 4, 3, 2, 1, 4, 3, ...
        const uint32_t id = MAIN_FIRST + i;
        notifies[i].order = &order;
        // The tag sorts by priority, then by queue position: i = 0 gives 400, i = 3 gives 103, i =
        // 4 gives 404. The expected order is 103, 107, 111, 202 and so on up to 408, so a sorted
        // list proves both rules at once.
        notifies[i].tag = static_cast<int>(priority) * 100 + i;
        buffers[i].resize(m_content[id].size());
        AssetLoad(AssetTestPath(id).c_str(), static_cast<uint32_t>(buffers[i].size()), buffers[i].data(),
                  &notifies[i], &handles[i], priority, nullptr, nullptr);
    }
    EXPECT_TRUE(order.empty());
    SerialLoaderGet()->Resume();
    EXPECT_TRUE(TestWaitUntil([&] {
        return std::all_of(handles.begin(), handles.end(), [](CLoadHandle* h) { return h->IsReady(); });
    }));
    for (CLoadHandle* handle : handles)
        handle->Release();
    ASSERT_EQ(order.size(), 12u);
    // Most urgent first, in the order queued within one priority.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST_F(AssetLoading, FinishingALoadNow) {
    Build(8, 0);
    const uint32_t id = MAIN_FIRST + 5;
    const std::u16string path = AssetTestPath(id);
    const uint32_t size = static_cast<uint32_t>(m_content[id].size());

    // Completed already: returns at once without calling its own notify.
    std::vector<uint8_t> done(size);
    CCountingNotify first, mine;
    CLoadHandle* handle = nullptr;
    // An immediate load is complete on return, which gives the finish below nothing to do.
    AssetLoad(path.c_str(), size, done.data(), &first, &handle, LOAD_PRIORITY_IMMEDIATE, nullptr, nullptr);
    AssetLoadFinish(path.c_str(), &mine, &handle);
    EXPECT_EQ(first.Calls(), 1u);
    EXPECT_EQ(mine.Calls(), 0u);
    handle->Release();

    // Still queued: cancelled without its notify, loaded now into the same buffer.
    std::vector<uint8_t> queued(size);
    CCountingNotify original, finished;
    // Pausing guarantees that the load is still waiting in the queue when it is finished.
    SerialLoaderGet()->Pause();
    AssetLoad(path.c_str(), size, queued.data(), &original, &handle, LOAD_PRIORITY_LOW, nullptr, nullptr);
    CLoadHandle* queuedHandle = handle;
    // AssetLoadFinish replaces the handle it is given. The extra reference keeps the old one alive
    // so that its cancelled state can be checked.
    queuedHandle->AddRef();
    AssetLoadFinish(path.c_str(), &finished, &handle);
    SerialLoaderGet()->Resume();
    EXPECT_EQ(original.Calls(), 0u);
    EXPECT_TRUE(queuedHandle->IsCancelled());
    EXPECT_EQ(finished.Calls(), 1u);
    EXPECT_EQ(finished.m_size, size);
    EXPECT_EQ(finished.m_data, queued.data());
    EXPECT_TRUE(queued == m_content[id]);
    EXPECT_NE(handle, queuedHandle);
    EXPECT_TRUE(handle->IsReady());
    // Two handles, two releases: the replacement here, then the extra reference to the cancelled
    // one.
    handle->Release();
    queuedHandle->Release();
}

TEST_F(AssetLoading, PackFilesFromTheArchive) {
    m_mainFs = OpenArchive("Vl2.dat");
    m_localFs = OpenArchive("Local.dat");
    // A pack file stored as a local file.
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("TEST"));
    const uint32_t values[] = {1, 2, 3, 4};
    // Packed, so the pointer follows the count at offset 4 without padding; the damaged copy
    // further down relies on that position.
    struct {
        uint32_t count;
        const uint32_t* values;
    } __attribute__((packed)) root{4, values};
    static constexpr PackFieldDef SCHEMA[] = {PackFieldRef(PACK_FIELD_ARRAY, "values", PACK_SCHEMA_DWORD),
                                              PackFieldEnd("Root", 8)};
    pack->WriteChunk(PackFourCC("ROOT"), 0, SCHEMA, &root);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    pack->Release();
    m_localFs->Write(200, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    m_localFs->Write(201, 0, 5, "junk!", 0, nullptr, nullptr);
    // A sound header over a chunk whose array pointer leaves the chunk.
    std::vector<uint8_t> damaged(bytes.Data(), bytes.Data() + bytes.Count());
    // Skips both headers and the 4-byte count to reach the array pointer, then aims it far outside
    // the chunk.
    BytesStoreLe32(damaged.data() + PACKFILE_HEADER_BYTES + PACK_CHUNK_HEADER_BYTES + 4, 0x7FFFFFF0);
    m_localFs->Write(203, 0, static_cast<uint32_t>(damaged.size()), damaged.data(), 0, nullptr, nullptr);
    // Opened after the writes, so that opening lists files 200, 201 and 203. File 202 is never
    // written.
    m_local = ArchiveAsyncCreate(m_localFs);
    ASSERT_TRUE(MultiArchiveLocalOpen(m_local, ASSET_TEST_MAX_LOCAL));
    m_local->Release();

    CAssetPackLoad* load = AssetLoadPackFile(AssetTestPath(200).c_str(), 0);
    ASSERT_TRUE(TestWaitUntil([&] { return load->IsReady(); }));
    IPackFile* loaded = load->GetPackFile();
    ASSERT_NE(loaded, nullptr);
    uint32_t size;
    // A chunk is unlocked again after use, and the pack file belongs to the load, so releasing the
    // load is enough.
    const auto* read = static_cast<const decltype(root)*>(loaded->LockChunk(PackFourCC("ROOT"), 0, &size));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->values[3], 4u);
    loaded->UnlockChunk(PackFourCC("ROOT"));
    load->Release();

    // Bytes that are no pack file, and a file nobody knows: ready, no pack file.
    load = AssetLoadPackFile(AssetTestPath(201).c_str(), 0);
    ASSERT_TRUE(TestWaitUntil([&] { return load->IsReady(); }));
    EXPECT_EQ(load->GetPackFile(), nullptr);
    load->Release();
    load = AssetLoadPackFile(AssetTestPath(202).c_str(), 0);
    // With no such file there is nothing to read, so the load is ready at once, without the wait
    // that 201 needs.
    EXPECT_TRUE(load->IsReady());
    EXPECT_EQ(load->GetPackFile(), nullptr);
    load->Release();

    // Damaged chunks: no pack file, and the file is reported corrupt (and
    // recoverable) to the file layer's owner, by either way of loading.
    static std::vector<std::pair<uint32_t, unsigned>> s_reports;
    // The callback is a lambda without captures and can reach only static storage. That storage
    // outlives the test, so it is emptied first.
    s_reports.clear();
    FileSetCorruptionCallback([](uint32_t id, unsigned recoverable) -> unsigned {
        s_reports.emplace_back(id, recoverable);
        return 0;
    });
    load = AssetLoadPackFile(AssetTestPath(203).c_str(), 0);
    ASSERT_TRUE(TestWaitUntil([&] { return load->IsReady(); }));
    EXPECT_EQ(load->GetPackFile(), nullptr);
    load->Release();
    // PackFileLoad reads through the file layer's default archive and not the asset tables, so the
    // local archive is put there for the second way of loading.
    FileSetDefaultArchive(m_localFs);
    EXPECT_EQ(PackFileLoad(AssetTestPath(203).c_str(), 0, nullptr), nullptr);
    IPackFile* sound = PackFileLoad(AssetTestPath(200).c_str(), 0, nullptr);
    // An expectation and not an assertion: the test has to go on to reset the default archive and
    // the callback below even if this fails.
    EXPECT_NE(sound, nullptr);
    if (sound)
        sound->Release();
    FileSetDefaultArchive(nullptr);
    FileSetCorruptionCallback(nullptr);
    // One report from each way of loading, both for file 203; the sound file adds none.
    const std::vector<std::pair<uint32_t, unsigned>> expected{{203, 1}, {203, 1}};
    EXPECT_EQ(s_reports, expected);

    // Cancelled while queued: no pack file, the buffer freed.
    SerialLoaderGet()->Pause();
    // With the loader paused the request cannot start, so the cancel is certain to catch it in the
    // queue.
    load = AssetLoadPackFile(AssetTestPath(200).c_str(), 0);
    EXPECT_FALSE(load->IsReady());
    EXPECT_TRUE(load->Cancel());
    SerialLoaderGet()->Resume();
    EXPECT_TRUE(load->IsReady());
    EXPECT_EQ(load->GetPackFile(), nullptr);
    load->Release();
}

TEST_F(AssetLoading, WritesAndDeletesGoToTheArchiveThatOwnsTheId) {
    Build(4, 4);
    const std::vector<uint8_t> fresh = AssetTestContent(77777);
    // Unknown to the table: the local archive takes it.
    ASSERT_TRUE(AssetWrite(AssetTestPath(30000).c_str(), static_cast<uint32_t>(fresh.size()), fresh.data()));
    // AssetWrite returns before the file is stored. The table entry turning present is the sign
    // that the write has landed.
    ASSERT_TRUE(TestWaitUntil([&] {
        uint32_t current, size;
        bool present;
        return MultiArchiveLocalFind(30000, 0, &current, &size, &present) && present;
    }));
    std::vector<uint8_t> back(fresh.size());
    CCountingNotify notify;
    CLoadHandle* handle = nullptr;
    AssetLoad(AssetTestPath(30000).c_str(), static_cast<uint32_t>(back.size()), back.data(), &notify, &handle,
              LOAD_PRIORITY_IMMEDIATE, nullptr, nullptr);
    EXPECT_TRUE(back == fresh);
    handle->Release();
    EXPECT_TRUE(AssetDelete(AssetTestPath(30000).c_str()));
    uint32_t current, size;
    // Starts as true, so that the false checked below must come from the lookup.
    bool present = true;
    EXPECT_TRUE(MultiArchiveLocalFind(30000, 0, &current, &size, &present));  // known, stale
    EXPECT_FALSE(present);
    // An id that was never written is not known at all, unlike the deleted one, which keeps its
    // stale entry.
    EXPECT_FALSE(AssetGetInfo(AssetTestPath(99999).c_str(), nullptr, nullptr));
}

// The program ends right after a write: the archive layer shuts down while
// the file still compresses on the job manager, then the serial loader stops.
// The write lands in the local archive all the same, and nothing holds the
// archive open afterwards.
TEST_F(AssetLoading, AWriteAskedForAsTheProgramEndsLandsBeforeTheArchivesClose) {
    Build(0, 0);
    // 24 MiB, large enough that compression should still be running when the shutdown begins.
    std::vector<uint8_t> big(24u << 20);
    uint32_t state = 12345;
    for (size_t i = 0; i < big.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // In each 4096 bytes the first half is pseudo-random and packs badly; the second half is
        // four runs of 512 equal bytes and packs well. The fixed start value makes the content
        // repeatable.
        big[i] = i % 4096 < 2048 ? static_cast<uint8_t>(state >> 24) : static_cast<uint8_t>(i >> 9);
    }
    ASSERT_TRUE(AssetWrite(AssetTestPath(30001).c_str(), static_cast<uint32_t>(big.size()), big.data()));
    // No wait for the write on purpose. The archive layer goes first and the asset layer second,
    // the order in which a pending write could get lost.
    MultiArchiveShutdown();
    AssetShutdown();
    EXPECT_EQ(MultiArchiveLocalGetArchive(), nullptr);
    // The fixture's own file system object is asked directly, since the asset interface has been
    // shut down.
    ASSERT_TRUE(m_localFs->FindFile(30001, 0));
    unsigned error = 0;
    ASSERT_TRUE(m_localFs->OpenForRead(30001, 0, 0, 0, nullptr, nullptr, nullptr, false, &error)) << error;
    uint32_t size = 0;
    const void* data = m_localFs->Lock(30001, 0, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, big.size());
    // The shorter length is used because a size mismatch above does not stop the test, and
    // comparing must not run past either buffer.
    EXPECT_EQ(std::memcmp(data, big.data(), std::min<size_t>(size, big.size())), 0);
    // The data pointer is valid only while locked, so the unlock comes after the comparison and
    // before the close.
    m_localFs->Unlock(30001, 0, data);
    m_localFs->Close(30001, 0);
}
