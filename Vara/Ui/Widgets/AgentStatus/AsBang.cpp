// The floater drawing operations.

#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Services/File3/FileId.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/World/Marker/MkrCliContext.h"

namespace Ui::AgentStatus {

// Draws floater art as textured quads and runs the marker bang, a frame that shows one agent's
// marker. The bang keeps only an agent id and looks its marker up afresh whenever it needs it.
// Each update message steps a fade towards shown or hidden and invalidates the frame, and the
// content message then draws with that fade as alpha. In task-region mode the progress picks
// between the marker's own art and a filled and an unfilled piece. The scale, opacity and edge
// functions are plain calculations without state.
void AsDrawArt(uint32_t frameId, uint32_t layer, const Rect2f& model, const Rect2f& texture, uint32_t color,
               uint32_t fileId, Coord2f dims) {
    // Written as negated comparisons so that NaN edges are rejected along with empty and inverted
    // rectangles.
    if (!(model.x1 > model.x0) || !(model.y1 > model.y0))
        return;
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(model);
    params.SetColor(color);
    params.SetTextureRects(texture);
    params.materialDims = dims;
    CtlArtAddQuad(frameId, &params, AS_ART_KIND, &fileId, 1);
}

void AsDrawArtWhole(uint32_t frameId, uint32_t layer, const Rect2f& model, uint32_t color, uint32_t fileId,
                    Coord2f dims) {
    AsDrawArt(frameId, layer, model, Rect2f{0, 0, 1, 1}, color, fileId, dims);
}

// Cuts model and texture by the same fraction from the left edge, so the art is uncovered rather
// than squeezed. A model 0 to 200 wide with texture 0 to 0.5 at fraction 0.25 draws 0 to 50 from
// texture 0 to 0.125.
void AsDrawMeterFill(uint32_t frameId, uint32_t layer, const Rect2f& model, const Rect2f& texture, uint32_t color,
                     uint32_t fileId, Coord2f dims, float fraction) {
    if (!(fraction > 0))
        return;
    fraction = std::min(fraction, 1.0f);
    const Rect2f part{model.x0, model.y0, model.x0 + (model.x1 - model.x0) * fraction, model.y1};
    const Rect2f tex{texture.x0, texture.y0, texture.x0 + (texture.x1 - texture.x0) * fraction, texture.y1};
    AsDrawArt(frameId, layer, part, tex, color, fileId, dims);
}

// The frame comes back unchanged; content, in the units of dims, only sets the texture part.
// Content x from 32 to 96 in dims of 128 gives 0.25 to 0.75. With a texture to fill, dims must be
// non-zero on both axes.
Rect2f AsArtModelRect(const Rect2f& frame, const Rect2f& content, Coord2f dims, Rect2f* texture) {
    if (texture)
        *texture = Rect2f{content.x0 / dims.x, content.y0 / dims.y, content.x1 / dims.x, content.y1 / dims.y};
    return frame;
}

// ---- the marker bangs ----

namespace {

constexpr float AS_BANG_FADE_SECONDS = 0.5f;
// The depth at which a bang has its native size.
constexpr float AS_BANG_NATIVE_DEPTH = 240.0f;
constexpr float AS_BANG_EDGE_RADIUS = 5.0f;

}  // namespace

// Depth counts at three quarters of its distance from the native depth, which softens the change
// of size: 240 gives 1, 480 gives 240 / 420 or about 0.57, and 0 gives 240 / 60 = 4.
float AsBangScale(float depth) {
    const float z = (depth - AS_BANG_NATIVE_DEPTH) * 0.75f + AS_BANG_NATIVE_DEPTH;
    const float k = AS_BANG_NATIVE_DEPTH / std::max(z, 0.01f);
    // A NaN depth passes through the max above and would pass through the clamp too, so it is
    // caught here and gets the smallest scale.
    return std::isfinite(k) ? std::clamp(k, 0.3f, 10.0f) : 0.3f;
}

// Opaque up to scale 1.3, half at 1.95 and gone from 2.6 on, so a bang that grows large fades out.
float AsBangOpacity(float scale) { return std::clamp(1 - (scale - 1.3f) / 1.3f, 0.0f, 1.0f); }

Coord2f AsBangClampPoint(Coord2f point, float depth) {
    const float length2 = point.x * point.x + point.y * point.y;
    // A negative depth puts even an inner point on the circle: (0.3, 0.4) becomes (3, 4). The
    // origin has no direction and stays put, which also avoids dividing by zero.
    if ((depth < 0 || length2 > AS_BANG_EDGE_RADIUS * AS_BANG_EDGE_RADIUS) && length2 > 0) {
        const float scale = AS_BANG_EDGE_RADIUS / std::sqrt(length2);
        point = Coord2f{point.x * scale, point.y * scale};
    }
    return point;
}

// Progress moves the boundary only between 66/128 and 111/128 of the height; at height 128, 50
// percent gives 88.5.
float AsBangFillBoundary(float height, uint32_t progress) {
    return height * (66.0f + 45.0f * static_cast<float>(progress) / 100.0f) / 128.0f;
}

bool AsAgentHasMarker(uint32_t agentId) {
    const MarkerClient::CContext* markers = MarkerClientContext();
    return markers && agentId && markers->GetAgentMarker(agentId);
}

// Returns 0 when there is no marker, definition or path; Draw takes 0 as nothing to draw.
uint32_t AsBangFile(const MarkerClient::CMarker* marker) {
    const MarkerClient::MarkerDef* def = marker ? marker->GetMarkerDef() : nullptr;
    if (!def || !def->fileBang || !*def->fileBang)
        return 0;
    return FileConvertPathToId(def->fileBang, nullptr);
}

MarkerClient::CMarker* CAsBang::GetMarker() const {
    MarkerClient::CContext* markers = MarkerClientContext();
    return markers && m_agent ? markers->GetAgentBang(m_agent) : nullptr;
}

float CAsBang::FadeTarget() const {
    const MarkerClient::CMarker* marker = GetMarker();
    if (!marker || !marker->GetMarkerDef())
        return 0;
    AsAgentFacts controlled;
    // The level hides the bang only when the controlled agent's facts are available and it is a
    // player. Level 9 against a minimum of 10 fades it out; level 10 keeps it.
    if (AsControlledFacts(&controlled) && controlled.isPlayer && controlled.level < marker->GetMarkerDef()->minLevel)
        return 0;
    return 1;
}

void CAsBang::SetProgress(uint32_t percent) {
    percent = std::min(percent, 100u);
    if (percent != m_progress) {
        m_progress = percent;
        FrameInvalidate(m_frameId);
    }
}

void CAsBang::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void CAsBang::OnDestroy() { CtlArtForget(m_frameId); }

void CAsBang::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = AS_BANG_DIMS; }

void CAsBang::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case AS_BANG_MSG_GET_MARKER:
        ASSERTMSG(out, "marker");
        if (out)
            *static_cast<MarkerClient::CMarker**>(out) = GetMarker();
        break;
    case AS_BANG_MSG_SET_MARKER: {
        const auto* marker = static_cast<const MarkerClient::CMarker*>(in);
        // A null marker clears the agent, so the next draw shows nothing at once instead of
        // fading, since Draw needs a marker. The fade value itself carries over to the next
        // marker.
        m_agent = marker ? marker->GetAgentId() : 0;
        FrameInvalidate(m_frameId);
        break;
    }
    default: ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'"); break;
    }
}

void CAsBang::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_UPDATE: {
        const float seconds = in ? *static_cast<const float*>(in) : 0.0f;
        SpringTween::Step(AS_BANG_FADE_SECONDS, seconds, FadeTarget(), &m_fade, &m_velocity);
        m_fade = std::clamp(m_fade, 0.0f, 1.0f);
        FrameInvalidate(m_frameId);
        break;
    }
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    default: break;
    }
}

void CAsBang::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    const MarkerClient::CMarker* marker = GetMarker();
    const uint32_t file = AsBangFile(marker);
    if (!(m_fade > 0) || !marker || !marker->GetMarkerDef())
        return;
    const uint32_t alpha = static_cast<uint32_t>(std::lround(std::clamp(m_fade, 0.0f, 1.0f) * 255));
    const bool ownColor = (marker->GetMarkerDef()->flags & AS_BANG_DEF_FLAG_COLOR) != 0;
    // The fade replaces the colour's own alpha: 0xFF204060 at fade 0.5 becomes 0x80204060.
    const uint32_t color = ((ownColor ? marker->GetColor() : 0xFFFFFFFFu) & 0x00FFFFFF) | alpha << 24;
    const Rect2f model = rect;
    if (!m_taskRegion || m_progress >= 100) {
        if (file)
            AsDrawArtWhole(m_frameId, 0, model, color, file, AS_BANG_DIMS);
        return;
    }
    // The fill rises from the bottom (y grows upward): the filled art up
    // to the boundary, the unfilled art above it.
    const float h = model.y1 - model.y0;
    if (!(h > 0))
        return;
    // Without this case the boundary formula would show the lower 66/128 as filled at zero
    // progress.
    if (m_progress == 0) {
        AsDrawArtWhole(m_frameId, 0, model, color, AS_BANG_EMPTY_FILE, AS_BANG_DIMS);
        return;
    }
    const float s = AsBangFillBoundary(h, m_progress);
    // Texture y runs downward while model y runs upward, hence 1 - s / h. At height 128 and 50
    // percent, the filled art covers the bottom 88.5 with texture y from about 0.31 to 1, and the
    // unfilled art takes the rest, so the two meet without a shift.
    AsDrawArt(m_frameId, 1, Rect2f{model.x0, model.y0, model.x1, model.y0 + s}, Rect2f{0, 1 - s / h, 1, 1}, color,
              AS_BANG_FILL_FILE, AS_BANG_DIMS);
    AsDrawArt(m_frameId, 0, Rect2f{model.x0, model.y0 + s, model.x1, model.y1}, Rect2f{0, 0, 1, 1 - s / h}, color,
              AS_BANG_EMPTY_FILE, AS_BANG_DIMS);
}

void AsBangProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsBang>::Proc(hdr, in, out); }

void AsBangTaskRegionProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsBangTaskRegion>::Proc(hdr, in, out);
}

}  // namespace Ui::AgentStatus
