// The task region icon.

#include "Vara/Ui/Widgets/Common/TaskRegionIcon/TaskRegionIcon.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliTask.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/World/Objective/ObjCliContext.h"

namespace Ui {

namespace {

// Draws a task's percentage as a partly filled icon and keeps that percentage current. SetTask
// attaches the icon to an objective and reads the progress from the controlled player; each update
// of the objective reads it again, redraws and starts the flash. While attached, the icon holds a
// reference and a registration on the objective, and Detach gives both back. The drawing functions
// keep no state, so they work for a frame that is not such an icon.
const TaskRegionIconArt TASK_ICON_ART[2] = {
    {16, 4, 5, {198240, 198239}, 198240},
    {32, 8, 9, {349086, 129817}, 129816},
};

}  // namespace

const TaskRegionIconArt& TaskRegionIconGetArt(uint32_t sizeKind) {
    ASSERTMSG(sizeKind <= TASK_REGION_ICON_LARGE, "No valid case for switch variable 'size'");
    // A kind out of range falls back to the large art, so the index stays inside the table.
    return TASK_ICON_ART[sizeKind <= TASK_REGION_ICON_LARGE ? sizeKind : TASK_REGION_ICON_LARGE];
}

float TaskRegionIconFillLevel(uint32_t sizeKind, int32_t progress) {
    const TaskRegionIconArt& art = TaskRegionIconGetArt(sizeKind);
    const float p = static_cast<float>(std::clamp(progress, 0, 100));
    // The insets are the parts of the art below and above the area that fills. Small art at 50
    // gives (4 + 7 * 50 / 100) / 16 = 0.469; at 0 it gives 0.25 and at 100 0.6875, so the level
    // does not span the full 0 to 1.
    return (art.bottomInset + (art.artworkSize - art.bottomInset - art.topInset) * p / 100) / art.artworkSize;
}

void TaskRegionIconDraw(uint32_t frameId, uint32_t sizeKind, const TaskRegionIconParams& in) {
    const TaskRegionIconArt& art = TaskRegionIconGetArt(sizeKind);
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(Rect2f{0, 0, in.width, in.height});
    params.materialDims = Coord2f{in.width, in.height};
    params.SetColor(in.color);
    // A finished task uses its own single picture and needs no fill level; values above 100 end
    // here too.
    if (in.progress >= 100) {
        CtlArtAddQuad(frameId, &params, 2, &art.completeFile, 1);
        return;
    }
    // The level travels to the fill shader as the first number of the inner rectangle; the other
    // three are unused zeros.
    params.SetInnerRect(Rect2f{TaskRegionIconFillLevel(sizeKind, in.progress), 0, 0, 0});
    CtlArtAddQuad(frameId, &params, TASK_REGION_ICON_FILL_SHADER, art.fillFiles, 2);
}

int32_t TaskRegionIconReadProgress(uint32_t taskId) {
    CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* hero = characters ? characters->GetControlledCharacter() : nullptr;
    CharClient::CPlayer* player = hero ? hero->GetPlayer() : nullptr;
    if (!player || !taskId || !ContentContext())
        return 0;
    const void* def = ContentContext()->FindByDataId(CharTaskSchema::CONTENT_TYPE_SUB_REGION, taskId);
    if (!def)
        return 0;
    // The progress is unsigned, so it is capped before the cast: 0xFFFFFFFF becomes 2147483647 and
    // draws as complete instead of turning negative.
    return static_cast<int32_t>(std::min<uint32_t>(player->GetTaskMgr().GetSubRegionProgress(def), INT32_MAX));
}

void TaskRegionIcon::OnCreate(void* createParam) {
    (void)createParam;
    if (FrameTestStyles(m_frameId, TASK_REGION_ICON_STYLE_SMALL))
        m_size = Coord2f{16, 16};
}

// Unregisters before releasing, because the release may give up the last reference. Does nothing
// when no objective is attached, so it can be called repeatedly.
void TaskRegionIcon::Detach() {
    if (m_objective) {
        m_objective->UnregisterNotify(this);
        m_objective->Release();
    }
    m_objective = nullptr;
}

void TaskRegionIcon::OnDestroy() {
    // The objective may outlive the icon and must not keep a registration that points to it.
    Detach();
    CtlArtForget(m_frameId);
}

void TaskRegionIcon::SetTask(uint32_t taskId, uint32_t objectiveId) {
    // The old objective is let go first, so the icon is never registered with two.
    Detach();
    m_taskId = taskId;
    if (objectiveId)
        if (ObjectiveClient::CContext* objectives = ObjectiveClientContext())
            if ((m_objective = objectives->GetObjective(objectiveId))) {
                m_objective->AddRef();
                m_objective->RegisterNotify(this);
            }
    // Without a task the last percentage stays, and SetProgress is the way to change it.
    if (taskId)
        m_progress = TaskRegionIconReadProgress(taskId);
    FrameInvalidate(m_frameId);
}

void TaskRegionIcon::SetSize(float width, float height) {
    m_size = Coord2f{width, height};
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

void TaskRegionIcon::SetProgress(int32_t percentage) {
    m_progress = percentage;
    FrameInvalidate(m_frameId);
}

void TaskRegionIcon::OnObjectiveDestroyed(ObjectiveClient::CObjective* objective) {
    ASSERTMSG(objective == m_objective, "objective == m_objective");
    Detach();
}

void TaskRegionIcon::ObjectiveUpdate(ObjectiveClient::CObjective* objective) {
    ASSERTMSG(objective == m_objective, "objective == m_objective");
    // An icon without a task has nothing to read, so it neither redraws nor flashes.
    if (!m_taskId)
        return;
    m_progress = TaskRegionIconReadProgress(m_taskId);
    FrameInvalidate(m_frameId);
    AttentionAnimationCreate(m_frameId, TASK_REGION_ICON_CHILD_FLASH, 0, 0x7FFFFFFF);
    // The new flash gets its place in OnArrange, so an arrange has to follow its creation.
    FrameInvalidateArrange(m_frameId);
}

void TaskRegionIcon::OnArrange(FrameArrangeRecord* record) {
    if (FrameTestStyles(m_frameId, TASK_REGION_ICON_STYLE_FIT)) {
        // With this style the arranged size replaces whatever SetSize stored.
        m_size = Coord2f{record->width, record->height};
        FrameInvalidate(m_frameId);
    }
    AttentionAnimationSetPos(m_frameId, TASK_REGION_ICON_CHILD_FLASH,
                             Coord2f{record->content.x0 + record->width / 2, record->content.y0 + record->height / 2});
}

void TaskRegionIcon::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)in, (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    // The style alone chooses the art: SetSize stretches the chosen picture but does not switch to
    // the other one.
    const uint32_t kind = FrameTestStyles(m_frameId, TASK_REGION_ICON_STYLE_SMALL) ? TASK_REGION_ICON_SMALL
                                                                                     : TASK_REGION_ICON_LARGE;
    TaskRegionIconDraw(m_frameId, kind, TaskRegionIconParams{m_size.x, m_size.y, 0xFFFFFFFF, m_progress});
}

void TaskRegionIconProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<TaskRegionIcon>::Proc(hdr, in, out);
}

}  // namespace Ui
