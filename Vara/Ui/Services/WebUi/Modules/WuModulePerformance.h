#pragma once
// "vl2/performance": a performance page's figures. "charts" describes the
// five charts the page draws; "tick" brings, every frame, the network rates,
// the ping, the server's load, the downloads waiting and running and the
// frame time.

#include <cstdint>

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Vara/View/ViewTypes.h"

namespace View {
class CContext;
}

namespace Ui {

constexpr unsigned WEB_UI_PERF_PRIORITIES = 6;

// One frame's figures.
struct WebUiPerfFigures {
    // Bytes per second: compressed in, full in, compressed out, full out.
    uint32_t net[4] = {};
    uint32_t pingCurrent = 0, pingAverage = 0;
    uint32_t clientAbsorb = 0, serverAbsorb = 0;
    float serverCpu = 0;
    uint32_t serverPlayers = 0;
    float serverTarget = 0;
    // By download priority, most urgent first.
    uint32_t pending[WEB_UI_PERF_PRIORITIES] = {}, inFlight[WEB_UI_PERF_PRIORITIES] = {};
    float frameMs = 0, smoothedMs = 0;
};

// The figures of the game connection, the agent world and the downloader
// (zeros for what is not there); the frame times are the caller's.
void WebUiPerfGather(WebUiPerfFigures* out);
// The "tick" payload, built afresh.
TRef<TwWebObject> WebUiPerfTickValue(const WebUiPerfFigures& figures);
TRef<TwWebArray> WebUiPerfChartsValue();

class WuModulePerformance final : public IWebModule, private View::CViewContextNotify {
public:
    // view: null takes the client's view context at binding.
    explicit WuModulePerformance(View::CContext* view = nullptr) : m_view(view) {}
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;
    // A frame of the given lengths, in seconds.
    void OnFrame(float frameSeconds, float smoothedSeconds);

private:
    ~WuModulePerformance() override;
    void OnAdvance(float realSeconds, float seconds, float) override { OnFrame(realSeconds, seconds); }

    View::CContext* m_view;
    View::CContext* m_registered = nullptr;
    TwWebBinder* m_binder = nullptr;
};

}  // namespace Ui
