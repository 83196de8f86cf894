/*
 * Writes the event context's part of a crash report, either directly or through a callback object
 * that EvtRunClientFrame installs around each frame.
 */
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Event/EvtInt.h"
#include "Services/WorldState/WorldState.h"

namespace {

class CEvtCrashReportSection final : public ErrorReportCallback {
public:
    void OnReport(IErrorReportWriter* writer) override { EvtCrashReportSection(writer); }
};

// Static and built at compile time, so the returned pointer is valid at any moment and is never
// freed.
constinit CEvtCrashReportSection s_section;

}  // namespace

ErrorReportCallback* EvtGetCrashReportSection() { return &s_section; }

// Runs on the failing thread while it reports: reads the context, allocates
// nothing.
void EvtCrashReportSection(IErrorReportWriter* writer) {
    // The unchecked lookup, because a failing thread without a context is an ordinary case here
    // and must not raise an assertion while it reports.
    EvtContext* context = EvtContextFind();
    if (!writer || !context)
        return;
    const uint32_t seconds = (context->m_lastFrameMs - context->m_mapSetMs) / 1000;
    writer->BeginSection("Vara Context");
    // 3725 seconds print as 01:02:05.
    writer->Printf("MapId: %u\r\nFlags: 0x%x\r\nElapsedTime: %02u:%02u:%02u\r\n", context->m_mapId, context->m_flags,
                   seconds / 3600, seconds / 60 % 60, seconds % 60);
    if (!context->m_eventsString.IsEmpty())
        writer->Printf("CurrentEventsString: %S\r\n", context->m_eventsString.Str());
    writer->Printf("\r\n");
    writer->BeginSection("World State");
    writer->Printf("%S\r\n", WorldStateToXml(WORLDSTATE_ALL));
}
