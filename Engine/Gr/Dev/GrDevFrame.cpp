// Recording, the deferred release of what recorded commands name, the
// frame and sub-frame protocol, pending changes and the end of frame.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex.h"

// ---- Recording -----------------------------------------------------------------------

void* CGrDevice::AllocCommand(uint32_t size) {
    // Sizes in whole 4-byte words keep each record's offset a multiple of 4.
    ASSERT(size >= sizeof(DdiCmd) && !(size & 3));
    const uint32_t at = m_commands.Count();
    // New bytes of the array are zeros.
    m_commands.SetCount(at + size);
    // Read after SetCount, which may move the storage. For the same reason a record's pointer must
    // not be used after another AllocCommand.
    uint8_t* record = m_commands.Data() + at;
    reinterpret_cast<DdiCmd*>(record)->size = size;
    return record;
}

void CGrDevice::SubmitCommands() {
    if (!m_commands.Count())
        return;
    DdiSubmit(m_commands.Data(), m_commands.Count());
    m_commands.SetCount(0);
}

void CGrDevice::SubmitBehindCommands(const void* record, uint32_t size) {
    // The copy also overwrites the size word AllocCommand wrote, so the caller's record must carry
    // its own.
    std::memcpy(AllocCommand(size), record, size);
    SubmitCommands();
}

uint32_t CGrDevice::ExecuteCommand() {
    const uint32_t result = DdiExecute(m_commands.Count(), m_commands.Data());
    // Emptied whatever the result, so a record that failed is not sent again with the next submit.
    m_commands.SetCount(0);
    return result;
}

void* IGrDeviceAllocCommand(uint32_t size) { return IGrDeviceGet()->AllocCommand(size); }
void IGrDeviceSubmitCommands() { IGrDeviceGet()->SubmitCommands(); }
uint32_t IGrDeviceExecuteCommand() { return IGrDeviceGet()->ExecuteCommand(); }

// ---- Deferred release --------------------------------------------------------------------

void IGrDeviceHoldReference(CGrHandle* object) {
    if (!object)
        return;
    // Paired with the Release in IGrDeviceReleaseDeferred. An object held twice is listed twice
    // and released twice.
    object->AddRef();
    IGrDeviceGet()->m_deferred.Add(object);
}

void IGrDeviceReleaseDeferred() {
    CGrDevice* device = IGrDeviceGet();
    const GrRenderHooks& hooks = GrDeviceGetRenderHooks();
    // The occlusion resolve's worker may still read the objects.
    if ((hooks.umbraIsResolving && hooks.umbraIsResolving()) || device->m_releasing)
        return;
    // A Release below may lead back into this function; the flag makes that inner call return
    // before it touches the list.
    device->m_releasing = true;
    // Count is read again on each turn, so an object added by a Release during the loop is
    // released too, before the list is emptied.
    for (unsigned i = 0; i < device->m_deferred.Count(); ++i)
        device->m_deferred[i]->Release();
    device->m_deferred.SetCount(0);
    device->m_releasing = false;
}

void IGrDeviceReleaseDdiObject(uint32_t kind, uint32_t id) {
    // Read directly because IGrDeviceGet asserts a device, while a release without one is allowed
    // here and does nothing.
    CGrDevice* device = s_activeDevice;
    if (!device)
        return;
    DdiCmdReleaseObject* cmd = static_cast<DdiCmdReleaseObject*>(device->AllocCommand(sizeof(DdiCmdReleaseObject)));
    cmd->header.type = DDI_CMD_RELEASE_OBJECT;
    cmd->kind = kind;
    cmd->id = id;
    device->SubmitCommands();
}

// ---- Frames and pending changes -------------------------------------------------------

bool CGrDevice::ApplyPendingChanges() {
    if (!m_pendingChanges)
        return true;
    // The flush comes before the release, since the held references protect objects that recorded
    // commands still name.
    DdiFlush();
    IGrDeviceReleaseDeferred();
    DdiCmdWord* cmd = static_cast<DdiCmdWord*>(AllocCommand(sizeof(DdiCmdWord)));
    cmd->header.type = DDI_CMD_APPLY_SETTINGS;
    cmd->value = m_pendingChanges;
    // On failure the mask is kept, so the next call sends the same changes again. It starts with
    // all bits set, so the first call sends everything.
    if (ExecuteCommand() != DDI_RESULT_OK)
        return false;
    m_pendingChanges = 0;
    return true;
}

void CGrDevice::BeginSubFrame() {
    // Set even when a sub-frame is already open. EndSubFrame leaves it set; GrDeviceEndFrame
    // clears it.
    m_inFrame = true;
    if (m_inSubFrame)
        return;
    if (m_pendingChanges) {
        DdiFlush();
        IGrDeviceReleaseDeferred();
        ApplyPendingChanges();
    }
    m_inSubFrame = true;
}

void CGrDevice::EndSubFrame() {
    ASSERT(InSubFrame());
    m_inSubFrame = false;
}

void GrDeviceFlush() {
    CGrDevice* device = IGrDeviceGet();
    // Opening a sub-frame first satisfies the assertion in EndSubFrame and applies pending changes
    // on the way. Afterwards no sub-frame is open, but the frame still is.
    if (!device->InSubFrame())
        device->BeginSubFrame();
    device->EndSubFrame();
    DdiFlush();
    IGrDeviceReleaseDeferred();
}

bool GrDeviceApplySettings() {
    CGrDevice* device = s_activeDevice;
    if (!device)
        return false;
    GrDeviceFlush();
    // If the flush had to open a sub-frame, the changes may already be applied and this returns
    // true at once. If one was open, they are still pending and are sent here.
    return device->ApplyPendingChanges();
}

uint32_t GrDeviceReset() {
    CGrDevice* device = IGrDeviceGet();
    DdiFlush();
    IGrDeviceReleaseDeferred();
    // ExecuteCommand expects a single record in the buffer, so the reset is recorded only after
    // the flush and release.
    static_cast<DdiCmd*>(device->AllocCommand(sizeof(DdiCmd)))->type = DDI_CMD_RESET;
    return device->ExecuteCommand();
}

uint32_t GrDeviceMinimize() {
    CGrDevice* device = IGrDeviceGet();
    // Sends the changes without the flush and release of ApplyPendingChanges. If that fails, the
    // mask is kept and the window is minimized all the same.
    if (device->m_pendingChanges) {
        DdiCmdWord* apply = static_cast<DdiCmdWord*>(device->AllocCommand(sizeof(DdiCmdWord)));
        apply->header.type = DDI_CMD_APPLY_SETTINGS;
        apply->value = device->m_pendingChanges;
        if (device->ExecuteCommand() == DDI_RESULT_OK)
            device->m_pendingChanges = 0;
    }
    static_cast<DdiCmd*>(device->AllocCommand(sizeof(DdiCmd)))->type = DDI_CMD_MINIMIZE;
    return device->ExecuteCommand();
}

uint32_t GrDeviceGetWindow() {
    CGrDevice* device = IGrDeviceGet();
    device->ApplyPendingChanges();
    uint32_t window = 0;
    DdiCmdGetWindow* cmd = static_cast<DdiCmdGetWindow*>(device->AllocCommand(sizeof(DdiCmdGetWindow)));
    cmd->header.type = DDI_CMD_GET_WINDOW;
    // The record carries the address of a local, so the driver must have run it before this
    // function returns; hence the flush below. If nothing is written, the result is 0.
    cmd->window = &window;
    device->SubmitCommands();
    DdiFlush();
    IGrDeviceReleaseDeferred();
    return window;
}

void GrDeviceFlashWindow() { DxFlashWindow(GrDeviceGetWindow()); }
void GrDeviceRaiseWindow() { DxRaiseWindow(GrDeviceGetWindow()); }

uint32_t GrDeviceImeCommand(uint32_t command, uintptr_t pointer, uint32_t value) {
    CGrDevice* device = IGrDeviceGet();
    ASSERTMSG(!device->InSubFrame(), "!s_activeDevice->InSubFrame()");
    DdiCmdIme* cmd = static_cast<DdiCmdIme*>(device->AllocCommand(sizeof(DdiCmdIme)));
    cmd->header.type = DDI_CMD_IME;
    cmd->command = command;
    cmd->a = pointer;
    cmd->b = value;
    return device->ExecuteCommand();
}

void GrDeviceYieldToDesktop() {
    CGrDevice* device = IGrDeviceGet();
    // Desktop windows show over a window, not over full screen.
    if (device->m_mode == GR_MODE_FULLSCREEN)
        GrDeviceMinimize();
}

// ---- End of frame --------------------------------------------------------------------------

namespace {

void SampleFrameTime(CGrDevice* device) {
    if (!device->m_frameGraph)
        return;
    const FileTime now = TimeGetFileTimeUtc();
    // File times count units of 100 ns, 10000 to the millisecond: a difference of 166667 gives
    // about 16.67 ms. The smoothing takes seconds, so it gets 0.01667, and its result is turned
    // back into milliseconds for the graph.
    const float rawMs = static_cast<float>(static_cast<double>(now - device->m_lastFrameTime) / 10000.0);
    const float shown = GrDeviceSmoothFrameTime(&device->m_smoothing, rawMs / 1000.0f);
    device->m_lastFrameTime = now;
    device->m_frameGraph->AddSample(rawMs, shown * 1000.0f);
}

void UnbindStages(CGrDevice* device) {
    for (uint32_t stage = 0; stage < GR_TEXTURE_STAGES; ++stage) {
        if (GrTexture* texture = device->m_stages[stage]) {
            // The hold adds its reference before the stage's own is dropped, so the texture
            // outlives recorded commands that name it.
            IGrDeviceHoldReference(texture);
            texture->Release();
            device->m_stages[stage] = nullptr;
        }
        // Only type and slot are filled in; the rest stays zero from AllocCommand, so no texture
        // is named. The command is sent for empty stages too.
        DdiCmdSetTexture* cmd = static_cast<DdiCmdSetTexture*>(device->AllocCommand(sizeof(DdiCmdSetTexture)));
        cmd->header.type = DDI_CMD_SET_TEXTURE;
        cmd->slot = stage;
        device->SubmitCommands();
    }
    for (uint32_t slot = 0; slot < GR_VERTEX_TEXTURE_SLOTS; ++slot) {
        // The same value the slots have in a new device.
        device->m_vertexSlots[slot] = -2;
        DdiCmdSetTexture* cmd = static_cast<DdiCmdSetTexture*>(device->AllocCommand(sizeof(DdiCmdSetTexture)));
        cmd->header.type = DDI_CMD_SET_VERTEX_TEXTURE;
        cmd->slot = slot;
        device->SubmitCommands();
    }
}

}  // namespace

void GrDeviceEndFrame() {
    CGrDevice* device = IGrDeviceGet();
    const GrSceneHooks& scene = GrDeviceGetSceneHooks();
    const GrRenderHooks& render = GrDeviceGetRenderHooks();
    GR_HOOK(scene, modelEndFrame);
    const uint32_t nowMs = TimeGetMs();
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    GR_HOOK(scene, cloudFrameTiming, nowMs - device->m_lastFrameMs);
    device->m_lastFrameMs = nowMs;
    // A frame that drew nothing still gets a sub-frame here, which applies pending changes and
    // sets the flag asserted next.
    if (!device->InSubFrame())
        device->BeginSubFrame();
    ASSERT(device->InFrame());
    GR_HOOK(render, umbraFrameStats);
    SampleFrameTime(device);
    // Moves the stages' references to the deferred list, so that the release after the present can
    // already drop them.
    UnbindStages(device);
    DdiCmdWord* present = static_cast<DdiCmdWord*>(device->AllocCommand(sizeof(DdiCmdWord)));
    present->header.type = DDI_CMD_PRESENT;
    // The driver skips presenting a frame during which the device was reset.
    present->value = device->m_resetPending ? 1 : 0;
    // Cleared once copied into the record, so a reset marks one present only.
    device->m_resetPending = false;
    device->SubmitCommands();
    // Once the driver has run the frame's records (at once without a render
    // thread), what the frame held for them goes: a frame of play need not
    // reach a flush, and the list would grow by every frame's draws.
    if (DdiIsDrained())
        IGrDeviceReleaseDeferred();
    GrPerfBeginTask("GrPresent");
    if (device->InSubFrame())
        device->EndSubFrame();
    device->m_inFrame = false;
    GrPerfEndTask();
    // The frame and sub-frame are closed by now, so the hooks from here on run with InFrame and
    // InSubFrame false unless one of them opens a new one.
    GR_HOOK(render, visFrameEnd);
    GR_HOOK(scene, cameraFrameCounter);
    GR_HOOK(render, fontFrame);
    GR_HOOK(render, texturePendingCounter);
    GrPerfBeginTask("GrCheckPending");
    GR_HOOK(render, materialAdvanceLoads);
    if (DxContext* context = DdiGetContext())
        DxFramePump(context);
    GrPerfEndTask();
    GR_HOOK(render, fontRampAge);
    GrPerfEndFrame();
    GR_HOOK(render, materialPurgeShaders, false);
}
