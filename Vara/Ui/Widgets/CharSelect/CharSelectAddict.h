#pragma once
// The play-time notice of the character-select screen: while a five-hour
// play period runs (and the command line's "yotd" flag is set) an icon of
// the account's play-time level, the time left of the period as h:mm:ss,
// and a tooltip with the time played and the level's text. It reads the
// account's summary each frame.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

constexpr uint32_t CHAR_SELECT_ADDICT_PERIOD_SECONDS = 18000;
constexpr uint32_t CHAR_SELECT_ADDICT_ICONS[3] = {130599, 130600, 130601};
constexpr uint32_t CHAR_SELECT_ADDICT_LEVEL_TEXTS[3] = {230302, 230303, 230304};

// The play time and the period's start (seconds since 2001 UTC).
struct CharSelectPlayTime {
    uint32_t playedSeconds;
    uint32_t periodStart;
};

class CharSelectAddict final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // The countdown's seconds left (at most 0 when no period runs).
    int64_t Remaining() const;
    uint32_t Level() const;
    void BuildTooltip(TArray<char16_t>* out) const;
    void Update();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    CharSelectPlayTime m_time{};
    int64_t m_shownSeconds = 0;
    bool m_written = false;
};

void CharSelectAddictProc(const FrameMsgHeader* hdr, void* in, void* out);
// The countdown as the notice writes it ("%d:%02d:%02d").
void CharSelectAddictFormat(int64_t remaining, char16_t (&out)[20]);

// Where the notice reads the account's play time and the clock (tests;
// null: the character context's account summary and the system clock).
void CharSelectAddictSetSource(bool (*playTime)(CharSelectPlayTime* out), uint32_t (*now)());
