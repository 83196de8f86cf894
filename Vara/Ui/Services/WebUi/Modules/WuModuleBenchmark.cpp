/*
 * Measures the cost of passing GUID lists between a page and the game. "input" parses texts into
 * m_input, "convert" turns that list back into a page array in m_result, and "output" hands the
 * array over. Each of these adds its own duration to m_total through a scoped timer, and "finish"
 * adds its own too before it answers the sum in milliseconds. "start" is not timed and must come
 * first, since it alone resets the total.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleBenchmark.h"

#include "Core/Platform/Common/Time.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"

namespace Ui {

namespace {

WuModuleBenchmark* BenchmarkSelf(void* user) { return static_cast<WuModuleBenchmark*>(user); }

// Adds the time from construction to destruction to the run's total.
class CBenchmarkTimed {
public:
    // The total is kept by address and written in the destructor, so it must outlive the timer.
    // Early returns are counted as well.
    explicit CBenchmarkTimed(uint64_t* total) : m_total(total), m_start(TimeGetPerfCounter()) {}
    ~CBenchmarkTimed() { *m_total += static_cast<uint64_t>(TimeGetPerfCounter() - m_start); }

private:
    uint64_t* m_total;
    int64_t m_start;
};

}  // namespace

void WuModuleBenchmark::Bind(TwWebBinder* binder) {
    binder->BindPromise(u"start", DoStart, this);
    binder->BindPromise(u"finish", DoFinish, this);
    binder->BindPromise(u"input", DoInput, this);
    binder->BindPromise(u"convert", DoConvert, this);
    binder->BindPromise(u"output", DoOutput, this);
}

void WuModuleBenchmark::DoStart(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    WuModuleBenchmark* self = BenchmarkSelf(user);
    // Input and result are dropped along with the total, so a run cannot convert or output what an
    // earlier one left behind.
    self->m_total = 0;
    self->m_input.Clear();
    self->m_input.SetAlloc(0);
    self->m_result = nullptr;
    promise->Resolve(nullptr);
}

void WuModuleBenchmark::DoInput(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleBenchmark* self = BenchmarkSelf(user);
    // Started before the argument check, so rejected calls count towards the run too.
    CBenchmarkTimed timed(&self->m_total);
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    TRef<TwWebArray> list;
    if (!args->GetArray(0, &list) || !list) {
        WebUiRejectParam(promise, 0, u"Invalid type; expected an array");
        return;
    }
    // Read whole before the list is replaced: a bad element keeps the old one.
    TArray<Guid> input;
    input.SetAlloc(list->Count());
    for (unsigned i = 0; i < list->Count(); ++i) {
        const TRef<TwWebValue> value = list->Get(i);
        // A null element stays the zero GUID and keeps its place, so the list has as many entries
        // as the page sent.
        Guid id{};
        if (value && !value->IsNull()) {
            if (!value->IsString()) {
                // The 0 is the index of the argument, not of the bad element.
                WebUiRejectParam(promise, 0, u"Invalid type; expected string or null");
                return;
            }
            if (!GuidFromStr(value->GetStringPtr(), &id)) {
                WebUiRejectParam(promise, 0, u"Could not parse guid");
                return;
            }
        }
        input.Add(id);
    }
    // Moves the finished list in, replacing the earlier one rather than adding to it. m_result is
    // untouched, so "output" gives the old conversion until the next "convert".
    self->m_input = static_cast<TArray<Guid>&&>(input);
    promise->Resolve(nullptr);
}

void WuModuleBenchmark::DoConvert(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleBenchmark* self = BenchmarkSelf(user);
    CBenchmarkTimed timed(&self->m_total);
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    TRef<TwWebArray> result = TwWebNewArray();
    result->Reserve(self->m_input.Count());
    // Each Guid as a page reads one: its text.
    for (const Guid& id : self->m_input) {
        // A GUID's text is 36 characters, or 38 with braces, so 40 leaves room for the terminator.
        char16_t text[40];
        GuidToStr(id, text, 40);
        result->InsertString(text, TW_WEB_END);
    }
    self->m_result = result;
    promise->Resolve(nullptr);
}

void WuModuleBenchmark::DoOutput(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleBenchmark* self = BenchmarkSelf(user);
    CBenchmarkTimed timed(&self->m_total);
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    // Null answers an "output" that comes before any "convert" of the run or after "finish". The
    // promise is resolved inside the timed scope, so the hand-over is part of the measurement.
    if (self->m_result)
        promise->Resolve(TwWebNewArrayValue(self->m_result.Get()).Get());
    else
        promise->Resolve(TwWebNewNull().Get());
}

void WuModuleBenchmark::DoFinish(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleBenchmark* self = BenchmarkSelf(user);
    {
        // The inner block ends the timer before m_total is read below; in the function's own scope
        // its time would be added only after the answer was computed. Releasing the result is
        // measured with it.
        CBenchmarkTimed timed(&self->m_total);
        if (!WebUiCheckArgCount(args, 0, promise))
            return;
        self->m_result = nullptr;
    }
    const int64_t frequency = TimeGetPerfFrequency();
    // Multiplying before dividing keeps the precision: 25,000 ticks at 10,000,000 per second give
    // 25,000,000 / 10,000,000 = 2 ms, the fraction dropped. A frequency of zero or less answers 0
    // instead of dividing by it.
    const uint64_t ms = frequency > 0 ? self->m_total * 1000 / static_cast<uint64_t>(frequency) : 0;
    promise->Resolve(TwWebNewNumber(static_cast<double>(static_cast<uint32_t>(ms))).Get());
}

}  // namespace Ui
