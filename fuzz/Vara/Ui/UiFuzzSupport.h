#pragma once
// What the interface's fuzz targets share: the platform, the text engine
// over an empty in-memory source (coded texts encode and decode to
// nothing), and the frame system on the null device, started afresh for
// each input.

#include <cstdlib>

#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/Text/TextSource.h"
#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "tests/Support/TestNullDevice.h"
#include "tests/Support/TestPlatformStartup.h"

// The text engine's empty source and the null device, once the process's
// property context is current.
inline void UiFuzzTextAndDevice() {
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    static CTextMemorySource s_source;
    TextSetSource(&s_source);
    if (!TestNullDeviceOpen(1024, 768))
        std::abort();
}

inline void UiFuzzStartup() {
    TestPlatformStartup();
    TextStartup();
    static PropContext* s_context = PropContextCreate(0);
    PropContextSet(s_context);
    UiFuzzTextAndDevice();
}

// A fresh frame system with one parent over the whole UI.
inline uint32_t UiFuzzBegin() {
    FrameSetClientSizeSource([] { return Coord2u{1024, 768}; });
    FrameStartForClient(1024, 768);
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFFFFFFF);
    const uint32_t parent = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
    FrameSetPosSize(parent, Coord2f{0, 0}, Coord2f{1024, 768});
    return parent;
}

inline void UiFuzzEnd() {
    FrameUpdate(0.016f, 0, 0);
    FrameShutdown();
    TextFrameEnd();
}
