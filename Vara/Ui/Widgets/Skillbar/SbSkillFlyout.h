#pragma once
// The skill choice flyout: the small grid of skill icons a skill bar slot
// opens to let the player pick the slot's skill. Each entry is a skill image
// showing the skill, whether it is the one equipped, whether it is locked
// and whether the character can use it where it is (land or water); it
// shows the skill tooltip on hover and, on a left click, tells the slot
// which skill and value were chosen.
//
// Made with FrameCreate(SkillFlyoutProc) and the create parameter
// {ISkillFlyoutNotify*, 0}. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Ui/Widgets/Common/GridSelect/GridSelect.h"
#include "Vara/Ui/Widgets/Skill/SkillImage.h"

namespace Ui {

constexpr uint32_t SKILL_FLYOUT_CHILD_GRID = 0;
constexpr uint32_t SKILL_FLYOUT_ENTRY_CHILD_IMAGE = 0;
constexpr uint32_t SKILL_FLYOUT_ENTRY_CHILD_TOOLTIP = 1;

class ISkillFlyoutNotify {
public:
    virtual void OnSkillChosen(uint32_t flyoutFrameId, const void* skillDef, uint32_t value) = 0;

protected:
    ~ISkillFlyoutNotify() = default;
};

// Whether the character may use the skill where it is: the skill's flag of
// the character's locale (bit 26 on land, 28 in water, 29 for the third).
bool SkillFlyoutUsableInLocale(const void* skillDef, uint32_t locale);

void SkillFlyoutProc(const FrameMsgHeader* hdr, void* in, void* out);
void SkillFlyoutEntryProc(const FrameMsgHeader* hdr, void* in, void* out);

class CSkillFlyout final : public CtlInstanceBase, private IGridSelectNotify {
public:
    static constexpr FrameProc FRAME_PROC = SkillFlyoutProc;

    virtual void AddSkill(const void* skillDef, CharClient::CCharacter* character, uint32_t value, uint32_t unused,
                          bool locked, bool selected);
    virtual void SetTitle(const char16_t* codedText);

    GridSelect* GetGrid() const { return GridSelectGet(FrameGetChild(m_frameId, SKILL_FLYOUT_CHILD_GRID)); }
    uint32_t GetEntryCount() const { return m_entryCounter; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void OnEntryChosen(uint32_t gridFrameId, uint32_t entryCode) override;

    uint32_t m_entryCounter = 0;
};

class CSkillFlyoutEntry final : public CtlInstanceBase, private ISkillImageNotify {
public:
    static constexpr FrameProc FRAME_PROC = SkillFlyoutEntryProc;

    void Set(CharClient::CCharacter* character, const void* skillDef, uint32_t value, bool locked, bool selected);
    const void* GetSkill() const { return m_skillDef; }
    uint32_t GetValue() const { return m_value; }
    SkillImage* GetImage() const { return SkillImageGet(FrameGetChild(m_frameId, SKILL_FLYOUT_ENTRY_CHILD_IMAGE)); }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    CharClient::CCharacter* m_character = nullptr;
    const void* m_skillDef = nullptr;
    uint32_t m_value = 0;
};

inline CSkillFlyout* SkillFlyoutGet(uint32_t frameId) {
    return frameId ? static_cast<CSkillFlyout*>(FrameGetInstance(frameId)) : nullptr;
}
inline CSkillFlyoutEntry* SkillFlyoutEntryGet(uint32_t frameId) {
    return frameId ? static_cast<CSkillFlyoutEntry*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
