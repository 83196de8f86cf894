#pragma once
// The conduct report: dialog 8, in which the player reports a player
// account, a mail parcel, a group-finder listing (by its channel name) or a
// custom PvP server. It names the target, offers the reasons that fit the
// kind of target in a drop list, explains the chosen one under a warning,
// and its Report button (off until a reason is chosen) sends the report on
// the controlled player, posts a local chat line and closes. The dialog
// manager's slots 23 to 26 open it with their record (ScnConductReport);
// one report at a time. Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"

constexpr uint32_t DLG_CONDUCT_REPORT_DIALOG = 8;
constexpr uint32_t DLG_CONDUCT_REPORT_SLOT_PARCEL = 23;
constexpr uint32_t DLG_CONDUCT_REPORT_SLOT_SERVER = 24;
constexpr uint32_t DLG_CONDUCT_REPORT_SLOT_CHANNEL = 25;
constexpr uint32_t DLG_CONDUCT_REPORT_SLOT_USER = 26;

enum DlgConductReportChild : uint32_t {
    DLG_CONDUCT_REPORT_TARGET = 0,
    DLG_CONDUCT_REPORT_REASONS = 1,
    DLG_CONDUCT_REPORT_EXPLANATION = 2,
    DLG_CONDUCT_REPORT_WARNING = 3,
    DLG_CONDUCT_REPORT_SEND = 4,
};

// The target kinds, as bits of a reason's mask.
enum DlgConductReportTarget : uint32_t {
    DLG_CONDUCT_TARGET_SERVER = 0x01,
    DLG_CONDUCT_TARGET_PARCEL = 0x02,
    DLG_CONDUCT_TARGET_USER = 0x04,
    DLG_CONDUCT_TARGET_CHANNEL = 0x10,
};

constexpr uint32_t DLG_CONDUCT_REPORT_TEXT_TARGET = 348562;
constexpr uint32_t DLG_CONDUCT_REPORT_TEXT_WARNING = 274809;
constexpr uint32_t DLG_CONDUCT_REPORT_TEXT_SEND = 88035;
constexpr uint32_t DLG_CONDUCT_REPORT_TEXT_SENT = 88033;
constexpr uint32_t DLG_CONDUCT_REPORT_WARNING_COLOR = 0xFFFF0000;
constexpr uint32_t DLG_CONDUCT_REPORT_REASONS_COUNT = 11;

struct DlgConductReason {
    uint32_t reasonId, label, explanation, targetMask;
};
extern const DlgConductReason DLG_CONDUCT_REASONS[DLG_CONDUCT_REPORT_REASONS_COUNT];

// Where a report goes; each member left null takes the game's own (the
// controlled player's requests 39 to 42 and the chat log's local line).
// The reason handed over is the chosen reason's id.
struct DlgConductReportSinks {
    bool (*user)(uint8_t reason, const Guid& userId) = nullptr;
    bool (*parcel)(uint8_t reason, uint32_t parcelId) = nullptr;
    bool (*channel)(uint8_t reason, const char* channelName) = nullptr;
    bool (*server)(uint8_t reason, const Guid& serverId) = nullptr;
    void (*chatLine)(const char16_t* coded) = nullptr;
    // The display name of a user (null when the record is not known).
    const char16_t* (*userName)(const Guid& userId) = nullptr;
};
void DlgConductReportSetSinks(const DlgConductReportSinks& sinks);

void DlgConductReportProc(const FrameMsgHeader* hdr, void* in, void* out);
// The target kind of the scene dialog manager's record kind (0 for none).
uint32_t DlgConductReportTargetOf(uint32_t recordKind);
