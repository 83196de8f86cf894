// The shared range arithmetic of the gameplay parts.

#include "Vara/Ui/Scenes/Gameplay/GpPartFrame.h"

#include "Core/Basics/Assert.h"
#include "Engine/Frame/Frame.h"

// Runs once: a non-zero scene frame id marks the object as initialised. The ranges are not checked
// here but on use.
void CGpPartFrame::Init(const GpFrameRanges& ranges) {
    ASSERTMSG(!m_ranges.sceneFrameId, "!m_sceneFrameId");
    ASSERTMSG(ranges.sceneFrameId, "sceneFrameId");
    m_ranges = ranges;
}

uint32_t CGpPartFrame::Code(uint32_t raw) const {
    // With first 100 and term 104, raw 3 gives 103 and raw 4 asserts.
    ASSERTMSG(m_ranges.childCodeFirst + raw < m_ranges.childCodeTerm,
              "m_controlCodeFirst + rawChildCode < m_controlCodeTerm");
    return m_ranges.childCodeFirst + raw;
}

uint32_t CGpPartFrame::Child(uint32_t raw) const {
    // Tests the frame first, so before Init this returns 0 without reaching Code's assertion.
    return m_ranges.sceneFrameId ? FrameGetChild(m_ranges.sceneFrameId, Code(raw)) : 0;
}

int CGpPartFrame::Depth(uint32_t rawLayer) const {
    ASSERTMSG(m_ranges.layerFirst + rawLayer < m_ranges.layerTerm, "m_layerFirst + rawLayer < m_layerTerm");
    return int(m_ranges.layerFirst + rawLayer);
}
