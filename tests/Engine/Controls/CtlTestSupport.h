#pragma once
// Controls under test: the frame system on the null device, with a parent
// frame over the whole UI that records the notifications it hears; with the
// text engine for coded texts.

#include "Engine/Text/TextDecode.h"
#include "tests/Engine/Controls/CtlTestSkins.h"
#include "tests/Engine/Frame/FrameInputTestSupport.h"
#include "tests/Engine/Text/TextTestSupport.h"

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

// Coded texts decode through the strings of the test's source.
class CtlCodedTextTest : public CtlTest {
protected:
    void SetUp() override {
        CtlTest::SetUp();
        static const bool started = (TextStartup(), true);
        (void)started;
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
    }
    void TearDown() override {
        CtlTest::TearDown();
        TextFrameEnd();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    // Lets the pending decodes finish and reach their frames.
    static void Decode() {
        for (int i = 0; i < 2; ++i) {
            TextAdvance(1);
            Update();
        }
    }
    PropContext* m_context = nullptr;
    CTestStrings m_strings;
};
