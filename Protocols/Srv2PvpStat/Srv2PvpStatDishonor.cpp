// Dishonor: stacks run off with time, and each penalty adds stacks and a
// time-out that grows with the stacks held.

#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"

#include "Core/Platform/Common/Time.h"
#include "Services/Pvp/PvpUtil.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The double as a count, NaN and negatives as 0, values past the range as its top.
template <class T>
T StatClampToUnsigned(double value) {
    if (!(value > 0))
        return 0;
    constexpr double top = double(std::numeric_limits<T>::max());
    return value >= top ? std::numeric_limits<T>::max() : T(value);
}

uint64_t StatAddSaturate(uint64_t a, uint64_t b) { return a > ~uint64_t{0} - b ? ~uint64_t{0} : a + b; }

}  // namespace

void PvpStatDishonor::Decay(const PvpStatDishonorConfig& config, uint64_t now) {
    if (!Timestamp)
        return;
    if (!now)
        now = TimeGetFileTimeUtc();
    const uint64_t elapsed = PvpTimeElapsedMs(Timestamp, now);
    DishonorDuration -= elapsed < DishonorDuration ? elapsed : DishonorDuration;
    TimeoutDuration -= elapsed < TimeoutDuration ? elapsed : TimeoutDuration;
    // Without a stack duration no stack is left to count.
    Stacks = config.StackDuration
                 ? StatClampToUnsigned<uint32_t>(std::ceil(double(DishonorDuration) / double(config.StackDuration)))
                 : 0;
    Timestamp = now;
}

void PvpStatDishonor::Add(PvpStatDishonorHistory* entry, const PvpStatDishonorConfig& config, const Guid& matchId,
                          uint32_t reason, uint64_t now) {
    const PvpStatDishonorPenalty* penalty = nullptr;
    for (const PvpStatDishonorPenalty& p : config.Penalties) {
        if (p.Reason == reason) {
            penalty = &p;
            break;
        }
    }
    if (!penalty || !penalty->Stacks)
        return;
    if (!now)
        now = TimeGetFileTimeUtc();
    Decay(config, now);
    const uint64_t stacks64 = uint64_t{Stacks} + penalty->Stacks;
    const uint32_t n = stacks64 > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(stacks64);
    uint64_t timeout =
        StatClampToUnsigned<uint64_t>(std::pow(double(n), config.TimeoutExponent) * double(config.TimeoutDuration));
    if (config.TimeoutRound) {
        // Nearest multiple, without letting the half step overflow.
        const uint64_t round = config.TimeoutRound;
        const uint64_t down = timeout / round * round;
        timeout = (timeout - down >= round - round / 2 && down <= ~uint64_t{0} - round) ? down + round : down;
    }
    const uint64_t added = uint64_t{config.StackDuration} * penalty->Stacks;
    if (entry) {
        entry->MatchId = matchId;
        entry->Reason = reason;
        entry->Stacks = penalty->Stacks;
        entry->DishonorDuration = added;
        entry->TimeoutDuration = timeout;
        entry->Timestamp = now;
    }
    Stacks = n;
    DishonorDuration = StatAddSaturate(DishonorDuration, added);
    TimeoutDuration = StatAddSaturate(TimeoutDuration, timeout);
    Timestamp = now;
}
