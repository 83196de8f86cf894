/*
 * Gathers the page kit's memory counts and update timings and hands them to the bound pages.
 * Allocation counts move through relaxed atomics on whichever thread allocates, while AdvanceStart
 * and AdvanceEnd queue time stamps. Update then publishes one memory object to each binder, drains
 * the queue and turns each start and end pair into an event. Stamps queued before the last page
 * unbound are still drained, with nobody left to hear them.
 */
#include "Engine/TolmWeb/TwWebPerf.h"

#include "Core/Platform/Common/Time.h"

namespace {

// A failed exchange reloads seen, so the loop ends once value is stored or another thread has
// already raised the peak as high.
void RaisePeak(std::atomic<uint32_t>& peak, uint32_t value) {
    uint32_t seen = peak.load(std::memory_order_relaxed);
    while (value > seen && !peak.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

// Counters of 32 bits: a free larger than what is counted stops at zero.
void Lower(std::atomic<uint32_t>& counter, uint32_t amount) {
    // Freeing 300 bytes with 200 counted gives 0, where plain subtraction would wrap to
    // 4294967196.
    uint32_t seen = counter.load(std::memory_order_relaxed);
    while (!counter.compare_exchange_weak(seen, seen > amount ? seen - amount : 0, std::memory_order_relaxed)) {
    }
}

}  // namespace

TwWebPerf::~TwWebPerf() {
    m_records.Clear();
    m_binders.Clear();
}

void TwWebPerf::Bind(TwWebBinder* binder) {
    // A binder is held once however often it binds, so it hears each event once and a single
    // Unbind removes it.
    for (TwWebBinder* known : m_binders)
        if (known == binder)
            return;
    m_binders.Add(binder);
}

void TwWebPerf::Unbind(TwWebBinder* binder) {
    for (unsigned i = 0; i < m_binders.Count(); ++i) {
        if (m_binders[i] == binder) {
            m_binders.RemoveAt(i);
            return;
        }
    }
}

void TwWebPerf::AdvanceStart() {
    if (!IsBound())
        return;
    m_advanceOpen = true;
    m_records.Add(Record{KIND_ADVANCE_START, TimeGetPerfCounter()});
}

void TwWebPerf::AdvanceEnd() {
    if (!m_advanceOpen)
        return;
    // Depends on the open flag rather than IsBound, so a start already queued gets its end even if
    // the last page unbound in between.
    m_advanceOpen = false;
    m_records.Add(Record{KIND_ADVANCE_END, TimeGetPerfCounter()});
}

void TwWebPerf::CountAlloc(size_t bytes) {
    const auto size = static_cast<uint32_t>(bytes);
    // fetch_add returns the count before the addition, hence the second addition for the peak.
    RaisePeak(m_maxCount, m_currentCount.fetch_add(1, std::memory_order_relaxed) + 1);
    RaisePeak(m_maxBytes, m_currentBytes.fetch_add(size, std::memory_order_relaxed) + size);
}

void TwWebPerf::CountFree(size_t bytes) {
    Lower(m_currentCount, 1);
    Lower(m_currentBytes, static_cast<uint32_t>(bytes));
}

TwWebPerf::Memory TwWebPerf::GetMemory() const {
    return Memory{m_currentCount.load(std::memory_order_relaxed), m_currentBytes.load(std::memory_order_relaxed),
                  m_maxCount.load(std::memory_order_relaxed), m_maxBytes.load(std::memory_order_relaxed)};
}

void TwWebPerf::Update() {
    if (IsBound()) {
        const Memory memory = GetMemory();
        TRef<TwWebObject> object = TwWebNewObject();
        object->SetDouble(u"currentCount", memory.currentCount);
        object->SetDouble(u"currentBytes", memory.currentBytes);
        object->SetDouble(u"maxCount", memory.maxCount);
        object->SetDouble(u"maxBytes", memory.maxBytes);
        TRef<TwWebValue> value = TwWebNewObjectValue(object.Get());
        for (TwWebBinder* binder : m_binders)
            binder->SetProperty(u"memory", value.Get());
    }
    // Taken out first: an event's handler may bind or unbind.
    TArray<Record> records = std::move(m_records);
    m_records = TArray<Record>();
    for (const Record& record : records) {
        if (record.kind == KIND_ADVANCE_START) {
            // Kept in a member, so a start drained in one Update still pairs with an end drained
            // in the next.
            m_advanceStart = record.time;
            continue;
        }
        const int64_t elapsed = record.time > m_advanceStart ? record.time - m_advanceStart : 0;
        // A tick is 100 ns: 25000 ticks are sent as 2500000.
        const double nanoseconds = static_cast<double>(TimePerfCounterToTicks(elapsed)) * 100.0;
        // Walked by index with the count read again each time, since a handler may change the list
        // during the loop.
        for (unsigned i = 0; i < m_binders.Count(); ++i) {
            TRef<TwWebArray> args = TwWebNewArray();
            args->InsertDouble(nanoseconds, TW_WEB_END);
            m_binders[i]->TriggerEvent(u"advance", args.Get());
        }
    }
}
