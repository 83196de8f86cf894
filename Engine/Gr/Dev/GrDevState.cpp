// The state operations of the front end: textures, clears, render targets,
// viewport, clip planes and the other recorded settings, copies and the
// read-back.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/GrDebug.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

namespace {

// A record of the fixed-size kind T, zeroed, with its size and type, built
// by the caller and handed on with CGrDevice::SubmitRecord.
template <class T>
T NewRecord(uint32_t type) {
    // Cleared as raw memory so that padding bytes are zero too, not just the fields. T must
    // therefore be a plain record without constructors that matter.
    T cmd;
    std::memset(&cmd, 0, sizeof(cmd));
    cmd.header.size = static_cast<uint32_t>(sizeof(T));
    cmd.header.type = type;
    return cmd;
}

// Builds the record in place in the command memory, with extra bytes behind it for a payload. Only
// the type is filled in here, so the caller sets the other fields and then calls SubmitCommands.
template <class T>
T* Record(CGrDevice* device, uint32_t type, uint32_t extra = 0) {
    T* cmd = static_cast<T*>(device->AllocCommand(static_cast<uint32_t>(sizeof(T)) + extra));
    cmd->header.type = type;
    return cmd;
}

CDxTexture* DeviceTexture(GrTexture* texture) { return texture ? GrTextureGetDeviceTexture(texture) : nullptr; }

// Null maps to -1, which lets a cached slot tell "no texture" from a bound one by comparing ids
// alone.
int32_t DriverId(GrTexture* texture) { return texture ? static_cast<int32_t>(GrTextureGetId(texture)) : -1; }

// A mode index outside the tables falls back to the windowed mode. The defined bits are not
// consulted, so a size never set comes back as whatever the table holds.
void BackBufferSize(CGrDevice* device, uint32_t size[2]) {
    const uint32_t mode = device->m_mode < GR_MODES ? device->m_mode : GR_MODE_WINDOWED;
    size[0] = static_cast<uint32_t>(device->m_metrics[mode][GR_METRIC_WIDTH].load(std::memory_order_relaxed));
    size[1] = static_cast<uint32_t>(device->m_metrics[mode][GR_METRIC_HEIGHT].load(std::memory_order_relaxed));
}

// For commands that carry pointers to the caller's memory: the flush has to finish before that
// memory may go out of scope. The deferred references are let go only after it.
void SubmitAndWait(CGrDevice* device) {
    device->SubmitCommands();
    DdiFlush();
    IGrDeviceReleaseDeferred();
}

}  // namespace

// ---- Textures ---------------------------------------------------------------------------

void CGrDevice::SetTextureStage(GrTexture* texture, uint32_t stage) {
    ASSERT(stage < GR_TEXTURE_STAGES);
    // Binding what is already bound records nothing and leaves the reference counts alone.
    if (DriverId(texture) == DriverId(m_stages[stage]))
        return;
    // The stage owns one reference to its texture. The new one is taken before the old one is
    // dropped.
    if (texture)
        texture->AddRef();
    if (GrTexture* old = m_stages[stage]) {
        // Held before the release, so that the stage's reference is not the last one while
        // commands recorded earlier may still name the old texture.
        IGrDeviceHoldReference(old);
        old->Release();
    }
    m_stages[stage] = texture;
    DdiCmdSetTexture cmd = NewRecord<DdiCmdSetTexture>(DDI_CMD_SET_TEXTURE);
    cmd.texture = DeviceTexture(texture);
    cmd.slot = stage;
    SubmitRecord(&cmd, sizeof(cmd));
}

void GrDeviceSetTexture(GrTexture* texture, uint32_t stage) { IGrDeviceGet()->SetTextureStage(texture, stage); }

// The slots remember only the id and own no reference, unlike the texture stages, so the texture
// is held for the recorded command instead.
void GrDeviceSetVertexTexture(GrTexture* texture, uint32_t slot) {
    CGrDevice* device = IGrDeviceGet();
    ASSERT(slot < GR_VERTEX_TEXTURE_SLOTS);
    const int32_t id = DriverId(texture);
    if (device->m_vertexSlots[slot] == id)
        return;
    device->m_vertexSlots[slot] = id;
    DdiCmdSetTexture cmd = NewRecord<DdiCmdSetTexture>(DDI_CMD_SET_VERTEX_TEXTURE);
    cmd.texture = DeviceTexture(texture);
    cmd.slot = slot;
    IGrDeviceHoldReference(texture);
    device->SubmitRecord(&cmd, sizeof(cmd));
}

// The texture is built on first use and kept in the device. Without a build hook and without a
// texture, stage 3 keeps what it had.
void CGrDevice::BindWhiteTexture() {
    const GrSceneHooks& scene = GrDeviceGetSceneHooks();
    if (!m_whiteTexture && scene.buildColorTexture)
        m_whiteTexture = scene.buildColorTexture(0xFFFFFFFF);
    if (m_whiteTexture)
        SetTextureStage(m_whiteTexture, 3);
}

// Works like BindWhiteTexture and shares stage 3 with it, so whichever is bound last wins.
void CGrDevice::BindLuminanceTexture() {
    const GrSceneHooks& scene = GrDeviceGetSceneHooks();
    if (!m_luminanceTexture && scene.buildTexture)
        m_luminanceTexture = scene.buildTexture(256, 256, GR_FORMAT_L_8);
    if (m_luminanceTexture)
        SetTextureStage(m_luminanceTexture, 3);
}

// ---- Clears and targets ----------------------------------------------------------------

void CGrDevice::RecordClear(uint32_t flags, uint32_t value) {
    DdiCmdClear cmd = NewRecord<DdiCmdClear>(DDI_CMD_CLEAR);
    cmd.flags = flags;
    cmd.color = value;
    SubmitRecord(&cmd, sizeof(cmd));
}

// A null value clears with 0. The debug hook and then the debug layer may change both flags and
// colour, and the record takes what they leave.
void GrDeviceClear(uint32_t flags, const uint32_t* value) {
    CGrDevice* device = IGrDeviceGet();
    device->BeginSubFrame();
    uint32_t color = value ? *value : 0;
    if (const auto debugClear = GrDeviceGetRenderHooks().debugClear)
        debugClear(&flags, &color);
    GrDebugAdjustClear(device->m_debugLayers[0], &flags, &color);
    device->RecordClear(flags, color);
}

void CGrDevice::SetRenderTargets(uint32_t count, GrTexture* const* textures, GrTexture* depth, bool useDepth) {
    // Applied first because the changes may alter the back buffer size, which is read next from
    // the metric tables.
    if (m_pendingChanges)
        ApplyPendingChanges();
    uint32_t backBuffer[2];
    BackBufferSize(this, backBuffer);
    // The first texture alone sets the target size. With no colour target, or a null first one,
    // the back buffer's size is used, even when a depth texture is given.
    if (count && textures[0])
        GrTextureGetDimsOr(m_targetSize, textures[0], backBuffer);
    else
        std::memcpy(m_targetSize, backBuffer, sizeof(m_targetSize));
    ASSERTMSG(count <= 4, "count <= arrsize(cmd->texture)");
    DdiCmdSetRenderTargets* cmd = Record<DdiCmdSetRenderTargets>(this, DDI_CMD_SET_RENDER_TARGETS);
    cmd->count = count;
    for (uint32_t i = 0; i < count && i < 4; ++i)
        cmd->texture[i] = DeviceTexture(textures[i]);
    cmd->depth = DeviceTexture(depth);
    cmd->useDepth = useDepth ? 1 : 0;
    SubmitCommands();
    // The record holds bare device textures, so each target and the depth texture is held while
    // the command may still need it.
    for (uint32_t i = 0; i < count && i < 4; ++i)
        IGrDeviceHoldReference(textures[i]);
    IGrDeviceHoldReference(depth);
}

void GrDeviceSetRenderTarget(GrTexture* texture, bool useDepthBuffer) {
    CGrDevice* device = IGrDeviceGet();
    ASSERTMSG(texture || useDepthBuffer, "texture || useDepthBuffer");
    device->SetRenderTargets(1, &texture, nullptr, useDepthBuffer);
    device->BeginSubFrame();
    // Null means the back buffer, for which the sub-frame is closed again at once. For a texture
    // it stays open, and a later call has to end it.
    if (!texture)
        device->EndSubFrame();
}

void GrDeviceSetRenderTargets(uint32_t count, GrTexture* const* textures) {
    CGrDevice* device = IGrDeviceGet();
    ASSERT(count);
    device->SetRenderTargets(count, textures, nullptr, false);
    device->BeginSubFrame();
}

void GrDeviceSetRenderTargetsDepth(uint32_t count, GrTexture* const* textures, GrTexture* depth) {
    CGrDevice* device = IGrDeviceGet();
    // A count of 0 is allowed here with a depth texture, for depth-only rendering.
    ASSERTMSG(count || depth, "count || depth");
    device->SetRenderTargets(count, textures, depth, true);
    device->BeginSubFrame();
}

// While either stored dimension is zero, as before any target has a size, the back buffer's size
// stands in.
void GrDeviceGetTargetSize(uint32_t size[2]) {
    CGrDevice* device = IGrDeviceGet();
    if (device->m_targetSize[0] && device->m_targetSize[1]) {
        size[0] = device->m_targetSize[0];
        size[1] = device->m_targetSize[1];
        return;
    }
    BackBufferSize(device, size);
}

float GrDeviceGetAspect() {
    uint32_t size[2];
    GrDeviceGetTargetSize(size);
    // 1920 by 1080 gives about 1.78. A zero dimension gives 1.0, so that callers never divide by
    // zero or get a zero aspect.
    return size[0] && size[1] ? static_cast<float>(size[0]) / static_cast<float>(size[1]) : 1.0f;
}

// ---- Viewport, planes and other settings ----------------------------------------------

void GrDeviceSetViewport(float x0, float y0, float x1, float y1) {
    CGrDevice* device = IGrDeviceGet();
    ASSERTMSG(x0 >= 0, "viewport.x0 >= 0");
    ASSERTMSG(y0 >= 0, "viewport.y0 >= 0");
    ASSERTMSG(x1 >= x0, "viewport.x1 >= viewport.x0");
    ASSERTMSG(y1 >= y0, "viewport.y1 >= viewport.y0");
    ASSERTMSG(x1 <= 1, "viewport.x1 <= 1");
    ASSERTMSG(y1 <= 1, "viewport.y1 <= 1");
    DdiCmdViewport cmd = NewRecord<DdiCmdViewport>(DDI_CMD_SET_VIEWPORT);
    cmd.x0 = x0;
    cmd.y0 = y0;
    cmd.x1 = x1;
    cmd.y1 = y1;
    // Inside a frame the driver is told to apply the viewport right away.
    cmd.apply = device->InFrame() ? 1 : 0;
    // Outside a frame the driver applies it with the next settings.
    if (!device->InFrame())
        device->m_pendingChanges |= GR_PENDING_VIEWPORT;
    device->SubmitRecord(&cmd, sizeof(cmd));
}

// The planes are kept in the device as well as sent, so they outlive the command. A count of 0
// stores and sends no planes, which turns clipping off.
void CGrDevice::SetClipPlanes(uint32_t count, const float (*planes)[4]) {
    ASSERTMSG(count <= GR_MAX_CLIP_PLANES, "count <= GR_MAX_CLIP_PLANES");
    m_clipPlaneCount = count;
    std::memcpy(m_clipPlanes, planes, count * sizeof(m_clipPlanes[0]));
    // A plane is four floats, 16 bytes, placed directly behind the fixed record: six planes ask
    // for 96 extra bytes.
    DdiCmdSetClipPlanes* cmd = Record<DdiCmdSetClipPlanes>(this, DDI_CMD_SET_CLIP_PLANES, count * 16);
    cmd->apply = InFrame() ? 1 : 0;
    cmd->count = count;
    std::memcpy(cmd + 1, planes, count * 16);
    // Outside a frame the record is marked as not to be applied yet, and the pending bit brings
    // the planes in with the next settings.
    if (!InFrame())
        m_pendingChanges |= GR_PENDING_CLIP_PLANES;
    SubmitCommands();
}

void GrDeviceSetClipPlanes(uint32_t count, const float (*planes)[4]) { IGrDeviceGet()->SetClipPlanes(count, planes); }

// Sent as given, with no range check, and unlike the viewport it sets no pending bit outside a
// frame.
void GrDeviceSetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    CGrDevice* device = IGrDeviceGet();
    DdiCmdScissor cmd = NewRecord<DdiCmdScissor>(DDI_CMD_SET_SCISSOR);
    cmd.left = left;
    cmd.top = top;
    cmd.right = right;
    cmd.bottom = bottom;
    device->SubmitRecord(&cmd, sizeof(cmd));
}

void GrDeviceSetDepthBias(float value) {
    CGrDevice* device = IGrDeviceGet();
    DdiCmdFloat cmd = NewRecord<DdiCmdFloat>(DDI_CMD_SET_DEPTH_BIAS);
    cmd.value = value;
    device->SubmitRecord(&cmd, sizeof(cmd));
}

void GrDeviceSetShaderConstant(uint32_t token, const float value[4]) {
    IGrDeviceGet();
    DdiCmdShaderConstant cmd = {};
    cmd.header = {sizeof(cmd), DDI_CMD_SET_SHADER_CONSTANT};
    std::memcpy(cmd.value, value, sizeof(cmd.value));
    cmd.token = token;
    // Goes straight to the driver interface instead of through the device's SubmitRecord, so the
    // size in the header is filled in by hand above.
    DdiSubmit(&cmd, sizeof(cmd));
}

// Only the set field is written; 0 tells the driver that the other fields carry nothing.
void GrDeviceClearMappingParams() {
    CGrDevice* device = IGrDeviceGet();
    Record<DdiCmdMappingParams>(device, DDI_CMD_SET_MAPPING_PARAMS)->set = 0;
    device->SubmitCommands();
}

void GrDeviceSetMappingParams(const float a[4], const float b[4], const float c[4], const float p[2],
                              const float q[2], float r) {
    CGrDevice* device = IGrDeviceGet();
    DdiCmdMappingParams* cmd = Record<DdiCmdMappingParams>(device, DDI_CMD_SET_MAPPING_PARAMS);
    cmd->set = 1;
    std::memcpy(cmd->a, a, sizeof(cmd->a));
    std::memcpy(cmd->b, b, sizeof(cmd->b));
    std::memcpy(cmd->c, c, sizeof(cmd->c));
    // Six values from two pairs: p, then q, then p once more.
    const float ranges[6] = {p[0], p[1], q[0], q[1], p[0], p[1]};
    std::memcpy(cmd->range, ranges, sizeof(ranges));
    cmd->s = r;
    device->SubmitCommands();
}

// The floats travel as raw bits, not converted to integers: 1.0 is sent as 0x3F800000. The driver
// side must read them back as floats.
void GrDeviceCommandCameraPosition(const float position[3]) {
    uint32_t bits[3];
    std::memcpy(bits, position, sizeof(bits));
    GrDeviceSetDriverTriple(bits[0], bits[1], bits[2]);
}

void GrDeviceSetDriverTriple(uint32_t a, uint32_t b, uint32_t c) {
    CGrDevice* device = IGrDeviceGet();
    DdiCmdTriple cmd = NewRecord<DdiCmdTriple>(DDI_CMD_SET_DRIVER_TRIPLE);
    cmd.value[0] = a;
    cmd.value[1] = b;
    cmd.value[2] = c;
    device->SubmitRecord(&cmd, sizeof(cmd));
}

void GrDeviceSetGlobalVector(const float vector[3], float scale) {
    CGrDevice* device = IGrDeviceGet();
    DdiCmdGlobalVector cmd = NewRecord<DdiCmdGlobalVector>(DDI_CMD_SET_GLOBAL_VECTOR);
    cmd.x = vector[0];
    cmd.y = vector[1];
    cmd.z = vector[2];
    cmd.scale = scale;
    device->SubmitRecord(&cmd, sizeof(cmd));
}

// The value is also remembered as a flag, which GrDeviceInstances tests. Any nonzero value counts
// as on, though the driver gets the number itself.
void CGrDevice::SetDriverSwitchA(uint32_t value) {
    m_instancing = value != 0;
    Record<DdiCmdWord>(this, DDI_CMD_SET_DRIVER_SWITCH_A)->value = value;
    SubmitCommands();
}

void GrDeviceSetInstancing(bool on) { IGrDeviceGet()->SetDriverSwitchA(on ? 1 : 0); }

// Tests the active device pointer directly, so with no device the answer is false. Both the switch
// and the capability bit are needed, and the metric is read without a refresh to keep this query
// free of side effects.
bool GrDeviceInstances() {
    return s_activeDevice && s_activeDevice->m_instancing &&
           (GrDeviceGetMetricU32(GR_METRIC_DEV_CAPS, false) & GR_DEVCAP_INSTANCING);
}

void CGrDevice::SetDriverSwitchB(uint32_t value) {
    Record<DdiCmdWord>(this, DDI_CMD_SET_DRIVER_SWITCH_B)->value = value;
    SubmitCommands();
}

void GrDeviceUseMaterial(uint32_t materialId) {
    CGrDevice* device = IGrDeviceGet();
    // The record carries only the id, so the material behind it is held until the command has been
    // used.
    IGrDeviceHoldReference(IGrIdDeref(DDI_ID_MATERIAL, materialId));
    DdiCmdWord cmd = NewRecord<DdiCmdWord>(DDI_CMD_SHADER_OP);
    cmd.value = materialId;
    device->SubmitRecord(&cmd, sizeof(cmd));
}

// Does nothing while the device is unavailable, whereas GrDeviceUseMaterial makes no such test.
void GrDeviceUseProgram(uint32_t programId) {
    if (GrDeviceIsAvailable())
        GrDeviceUseMaterial(programId);
}

// ---- Copies and read-back --------------------------------------------------------------

void CGrDevice::RecordCopySurface(GrTexture* source, GrTexture* dest) {
    // Both textures are held before the command is recorded, since the record keeps only their
    // device textures.
    IGrDeviceHoldReference(source);
    IGrDeviceHoldReference(dest);
    DdiCmdCopySurface* cmd = Record<DdiCmdCopySurface>(this, DDI_CMD_COPY_SURFACE);
    cmd->source = DeviceTexture(source);
    cmd->dest = DeviceTexture(dest);
    SubmitCommands();
}

void GrDeviceCopySurface(GrTexture* source, GrTexture* dest) { IGrDeviceGet()->RecordCopySurface(source, dest); }

void GrDeviceCopyDepth(GrTexture* restore, GrTexture* depth, GrTexture* dest, const float range[2]) {
    CGrDevice* device = IGrDeviceGet();
    IGrDeviceHoldReference(restore);
    IGrDeviceHoldReference(depth);
    IGrDeviceHoldReference(dest);
    DdiCmdCopyDepth* cmd = Record<DdiCmdCopyDepth>(device, DDI_CMD_COPY_DEPTH);
    cmd->restore = DeviceTexture(restore);
    cmd->depth = DeviceTexture(depth);
    cmd->dest = DeviceTexture(dest);
    cmd->range[0] = range[0];
    cmd->range[1] = range[1];
    device->SubmitCommands();
}

void GrDeviceReadPixels(uint32_t format, const uint32_t size[2], void* bits) {
    CGrDevice* device = IGrDeviceGet();
    ASSERT(bits);
    // Compressed formats are refused because the destination is filled as plain pixel rows.
    ASSERTMSG(!(ImgFmtClassify(format) & IMG_FMT_COMPRESSED), "!(flags & IMG_FMT_COMPRESSED)");
    // An open sub-frame is ended first, so the read command does not fall in the middle of one.
    if (device->InSubFrame())
        device->EndSubFrame();
    DdiCmdReadFrame* cmd = Record<DdiCmdReadFrame>(device, DDI_CMD_READ_FRAME);
    cmd->callback = &IGrDeviceReadPixelsCallback;
    cmd->format = format;
    cmd->dims[0] = size[0];
    cmd->dims[1] = size[1];
    // The caller's memory is written while the command runs, which is why this function waits
    // before returning.
    cmd->bits = bits;
    SubmitAndWait(device);
}

void IGrDeviceReadPixelsCallback(void* callerBits, uint32_t format, const uint32_t* dims, const void* surfaceBits,
                                 uint32_t surfaceFormat, const uint32_t* surfaceDims, int32_t surfacePitch) {
    // A missing surface, a pitch of zero or less, or an unknown surface format all count as
    // nothing read.
    if (!surfaceBits || surfacePitch <= 0 || surfaceFormat >= GR_FORMATS) {
        // Nothing read: the caller's image is cleared, as large as its format makes it.
        std::memset(callerBits, 0, static_cast<size_t>(ImgCalcFormatLevelSize(format, Coord2u{dims[0], dims[1]}, 0)));
        return;
    }
    // Copies the overlap of the two sizes: a request of 800 by 600 from a surface of 640 by 480
    // takes 640 by 480 from the top left corner. Nothing is cleared here beyond that area.
    const uint32_t width = dims[0] < surfaceDims[0] ? dims[0] : surfaceDims[0];
    const uint32_t height = dims[1] < surfaceDims[1] ? dims[1] : surfaceDims[1];
    uint8_t* dest[1] = {static_cast<uint8_t*>(callerBits)};
    const uint8_t* source[1] = {static_cast<const uint8_t*>(surfaceBits)};
    // The surface's own row pitch: a locked surface's rows may be padded.
    const uint32_t sourcePitch[1] = {static_cast<uint32_t>(surfacePitch)};
    ImgBltRect(dest, format, Coord2u{0, 0}, Coord2u{dims[0], dims[1]}, nullptr, source, surfaceFormat,
               ImgRect{0, 0, width, height}, Coord2u{surfaceDims[0], surfaceDims[1]}, sourcePitch, 1, 0, nullptr);
}

// Both results are written through the pointers when the driver runs the command, so they are
// ready once the wait ends.
void GrDeviceGetDriverVersion(uint32_t* vendorId, uint64_t* version) {
    CGrDevice* device = IGrDeviceGet();
    DdiCmdGetDriverVersion* cmd = Record<DdiCmdGetDriverVersion>(device, DDI_CMD_GET_DRIVER_VERSION);
    cmd->vendorId = vendorId;
    cmd->version = version;
    SubmitAndWait(device);
}

uint32_t GrDeviceShaderCacheLoad(const void* data, uint32_t size) {
    CGrDevice* device = IGrDeviceGet();
    // The driver writes to this local through the record, so the wait below must finish before the
    // function returns. It stays 0 if nothing is written.
    uint32_t keys = 0;
    DdiCmdShaderCacheLoad* cmd = Record<DdiCmdShaderCacheLoad>(device, DDI_CMD_SHADER_CACHE_LOAD);
    cmd->data = data;
    cmd->size = size;
    cmd->keys = &keys;
    SubmitAndWait(device);
    return keys;
}

void GrDeviceShaderCacheSave(void* pointer) {
    CGrDevice* device = IGrDeviceGet();
    Record<DdiCmdPointer>(device, DDI_CMD_SHADER_CACHE_SAVE)->pointer = pointer;
    // Waits as well, so the object behind the pointer needs to live only until this call returns.
    SubmitAndWait(device);
}
