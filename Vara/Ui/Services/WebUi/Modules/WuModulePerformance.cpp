/*
 * Samples connection, agent and download figures and sends them to a web page as one nested
 * object. Bind joins a view context and publishes the fixed chart list; after that OnFrame gathers
 * the raw numbers into a WebUiPerfFigures, adds the frame times, converts the struct and raises
 * "tick". Gathering and conversion are separate functions that meet only in that struct. The chart
 * list and the tick are tied together by key names, so a field renamed in one has to be renamed in
 * the other.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModulePerformance.h"

#include "Core/Basics/Assert.h"
#include "Engine/Agent/AgWorld.h"
#include "Services/Asset/Downloader/AssetDownloader.h"
#include "Services/Msg/MsgPerf.h"
#include "Vara/Net/NetCli.h"
#include "Vara/View/ViewContext.h"

namespace Ui {

namespace {

// Gives 0 when the downloader has no figure, and saturates instead of wrapping: a 64-bit value of
// 4294967296 comes back as 4294967295, where a plain cast would give 0.
uint32_t PerfDownloadMetric(unsigned metric, unsigned queue) {
    uint64_t value = 0;
    if (!AssetDownloaderGetMetric(metric, &value, queue))
        return 0;
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// A double holds every uint32_t exactly, so no count is rounded on its way to the page.
TRef<TwWebObject> PerfInOut(uint32_t in, uint32_t out) {
    TRef<TwWebObject> object = TwWebNewObject();
    object->SetDouble(TwWebKey(u"in"), in);
    object->SetDouble(TwWebKey(u"out"), out);
    return object;
}

}  // namespace

// Leaves frameMs and smoothedMs alone; OnFrame fills them in afterwards. The four rates land in
// index order, which WebUiPerfTickValue relies on when it pairs them.
void WebUiPerfGather(WebUiPerfFigures* out) {
    for (unsigned counter = 0; counter < 4; ++counter)
        out->net[counter] = MsgPerfGetRate(counter);
    NetVaraClientGetPing(&out->pingCurrent, &out->pingAverage);
    out->clientAbsorb = AgentGetCommandDelay(0);
    out->serverAbsorb = AgentGetCommandDelaySecond(0);
    out->serverCpu = NetVaraClientGetServerCpu();
    out->serverPlayers = NetVaraClientGetServerValue();
    out->serverTarget = NetVaraClientGetServerFloat2();
    for (unsigned queue = 0; queue < WEB_UI_PERF_PRIORITIES; ++queue) {
        out->pending[queue] = PerfDownloadMetric(METRIC_QUEUED, queue);
        out->inFlight[queue] = PerfDownloadMetric(METRIC_IN_FLIGHT, queue);
    }
}

TRef<TwWebObject> WebUiPerfTickValue(const WebUiPerfFigures& f) {
    TRef<TwWebObject> tick = TwWebNewObject();

    TRef<TwWebObject> net = TwWebNewObject();
    // Both "in" rates are stored before both "out" rates, so a pair lies two apart: net {10, 40,
    // 20, 80} becomes compressed in 10, out 20 and full in 40, out 80.
    net->SetObject(TwWebKey(u"compressed"), PerfInOut(f.net[0], f.net[2]).Get());
    net->SetObject(TwWebKey(u"full"), PerfInOut(f.net[1], f.net[3]).Get());
    tick->SetObject(TwWebKey(u"net"), net.Get());

    TRef<TwWebObject> ping = TwWebNewObject();
    ping->SetDouble(TwWebKey(u"current"), f.pingCurrent);
    ping->SetDouble(TwWebKey(u"average"), f.pingAverage);
    ping->SetDouble(TwWebKey(u"client_absorb"), f.clientAbsorb);
    ping->SetDouble(TwWebKey(u"server_absorb"), f.serverAbsorb);
    tick->SetObject(TwWebKey(u"ping"), ping.Get());

    TRef<TwWebObject> cpu = TwWebNewObject();
    cpu->SetDouble(TwWebKey(u"server"), f.serverCpu);
    cpu->SetDouble(TwWebKey(u"players"), f.serverPlayers);
    cpu->SetDouble(TwWebKey(u"target"), f.serverTarget);
    tick->SetObject(TwWebKey(u"cpu"), cpu.Get());

    // Indexed by the queue number that WebUiPerfGather passes to the downloader, so pending[2]
    // appears under "normal"; reordering the names would file figures under the wrong priority.
    static constexpr TwWebKey PRIORITIES[WEB_UI_PERF_PRIORITIES] = {
        TwWebKey(u"immediate"), TwWebKey(u"high"),           TwWebKey(u"normal"),
        TwWebKey(u"low"),       TwWebKey(u"background_high"), TwWebKey(u"background_low")};
    TRef<TwWebObject> asset = TwWebNewObject();
    for (unsigned queue = 0; queue < WEB_UI_PERF_PRIORITIES; ++queue) {
        TRef<TwWebObject> entry = TwWebNewObject();
        entry->SetDouble(TwWebKey(u"pending"), f.pending[queue]);
        entry->SetDouble(TwWebKey(u"in_flight"), f.inFlight[queue]);
        asset->SetObject(PRIORITIES[queue], entry.Get());
    }
    tick->SetObject(TwWebKey(u"asset"), asset.Get());

    TRef<TwWebObject> frame = TwWebNewObject();
    frame->SetDouble(TwWebKey(u"time"), f.frameMs);
    frame->SetDouble(TwWebKey(u"smoothed"), f.smoothedMs);
    tick->SetObject(TwWebKey(u"frame_time"), frame.Get());
    return tick;
}

TRef<TwWebArray> WebUiPerfChartsValue() {
    // Each row holds a title, a tick field and a unit. The middle column must equal a key that
    // WebUiPerfTickValue sets on the tick, or the chart has no data to find.
    static constexpr const char16_t* CHARTS[][3] = {{u"Network Traffic", u"net", u"bytes / second"},
                                                    {u"Ping", u"ping", u"ms"},
                                                    {u"Frame Time", u"frame_time", u"ms"},
                                                    {u"Server CPU", u"cpu", u"%"},
                                                    {u"Asset", u"asset", u"files"}};
    TRef<TwWebArray> charts = TwWebNewArray();
    for (const auto& chart : CHARTS) {
        TRef<TwWebObject> entry = TwWebNewObject();
        entry->SetString(u"name", chart[0]);
        entry->SetString(u"field", chart[1]);
        entry->SetString(u"label", chart[2]);
        charts->InsertObject(entry.Get(), TW_WEB_END);
    }
    return charts;
}

WuModulePerformance::~WuModulePerformance() {
    if (m_registered)
        m_registered->UnregisterNotify(this);
}

void WuModulePerformance::Bind(TwWebBinder* binder) {
    ASSERTMSG(!m_binder, "m_binder == NULL");
    m_binder = binder;
    // A view given to the constructor wins over the client's. The choice is kept so that Unbind
    // and the destructor leave the same context that was joined, even if ViewContextGet has a
    // different answer by then.
    m_registered = m_view ? m_view : ViewContextGet();
    if (m_registered)
        m_registered->RegisterNotify(this);
    binder->SetProperty(u"charts", TwWebNewArrayValue(WebUiPerfChartsValue().Get()).Get());
}

void WuModulePerformance::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    m_binder = nullptr;
    if (m_registered)
        m_registered->UnregisterNotify(this);
    // Cleared so that the destructor does not unregister a second time.
    m_registered = nullptr;
}

void WuModulePerformance::OnFrame(float frameSeconds, float smoothedSeconds) {
    // OnFrame is public and may be called with no page bound; nothing is gathered then.
    if (!m_binder)
        return;
    WebUiPerfFigures figures;
    WebUiPerfGather(&figures);
    // The page charts milliseconds: 0.016 seconds becomes 16.
    figures.frameMs = frameSeconds * 1000.0f;
    figures.smoothedMs = smoothedSeconds * 1000.0f;
    TRef<TwWebArray> args = TwWebNewArray();
    args->InsertObject(WebUiPerfTickValue(figures).Get(), TW_WEB_END);
    m_binder->TriggerEvent(u"tick", args.Get());
}

}  // namespace Ui
