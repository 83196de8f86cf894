#pragma once
// Agent debug floaters. The gameplay scene constructs, updates and destroys
// this part but never lends it a frame or ranges, so it stays inactive: no
// listener, no floater, and its update returns at once. It keeps the
// stacked-layout switch it read at construction for when a host lends it a
// frame.

#include <cstdint>

#include "Vara/Ui/Scenes/Gameplay/GpPartFrame.h"

class CGpAgentDebug final : public IGpPart {
public:
    explicit CGpAgentDebug(bool stackedLayout) : m_stackedLayout(stackedLayout) {}
    // The scene lends no frame: the ranges are ignored.
    void Create(const GpFrameRanges&) override {}
    void Update(float) override {
        if (!m_sceneFrameId)
            return;
    }
    bool IsActive() const { return m_sceneFrameId != 0; }
    bool IsStackedLayout() const { return m_stackedLayout; }

private:
    uint32_t m_sceneFrameId = 0;
    bool m_stackedLayout;
};
