#pragma once
// The scene dialog manager: the frame side of the interface's dialog
// manager. A scene that shows dialogs owns one, hands it the scene frame and
// a range of child codes, and tells it the area in which dialogs stand. The
// dialog manager calls its slots; it creates, closes, shows, hides and
// destroys the dialogs as children of the scene frame, each at the child
// code first + dialog id, and hands out codes for dynamic dialogs.
//
// The panels are not part of this module: each open slot opens the page
// proc registered for it (ScnDialogKindSetPanel); a slot without one opens
// nothing. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"

constexpr uint32_t SCN_DIALOGS = 94;
constexpr uint32_t SCN_DIALOG_MESSAGE_BOX = 97;
constexpr uint32_t CHILD_DIALOG_DYNAMIC_FIRST = 98;
constexpr uint32_t CHILD_DIALOG_DYNAMIC_LAST = 10098;
constexpr uint32_t CHILD_DIALOGS = 10099;
constexpr uint32_t SCN_DIALOG_SLOTS = 117;

// The record of a dynamic dialog (slot 6).
struct ScnDynamicDialog {
    uint32_t frameStyles;
    FrameProc proc;
    void* createParam;
};

// Arguments of an open slot; what they mean is the slot's.
struct ScnDialogArgs {
    uint64_t a = 0, b = 0, c = 0, d = 0;
    const void* record = nullptr;
};

// The joinable-instance record of slot 52: what the choice of dialog
// takes, and the offer itself (an InstanceClient::InstanceJoinable, which
// the dialog reads while it builds).
struct ScnInstanceJoin {
    uint32_t validEntries;
    uint32_t entryType;  // of the first valid entry's definition
    uint32_t options[5];
    const void* offer = nullptr;
};
// The members of the instance join family that slot 52 chooses among by
// the first entry's kind: kinds 0 and 1 (and 4 with options) the dungeon
// dialog, 5 the guild hall's, 6 the parallel copies', every other the
// default member. A member without a panel of its own opens slot 52's.
enum ScnInstanceJoinMember : uint32_t {
    SCN_INSTANCE_JOIN_DEFAULT = 0,
    SCN_INSTANCE_JOIN_DUNGEON = 1,
    SCN_INSTANCE_JOIN_COPIES = 2,
    SCN_INSTANCE_JOIN_GUILD_HALL = 3,
    SCN_INSTANCE_JOIN_MEMBERS = 4,
};

// What a panel brings: its page proc, and the operations of its page
// controller (n counted from 1), called with the page frame.
struct ScnDialogPanel {
    FrameProc proc = nullptr;
    uint64_t (*pageOp)(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b) = nullptr;
    // The prompts of the adventure and level-boost modules (slots 65 to 68)
    // are made by their module: (scene frame, child code, kind, argument) →
    // the prompt's frame; the kind is 2 for the adventure prompt and names
    // the level-boost module's first, second or third creator (1 to 3).
    uint32_t (*createPrompt)(uint32_t sceneFrame, uint32_t childCode, uint32_t kind, uint64_t argument) = nullptr;
};

// Registers the panel of an open slot (null proc: the slot opens nothing).
// Slots name panels rather than dialog ids because some dialog ids have a
// panel per slot.
void ScnDialogKindSetPanel(uint32_t slot, const ScnDialogPanel& panel);
void ScnDialogKindClearPanels();
// Whether the slot has a panel (opens something).
bool ScnDialogKindHasPanel(uint32_t slot);
// The appearance dialog of slot 18 has a panel per mode: modes 2 and 3 the
// random appearance, 4 the name change, every other the appearance change.
enum ScnAppearancePanel : uint32_t {
    SCN_APPEARANCE_CHANGE = 0,
    SCN_APPEARANCE_RANDOM = 1,
    SCN_APPEARANCE_NAME_CHANGE = 2,
    SCN_APPEARANCE_PANELS = 3,
};
void ScnDialogKindSetAppearancePanel(uint32_t which, const ScnDialogPanel& panel);
// The panel of a member of the instance join family (ScnInstanceJoinMember).
void ScnDialogKindSetInstanceJoinPanel(uint32_t member, const ScnDialogPanel& panel);

// What the slots ask of the rest of the game, with neutral answers until
// their owners install them: no web view available, not on a PvP map, no
// unlock notice.
struct ScnDialogHooks {
    bool (*webViewAvailable)() = nullptr;
    bool (*isPvpMap)() = nullptr;
    bool (*hasUnlockNotice)(uint64_t contentDef) = nullptr;
    uint32_t (*contentType)(uint64_t contentDef) = nullptr;
    // A dialog the manager asked for did not open (the panel refused).
    void (*reportClosed)(uint32_t dialogId) = nullptr;
    // The controlled player and the character it owns (0 when none).
    uint64_t (*controlledPlayer)() = nullptr;
    uint64_t (*ownedCharacter)() = nullptr;
    // Hands an item to the controlled character's inventory (slot 38).
    void (*inventoryHandOver)(uint64_t item) = nullptr;
    // The controlled character is a player whose inventory takes the item
    // by itself (slot 93 then opens nothing).
    bool (*inventoryTakesItem)(uint64_t item) = nullptr;
    // The dialog manager's value store (slot 46).
    void (*setDialogValue)(uint32_t valueId, uint32_t value) = nullptr;
    // The reward's own text for the reward dialog's subtitle (slot 56),
    // coded; null for none.
    const char16_t* (*rewardSubtitle)(uint64_t reward) = nullptr;
    // The group-finding question of the contacts dialog (slot 27) and the
    // character's level restriction 20.
    uint32_t (*groupFindingAnswer)() = nullptr;
    bool (*levelRestricted20)() = nullptr;
};

// The conduct report's record (slots 23 to 26).
enum ScnReportKind : uint32_t {
    SCN_REPORT_CHANNEL = 0,
    SCN_REPORT_USER = 1,
    SCN_REPORT_PARCEL = 2,
    SCN_REPORT_GUID = 3,
};
struct ScnConductReport {
    uint32_t kind;
    union {
        char channel[128];
        uint8_t guid[16];
        uint32_t number;
    };
};
void ScnDialogSetHooks(const ScnDialogHooks& hooks);

// What the interface's dialog manager asks of its command handler once a
// request has passed its guards: open slots 14 to 113, and close, hide or
// show and destroy an open dialog by id. The scene dialog manager is the
// handler in the game; tools and tests may register their own
// (Ui::CDialogManager::SetCommand).
class IScnDialogCommand {
public:
    virtual bool Open(uint32_t slot, const ScnDialogArgs& args) = 0;
    virtual void CloseDialog(uint32_t dialogId) = 0;
    virtual void ShowDialog(uint32_t dialogId, bool hidden) = 0;
    virtual void DestroyDialog(uint32_t dialogId) = 0;

protected:
    ~IScnDialogCommand() = default;
};

class ScnDialogManager final : public IScnDialogCommand, public ICtlPromptNotify, public Ui::IAnchorPointNotify {
public:
    ScnDialogManager();
    ~ScnDialogManager();
    ScnDialogManager(const ScnDialogManager&) = delete;
    ScnDialogManager& operator=(const ScnDialogManager&) = delete;

    void Initialize(uint32_t sceneFrameId, uint32_t allocatedChildCodesFirst, uint32_t allocatedChildCodesTerm,
                    uint32_t depth);
    void SetDialogArea(const Rect2f& rect);
    // The part of the dialog area below the scene's top bars, where the
    // guild invitation notice (dialog 24) stands at its top-left, clear of
    // the bars' buttons; the whole dialog area until a scene names one.
    void SetNoticeArea(const Rect2f& rect);
    // The dialog area's anchor moved: the scene arranges its dialogs again.
    // The manager hears the anchor points from its construction on.
    void OnAnchorPointChanged(uint32_t anchorPointId);
    void OnAnchorPointChanged(const Ui::AnchorPointRecord& anchor, uint32_t anchorPointId) override;

    // Slots 6 to 13.
    uint32_t CreateDynamicDialog(const ScnDynamicDialog& record);
    uint32_t GetDynamicDialogPage(uint32_t childCode) const;
    void DestroyDynamicDialog(uint32_t childCode);
    void HideDynamicDialog(uint32_t childCode);
    void ShowDynamicDialog(uint32_t childCode);
    void ToggleDynamicDialog(uint32_t childCode);
    int32_t GetDynamicDialogCount() const { return m_dynamicDialogCount; }
    void OnDialogDestroyed(uint32_t childCode, uint32_t frameId);

    // Slots 14 to 113: true when the slot opened (or kept) its dialog.
    bool Open(uint32_t slot, const ScnDialogArgs& args = {}) override;

    // Slots 114 to 116.
    void CloseDialog(uint32_t dialogId) override;
    void ShowDialog(uint32_t dialogId, bool hidden) override;
    void DestroyDialog(uint32_t dialogId) override;

    uint32_t GetDialogFrame(uint32_t dialogId) const;
    // Slots 0 to 5: the page controller of one dialog (FrameGetInstance of
    // its page), or null.
    void* GetPageController(uint32_t slot) const;
    const Rect2f& GetDialogArea() const { return m_dialogArea; }

    void OnPromptButton(uint32_t promptChildCode, uint32_t buttonId) override;

private:
    bool OpenSlot(uint32_t slot, const ScnDialogArgs& args);
    // The fixed dialogs that have a frame now and no hold yet take one.
    void HoldNewDialogs();
    uint32_t AllocDynamicId();
    void CheckDynamic(uint32_t childCode) const;
    uint32_t DynamicFrame(uint32_t childCode) const;
    uint32_t CreateDialog(uint32_t slot, uint32_t dialogId, const ScnDialogPanel& panel, void* param);
    // The table's slots: the kind's rule, placement and hand-over.
    bool OpenKind(uint32_t slot, const ScnDialogPanel& panel, const ScnDialogArgs& args, void* param);
    bool OpenSpecial(uint32_t slot, const ScnDialogArgs& args, bool* handled);
    // Measured with the area's size and centred in it.
    void PlaceByArea(uint32_t frame);
    void PlaceNotice(uint32_t frame);
    void Centre(uint32_t frameId, uint32_t flags = FRAME_MARGINS_PLACE_CENTER);
    bool Refused(uint32_t dialogId);

    Rect2f m_dialogArea{0, 0, 1, 1};
    Rect2f m_noticeArea{0, 0, 0, 0};
    bool m_noticeAreaSet = false;
    uint32_t m_childCodeFirst = 0;
    uint32_t m_childCodeTerm = 0;
    uint32_t m_areaPlacedOnce = 0;
    uint32_t m_depth = 0;
    uint32_t m_sceneFrameId = 0;
    uint32_t m_nextDynamicId = 0;
    int32_t m_dynamicDialogCount = 0;
    bool m_held[SCN_DIALOGS] = {};
};

// The command object registered now (null when none).
ScnDialogManager* ScnDialogManagerGetCommand();
