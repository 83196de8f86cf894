#pragma once
// The map loader's calls on the world view, the graphics device and the
// clock, for the view context's loader host: the host derives from this and
// adds the portal loader, the map thunk, the models and the agents.

#include "Vara/View/Load/MapLoader.h"

class CMapLoaderWorldViewHost : public IMapLoaderHost {
public:
    bool WorldViewHasRenderer() override;
    void PrepareVaraRenderer(const Coord3f& position, float heading, bool modelFlag, bool keepStream) override;
    // The camera of the prepared or installed game renderer, with the render size.
    bool WorldViewCamera(MapLoaderCamera* camera) override;
    void FlushDevice() override;
    uint32_t TimeMs() override;

protected:
    ~CMapLoaderWorldViewHost() = default;
};
