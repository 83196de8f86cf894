// What the loading screen and the view read of a load: the stamps and their
// report, the progress value and the diagnostic text.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Vara/View/Load/MapLoader.h"

// Turns what a load leaves in its stamps, counters and tiles into figures others can read: a
// report of time spans, a progress value from 0 to 1 and a diagnostic text. The stage steps write
// the stamps and the first value stays, so Reset has to clear the record before it can hold
// another load. The readers of CMapLoader poll the tracker, the host and the tiles at the moment
// of the call and move no stage on.
void MapLoadMetrics::Reset() {
    for (uint32_t& stamp : stamps)
        stamp = 0;
    setBits = 0;
}

// The first value wins. The stage steps stamp on each poll, so what stays is the moment the stage
// was first polled.
void MapLoadMetrics::Stamp(unsigned metric, uint32_t value) {
    ASSERTMSG(metric < METRICS, "metric < arrsize(m_metrics)");
    if (metric >= METRICS || IsSet(metric))
        return;
    stamps[metric] = value;
    // A bit marks the stamp as set, because 0 is a valid value and could not tell the two apart.
    setBits |= 1u << metric;
}

// The range test runs first, so a metric past the end reads as not set and is never used as a
// shift count.
bool MapLoadMetrics::IsSet(unsigned metric) const { return metric < METRICS && (setBits >> metric) & 1; }

// An incomplete record returns false and leaves out untouched.
bool MapLoadMetrics::BuildReport(uint32_t out[REPORT_VALUES]) const {
    if (!IsComplete())
        return false;
    out[0] = stamps[11] - stamps[0];
    // Neighbouring stamps give the spans: out[1] is stamp 2 less stamp 1, out[10] is stamp 11 less
    // stamp 10. The time from stamp 0 to stamp 1 shows only in the total in out[0].
    for (unsigned i = 1; i <= 10; ++i)
        out[i] = stamps[i + 1] - stamps[i];
    // Stamps 12 and 13 are the model and agent character counts from StepAgentStream, so they are
    // copied and not subtracted.
    out[11] = stamps[12];
    out[12] = stamps[13];
    return true;
}

// The result tells whether at least one tile gave counts, which a caller cannot read from two
// zeros. Both pointers are written unchecked and must be valid.
bool CMapLoader::GetBlockCounts(unsigned* loaded, unsigned* total) const {
    bool streams = false;
    *loaded = *total = 0;
    for (IMapLoaderTile* tile : m_tiles) {
        unsigned in = 0, all = 0;
        if (tile && tile->GetBlockCounts(&in, &all)) {
            streams = true;
            *loaded += in;
            *total += all;
        }
    }
    return streams;
}

// A weighted mean of four parts, then lifted by a floor that grows with time. With 30 of 60 files
// done in STATE_MAP_DOWNLOAD and no models yet, it is (25 + 1) / 71, about 0.37, before the floor.
float CMapLoader::GetProgress() const {
    uint32_t filesDone = 0, filesTotal = 0;
    if (m_tracker) {
        const uint32_t done = m_tracker->FilesDone(), total = m_tracker->FilesTotal();
        // Only files beyond the base count. A tracker below its base gives 0 here, where the
        // unsigned subtraction would wrap.
        filesDone = done > m_trackerBase ? done - m_trackerBase : 0;
        filesTotal = total > m_trackerBase ? total - m_trackerBase : 0;
    }
    // With no files to fetch the download weighs 0.5 of 21.5 and not 50 of 71, so the other parts
    // fill the bar.
    const float downloadWeight = filesTotal ? 50.0f : 0.5f;
    float download = 0;
    // States are compared by number here and below, so their numbers must follow the order of the
    // load.
    if (m_state >= STATE_MAP_STREAM)
        download = 1;
    else if (filesTotal)
        download = static_cast<float>(filesDone) / static_cast<float>(filesTotal);
    const float content = m_state >= STATE_MAP_DOWNLOAD ? 1.0f : 0.0f;
    // A stage that is over counts whole: the model stage may end on its time
    // with the estimate short of 1, and the agents have no assets to count
    // once they are in, so that a load that is done shows all of its bar.
    const float models = m_state > STATE_MODELS_STREAM ? 1.0f : m_modelEstimate < 1.0f ? m_modelEstimate : 1.0f;
    float agents = 0;
    if (m_state >= STATE_READY_WAIT) {
        agents = 1;
    } else if (m_state >= STATE_AGENT_STREAM) {
        uint32_t loaded = 0, total = 0;
        m_host->AgentAssets(&loaded, &total);
        // With no assets known yet the share stays 0 and the division is skipped.
        if (total)
            agents = static_cast<float>(loaded) / static_cast<float>(total);
    }
    const float progress =
        (download * downloadWeight + content + models * 15.0f + agents * 5.0f) / (downloadWeight + 1 + 15 + 5);
    // A floor that grows with the time spent loading, so the bar never
    // stands still: one half after 15 minutes.
    const float cheat = 1.0f - std::pow(0.5f, static_cast<float>(m_elapsed) / 900000.0f);
    ASSERTMSG(cheat >= 0.0f && cheat <= 1.0f, "progressCheat >= 0.0f && progressCheat <= 1.0f");
    // The floor takes its share first and progress fills the rest: a floor of 0.5 with progress
    // 0.4 gives 0.7.
    const float result = (1.0f - cheat) * progress + cheat;
    return result < 0 ? 0 : result > 1 ? 1 : result;
}

namespace {

float Percent(float value) { return (value < 1.0f ? value : 1.0f) * 100.0f; }

}  // namespace

// Appends to text without clearing it and adds no terminator; CMapLoaderViewPort::GetDebugText
// adds that itself.
void CMapLoader::GetDebugText(TArray<char16_t>* text, const DebugExtra& extra) const {
    uint32_t assetsLoaded = 0, assetsTotal = 0;
    m_host->AgentAssets(&assetsLoaded, &assetsTotal);
    const char* stateName = StateName(m_state);
    char16_t state[32];
    unsigned i = 0;
    // The name is widened one character at a time for the char16_t format, and cut at 31 to leave
    // room for the terminator.
    for (; stateName[i] && i + 1 < 32; ++i)
        state[i] = static_cast<char16_t>(stateName[i]);
    state[i] = 0;
    text->AppendPrintf(
        u"AddressCurrent: <c=#c0ffc0>%s</c>\n"
        u"AddressLast: <c=#c0ffc0>%s</c>\n"
        u"MapLoadState: <c=#c0ffc0>%s</c>\n"
        u"ModelsToPreload: <c=#c0ffc0>%d</c>\n"
        u"ModelsTotal: <c=#c0ffc0>%d</c>\n"
        u"ModelsLoaded: <c=#c0ffc0>%d</c>\n"
        u"UsingManifest: <c=#c0ffc0>%s</c>\n"
        u"ManifestStartIndex: <c=#c0ffc0>%d</c>\n"
        u"MapLoadCompletion: <c=#c0ffc0>%0.2f%%</c>\n"
        u"ModelLoadCompletion: <c=#c0ffc0>%0.2f%%</c> (streaming est: <c=#c0ffc0>%0.2f%%</c>)\n"
        u"AgentAssetsTotal: <c=#c0ffc0>%d</c>\n"
        u"AgentAssetsLoaded: <c=#c0ffc0>%d</c>\n"
        u"AgentCharactersToLoad: <c=#c0ffc0>%d</c>\n"
        u"DownloadFilesComplete: <c=#c0ffc0>%d</c>\n"
        u"DownloadFilesTotal: <c=#c0ffc0>%d</c>\n"
        u"DownloadBytesComplete: <c=#c0ffc0>%I64d</c>\n",
        extra.addressCurrent, extra.addressLast, state, static_cast<int>(m_host->PortalModelsToPreload()),
        static_cast<int>(m_host->ModelsTotal()), static_cast<int>(m_host->ModelsLoaded()),
        m_manifestIndex != -1 ? u"Yes" : u"No", m_manifestIndex, static_cast<double>(Percent(m_assetCompletion)),
        static_cast<double>(Percent(m_modelCompletion)), static_cast<double>(Percent(m_modelEstimate)),
        static_cast<int>(assetsTotal), static_cast<int>(assetsLoaded), static_cast<int>(m_host->AgentsLoading()),
        static_cast<int>(m_tracker ? m_tracker->FilesDone() : 0),
        static_cast<int>(m_tracker ? m_tracker->FilesTotal() : 0),
        static_cast<int64_t>(m_tracker ? m_tracker->BytesDone() : 0));
    for (unsigned priority = 0; priority < 4; ++priority)
        text->AppendPrintf(u"Jit Queue P%u: <c=#c0ffc0>%I64d</c>\n   -InFlight: <c=#c0ffc0>%I64d</c>\n", priority,
                           extra.queuePending[priority], extra.queueInFlight[priority]);
    text->AppendPrintf(
        u"ElapsedWaitTime: <c=#c0ffc0>%0.2f</c>\n"
        u"FramesPerSecond: <c=#c0ffc0>%d</c>\n"
        u"ContextFlags: <c=#c0ffc0>%d</c>",
        static_cast<double>(m_elapsed) / 1000.0, extra.framesPerSecond, extra.contextFlags);
}
