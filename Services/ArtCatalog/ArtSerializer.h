#pragma once
// The art serializer: in source mode the art catalog takes texture facts and
// asset kinds from the content definitions of the art tools, which the
// serializer loads through the tools suite's reflection library and indexes
// by source path. Without that library (always, on this platform) the load
// logs why it stopped, the indexes stay empty, and every question goes to
// the catalog's asset assistant as for a source without a definition.
// `ArtSerializer` is CArtSerializer; `ArtSerializerGetTextureInfo` and
// `ArtSerializerGetKind` are its GetTextureInfo and GetKind.

#include <atomic>
#include <cstdint>

#include "Core/Basics/String.h"

// Texture facts for the catalog (20 bytes, zeroed first).
struct ArtTextureFacts {
    uint32_t width;
    uint32_t height;
    uint32_t format;
    uint32_t levels;
    uint32_t flags;
};
static_assert(sizeof(ArtTextureFacts) == 20);

enum ArtKind : unsigned {
    ART_KIND_TEXTURE = 0,
    ART_KIND_MODEL = 1,
    ART_KIND_OTHER = 2,
};

// Answers for sources without a usable definition; registered by the catalog.
class IArtAssistant {
public:
    virtual bool GetTextureInfo(const char16_t* path, ArtTextureFacts* facts) = 0;

protected:
    ~IArtAssistant() = default;
};

// The reflection library's loader (ReflectionLoadFactory), installed by the
// client: null path for the default place; null result when there is none.
using ArtFactoryProc = void* (*)();
using ArtFactoryLoader = ArtFactoryProc (*)(const char16_t* path);
void ArtSerializerSetLoader(ArtFactoryLoader loader);
void ArtSerializerSetAssistant(IArtAssistant* assistant);

class CArtSerializer {
public:
    void SetContentPath(const char16_t* path);
    // Loads the definitions once; ends by raising the completion counter,
    // whatever the outcome.
    void Load();
    bool GetTextureInfo(const char16_t* path, ArtTextureFacts* facts);
    ArtKind GetKind(const char16_t* path);
    // Raised (release order) when a load has ended: the indexes may be read.
    uint32_t GetCompletionCount() const { return m_completions.load(std::memory_order_acquire); }

private:
    friend struct MemAccess;
    CArtSerializer() = default;
    ~CArtSerializer() = default;

    TString<char16_t> m_contentPath;
    ArtFactoryProc m_factory = nullptr;
    void* m_database = nullptr;
    std::atomic<uint32_t> m_completions{0};
};

// The serializer, made on first use.
CArtSerializer* ArtSerializerGet();
void ArtSerializerDestroy();
// The catalog's job: the load, then "Content Load Time %u ms (%S %u)" at the
// performance severity.
void ArtSerializerLoad();

// A source path as the indexes key it: widened, '/' made '\', a leading '.'
// and then a leading '\' left out.
void ArtNormalizePath(const char* path, TString<char16_t>* out);
