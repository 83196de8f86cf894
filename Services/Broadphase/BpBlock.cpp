// The serialized block: writing, checked reading, and the byte-order turn
// of the pack-file field. A block comes from map data: every count, id and
// the order of the endpoints is checked before anything is built from it.

#include <bit>
#include <cmath>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Broadphase/BpInt.h"

namespace {

constexpr uint64_t BlockBytes(uint64_t boxes) { return 32 * boxes + 36; }

// Per id and axis: which of its endpoints the block has named.
constexpr uint8_t SEEN_MIN = 1;
constexpr uint8_t SEEN_MAX = 2;

BpEndpoint ReadEndpoint(const uint8_t* p) {
    return {BytesLoadLe32(p), std::bit_cast<float>(BytesLoadLe32(p + 4))};
}

// Checks one axis: sentinels at both ends, strictly ordered, ids in range,
// each box's minimum before its maximum, each named once.
bool CheckAxis(const uint8_t* p, unsigned count, unsigned axis, TArray<uint8_t>* seen, uint32_t* highestId) {
    const BpEndpoint first = ReadEndpoint(p);
    const BpEndpoint last = ReadEndpoint(p + 8 * (count - 1));
    DATA_CHECK(first.key == BP_KEY_SENTINEL && first.value == -INFINITY, false,
               "broadphase: axis %u does not start with its sentinel", axis);
    DATA_CHECK(last.key == BP_KEY_SENTINEL && last.value == INFINITY, false,
               "broadphase: axis %u does not end with its sentinel", axis);
    BpEndpoint previous = first;
    for (unsigned k = 1; k + 1 < count; ++k) {
        const BpEndpoint e = ReadEndpoint(p + 8 * k);
        const uint32_t id = BpEndpointId(e);
        DATA_CHECK(e.key != BP_KEY_SENTINEL && id && id <= BP_ID_MAX, false, "broadphase: endpoint %u has id %u", k,
                   id);
        DATA_CHECK(std::isfinite(e.value) && BpEndpointBefore(previous, e), false,
                   "broadphase: endpoint %u of axis %u is out of order", k, axis);
        if (id >= seen->Count())
            seen->SetCount(id + 1);
        const uint8_t bit = static_cast<uint8_t>((BpIsMin(e) ? SEEN_MIN : SEEN_MAX) << (2 * axis));
        const uint8_t needed = BpIsMin(e) ? 0 : static_cast<uint8_t>(SEEN_MIN << (2 * axis));
        DATA_CHECK(!((*seen)[id] & bit) && ((*seen)[id] & needed) == needed, false,
                   "broadphase: box %u is named out of turn on axis %u", id, axis);
        (*seen)[id] |= bit;
        if (id > *highestId)
            *highestId = id;
        previous = e;
    }
    return true;
}

}  // namespace

void CBroadphase::Serialize(TArray<uint8_t>* bytes) const {
    ASSERT(bytes);
    const unsigned start = bytes->Count();
    bytes->SetCount(start + static_cast<unsigned>(BlockBytes(m_boxCount)));
    uint8_t* p = bytes->Data() + start;
    BytesStoreLe32(p, m_boxCount);
    p += 4;
    for (const TArray<BpEndpoint>& axis : m_axis) {
        for (const BpEndpoint& e : axis) {
            BytesStoreLe32(p, e.key);
            BytesStoreLe32(p + 4, std::bit_cast<uint32_t>(e.value));
            p += 8;
        }
    }
}

bool CBroadphase::Load(unsigned bytes, const void* block) {
    ASSERT(!m_boxCount);
    const auto* p = static_cast<const uint8_t*>(block);
    DATA_CHECK(bytes >= 36, false, "broadphase: block of %u bytes", bytes);
    const uint32_t boxes = BytesLoadLe32(p);
    DATA_CHECK(boxes <= BP_ID_MAX && BlockBytes(boxes) == bytes, false, "broadphase: %u boxes in %u bytes", boxes,
               bytes);
    const unsigned count = 2 * boxes + 2;
    TArray<uint8_t> seen;
    uint32_t highestId = 0;
    for (unsigned axis = 0; axis < BP_AXES; ++axis) {
        if (!CheckAxis(p + 4 + axis * 8 * count, count, axis, &seen, &highestId))
            return false;
    }
    for (uint32_t id = 1; id < seen.Count(); ++id)
        DATA_CHECK(!seen[id] || seen[id] == 0xF, false, "broadphase: box %u lacks an endpoint", id);

    // Both axes are whole: build the boxes from them.
    GrowBoxes(highestId);
    const uint32_t stamp = NextStamp();
    for (unsigned axis = 0; axis < BP_AXES; ++axis) {
        TArray<BpEndpoint>& endpoints = m_axis[axis];
        endpoints.SetCount(count);
        for (unsigned k = 0; k < count; ++k) {
            const BpEndpoint e = ReadEndpoint(p + 4 + axis * 8 * count + 8 * k);
            endpoints[k] = e;
            if (e.key == BP_KEY_SENTINEL)
                continue;
            BpBox& box = m_boxArray[BpEndpointId(e)];
            float* bounds = &box.rect.x0;
            // x0, y0, x1, y1: the maximum of an axis sits two floats after its minimum.
            bounds[axis + (BpIsMax(e) ? 2 : 0)] = e.value;
            box.mark = stamp;
        }
    }
    m_boxCount = boxes;
    for (const BpBox& box : m_boxArray) {
        if (box.mark)
            RaiseExtents(box.rect);
    }
    return true;
}

void BpPackTypeCallback(unsigned platform, PackBroadphaseType* field) {
    ASSERT(field);
    if ((platform != 5 && platform != 6) || !field->bytes || !field->data || field->bytes < 4)
        return;
    const uint32_t boxes = BytesLoadLe32(field->data);
    if (BlockBytes(boxes) != field->bytes)
        return;
    // The count, then every key and value of both axes: all 32-bit words.
    uint8_t* ptr = field->data;
    const uint8_t* term = field->data + field->bytes;
    for (; ptr + 4 <= term; ptr += 4)
        BytesStoreLe32(ptr, BytesLoadBe32(ptr));
    ASSERT(ptr <= term);
}
