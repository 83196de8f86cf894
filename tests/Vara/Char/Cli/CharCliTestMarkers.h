#pragma once
// A marker context for the character tests: it shows nothing; a test that
// watches the map markers overrides the two map calls.

#include "Vara/Char/Cli/CharCliAgentMarkers.h"

class CTestAgentMarkers : public CharClient::IAgentMarkers {
public:
    bool HasMarker(uint32_t, uint32_t) const override { return false; }
    void AddMarker(uint32_t, uint32_t, bool) override {}
    void RemoveMarker(uint32_t, uint32_t) override {}
    void PreloadModel(uint32_t, bool) override {}
    void ReleaseModel(uint32_t) override {}
    uint32_t AddMapMarker(uint32_t, float, float, float, uint32_t) override { return 0; }
    void RemoveMapMarker(uint32_t) override {}
};
