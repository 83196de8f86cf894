#pragma once
// The tournament part of the gameplay scene: the tournament's state and
// errors as message boxes, and a chat line with a link when the portal
// announces a record the player is a member of.

#include <cstdint>

#include "Core/Collections/Array.h"

#include "Vara/Ui/Scenes/Gameplay/GpPartFrame.h"

enum GpTournamentChild : uint32_t {
    GP_TOURNAMENT_ERROR_BOX = 0,
    GP_TOURNAMENT_ERROR_FRAME = 1,
    GP_TOURNAMENT_STATE_BOX = 2,
};

constexpr uint32_t GP_TOURNAMENT_KIND_BY_CODE = 18;
constexpr uint32_t GP_TOURNAMENT_CHAT_CHANNEL = 30;

struct GpTournamentError {
    uint16_t code;
    uint32_t second;
    uint32_t kind;
};

struct GpPortalRecord {
    uint32_t role;  // the role the record gives for the portal's value
    uint8_t guid[16];
    const char16_t* name;
};

class IGpTournamentEnv {
public:
    virtual ~IGpTournamentEnv() = default;
    virtual uint32_t State() = 0;
    virtual void AcknowledgeState() = 0;
    virtual bool MapOtherMode() = 0;
    virtual uint32_t ErrorKindForCode(uint16_t code) = 0;
    virtual uint32_t ShowErrorFrame(uint32_t sceneFrame, uint32_t childCode, uint32_t errorCode, const char* name) = 0;
    // The chat link of a record's GUID, as link text.
    virtual void GuidLinkText(const uint8_t guid[16], TArray<char16_t>* text) = 0;
    virtual void PostChat(uint32_t channel, const char16_t* coded) = 0;
};

enum GpTournamentNotice : uint32_t {
    GP_TOURNAMENT_NOTICE_ERROR = 19,   // record = GpTournamentError
    GP_TOURNAMENT_NOTICE_PORTAL = 41,  // record = GpPortalRecord
};

// The message text of an error kind; 0 when the kind has none.
uint32_t GpTournamentErrorText(uint32_t kind);
// The text of a tournament state; 0 when the state has none.
uint32_t GpTournamentStateText(uint32_t state);
bool GpPortalIsMemberRole(uint32_t role);

class CGpTournament final : public IGpPart {
public:
    explicit CGpTournament(IGpTournamentEnv* env) : m_env(env) {}
    void Create(const GpFrameRanges& ranges) override;
    void Notify(const GpPartNotice& notice) override;
    uint32_t GetChild(uint32_t raw) const { return m_frame.Child(raw); }

private:
    void Box(uint32_t raw, const TArray<char16_t>& text);
    void Error(const GpTournamentError& error);
    void ChatLine(const GpPortalRecord& record);

    IGpTournamentEnv* m_env;
    CGpPartFrame m_frame;
};
