#pragma once
// The tooltip of an appearance skin (armour, back, weapon and other
// wardrobe skins): the skin's icon in a small frame, its name in its
// rarity colour, an optional achievement line, and a body with the
// description, the kind of skin, what keeps the character from wearing it,
// its flag list and whether it is still locked. It follows the
// character's core stats and says it again when they change; when the
// core stats go, the tooltip goes too.
//
//   const uint32_t flags = 0;     // TT_SKIN_FLAG_NO_ACHIEVEMENT hides that line
//   const uint32_t tip = CtlTooltipCreate(parent, code, CtlTooltipContent{0, TtSkinProc, const_cast<uint32_t*>(&flags)});
//   if (TtSkin* skin = TtSkinGet(CtlTooltipGetContentFrame(tip)))
//       skin->SetSkin(character, skinDef);
//
// What it reads of the character beyond its core stats (achievements,
// wardrobe) comes through ITtSkinEnv. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace CharClient {
class CCharacter;
}

namespace Ui {

void TtSkinProc(const FrameMsgHeader* hdr, void* in, void* out);
// The tooltip content of a skin's chat link (create param: the link's
// CtlDataLinkObject): the skin tooltip of the linked skin for the
// controlled character, nothing for a skin the content lacks.
void TtSkinLinkProc(const FrameMsgHeader* hdr, void* in, void* out);

enum TtSkinChild : uint32_t {
    TT_SKIN_CHILD_NAME = 0,
    TT_SKIN_CHILD_ACHIEVEMENT = 1,
    TT_SKIN_CHILD_BODY = 2,
};
constexpr uint32_t TT_SKIN_FLAG_NO_ACHIEVEMENT = 0x800;
constexpr uint32_t TT_SKIN_TEXT_ACHIEVEMENT = 302914, TT_SKIN_TEXT_BACK = 237414, TT_SKIN_TEXT_LOCKED = 300528;
constexpr uint32_t TT_SKIN_FRAME_FILE = 0x303FD;
constexpr float TT_SKIN_ICON_SIZE = 32, TT_SKIN_ICON_ROOM = 37;

// What the skin tooltip asks of the game about the character.
class ITtSkinEnv {
public:
    // Whether the character's achievements name the skin as a reward.
    virtual bool HasAchievementLine(CharClient::CCharacter* character, const void* skinDef) = 0;
    // The wearing refusals (CHAR_EQUIP_FAIL_* bits).
    virtual uint32_t Restrictions(CharClient::CCharacter* character, const void* skinDef) = 0;
    virtual bool IsSkinUnlocked(CharClient::CCharacter* character, const void* skinDef) = 0;

protected:
    ~ITtSkinEnv() = default;
};
void TtSkinSetEnv(ITtSkinEnv* env);
ITtSkinEnv& TtSkinEnv();

class TtSkin final : public CtlInstanceBase, private CharClient::ICoreStatsNotify {
public:
    static constexpr FrameProc FRAME_PROC = TtSkinProc;
    // A player character and a skin record; the same two again do nothing.
    void SetSkin(CharClient::CCharacter* character, const void* skinDef);
    const void* GetSkin() const { return m_skinDef; }

    ~TtSkin() override;
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Refresh();
    void Unregister();
    void DrawIcon(const Rect2f& rect);
    void OnAppearanceChanged(CharClient::CCharacter* character, const uint8_t*) override { Changed(character); }
    void OnProfessionChanged(CharClient::CCharacter* character, uint32_t) override { Changed(character); }
    void OnCoreStatsUnreport(CharClient::CCharacter* character) override;
    void Changed(CharClient::CCharacter* character);

    CharClient::CCharacter* m_character = nullptr;
    CharClient::CCoreStats* m_stats = nullptr;
    const void* m_skinDef = nullptr;
    uint32_t m_options = 0;
};

inline TtSkin* TtSkinGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, TtSkinProc) ? static_cast<TtSkin*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
