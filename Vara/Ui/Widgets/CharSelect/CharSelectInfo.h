#pragma once
// The selected character's information beside the list: its name, then
// five lines with an icon each: level, race and profession; guild (shown
// only for a guild the owner names); progress; the map it stands on; the
// home world (and the character's own world where that differs). A
// character whose summary does not decode shows only its name; none shows
// nothing. Over a reserved slot's character the panel carries the
// reserved overlay.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectSummary.h"

enum CharSelectInfoChild : uint32_t {
    CHAR_SELECT_INFO_GUILD = 0,
    CHAR_SELECT_INFO_NAME = 1,
    CHAR_SELECT_INFO_MAP = 2,
    CHAR_SELECT_INFO_PROGRESS = 3,
    CHAR_SELECT_INFO_LEVEL = 4,
    CHAR_SELECT_INFO_WORLD = 5,
};
constexpr uint32_t CHAR_SELECT_INFO_ART = 637044;
constexpr uint32_t CHAR_SELECT_INFO_RESERVED_ART = 589706;
constexpr uint32_t CHAR_SELECT_INFO_NO_RACE = 5;

class CharSelectInfo final : public CCtlController {
public:
    uint32_t GetRace() const { return m_race; }
    void SetCharacter(const CharListEntry* entry);
    void SetWorld(uint32_t worldId);
    // The guild line's text (coded; null or empty hides the line).
    void SetGuildText(const char16_t* coded);
    // The home world the world line names (0: the account's).
    void SetHomeWorld(uint32_t worldId) { m_homeWorld = worldId; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void WriteWorldLine();

    uint32_t m_race = CHAR_SELECT_INFO_NO_RACE;
    uint32_t m_characterWorld = 0;
    uint32_t m_homeWorld = 0;
    bool m_reserved = false;
    bool m_valid = false;
};

// A line: its icon (child 0), its text (child 1) and a tooltip.
class CharSelectInfoLine final : public CCtlController {
public:
    void SetText(const char16_t* coded);
    void SetTooltip(const char16_t* coded);

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    TArray<char16_t> m_tooltip;
};

void CharSelectInfoProc(const FrameMsgHeader* hdr, void* in, void* out);
void CharSelectInfoLineProc(const FrameMsgHeader* hdr, void* in, void* out);
