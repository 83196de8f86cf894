#pragma once
// Controls under test: the frame system on the null device, with a parent
// frame over the whole UI that records the notifications it hears; with the
// text engine for coded texts.

#include <map>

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
        while (!m_savedSlots.empty())
            RestoreSlot(m_savedSlots.begin()->first);
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    // Puts a test's own object in a property slot the context filled when
    // it was made; RestoreSlot gives the slot its own object back, which the
    // context frees when it goes.
    void SwapSlot(unsigned slot, void* object) {
        m_savedSlots.emplace(slot, m_context->slots[slot]);
        m_context->slots[slot] = object;
    }
    void RestoreSlot(unsigned slot) {
        const auto saved = m_savedSlots.find(slot);
        m_context->slots[slot] = saved == m_savedSlots.end() ? nullptr : saved->second;
        if (saved != m_savedSlots.end())
            m_savedSlots.erase(saved);
    }
    // Lets the pending decodes finish and reach their frames.
    static void Decode() {
        for (int i = 0; i < 2; ++i) {
            TextAdvance(1);
            Update();
        }
    }
    PropContext* m_context = nullptr;
    std::map<unsigned, void*> m_savedSlots;
    CTestStrings m_strings;
};
