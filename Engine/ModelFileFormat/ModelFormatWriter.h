#pragma once

// Writing model files: every chunk type from its records, through the pack
// writer, in the 32- or 64-bit layout. Kit blobs inside the records must have
// the pointer width of that layout (CModelFileBuilder makes them so).

#include <cstdint>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"

struct KitAnimation;

// The records of one file, by chunk type in MODEL_CHUNKS order; null: absent.
struct ModelFileContent {
    const void* records[MODEL_CHUNK_TYPE_COUNT] = {};

    void Set(uint32_t code, const void* record);
    const void* Get(uint32_t code) const;
};

// Appends the file to out; bitness PACK_BITNESS_32 or PACK_BITNESS_64.
void ModelFileWrite(const ModelFileContent& content, unsigned bitness, TArray<uint8_t>* out);

// Reads every chunk of an image at its current version and writes them all
// again with the same layout: the image a writer of those records makes.
// False when the image is not a model file that the program can read.
bool ModelFileRewrite(uint32_t bytes, const void* image, TArray<uint8_t>* out);

// Builds records for the writer in one heap.
class CModelFileBuilder {
public:
    explicit CModelFileBuilder(unsigned bitness);

    // Zeroed, at the type's alignment: arrays of pointers sit between packed
    // records of any size.
    template <class T>
    T* New(uint32_t count = 1) {
        if (!count)
            return nullptr;
        void* bytes = m_heap.AllocAligned(sizeof(T) * count, alignof(T));
        std::memset(bytes, 0, sizeof(T) * count);
        return static_cast<T*>(bytes);
    }
    const char* Text(const char* text);
    const char16_t* Wide(const char16_t* text);
    // A kit blob of the layout's pointer width.
    void Blob(const KitAnimation& animation, ModelKitBlob* out);
    unsigned Bitness() const { return m_bitness; }
    unsigned KitPointerSize() const { return m_bitness == PACK_BITNESS_64 ? 8 : 4; }

private:
    CTempHeap m_heap;
    unsigned m_bitness;
};

// The sample model: a skinned box of three bones, two permutations and two
// animations (for the model tool, the tests and the benchmarks).
void ModelSampleBuild(CModelFileBuilder* builder, ModelFileContent* content);
// The sample with a third animation, "walk": the root moves 12 units along
// x in one second.
void ModelSampleBuildWalker(CModelFileBuilder* builder, ModelFileContent* content);
// Part models of a sample character (kind "body", "arms" or "cape") for
// merging; false for another kind.
bool ModelSampleBuildPart(CModelFileBuilder* builder, ModelFileContent* content, const char* kind);
