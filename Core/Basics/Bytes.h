#pragma once
// Fixed-width integers in bytes that leave memory: little-endian for files,
// archives and messages, big-endian for network order and digests. Any
// alignment will do; the host's byte order does not matter.

#include <bit>
#include <cstdint>
#include <cstring>

namespace BytesDetail {

// The value in the asked byte order, from or to the host's.
template <class T>
inline T Order(T v, bool bigEndian) {
    if ((std::endian::native == std::endian::big) == bigEndian)
        return v;
    if constexpr (sizeof(T) == 2)
        return __builtin_bswap16(v);
    else if constexpr (sizeof(T) == 4)
        return __builtin_bswap32(v);
    else
        return __builtin_bswap64(v);
}

template <class T>
inline T Load(const uint8_t* p, bool bigEndian) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return Order(v, bigEndian);
}

template <class T>
inline void Store(uint8_t* p, T v, bool bigEndian) {
    v = Order(v, bigEndian);
    std::memcpy(p, &v, sizeof v);
}

}  // namespace BytesDetail

inline uint16_t BytesLoadLe16(const uint8_t* p) { return BytesDetail::Load<uint16_t>(p, false); }
inline uint32_t BytesLoadLe32(const uint8_t* p) { return BytesDetail::Load<uint32_t>(p, false); }
inline uint64_t BytesLoadLe64(const uint8_t* p) { return BytesDetail::Load<uint64_t>(p, false); }
inline uint16_t BytesLoadBe16(const uint8_t* p) { return BytesDetail::Load<uint16_t>(p, true); }
inline uint32_t BytesLoadBe32(const uint8_t* p) { return BytesDetail::Load<uint32_t>(p, true); }
inline uint64_t BytesLoadBe64(const uint8_t* p) { return BytesDetail::Load<uint64_t>(p, true); }

inline void BytesStoreLe16(uint8_t* p, uint16_t v) { BytesDetail::Store(p, v, false); }
inline void BytesStoreLe32(uint8_t* p, uint32_t v) { BytesDetail::Store(p, v, false); }
inline void BytesStoreLe64(uint8_t* p, uint64_t v) { BytesDetail::Store(p, v, false); }
inline void BytesStoreBe16(uint8_t* p, uint16_t v) { BytesDetail::Store(p, v, true); }
inline void BytesStoreBe32(uint8_t* p, uint32_t v) { BytesDetail::Store(p, v, true); }
inline void BytesStoreBe64(uint8_t* p, uint64_t v) { BytesDetail::Store(p, v, true); }
