#pragma once
// The progress of a region task as an icon that fills from the bottom of
// its art to the top and turns into the "complete" icon at 100; it follows
// one objective and flashes an attention burst (child 0) whenever the
// objective reports a change. TaskRegionIconDraw draws the same icon into
// any frame (the compass markers use it).
//
// The percentage is the server's (signed): it is drawn clamped to 0..100.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/World/Objective/ObjCliObjective.h"

namespace Ui {

enum TaskRegionIconSize : uint32_t {
    TASK_REGION_ICON_SMALL = 0,  // 16
    TASK_REGION_ICON_LARGE = 1,  // 32
};
constexpr uint32_t TASK_REGION_ICON_STYLE_FIT = 0x200;    // takes the arranged size
constexpr uint32_t TASK_REGION_ICON_STYLE_SMALL = 0x400;  // the 16-unit art
constexpr uint32_t TASK_REGION_ICON_CHILD_FLASH = 0;
constexpr uint32_t TASK_REGION_ICON_FILL_SHADER = 21;

struct TaskRegionIconParams {
    float width, height;
    uint32_t color;
    int32_t progress;
};
struct TaskRegionIconArt {
    float artworkSize, bottomInset, topInset;
    uint32_t fillFiles[2];
    uint32_t completeFile;
};
const TaskRegionIconArt& TaskRegionIconGetArt(uint32_t sizeKind);
// The fill level (0..1 of the art's height) a percentage shows.
float TaskRegionIconFillLevel(uint32_t sizeKind, int32_t progress);
void TaskRegionIconDraw(uint32_t frameId, uint32_t sizeKind, const TaskRegionIconParams& params);
// The controlled player's percentage of the task (0 without a player or
// without such a task).
int32_t TaskRegionIconReadProgress(uint32_t taskId);

class ITaskRegionIcon {
public:
    virtual void SetTask(uint32_t taskId, uint32_t objectiveId) = 0;
    virtual void SetSize(float width, float height) = 0;
    virtual void SetProgress(int32_t percentage) = 0;

protected:
    ~ITaskRegionIcon() = default;
};

void TaskRegionIconProc(const FrameMsgHeader* hdr, void* in, void* out);

class TaskRegionIcon final : public ITaskRegionIcon,
                             public CtlInstanceBase,
                             private ObjectiveClient::IObjectiveNotify {
public:
    static constexpr FrameProc FRAME_PROC = TaskRegionIconProc;

    void SetTask(uint32_t taskId, uint32_t objectiveId) override;
    void SetSize(float width, float height) override;
    void SetProgress(int32_t percentage) override;
    int32_t GetProgress() const { return m_progress; }
    uint32_t GetTask() const { return m_taskId; }
    const ObjectiveClient::CObjective* GetObjective() const { return m_objective; }
    Coord2f GetSize() const { return m_size; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = m_size; }
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnObjectiveDestroyed(ObjectiveClient::CObjective* objective) override;
    void ObjectiveUpdate(ObjectiveClient::CObjective* objective) override;
    void Detach();

    ObjectiveClient::CObjective* m_objective = nullptr;
    uint32_t m_taskId = 0;
    int32_t m_progress = 0;
    Coord2f m_size{32, 32};
};

}  // namespace Ui
