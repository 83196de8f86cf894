// The view's map loader entries over the loader itself.

#include "Vara/View/Load/MapLoaderPort.h"

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"

// The view's state numbers are the loader's.
static_assert(uint32_t{View::STATE_INIT} == CMapLoader::STATE_INIT);
static_assert(uint32_t{View::STATE_SERVER_WAIT_ERROR} == CMapLoader::STATE_SERVER_WAIT_ERROR);
static_assert(uint32_t{View::STATE_MAP_DOWNLOAD_ERROR} == CMapLoader::STATE_MAP_DOWNLOAD_ERROR);
static_assert(uint32_t{View::STATE_MAP_STREAM_ERROR} == CMapLoader::STATE_MAP_STREAM_ERROR);
static_assert(uint32_t{View::STATE_READY} == CMapLoader::STATE_READY);
static_assert(uint32_t{View::STATE_READY} + 1 == CMapLoader::STATE_COUNT);

void CMapLoaderViewPort::OnServerInfo(const char16_t* fileName, const void* mapDef, const float (&position)[3],
                                      float heading, uint32_t key0, uint32_t key1,
                                      void (*done)(const char16_t*, bool)) {
    // The loader keeps the callback only when it takes the information: a
    // dropped message leaves the callback of the load in progress.
    void (*previous)(const char16_t*, bool) = m_done;
    m_done = done;
    if (!m_loader.OnServerInfo(fileName, mapDef, {position[0], position[1], position[2]}, heading, key0, key1,
                               done ? &CMapLoaderViewPort::OnDone : nullptr, this))
        m_done = previous;
}

void CMapLoaderViewPort::OnDone(void* param, const char16_t* fileName, bool success) {
    auto* self = static_cast<CMapLoaderViewPort*>(param);
    void (*done)(const char16_t*, bool) = self->m_done;
    self->m_done = nullptr;
    if (done)
        done(fileName, success);
}

void CMapLoaderViewPort::BeginPortalMove(const float (&position)[3], float heading) {
    m_loader.BeginPortalMove({position[0], position[1], position[2]}, heading);
}

void CMapLoaderViewPort::GetDebugText(char16_t* text, unsigned chars) const {
    if (!text || !chars)
        return;
    TArray<char16_t> lines;
    m_loader.GetDebugText(&lines, CMapLoader::DebugExtra());
    lines.Add(0);
    StrCopy(text, lines.Data(), chars);
}
