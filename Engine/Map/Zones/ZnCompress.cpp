// The coverage bytes of a zone row: raw, or run-length pairs {count, value}
// whose rows start inside a run (the row's entry names the run and how many
// of its cells belong to earlier rows).

#include <cstring>

#include "Engine/Map/Zones/ZnZone.h"

bool MapZone::ReadRow(uint32_t row, uint32_t startX, uint32_t endX, uint8_t* out) const {
    const uint32_t width = m_vertRect.Width();
    if (endX > width || row >= m_vertRect.Height() || startX > endX)
        return false;
    const unsigned byteCount = m_bytes.Count();
    const uint8_t* bytes = m_bytes.Data();
    if (m_encode.Count() == 0) {
        const uint64_t first = uint64_t{row} * width + startX;
        if (first + (endX - startX) > byteCount)
            return false;
        std::memcpy(out, bytes + first, endX - startX);
        return true;
    }
    if (row >= m_encode.Count())
        return false;
    const uint64_t first = 2 * uint64_t{m_encode[row].index};
    const uint32_t offset = m_encode[row].offset;
    uint32_t n = endX - startX;
    uint64_t i = 0;
    // The count of the run at cursor i, less the cells of earlier rows in the first run.
    auto count = [&](uint64_t at) -> uint32_t {
        const uint32_t c = bytes[first + at];
        return at == 0 ? (c >= offset ? c - offset : 0) : c;
    };
    if (startX > 0) {
        uint32_t sum = 0;
        uint8_t value = 0;
        do {
            if (first + i + 1 >= byteCount)
                return false;
            sum += count(i);
            value = bytes[first + i + 1];
            i += 2;
        } while (sum < startX);
        const uint32_t k = sum - startX < n ? sum - startX : n;
        std::memset(out, value, k);
        out += k;
        n -= k;
    }
    while (n > 0) {
        if (first + i + 1 >= byteCount)
            return false;
        const uint32_t c = count(i);
        const uint32_t k = c < n ? c : n;
        std::memset(out, bytes[first + i + 1], k);
        out += k;
        n -= k;
        i += 2;
    }
    return true;
}

bool MapZone::RowRunsCover(uint32_t row, uint32_t width) const {
    const unsigned byteCount = m_bytes.Count();
    const uint8_t* bytes = m_bytes.Data();
    const uint64_t first = 2 * uint64_t{m_encode[row].index};
    const uint32_t offset = m_encode[row].offset;
    // The first run counts only the cells past the earlier rows'.
    uint64_t covered = 0;
    for (uint64_t i = 0; covered < width; i += 2) {
        if (first + i + 1 >= byteCount)
            return false;
        const uint32_t c = bytes[first + i];
        covered += i == 0 ? (c >= offset ? c - offset : 0) : c;
    }
    return true;
}
