#pragma once
// Struct graphs and schemas shared by the pack-file tests, and a builder of
// pack-file bytes written field by field (for images the writer would
// never produce).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Services/Packfile/PfFormat.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Support/LogCapture.h"
#include "Services/File3/File.h"
#include "tests/Support/TestPlatform.h"

#pragma pack(push, 1)
struct PtNode {
    uint32_t value;
    PtNode* next;
    const char16_t* label;
};
struct PtItem {
    uint32_t id;
    float weight;
    const char* tag;
};
struct PtRoot {
    uint32_t itemCount;
    PtItem* items;
    uint32_t nodeCount;
    PtNode** nodes;
    PtNode* first;
    const char16_t* fileName;
    const char16_t* otherName;
    uint8_t small;
    float position[3];
};
#pragma pack(pop)

inline constexpr PackFieldDef PT_NODE[] = {
    PackField(PACK_FIELD_DWORD, "value"),
    PackFieldRef(PACK_FIELD_PTR, "next", PT_NODE),
    PackField(PACK_FIELD_WSTRING, "label"),
    PackFieldEnd("PtNode", 12),
};
PACK_SCHEMA_CHECK(PtNode, PT_NODE);

inline constexpr PackFieldDef PT_ITEM[] = {
    PackField(PACK_FIELD_DWORD, "id"),
    PackField(PACK_FIELD_FLOAT, "weight"),
    PackField(PACK_FIELD_STRING, "tag"),
    PackFieldEnd("PtItem", 12),
};
PACK_SCHEMA_CHECK(PtItem, PT_ITEM);

inline constexpr PackFieldDef PT_ROOT[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "items", PT_ITEM),
    PackFieldRef(PACK_FIELD_PTR_ARRAY, "nodes", PT_NODE),
    PackFieldRef(PACK_FIELD_PTR, "first", PT_NODE),
    PackField(PACK_FIELD_FILENAME, "fileName"),
    PackField(PACK_FIELD_FILENAME, "otherName"),
    PackField(PACK_FIELD_BYTE, "small"),
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackFieldEnd("PtRoot", 41),
};
PACK_SCHEMA_CHECK(PtRoot, PT_ROOT);

inline constexpr uint32_t PT_FILE = PackFourCC("PTST");
inline constexpr uint32_t PT_CHUNK = PackFourCC("ROOT");

// A graph with shared nodes, a cycle, strings and a repeated file name.
struct PtGraph {
    PtNode nodes[3];
    PtItem items[2];
    PtNode* pointers[3];
    PtRoot root;

    PtGraph() {
        nodes[0] = {10, &nodes[1], u"zero"};
        nodes[1] = {11, &nodes[2], nullptr};
        nodes[2] = {12, &nodes[0], u"two"};  // back to the first: a cycle
        items[0] = {1, 0.5f, "alpha"};
        items[1] = {2, 1.5f, nullptr};
        pointers[0] = &nodes[2];
        pointers[1] = nullptr;
        pointers[2] = &nodes[0];
        root = {2, items, 3, pointers, &nodes[0], u"art/a.dds", u"art/a.dds", 7, {1.0f, 2.0f, 3.0f}};
    }
};

inline std::u16string PtWide(const void* p) {
    // Strings inside chunks may be unaligned.
    std::u16string out;
    const auto* bytes = static_cast<const uint8_t*>(p);
    for (;; bytes += 2) {
        const char16_t ch = static_cast<char16_t>(BytesLoadLe16(bytes));
        if (!ch)
            return out;
        out += ch;
    }
}

// Bytes of a pack file written field by field.
class PtImage {
public:
    explicit PtImage(uint32_t fileType = PT_FILE, uint16_t flags = 0, uint16_t headerSize = 12) {
        Put16(PACKFILE_SIGNATURE);
        Put16(flags);
        Put16(0);
        Put16(headerSize);
        Put32(fileType);
    }
    // A chunk with the given data; the descriptor offset only with a 16-byte header.
    PtImage& Chunk(uint32_t code, uint16_t version, const std::vector<uint8_t>& data, uint32_t descriptor = 0,
                   uint16_t headerSize = 16) {
        Put32(code);
        Put32(static_cast<uint32_t>(data.size()) + headerSize - 8);
        Put16(version);
        Put16(headerSize);
        if (headerSize >= 16)
            Put32(descriptor);
        for (uint32_t i = 16; i < headerSize; ++i)
            bytes.push_back(0);
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    void Put16(uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Put32(uint32_t v) {
        Put16(static_cast<uint16_t>(v));
        Put16(static_cast<uint16_t>(v >> 16));
    }
    std::vector<uint8_t> bytes;
};

// Chunk data in the 32-bit layout, written field by field.
struct PtData {
    PtData& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    PtData& Pad(size_t to) {
        bytes.resize(to, 0);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> PtWrite(IPackFile* pack, unsigned bitness = PACK_BITNESS_DEFAULT) {
    TArray<uint8_t> buffer;
    EXPECT_TRUE(pack->WriteToBuffer(&buffer, bitness));
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

inline IPackFile* PtCreate(const std::vector<uint8_t>& image) {
    return PackFileCreate(0, static_cast<uint32_t>(image.size()), image.data());
}

// A pack file holding the graph in one chunk, as bytes.
inline std::vector<uint8_t> PtGraphImage(const PtGraph& graph, unsigned bitness = PACK_BITNESS_DEFAULT,
                                         bool stripped = false) {
    IPackFile* pack = PackFileCreateEmpty(PT_FILE);
    if (stripped) {
        pack->Strip(nullptr, nullptr, 0, nullptr);  // no chunks yet: only the flag
    }
    pack->WriteChunk(PT_CHUNK, 3, PT_ROOT, &graph.root);
    std::vector<uint8_t> image = PtWrite(pack, bitness);
    pack->Release();
    return image;
}

class PackTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        FileStartup();
    }
};
