#pragma once
// "web/perf": the script module every web context registers on its views.
// A page that imports it sees the kit's memory use as the property
// "web/perf::memory" ({currentCount, currentBytes, maxCount, maxBytes},
// refreshed every frame) and hears "web/perf::advance" with the duration of
// the kit's update in nanoseconds. Nothing is measured or sent while no
// page has it imported.
//
// Embedded in its context: releases only lower the count. The memory
// counters may change on any thread; everything else runs on the client
// context thread.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/TolmWeb/TwWebBinder.h"

class TwWebPerf final : public IWebModule {
public:
    static constexpr const char16_t* NAME = u"web/perf";

    TwWebPerf() = default;
    ~TwWebPerf() override;
    TwWebPerf(const TwWebPerf&) = delete;
    TwWebPerf& operator=(const TwWebPerf&) = delete;
    void Release() override { Drop(); }

    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;
    bool IsBound() const { return m_binders.Count() != 0; }

    // Around the kit's update.
    void AdvanceStart();
    void AdvanceEnd();
    // Once a frame, after the kit's update: the property, then the queued
    // measurements in order.
    void Update();

    // The kit's memory, from any thread. Peaks never shrink.
    void CountAlloc(size_t bytes);
    void CountFree(size_t bytes);
    struct Memory {
        uint32_t currentCount, currentBytes, maxCount, maxBytes;
    };
    Memory GetMemory() const;

private:
    enum Kind : uint32_t { KIND_ADVANCE_START = 1, KIND_ADVANCE_END = 2 };
    struct Record {
        uint32_t kind;
        int64_t time;
    };

    TArray<TwWebBinder*> m_binders;
    TArray<Record> m_records;
    std::atomic<uint32_t> m_currentBytes{0}, m_maxBytes{0}, m_currentCount{0}, m_maxCount{0};
    int64_t m_advanceStart = 0;
    bool m_advanceOpen = false;
};
