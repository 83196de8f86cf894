// Sorting a list of 2,000 item frames (the merge over the child order, the
// sort handler reading each item's key, the children relinked) against
// std::stable_sort of the same keys in an array, which a list of frames
// cannot reach: its handler is given frame ids and reads each key from the
// item's frame. The floor pair ListSort2000Handler does exactly what the
// list is held to: the children's ids gathered in child order,
// std::stable_sort of the ids with the panel's handler, the children
// relinked in the sorted order. Each round sorts by the other of two
// independent keys, so every round starts from an order the handler has
// not made.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

constexpr unsigned ITEMS = 2000;

struct Keys {
    uint32_t first, second;
};

std::vector<Keys> MakeKeys() {
    std::vector<Keys> keys(ITEMS);
    uint32_t x = 12345;
    for (Keys& k : keys) {
        x = x * 1103515245u + 12345u;
        k.first = (x >> 8) % 500;  // many equal keys: the sort must keep their order
        x = x * 1103515245u + 12345u;
        k.second = (x >> 8) % 500;
    }
    return keys;
}

void ItemProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        FrameSetUserData(hdr->frameId, in ? *static_cast<void**>(in) : nullptr);
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

const Keys& KeysOf(uint32_t item) { return *static_cast<const Keys*>(FrameGetUserData(item)); }
bool ByFirst(uint32_t a, uint32_t b) { return KeysOf(a).first > KeysOf(b).first; }
bool BySecond(uint32_t a, uint32_t b) { return KeysOf(a).second > KeysOf(b).second; }

struct List {
    std::vector<Keys> keys = MakeKeys();
    uint32_t frame = 0;
};

List* TheList() {
    static List list;
    if (!FrameBenchDevice())
        return nullptr;
    if (FrameBenchUseTree(FRAME_BENCH_LIST_SORT)) {
        list.frame = FrameCreate(FrameGetRootId(), 0, 0, CtlFrameListProc, nullptr);
        for (unsigned i = 0; i < ITEMS; ++i)
            CtlFrameListAddItem(list.frame, 0, i + 1, ItemProc, &list.keys[i]);
    }
    return &list;
}

void BM_ListSort_Vl(benchmark::State& state) {
    List* list = TheList();
    if (!list) {
        state.SkipWithError("the null device did not open");
        return;
    }
    bool second = false;
    for (auto _ : state) {
        second = !second;
        CtlFrameListSetSortHandler(list->frame, second ? BySecond : ByFirst);
        benchmark::DoNotOptimize(FrameGetRelated(list->frame, FRAME_REL_FIRST_CHILD, 0));
    }
    state.counters["items"] = ITEMS;
}
BENCHMARK(BM_ListSort_Vl)->Name("ListSort2000/Vl");
BENCHMARK(BM_ListSort_Vl)->Name("ListSort2000Handler/Vl");

void BM_ListSort_Peer(benchmark::State& state) {
    std::vector<Keys> keys = MakeKeys();
    bool second = false;
    for (auto _ : state) {
        second = !second;
        if (second)
            std::stable_sort(keys.begin(), keys.end(), [](const Keys& a, const Keys& b) { return a.second < b.second; });
        else
            std::stable_sort(keys.begin(), keys.end(), [](const Keys& a, const Keys& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(keys.data());
    }
    state.counters["items"] = ITEMS;
}
BENCHMARK(BM_ListSort_Peer)->Name("ListSort2000/Peer");

void BM_ListSortHandler_Peer(benchmark::State& state) {
    List* list = TheList();
    if (!list) {
        state.SkipWithError("the null device did not open");
        return;
    }
    std::vector<uint32_t> ids;
    ids.reserve(ITEMS);
    bool second = false;
    for (auto _ : state) {
        second = !second;
        const CtlFrameListSortHandler handler = second ? BySecond : ByFirst;
        ids.clear();
        for (uint32_t item = FrameGetRelated(list->frame, FRAME_REL_FIRST_CHILD, 0); item;
             item = FrameGetRelated(list->frame, FRAME_REL_NEXT_CHILD, item))
            ids.push_back(item);
        std::stable_sort(ids.begin(), ids.end(), [handler](uint32_t a, uint32_t b) { return handler(b, a); });
        for (size_t i = 1; i < ids.size(); ++i)
            FrameMoveChild(ids[i], 0, ids[i - 1]);
        FrameMoveChild(ids[0], 1, ids[1]);
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["items"] = ITEMS;
}
BENCHMARK(BM_ListSortHandler_Peer)->Name("ListSort2000Handler/Peer");

}  // namespace
