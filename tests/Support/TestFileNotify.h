/*
 * Gathers the four completion callbacks into one list that a test can wait on and then compare.
 * Record appends under m_lock and signals m_changed; WaitFor blocks on that signal, while Entries
 * and Kinds hand out copies. Nothing is removed from the list, so counts run from construction.
 */
#pragma once
// Records the notifications of asynchronous files, in the order they come.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Platform/Common/FileAsync.h"

class CTestFileNotify : public IFileAsyncNotify {
public:
    void OnReadComplete(IFileAsync*, uint32_t ioId, uint64_t offset, uint64_t length, void*) override {
        Record("read", ioId, offset, length);
    }
    void OnWriteComplete(IFileAsync*, uint32_t ioId, uint64_t offset, uint64_t length, const void*) override {
        Record("write", ioId, offset, length);
    }
    void OnFlushComplete(IFileAsync*, uint32_t ioId, uint64_t truncateSize) override {
        // A flush has no range, so its truncate size sits in offset and length stays 0.
        Record("flush", ioId, truncateSize, 0);
    }
    void OnSequence(IFileAsync*, uint32_t ioId) override { Record("sequence", ioId, 0, 0); }

    struct Entry {
        std::string kind;
        uint32_t ioId;
        uint64_t offset;
        uint64_t length;
    };

    // Waits (with a generous safety limit) until count notifications came.
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        // False after 30 seconds; entries recorded before the call count too.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_entries.size() >= count; });
    }
    std::vector<Entry> Entries() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_entries;
    }
    std::vector<std::string> Kinds() {
        std::vector<std::string> kinds;
        // Entries takes m_lock itself, so holding it here would deadlock.
        for (const Entry& entry : Entries())
            kinds.push_back(entry.kind);
        return kinds;
    }

private:
    void Record(const char* kind, uint32_t ioId, uint64_t offset, uint64_t length) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_entries.push_back({kind, ioId, offset, length});
        // Signalled under the lock, so a waiter cannot return while m_changed is still in use
        // here.
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};
