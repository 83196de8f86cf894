#pragma once
// Controls under test: the frame system on the null device, with a parent
// frame over the whole UI that records the notifications it hears.

#include "tests/Engine/Controls/CtlTestSkins.h"
#include "tests/Engine/Frame/FrameInputTestSupport.h"

class CtlTest : public FrameInputTest {
protected:
    void SetUp() override {
        FrameInputTest::SetUp();
        CtlTestSkinsReset();
        m_parent = FrameCreate(FrameGetRootId(), 0, 0, CtlTestParentProc, nullptr);
        FrameSetPosSize(m_parent, Coord2f{0, 0}, Coord2f{1024, 768});
    }
    uint32_t m_parent = 0;
};
