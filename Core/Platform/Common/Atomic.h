#pragma once
// The program's one atomic vocabulary. No other file spells __atomic_*.
//
// The rule on memory orders:
// - A variable that only threads of this program share is a std::atomic<T>
//   (or a member of one); every access names its order explicitly.
// - A plain integer or pointer that a layout fixes (a field of a record,
//   a constinit global that must stay trivially constructible, a word that a
//   futex waits on) is reached through the helpers below.
// - The Interlocked helpers are full barriers (sequentially consistent), as
//   the interfaces that name them expect. Publishing data uses a release
//   store paired with an acquire load (AtomicStoreRelease/AtomicLoadAcquire);
//   a relaxed access is for counters and statistics that order nothing.
// Compare-exchange takes (target, exchange, comparand) in this order.

#include <cstdint>

// 32-bit: the new value.
inline int32_t AtomicIncrement(int32_t* target) { return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline uint32_t AtomicIncrement(uint32_t* target) { return __atomic_add_fetch(target, 1u, __ATOMIC_SEQ_CST); }
inline int32_t AtomicDecrement(int32_t* target) { return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline uint32_t AtomicDecrement(uint32_t* target) { return __atomic_sub_fetch(target, 1u, __ATOMIC_SEQ_CST); }

// 32-bit: the old value.
inline int32_t AtomicAdd(int32_t* target, int32_t value) { return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST); }
inline uint32_t AtomicAdd(uint32_t* target, uint32_t value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
inline int32_t AtomicExchange(int32_t* target, int32_t value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline uint32_t AtomicExchange(uint32_t* target, uint32_t value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
template <class T>
inline T* AtomicExchange(T** target, T* value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

// The value found in target; the exchange happened when it equals comparand.
inline int32_t AtomicCompareExchange(int32_t* target, int32_t exchange, int32_t comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
inline uint32_t AtomicCompareExchange(uint32_t* target, uint32_t exchange, uint32_t comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
template <class T>
inline T* AtomicCompareExchange(T** target, T* exchange, T* comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
// Whether the exchange happened.
inline bool AtomicCompareExchangeSwapped(int32_t* target, int32_t exchange, int32_t comparand) {
    return __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}
inline bool AtomicCompareExchangeSwapped(uint32_t* target, uint32_t exchange, uint32_t comparand) {
    return __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

// 32-bit bit operations: the old value.
inline uint32_t AtomicAnd(uint32_t* target, uint32_t value) {
    return __atomic_fetch_and(target, value, __ATOMIC_SEQ_CST);
}
inline uint32_t AtomicOr(uint32_t* target, uint32_t value) { return __atomic_fetch_or(target, value, __ATOMIC_SEQ_CST); }

// 64-bit: the old value.
inline int64_t AtomicAdd64(int64_t* target, int64_t value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
inline uint64_t AtomicAdd64(uint64_t* target, uint64_t value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
inline int64_t AtomicExchange64(int64_t* target, int64_t value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline uint64_t AtomicExchange64(uint64_t* target, uint64_t value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
// Compares and swaps the whole 64-bit word (a pair of 32-bit words);
// whether it swapped.
inline bool AtomicCompareExchange64(uint64_t* target, uint64_t exchange, uint64_t comparand) {
    return __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}
inline bool AtomicCompareExchange64(int64_t* target, int64_t exchange, int64_t comparand) {
    return __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

// Loads and stores of plain words. T is an integer, an enumeration, a bool
// or a pointer (a function pointer too).
template <class T>
inline T AtomicLoadRelaxed(const T* source) {
    return __atomic_load_n(source, __ATOMIC_RELAXED);
}
template <class T>
inline T AtomicLoadAcquire(const T* source) {
    return __atomic_load_n(source, __ATOMIC_ACQUIRE);
}
template <class T>
inline T AtomicLoad(const T* source) {
    return __atomic_load_n(source, __ATOMIC_SEQ_CST);
}
template <class T, class V>
inline void AtomicStoreRelaxed(T* target, V value) {
    __atomic_store_n(target, static_cast<T>(value), __ATOMIC_RELAXED);
}
template <class T, class V>
inline void AtomicStoreRelease(T* target, V value) {
    __atomic_store_n(target, static_cast<T>(value), __ATOMIC_RELEASE);
}
template <class T, class V>
inline void AtomicStore(T* target, V value) {
    __atomic_store_n(target, static_cast<T>(value), __ATOMIC_SEQ_CST);
}

// One step of a spin-wait: tells the processor the thread is waiting on
// another, which saves power and frees the core's other hyperthread.
inline void AtomicPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
