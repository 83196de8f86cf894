// Reads arbitrary bytes as a pack file the way an owner does: the header
// check, creation (chunk headers, descriptors and pointer targets checked,
// 32-bit chunks widened), the embedded schemas, Filter against version
// tables of several shapes (which checks every chunk's struct graph), then
// every field of every chunk that survived is read through its pointers, the
// pack file is written back in both layouts and read again, and the image is
// validated. Whatever the bytes, nothing may crash, assert or read out of
// bounds.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "fuzz/Services/Packfile/PfFuzzPack.h"

namespace {

volatile uint32_t s_sink;

void Touch(const void* p, size_t bytes) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < bytes; ++i)
        s_sink = s_sink + b[i];
}

void Wide(const char16_t* s) {
    if (!s)
        return;
    const auto* b = reinterpret_cast<const uint8_t*>(s);
    for (; b[0] || b[1]; b += 2)
        s_sink = s_sink + b[0];
}

void Narrow(const char* s) {
    for (; s && *s; ++s)
        s_sink = s_sink + static_cast<uint8_t>(*s);
}

void ReadNode(const Node* node) {
    for (unsigned steps = 0; node && steps < 64; ++steps, node = node->next) {
        s_sink = s_sink + node->value;
        Wide(node->label);
    }
}

void ReadRoot(const Root* root) {
    for (uint32_t i = 0; i < root->itemCount; ++i) {
        Touch(&root->items[i], sizeof(Item));
        Narrow(root->items[i].tag);
    }
    for (uint32_t i = 0; i < root->nodeCount; ++i)
        ReadNode(root->nodes[i]);
    ReadNode(root->first);
    Wide(root->fileName);
    Touch(root->words, sizeof(uint32_t) * root->wordCount);
    if (root->ref && root->refIndex == 1)
        ReadNode(static_cast<const Node*>(root->ref));
    else if (root->ref)
        Touch(root->ref, sizeof(Item));
}

void ReadVariant(const Variant* variant) {
    if (!variant->count)
        return;
    uint32_t recordSize = 0;
    for (const Layout* entry = variant->layout;; ++entry) {
        Narrow(entry->name);
        const uint32_t code = PACK_DEF_TYPE(entry->code);  // the high half is a tools hint
        if (!code)
            break;
        recordSize += PACK_TYPE_SIZE[code];
    }
    Touch(variant->records, size_t{recordSize} * variant->count);
}

void Exercise(IPackFile* pack) {
    TArray<uint32_t> ids;
    pack->GetChunkIds(&ids);
    CTempHeap heap(1, MemCategoryGetPackfile());
    for (uint32_t code : ids)
        pack->GetChunkSchema(code, &heap);
    pack->CheckFilterTable(3, FILTERS);
    pack->CanFilter(3, FILTERS);
    pack->Filter(3, FILTERS, nullptr);
    TArray<uint8_t> written[2];
    pack->WriteToBuffer(&written[0], PACK_BITNESS_32);
    pack->WriteToBuffer(&written[1], PACK_BITNESS_64);
    uint32_t bytes;
    if (const auto* root = static_cast<const Root*>(pack->LockChunk(PackFourCC("ROOT"), 2, &bytes))) {
        ReadRoot(root);
        pack->UnlockChunk(PackFourCC("ROOT"));
    }
    if (const auto* variant = static_cast<const Variant*>(pack->LockChunk(PackFourCC("VARI"), 0, &bytes))) {
        ReadVariant(variant);
        pack->UnlockChunk(PackFourCC("VARI"));
    }
    // What the program wrote reads again (or fails cleanly: chunks of
    // unknown types keep whatever bytes they came with).
    for (const TArray<uint8_t>& image : written) {
        if (IPackFile* again = PackFileCreate(0, image.Count(), image.Data())) {
            again->Filter(3, FILTERS, nullptr);
            again->Release();
        }
    }
}

}  // namespace

// An assertion is a finding: abort, so that the fuzzer keeps the input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (const FuzzBytes& image : PfFuzzImages())
            seeds.Add(image);
        // The first image cut short: inside the first chunk header, inside
        // its data, at half, one byte short, and one byte long.
        const FuzzBytes whole = PfFuzzImages().front();
        for (size_t bytes : {size_t{12 + 5}, size_t{12 + 16 + 8}, whole.size() / 2, whole.size() - 1})
            seeds.Add(FuzzBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(bytes)));
        FuzzBytes longer = whole;
        longer.push_back(0);
        seeds.Add(longer);
    });
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    const uint32_t bytes = static_cast<uint32_t>(size);
    PackFileValidateImage(bytes, data, FILTERS, 3);
    if (!PackFileGetType(bytes, data))
        return 0;
    if (IPackFile* pack = PackFileCreate(0, bytes, data)) {
        Exercise(pack);
        pack->Release();
    }
    return 0;
}
