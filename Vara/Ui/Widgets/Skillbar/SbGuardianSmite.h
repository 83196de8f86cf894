#pragma once
// The guardian's smite meter: an animated fill drawn over the weapon half
// of the skill bar. It is full while the character has the smiting buff,
// rises with the profession meter while a guardian has one of the two self
// buffs, and rests below the bar otherwise. A falling level leaves a ghost
// fill that rises away on its own and is dropped once it is out of view.
//
// The weapon row makes it as its child 0 and hands it the character with
// SetCharacter. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace CharClient {
class CCharacter;
}

namespace Ui {

namespace SbSmite {
constexpr float REST = -0.65f;          // the level out of view below
constexpr float DRAWN_ABOVE = -0.649f;  // the level is drawn above this
constexpr float RISE = 0.23f;           // the meter's share of the level
constexpr float SMOOTH = 0.2f;
constexpr float GHOST_TARGET = 0.75f, GHOST_GONE = 0.74f, GHOST_SMOOTH = 1.5f;
constexpr unsigned GHOSTS_MAX = 16;  // the ghosts rising at once, at most
constexpr float SCROLL_U = 0.0048f, SCROLL_V = 0.15f;  // a second
constexpr uint32_t FILE_FLAME = 0x30701, FILE_LEVEL = 0x30702, FILE_SCROLL = 0x30703;
constexpr uint32_t MATERIAL_KIND = 38;
constexpr float NATIVE_SIZE = 512;
}  // namespace SbSmite

void SbGuardianSmiteProc(const FrameMsgHeader* hdr, void* in, void* out);

// The three buffs the meter watches: skill records found by Guid in the
// content. One the content lacks (or holds as another kind of record) is
// logged and left null: the meter never sees that buff.
enum : unsigned { SB_SMITE_BUFF_SMITING, SB_SMITE_BUFF_SELF_SMITING, SB_SMITE_BUFF_SELF_SPEAR, SB_SMITE_BUFFS };
void SbGuardianSmiteFindBuffs(const void* records[SB_SMITE_BUFFS]);
// The level the meter moves towards for the character (null: none): 0
// with the smiting buff; for a guardian with a self buff, the meter's share
// above the rest; else the rest.
float SbGuardianSmiteTarget(const CharClient::CCharacter* character, const void* const records[SB_SMITE_BUFFS]);

class CSmiteMeter final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SbGuardianSmiteProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    struct Spring {
        float smoothTime, value, target, velocity;
    };

    void SetCharacter(CharClient::CCharacter* character) { m_character = character; }
    CharClient::CCharacter* GetCharacter() const { return m_character; }
    const Spring& GetLevel() const { return m_level; }
    const TArray<Spring>& GetGhosts() const { return m_ghosts; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // One step of dt seconds (the update message's).
    void Advance(float dt);

private:
    void Draw(const Rect2f& rect);
    void DrawFill(const Rect2f& rect, float level);

    CharClient::CCharacter* m_character = nullptr;
    float m_scrollU = 0, m_scrollV = 0;
    Spring m_level{SbSmite::SMOOTH, SbSmite::REST, SbSmite::REST, 0};
    TArray<Spring> m_ghosts;
    const void* m_buffs[SB_SMITE_BUFFS] = {};
};

}  // namespace Ui
