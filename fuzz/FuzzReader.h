#pragma once
// The bytes of one fuzz input, read from the front. Past the end every read
// gives zeros, so a target can take what it needs without checking lengths;
// `More` tells it when the input is spent. Numbers are little-endian.

#include <cstddef>
#include <cstdint>
#include <cstring>

class CFuzzReader {
public:
    CFuzzReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    void Bytes(void* out, size_t count) {
        auto* to = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < count; ++i)
            to[i] = Byte();
    }
    uint32_t Word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t{Byte()} << (8 * i);
        return value;
    }
    float Float() {
        const uint32_t bits = Word();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Any trivially copyable value, byte for byte as the machine stores it.
    template <class T>
    T Get() {
        T value;
        Bytes(&value, sizeof value);
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};
