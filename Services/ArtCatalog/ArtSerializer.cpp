/*
 * Holds one serializer, made on first use, and answers questions about art source files by path.
 * ArtSerializerLoad runs its load and logs how long it took; the load ends by raising the
 * completion counter, whatever came of it. Texture questions go to the registered assistant. The
 * loader and the assistant are file-level pointers that are not owned here, so the loader has to
 * be set before the load.
 */
#include "Services/ArtCatalog/ArtSerializer.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"

namespace {

constexpr unsigned ART_PATH_CHARS = 260;

constinit CArtSerializer* s_serializer = nullptr;
constinit ArtFactoryLoader s_loader = nullptr;
constinit IArtAssistant* s_assistant = nullptr;

}  // namespace

void ArtSerializerSetLoader(ArtFactoryLoader loader) { s_loader = loader; }

void ArtSerializerSetAssistant(IArtAssistant* assistant) { s_assistant = assistant; }

void CArtSerializer::SetContentPath(const char16_t* path) { m_contentPath.Assign(path ? path : u""); }

void CArtSerializer::Load() {
    ASSERTMSG(!m_factory && !m_database, "!m_factory && !m_database");
    m_factory = s_loader ? s_loader(nullptr) : nullptr;
    if (!m_factory) {
        LogPrintf(LOG_ERROR, u"Unable to load definitions for content from path %s", m_contentPath.Str());
    } else {
        // The content database's object model is the library's own; no build
        // of it exists for this platform, so a factory is never usable here.
        LogPrintf(LOG_ERROR, u"Failed to initialize content database.");
        LogPrintfA(LOG_ERROR, "Unable to scan content folders (%s %u)", __FILE__, __LINE__);
        // Back to null, so that the assertion at the top also holds for a later call.
        m_factory = nullptr;
    }
    // Raised on both branches, so that a thread waiting for the count is not left waiting after a
    // failed load.
    m_completions.fetch_add(1, std::memory_order_release);
}

// False without an assistant; the facts are zeroed first, so the caller then reads zeros and not
// old values.
bool CArtSerializer::GetTextureInfo(const char16_t* path, ArtTextureFacts* facts) {
    ASSERT(facts);
    *facts = {};
    // No definitions are indexed: the assistant answers for every source.
    return s_assistant && s_assistant->GetTextureInfo(path, facts);
}

ArtKind CArtSerializer::GetKind(const char16_t* path) {
    (void)path;
    return ART_KIND_OTHER;
}

CArtSerializer* ArtSerializerGet() {
    if (!s_serializer)
        s_serializer = MemNew<CArtSerializer>(MemCategoryGetReflection());
    return s_serializer;
}

void ArtSerializerDestroy() {
    MemDelete(s_serializer);
    s_serializer = nullptr;
}

void ArtSerializerLoad() {
    const uint32_t start = TimeGetMs();
    ArtSerializerGet()->Load();
    LogPrintfA(LOG_PERF, "Content Load Time %u ms (%s %u)", TimeGetMs() - start, __FILE__, __LINE__);
}

// For example "./Art/Tree.tga" gives "Art\Tree.tga". Only one dot goes: "../a.tga" gives
// ".\a.tga".
void ArtNormalizePath(const char* path, TString<char16_t>* out) {
    ASSERT(path);
    char16_t wide[ART_PATH_CHARS];
    StrConvertUtf8ToWide(wide, path ? path : "", ART_PATH_CHARS);
    for (char16_t* p = wide; *p; ++p) {
        if (*p == u'/')
            *p = u'\\';
    }
    const char16_t* start = wide;
    if (*start == u'.')
        ++start;
    if (*start == u'\\')
        ++start;
    out->Assign(start);
}
