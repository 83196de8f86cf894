#pragma once
// The tooltips of the wardrobe's collectibles: an outfit, a finisher, a
// glider skin, a mail carrier and a miniature pet. Each shows the
// collectible's icon in a small frame beside its name and, below, a body
// that says how to get it while it is still locked. They take the
// collectible's record and no notify target, register no listener and
// build their texts once:
//
//   TtCollectibleParams params{gliderSkinDef};
//   CtlTooltipCreate(parent, code, CtlTooltipContent{0, TtGliderSkinProc, &params});
//
// What they ask of the game (unlocks, the store's offer, a finisher's
// charges) comes through ITtCollectibleEnv. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

struct TtCollectibleParams {
    const void* def = nullptr;  // the collectible's content record (required)
};

void TtOutfitProc(const FrameMsgHeader* hdr, void* in, void* out);
void TtFinisherProc(const FrameMsgHeader* hdr, void* in, void* out);
void TtGliderSkinProc(const FrameMsgHeader* hdr, void* in, void* out);
void TtMailCarrierProc(const FrameMsgHeader* hdr, void* in, void* out);
void TtMinipetProc(const FrameMsgHeader* hdr, void* in, void* out);
// The tooltip content of an outfit's chat link (create param: the link's
// CtlDataLinkObject): the outfit tooltip of the linked outfit, nothing
// for an outfit the content lacks.
void TtOutfitLinkProc(const FrameMsgHeader* hdr, void* in, void* out);

enum TtCollectibleChild : uint32_t {
    TT_COLLECTIBLE_CHILD_NAME = 0,
    TT_COLLECTIBLE_CHILD_BODY = 1,
};

enum TtCollectibleKind : uint32_t {
    TT_COLLECTIBLE_OUTFIT,
    TT_COLLECTIBLE_FINISHER,
    TT_COLLECTIBLE_GLIDER_SKIN,
    TT_COLLECTIBLE_MAIL_CARRIER,
    TT_COLLECTIBLE_MINIPET,
};

// The store's answer about a collectible (the commerce record's flags).
constexpr uint8_t TT_COLLECTIBLE_STORE_PRICED = 0x1, TT_COLLECTIBLE_STORE_DISCOUNT = 0x2,
                  TT_COLLECTIBLE_STORE_NEW = 0x4;
constexpr uint32_t TT_COLLECTIBLE_TEXT_ON_SALE = 303141, TT_COLLECTIBLE_TEXT_NEW = 303155,
                   TT_COLLECTIBLE_TEXT_IN_STORE = 303107;
constexpr uint32_t TT_OUTFIT_TEXT_UNNAMED = 179817, TT_OUTFIT_TEXT_NAME = 49467;
constexpr uint32_t TT_FINISHER_TEXT_DEFAULT_NAME = 265696, TT_FINISHER_TEXT_DEFAULT_TAIL = 265690,
                   TT_FINISHER_TEXT_CHARGES = 265687, TT_FINISHER_TEXT_LOCKED = 265689,
                   TT_FINISHER_TEXT_UNLOCKED = 265695;
constexpr uint32_t TT_COLLECTIBLE_FRAME_FILE = 0x303FD;
constexpr float TT_COLLECTIBLE_ICON_SIZE = 32, TT_COLLECTIBLE_ICON_ROOM = 37;

// The store's hint for its flags (a sale before a new offer before a
// plain one); 0 when the store has nothing to say.
uint32_t TtCollectibleHintText(uint8_t storeFlags);
// Whether the finisher record is the one every character has.
bool TtFinisherIsDefault(const void* finisherDef);

struct TtFinisherCharges {
    uint32_t count = 0;     // charges left
    bool limited = false;   // unlocked by charges only
    bool permanent = false; // unlocked for good
};

// What the collectible tooltips ask of the game about the controlled player.
class ITtCollectibleEnv {
public:
    virtual bool IsUnlocked(TtCollectibleKind kind, const void* def) = 0;
    virtual uint8_t StoreFlags(const void* def) = 0;
    virtual TtFinisherCharges FinisherCharges(const void* finisherDef) = 0;

protected:
    ~ITtCollectibleEnv() = default;
};
void TtCollectibleSetEnv(ITtCollectibleEnv* env);
ITtCollectibleEnv& TtCollectibleEnv();

}  // namespace Ui
