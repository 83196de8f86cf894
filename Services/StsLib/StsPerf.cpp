// The STS counter registry, rates and the counter text.

#include "Services/StsLib/StsPerf.h"

#include <bit>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Sync.h"

namespace {

constexpr unsigned PERF_TEXT_CHARS = 256;

constinit CLock s_perfLock;
constinit TArray<StsPerf*> s_perfCounters;

TArray<StsPerf*>& PerfCounters() { return s_perfCounters; }

bool PerfValidCounter(const StsPerf& perf) {
    const uint32_t format = perf.type & STS_PERF_MASK_FORMAT;
    const uint32_t rate = perf.type & STS_PERF_MASK_AVERAGE;
    const uint32_t scale = perf.type & STS_PERF_MASK_SCALE;
    switch (format) {
    case STS_PERF_FORMAT_UNSIGNED:
    case STS_PERF_FORMAT_SIGNED:
        return !rate;
    case STS_PERF_FORMAT_FLOAT:
        return !scale && rate <= STS_PERF_PER_HOUR;
    case STS_PERF_FORMAT_TEXT:
    case STS_PERF_FORMAT_WIDE_TEXT:
        return !scale && !rate && !(perf.type & STS_PERF_CALLBACK);
    default:
        return false;
    }
}

// Rate periods in FileTime ticks.
FileTime PerfRatePeriod(uint32_t type) {
    switch (type & STS_PERF_MASK_AVERAGE) {
    case STS_PERF_PER_SECOND:
        return TIME_TICKS_PER_SECOND;
    case STS_PERF_PER_MINUTE:
        return TIME_TICKS_PER_MINUTE;
    case STS_PERF_PER_HOUR:
        return 60 * TIME_TICKS_PER_MINUTE;
    case 0:
        return 0;
    default:
        ASSERTMSG(false, "(perf.type & ASPERF_MASK_AVERAGE) == 0");
        return 0;
    }
}

float PerfDecay(float value, FileTime lastUpdate, FileTime now, FileTime period) {
    const FileTime elapsed = now - lastUpdate;
    if (now < lastUpdate || elapsed >= period)
        return 0.0f;
    return static_cast<float>(static_cast<double>(value) * static_cast<double>(period - elapsed) /
                              static_cast<double>(period));
}

uint32_t PerfReadValue(const StsPerf& perf) {
    if (perf.type & STS_PERF_CALLBACK)
        return perf.proc(perf.id);
    return AtomicLoad(&perf.value);
}

uint32_t PerfScale(uint32_t value, uint32_t type) {
    switch (type & STS_PERF_MASK_SCALE) {
    case STS_PERF_SCALE_KB:
        return value >> 10;
    case STS_PERF_SCALE_MB:
        return value >> 20;
    case STS_PERF_SCALE_MINUTES:
        return value / 60000;
    case STS_PERF_SCALE_SECONDS:
        return value / 1000;
    default:
        return value;
    }
}

const char* PerfUnitText(uint32_t type) {
    static constexpr const char* UNITS[] = {"", "/sec", "%", "sec", "KB", "MB", "ms", "min", "/min"};
    const uint32_t unit = (type & STS_PERF_MASK_UNIT) >> 8;
    return unit < sizeof UNITS / sizeof UNITS[0] ? UNITS[unit] : "";
}

// Puts ',' between groups of three in the first run of digits.
void PerfInsertSeparators(char* buffer, unsigned size) {
    char source[PERF_TEXT_CHARS];
    StrCopy(source, buffer, sizeof source);
    const char* in = source;
    unsigned out = 0;
    auto put = [&](char ch) {
        if (out + 1 < size)
            buffer[out++] = ch;
    };
    while (*in && (*in < '0' || *in > '9'))
        put(*in++);
    unsigned digits = 0;
    while (in[digits] >= '0' && in[digits] <= '9')
        ++digits;
    for (unsigned i = 0; i < digits; ++i) {
        if (i && (digits - i) % 3 == 0)
            put(',');
        put(in[i]);
    }
    in += digits;
    while (*in)
        put(*in++);
    if (size)
        buffer[out] = 0;
}

bool PerfIsNonZero(const StsPerf& perf, FileTime now) {
    switch (perf.type & STS_PERF_MASK_FORMAT) {
    case STS_PERF_FORMAT_TEXT:
        return perf.text && perf.text[0];
    case STS_PERF_FORMAT_WIDE_TEXT:
        return perf.wideText && perf.wideText[0];
    case STS_PERF_FORMAT_FLOAT: {
        float value = std::bit_cast<float>(PerfReadValue(perf));
        if (const FileTime period = PerfRatePeriod(perf.type))
            value = PerfDecay(value, perf.lastUpdate, now, period);
        return value != 0.0f;
    }
    default:
        return PerfScale(PerfReadValue(perf), perf.type) != 0;
    }
}

}  // namespace

void StsPerfRegister(unsigned count, StsPerf* counters) {
    CLockWriteScope scope(s_perfLock);
    for (unsigned i = 0; i < count; ++i) {
        ASSERTMSG(PerfValidCounter(counters[i]), "PerfValidCounter(perfs[i])");
        PerfCounters().Add(&counters[i]);
    }
}

void StsPerfIncrementMax(StsPerf* counters, unsigned index, unsigned maxIndex) {
    const uint32_t value = AtomicIncrement(&counters[index].value);
    uint32_t seen = AtomicLoad(&counters[maxIndex].value);
    while (seen < value) {
        const uint32_t found = AtomicCompareExchange(&counters[maxIndex].value, value, seen);
        if (found == seen)
            break;
        seen = found;
    }
}

void StsPerfAddRate(StsPerf* counters, unsigned index, float amount, FileTime now) {
    CLockWriteScope scope(s_perfLock);
    StsPerf& perf = counters[index];
    const float decayed = PerfDecay(std::bit_cast<float>(perf.value), perf.lastUpdate, now, PerfRatePeriod(perf.type));
    perf.value = std::bit_cast<uint32_t>(decayed + amount);
    perf.lastUpdate = now;
}

unsigned StsPerfFormat(char* buffer, unsigned size, const StsPerf& counter, FileTime now, bool raw) {
    if (!size)
        return 0;
    char text[PERF_TEXT_CHARS];
    const uint32_t format = counter.type & STS_PERF_MASK_FORMAT;
    switch (format) {
    case STS_PERF_FORMAT_TEXT:
        StrPrintf(text, PERF_TEXT_CHARS, "\"%s\"", counter.text ? counter.text : "");
        break;
    case STS_PERF_FORMAT_WIDE_TEXT:
        StrPrintf(text, PERF_TEXT_CHARS, "\"%S\"", counter.wideText ? counter.wideText : u"");
        break;
    case STS_PERF_FORMAT_FLOAT: {
        float value = std::bit_cast<float>(PerfReadValue(counter));
        if (const FileTime period = PerfRatePeriod(counter.type))
            value = PerfDecay(value, counter.lastUpdate, now, period);
        StrPrintf(text, PERF_TEXT_CHARS, "%.03f", static_cast<double>(value));
        break;
    }
    case STS_PERF_FORMAT_SIGNED:
        StrPrintf(text, PERF_TEXT_CHARS, "%d", static_cast<int32_t>(PerfScale(PerfReadValue(counter), counter.type)));
        break;
    default:
        StrPrintf(text, PERF_TEXT_CHARS, "%u", PerfScale(PerfReadValue(counter), counter.type));
        break;
    }
    if (!raw) {
        if (format == STS_PERF_FORMAT_UNSIGNED || format == STS_PERF_FORMAT_SIGNED)
            PerfInsertSeparators(text, PERF_TEXT_CHARS);
        StrCat(text, PerfUnitText(counter.type), PERF_TEXT_CHARS);
    }
    return StrCopyCount(buffer, text, size);
}

void StsPerfLogAll() {
    TArray<StsPerf*> counters;
    {
        CLockWriteScope scope(s_perfLock);
        counters = std::move(PerfCounters());
    }
    const FileTime now = TimeGetFileTimeUtc();
    for (const StsPerf* perf : counters) {
        if (!PerfIsNonZero(*perf, now))
            continue;
        char text[PERF_TEXT_CHARS];
        StsPerfFormat(text, sizeof text, *perf, now, false);
        LogPrintf(LOG_PERF, u"Counter; %s; %S", perf->name, text);
    }
}

unsigned StsPerfGetCount() {
    CLockReadScope scope(s_perfLock);
    return PerfCounters().Count();
}
