/*
 * Describes one set of chunk shapes in three matching forms: packed structs, field tables that
 * tell the pack code what each struct holds, and version tables for filtering. PfFuzzImages fills
 * the structs with locals, has a pack write them by their field tables and returns copied bytes,
 * so the images outlive those locals. A change to a struct must also be made in its field table,
 * size included, and in any target that reads a locked chunk through the struct.
 */
#pragma once
// The chunk shapes the pack-file fuzz targets read (every pointer kind:
// arrays, pointer arrays, linked nodes, wide and narrow strings, file names,
// references with alternatives, variant arrays), their version tables, and
// images of them written by the pack writer, the targets' seeds.

#include <cstdint>
#include <vector>

#include "Core/Collections/Array.h"
#include "Services/Packfile/Packfile.h"
#include "fuzz/FuzzSeeds.h"

#pragma pack(push, 1)
struct Node {
    uint32_t value;
    Node* next;
    const char16_t* label;
};
struct Item {
    uint32_t id;
    float weight;
    const char* tag;
};
struct Root {
    uint32_t itemCount;
    Item* items;
    uint32_t nodeCount;
    Node** nodes;
    Node* first;
    const char16_t* fileName;
    uint16_t wordCount;
    uint32_t* words;
    uint32_t refIndex;
    const void* ref;
};
// One field of a variant's records; an array of these ends at the entry whose code is 0.
struct Layout {
    uint32_t code;
    const char* name;
};
struct RootV0 {
    uint32_t itemCount;
    Item* items;
    Node* first;
};
struct Variant {
    uint8_t count;
    const Layout* layout;
    const uint8_t* records;
};
#pragma pack(pop)

// The size in an end entry counts pointers as 4 bytes: 4 + 4 + 4 = 12 here, while the struct takes
// 20 with 8-byte pointers. The table may refer to itself because only its address is needed.
constexpr PackFieldDef NODE[] = {
    PackField(PACK_FIELD_DWORD, "value"),
    PackFieldRef(PACK_FIELD_PTR, "next", NODE),
    PackField(PACK_FIELD_WSTRING, "label"),
    PackFieldEnd("Node", 12),
};
constexpr PackFieldDef ITEM[] = {
    PackField(PACK_FIELD_DWORD, "id"),
    PackField(PACK_FIELD_FLOAT, "weight"),
    PackField(PACK_FIELD_STRING, "tag"),
    PackFieldEnd("Item", 12),
};
constexpr const PackFieldDef* ALTERNATIVES[] = {ITEM, NODE};
// An array field covers two struct members, the count and the pointer. The size is 8 + 8 + 4 + 4 +
// 6 + 8 = 38, the words count being only 2 bytes wide.
constexpr PackFieldDef ROOT[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "items", ITEM),
    PackFieldRef(PACK_FIELD_PTR_ARRAY, "nodes", NODE),
    PackFieldRef(PACK_FIELD_PTR, "first", NODE),
    PackField(PACK_FIELD_FILENAME, "fileName"),
    PackFieldRef(PACK_FIELD_ARRAY_WORD, "words", PACK_SCHEMA_DWORD),
    PackFieldReference("ref", ALTERNATIVES, 2),
    PackFieldEnd("Root", 38),
};
PACK_SCHEMA_CHECK(Root, ROOT);
constexpr PackFieldDef VARIANT[] = {
    PackField(PACK_FIELD_VARIANT_ARRAY_BYTE, "records"),
    PackFieldEnd("Variant", 9),
};
PACK_SCHEMA_CHECK(Variant, VARIANT);
// An older root without the reference, so that upgrades run too.
constexpr PackFieldDef ROOT_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "items", ITEM),
    PackFieldRef(PACK_FIELD_PTR, "first", NODE),
    PackFieldEnd("RootV0", 12),
};
PACK_SCHEMA_CHECK(RootV0, ROOT_V0);

// The position is the chunk version: PfFuzzImages writes ROOT_V0 as 0 and ROOT as 2, and version 1
// has no schema.
constexpr PackVersion ROOT_VERSIONS[] = {{ROOT_V0, nullptr, 0}, {nullptr, nullptr, 1}, {ROOT, nullptr, 0}};
constexpr PackVersion VARIANT_VERSIONS[] = {{VARIANT, nullptr, 0}};
constexpr PackFilter FILTERS[] = {
    {PackFourCC("ROOT"), 3, ROOT_VERSIONS},
    {PackFourCC("VARI"), 1, VARIANT_VERSIONS},
    {PackFourCC("GONE"), 0, nullptr},
};

inline FuzzBytes PfFuzzImage(IPackFile* pack, unsigned bitness) {
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, bitness);
    return FuzzBytes(bytes.Data(), bytes.Data() + bytes.Count());
}

// Pack files of every chunk shape above, written by the writer in both
// layouts, with and without embedded schemas.
inline std::vector<FuzzBytes> PfFuzzImages() {
    std::vector<FuzzBytes> images;
    static const char16_t label[] = u"second";
    Node second{2, nullptr, label};
    Node first{1, &second, u"first"};
    // The null entry is counted too, so a reader of the three nodes must accept null.
    Node* nodes[] = {&first, &second, nullptr};
    Item items[] = {{10, 0.5f, "alpha"}, {11, 1.5f, nullptr}, {12, -2.0f, "gamma"}};
    uint32_t words[] = {7, 8, 9, 10};
    // Index 1 picks NODE from ALTERNATIVES, so the reference has to point to a Node.
    const Root root{3, items, 3, nodes, &first, u"Data/file.dat", 4, words, 1, &second};
    const Layout layout[] = {{PACK_FIELD_DWORD, "id"}, {PACK_FIELD_WORD, "flags"}, {0, nullptr}};
    // The layout gives 4 + 2 = 6 bytes a record, so two records fill these 12 bytes.
    const uint8_t records[] = {1, 0, 0, 0, 2, 0, 3, 0, 0, 0, 4, 0};
    const Variant variant{2, layout, records};
    const RootV0 old{3, items, &first};

    IPackFile* pack = PackFileCreateEmpty(PackFourCC("FUZZ"));
    pack->WriteChunk(PackFourCC("ROOT"), 2, ROOT, &root);
    pack->WriteChunk(PackFourCC("VARI"), 0, VARIANT, &variant);
    for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64})
        images.push_back(PfFuzzImage(pack, bitness));
    // Strip works on the pack itself, so the images with schemas have to be written before it.
    pack->Strip([](const char16_t*) -> uint32_t { return 1; }, u"Data/fuzz.pf", 3, FILTERS);
    images.push_back(PfFuzzImage(pack, PACK_BITNESS_32));
    pack->Release();

    pack = PackFileCreateEmpty(PackFourCC("FUZZ"));
    pack->WriteChunk(PackFourCC("ROOT"), 0, ROOT_V0, &old);
    pack->WriteChunk(PackFourCC("GONE"), 0, NODE, &first);
    images.push_back(PfFuzzImage(pack, PACK_BITNESS_32));
    pack->Release();
    return images;
}
