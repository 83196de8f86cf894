// The per-frame advance of the game layer: the frame times, the step table
// walked in order, the map-loader step and the idle-screen hardware check.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/GrPerf.h"
#include "Vara/View/ViewContext.h"
#include "Vara/View/ViewTexts.h"

namespace View {

namespace {

constinit ViewStepSlot s_steps[VIEW_STEPS] = {};
constinit ViewContextSlot s_contexts[VIEW_CONTEXTS] = {};
// Set once a hardware fault was found: the check never runs again.
constinit bool s_hardwareFailed = false;
constinit ViewTaskHooks s_tasks = {GrPerfBeginTask, GrPerfEndTask};
// Grows with every change of a slot or of the task hooks: views compile
// their steps again.
constinit uint32_t s_slotVersion = 0;

// The time-out the login client reports for a load stuck in an error state.
constexpr ViewError VIEW_LOAD_TIMED_OUT = {7, 0, 0, 996};

}  // namespace

void ViewSetStepSlot(ViewStep step, ViewStepFn fn, void* self) {
    ASSERT(step < VIEW_STEPS && !VIEW_STEP_TABLE[step].viewOwn);
    if (step >= VIEW_STEPS || VIEW_STEP_TABLE[step].viewOwn)
        return;
    s_steps[step] = ViewStepSlot{fn, fn ? self : nullptr};
    ++s_slotVersion;
}

const ViewStepSlot& ViewGetStepSlot(ViewStep step) {
    ASSERT(step < VIEW_STEPS);
    return s_steps[step < VIEW_STEPS ? static_cast<uint32_t>(step) : 0u];
}

void ViewSetContextSlot(ViewContextId id, ViewLifecycleFn fn, void* self) {
    ASSERT(id < VIEW_CONTEXTS);
    if (id < VIEW_CONTEXTS)
        s_contexts[id] = ViewContextSlot{fn, fn ? self : nullptr};
}

const ViewContextSlot& ViewGetContextSlot(ViewContextId id) {
    ASSERT(id < VIEW_CONTEXTS);
    return s_contexts[id < VIEW_CONTEXTS ? static_cast<uint32_t>(id) : 0u];
}

void ViewSetTaskHooks(const ViewTaskHooks* hooks) {
    s_tasks = hooks ? *hooks : ViewTaskHooks{GrPerfBeginTask, GrPerfEndTask};
    ++s_slotVersion;
}

void ViewResetHardwareCheck() { s_hardwareFailed = false; }

void ViewClearSlots() {
    for (ViewStepSlot& slot : s_steps)
        slot = {};
    for (ViewContextSlot& slot : s_contexts)
        slot = {};
    ++s_slotVersion;
}

void CContext::ComputeFrameTimes(uint32_t elapsedMs) {
    ViewFrameTimes& t = m_times;
    t.elapsedMs = elapsedMs;
    t.realSeconds = static_cast<float>(elapsedMs) / 1000.0f;
    t.scaledSeconds = m_timeScale * t.realSeconds;
    t.scaledMs = MathRoundToUnsigned(m_timeScale * static_cast<float>(elapsedMs));
    if (m_timeScale == 0.0f) {
        // A stopped clock hands out no time at all: what the smoothing
        // still owes waits for the clock to run again.
        t.seconds = 0.0f;
        t.smoothedMs = 0;
        t.unscaledSeconds = 0.0f;
        return;
    }
    // The carry goes below zero when the smoothing has handed out more than
    // the clock gave (frames that got faster): no frame hands out less than
    // no time; what is still owed back stays in the carry, so that the time
    // handed out keeps adding up to the clock's.
    if (t.scaledSeconds < LONG_FRAME_SECONDS) {
        m_average += (t.scaledSeconds - m_average) * 0.125f;
        t.seconds = std::max(0.0f, m_average + m_carry * 0.125f);
        m_carry += t.scaledSeconds - t.seconds;
    } else {
        // A long frame is handed out whole, with what the smoothing still owed.
        const float owed = m_carry + t.scaledSeconds;
        t.seconds = std::max(0.0f, owed);
        m_carry = owed - t.seconds;
    }
    const float ms = (m_remainder + t.seconds) * 1000.0f;
    t.smoothedMs = ms > 0.0f ? static_cast<uint32_t>(std::lround(ms)) : 0;
    m_remainder += t.seconds - static_cast<float>(t.smoothedMs) / 1000.0f;
    t.unscaledSeconds = t.seconds / m_timeScale;
}

void CContext::Advance(uint32_t elapsedMs) {
    ComputeFrameTimes(elapsedMs);
    const ViewFrameTimes& t = m_times;
    // The arguments of each kind, resolved once.
    ViewStepArgs byKind[ARG_MASK + 1] = {};
    byKind[ARG_ELAPSED_MS].ms = t.elapsedMs;
    byKind[ARG_SCALED_MS].ms = t.scaledMs;
    byKind[ARG_REAL_SECONDS].a = t.realSeconds;
    byKind[ARG_SCALED_SECONDS].a = t.scaledSeconds;
    byKind[ARG_SECONDS].a = t.seconds;
    byKind[ARG_SECONDS_UNSCALED] = ViewStepArgs{0, t.seconds, t.unscaledSeconds, 0.0f};
    byKind[ARG_FRAME_UPDATE] = ViewStepArgs{0, t.seconds, t.unscaledSeconds, t.realSeconds};
    byKind[ARG_MODEL] = ViewStepArgs{8, t.realSeconds, t.seconds, 0.0f};
    if (m_compiledVersion != s_slotVersion)
        CompileSteps();
    // The steps that need time in the frame are skipped in frames without.
    if (t.seconds > 0.0f) {
        RunSteps(0, m_opCount, byKind);
    } else {
        RunSteps(0, m_timedBegin, byKind);
        RunSteps(m_timedEnd, m_opCount, byKind);
    }
    ++m_frameCount;
}

void CContext::CompileSteps() {
    unsigned n = 0;
    m_timedBegin = m_timedEnd = 0;
    bool inTimed = false;
    for (uint32_t i = 0; i < VIEW_STEPS; ++i) {
        const ViewStepDef& def = VIEW_STEP_TABLE[i];
        if (def.timed != inTimed) {
            (def.timed ? m_timedBegin : m_timedEnd) = n;
            inTimed = def.timed;
        }
        StepOp op = {};
        op.begin = def.task == TASK_OWN || def.task == TASK_OPEN_ONLY ? def.marker : nullptr;
        // A task stays open over the steps that continue it.
        op.end = def.task == TASK_CLOSE_ONLY ||
                 ((def.task == TASK_OWN || def.task == TASK_CONTINUE) &&
                  (i + 1 == VIEW_STEPS || VIEW_STEP_TABLE[i + 1].task != TASK_CONTINUE));
        op.arg = def.arg;
        if (def.task != TASK_OPEN_ONLY && def.task != TASK_CLOSE_ONLY) {
            if (def.viewOwn) {
                op.own = true;
                op.value = i;
            } else if (s_steps[i].fn) {
                op.fn = s_steps[i].fn;
                op.self = s_steps[i].self;
                op.mask = def.arg == ARG_MASK;
                op.value = def.mask;
            }
        }
        if (op.begin || op.end || op.own || op.fn)
            m_ops[n++] = op;
    }
    if (inTimed)
        m_timedEnd = n;
    m_opCount = n;
    m_compiledVersion = s_slotVersion;
}

void CContext::RunSteps(unsigned from, unsigned to, const ViewStepArgs (&byKind)[ARG_MASK + 1]) {
    const ViewTaskHooks tasks = s_tasks;
    for (unsigned i = from; i < to; ++i) {
        const StepOp& op = m_ops[i];
        if (op.begin)
            tasks.begin(op.begin);
        if (op.fn) {
            if (op.mask)
                op.fn(op.self, ViewStepArgs{op.value, 0.0f, 0.0f, 0.0f});
            else
                op.fn(op.self, byKind[op.arg]);
        } else if (op.own) {
            RunOwnStep(static_cast<ViewStep>(op.value), byKind[op.arg]);
        }
        if (op.end)
            tasks.end();
    }
}

void CContext::RunOwnStep(ViewStep step, const ViewStepArgs& args) {
    switch (step) {
        case STEP_PRELOAD_KICK:
            m_preload.Kick();
            break;
        case STEP_MAP_LOADER:
            MapLoaderStep(args.ms);
            break;
        case STEP_STRESS:
            HardwareCheck();
            break;
        case STEP_MOVEMENT_MARK:
            MovementMark();
            break;
        case STEP_RENDER_PREPARE:
            m_render.Prepare(args.a);
            break;
        case STEP_RENDER_DRAW:
            m_render.Draw();
            break;
        case STEP_NOTIFY:
            NotifyAdvance();
            break;
        default:
            break;
    }
}

void CContext::MapLoaderStep(uint32_t elapsedMs) {
    if (!m_mapLoader || !ViewIsMapLoading(m_view))
        return;
    m_mapLoader->Advance(elapsedMs);
    const MapLoaderState state = m_mapLoader->State();
    // A load stuck in an error state never leaves it: the player is told
    // every frame, the download error like the other two.
    if (state == STATE_SERVER_WAIT_ERROR || state == STATE_MAP_STREAM_ERROR || state == STATE_MAP_DOWNLOAD_ERROR) {
        if (m_services.loginReportError)
            m_services.loginReportError(VIEW_LOAD_TIMED_OUT, 0, u"TimedOut");
        return;
    }
    if (state != STATE_READY || (m_flags & FLAG_MAP_READY))
        return;
    if (m_view == VIEW_VARA_LOAD) {
        if (m_services.missionMapLoaded)
            m_services.missionMapLoaded();
    } else if (m_services.charPortalArrived) {
        m_services.charPortalArrived();
    }
    m_flags |= FLAG_MAP_READY;
}

void CContext::HardwareCheck() {
    if (s_hardwareFailed || Hidden(VIEW_HIDDEN_TEST_ROAD) || Hidden(VIEW_HIDDEN_NO_CHECK))
        return;
    ASSERTMSG(m_view <= VIEWS, "No valid case for switch variable 'context->GetView()'");
    if (!ViewIsIdleScreen(m_view) || !m_services.hardwareSelfTest || !m_services.hardwareSelfTest())
        return;
    s_hardwareFailed = true;
    if (m_services.hardwareRecordFault)
        m_services.hardwareRecordFault(TimeGetFileTimeUtc());
    if (m_services.presentFrame)
        m_services.presentFrame();
    if (m_services.messageBox)
        m_services.messageBox(VIEW_TEXT_CAPTION, VIEW_TEXT_HARDWARE_FAULT, VIEW_TEXT_OK, 8);
    if (m_services.endProcess)
        m_services.endProcess(1);
}

void CContext::MovementMark() {
    if (!m_services.movementActive || !m_services.movementActive())
        m_movementMark = TimeGetMs();
}

void CContext::NotifyAdvance() {
    m_notifier.Notify(&IViewContextNotify::OnAdvance, m_times.realSeconds, m_times.seconds, m_times.unscaledSeconds);
}

}  // namespace View
