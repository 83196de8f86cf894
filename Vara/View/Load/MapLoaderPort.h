#pragma once
// The map loader as the view context drives it: the view's entry points
// over one CMapLoader and its host. The view's metrics record is the one the
// loader stamps, so the report the view sends at the end of a load holds
// this loader's times.

#include "Vara/View/Load/MapLoader.h"
#include "Vara/View/ViewPorts.h"

class CMapLoaderViewPort final : public View::IViewMapLoader {
public:
    CMapLoaderViewPort(IMapLoaderHost* host, MapLoadMetrics* metrics) : m_loader(host, metrics) {}
    CMapLoaderViewPort(const CMapLoaderViewPort&) = delete;
    CMapLoaderViewPort& operator=(const CMapLoaderViewPort&) = delete;

    void Begin(uint32_t mapId) override { m_loader.Begin(mapId); }
    void Advance(uint32_t ms) override { m_loader.Advance(ms); }
    View::MapLoaderState State() const override { return static_cast<View::MapLoaderState>(m_loader.GetState()); }
    void OnServerInfo(const char16_t* fileName, const void* mapDef, const float (&position)[3], float heading,
                      uint32_t key0, uint32_t key1, void (*done)(const char16_t*, bool)) override;
    void BeginPortalMove(const float (&position)[3], float heading) override;
    void Reset() override { m_loader.Reset(); }
    float GetProgress() const override { return m_loader.GetProgress(); }
    void GetDebugText(char16_t* text, unsigned chars) const override;
    uint32_t GetMapFlag() const override { return m_loader.GetMapLoadFlag() ? 1u : 0u; }
    bool GetBlockCounts(unsigned* loaded, unsigned* total) const override {
        return m_loader.GetBlockCounts(loaded, total);
    }

    CMapLoader& Loader() { return m_loader; }

private:
    static void OnDone(void* param, const char16_t* fileName, bool success);

    CMapLoader m_loader;
    void (*m_done)(const char16_t*, bool) = nullptr;
};
