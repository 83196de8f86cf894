// The collectible tooltips: outfits, finishers, glider skins, mail
// carriers and miniature pets.

#include "Vara/Ui/Widgets/ToolTip/TtCollectible.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemInt.h"
#include "Vara/Ui/Widgets/ToolTip/TtItemInt.h"
#include "Vara/World/Commerce/CommerceContext.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {

namespace {

using CharClient::CharCliContentWord;

// The name child takes the first font, the body child the second; both are handed to TtTextChild
// when the tip is created.
constexpr int32_t CB_FONT_NAME = 21, CB_FONT_TEXT = 22;
// CB_TEXT_NONE is what a body holds when there is nothing to tell. CB_TEXT_BREAK is appended in
// pairs: the first ends the current line, the second leaves an empty one.
constexpr uint32_t CB_TEXT_NONE = 49789, CB_TEXT_BREAK = 49801;
// The region of the frame art that covers the icon: outfits and finishers
// have a wider border than the rest.
constexpr Rect2f CB_FRAME_WIDE{33, 33, 95, 95}, CB_FRAME_NARROW{39, 39, 90, 90};
// The finisher every character has.
constexpr uint32_t CB_DEFAULT_FINISHER[4] = {0x9DED9262, 0x40F461FA, 0x30764294, 0x434A7D2F};

// The record a minipet (its item) or a finisher (its named record) refers
// to, read as an item is: null unless all of an item's fixed part lies in
// the content arena.
const void* CollectibleReferred(const void* def) {
    // A zero word means the record refers to nothing. Otherwise the word is an offset into the
    // content arena, and the range check covers ITEM_RECORD_BYTES from there, so a reader of an
    // item's fixed fields stays inside the arena.
    const uint32_t at = CharCliContentWord(def, ContentSchema::UNLOCK_REFERRED);
    return at ? ContentArenaRange(at, ContentSchema::ITEM_RECORD_BYTES) : nullptr;
}

// The controlled player, or null.
CharClient::CPlayer* ControlledPlayer() {
    // A missing context or character ends the chain in null, so callers have one result to test
    // for "nobody is controlled".
    const CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
    return character ? character->GetPlayer() : nullptr;
}

// The answers used while no other environment is set. It has no fields: the context, character and
// player are looked up again in every call, so an answer follows whichever character is controlled
// at that moment. The tips ask while building their texts, so a later change of character or
// unlock does not alter an open tip.
class CGameCollectibleEnv final : public ITtCollectibleEnv {
public:
    // Wardrobe kinds and minipets are looked up by record id, finishers by the record itself. The
    // wardrobe hangs on the character, while minipets and finishers hang on its player. If the
    // owner needed for the kind is missing the answer is false, so the collectible reads as
    // locked.
    bool IsUnlocked(TtCollectibleKind kind, const void* def) override {
        const CharClient::CContext* characters = CharClientContext();
        CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
        const CharClient::CWardrobeMgr* wardrobe = character ? character->FindWardrobeMgr() : nullptr;
        CharClient::CPlayer* player = ControlledPlayer();
        const uint32_t id = UiChatLinkRecordId(def);
        switch (kind) {
            case TT_COLLECTIBLE_OUTFIT: return wardrobe && wardrobe->IsOutfitUnlocked(id);
            case TT_COLLECTIBLE_GLIDER_SKIN: return wardrobe && wardrobe->IsGliderSkinUnlocked(id);
            case TT_COLLECTIBLE_MAIL_CARRIER: return wardrobe && wardrobe->IsMailCarrierOwned(id);
            case TT_COLLECTIBLE_MINIPET: return player && player->GetMinipetCollection().IsMinipetUnlocked(id);
            case TT_COLLECTIBLE_FINISHER: return player && player->GetUnlockMgr().IsUnlocked(def);
        }
        return false;
    }
    // The commerce context knows offers by GUID, so the record's 16 GUID bytes are fetched through
    // the arena's range check first. A null record, a GUID outside the arena or no commerce
    // context gives 0, which TtCollectibleHintText turns into no hint.
    uint8_t StoreFlags(const void* def) override {
        const CommerceCommon::CCommerceContext* commerce = CommerceContext();
        const uint8_t* guid = def ? ContentArenaRange(ContentArenaOffsetOf(def) + ContentSchema::RECORD_GUID, 16) : nullptr;
        if (!commerce || !guid)
            return 0;
        Guid id;
        // Copied byte by byte because the arena hands out a plain byte pointer, which need not
        // have the alignment of a Guid.
        std::memcpy(&id, guid, sizeof id);
        return commerce->GetStatus(id);
    }
    // Without a player the result is zero charges, neither limited nor permanent. BuildFinisher
    // then goes on to IsUnlocked, which is false as well, and shows a finisher other than the
    // default one as locked.
    TtFinisherCharges FinisherCharges(const void* finisherDef) override {
        CharClient::CPlayer* player = ControlledPlayer();
        if (!player)
            return {};
        const CharClient::CUnlockMgr& unlocks = player->GetUnlockMgr();
        return {unlocks.GetQuantityDefault(finisherDef), unlocks.IsQuantityOnly(finisherDef),
                unlocks.IsPermanentlyUnlocked(finisherDef)};
    }
};
// One shared instance is enough because the class keeps no state. The pointer below it, when set,
// takes precedence in TtCollectibleEnv.
CGameCollectibleEnv s_gameCollectibleEnv;
ITtCollectibleEnv* s_collectibleEnv = nullptr;

// Appends the store's hint to the text; with break, a blank line first.
void AppendHint(TArray<char16_t>* text, const void* def, bool blankLine) {
    // Goes through TtCollectibleEnv rather than the game's object, so a replaced environment
    // decides the hint too. A zero hint leaves the text untouched, without even the blank line.
    const uint32_t hint = TtCollectibleHintText(TtCollectibleEnv().StoreFlags(def));
    if (!hint)
        return;
    if (blankLine) {
        TextAppendCodedToBuffer(text, TextEncodeStr(CB_TEXT_BREAK));
        TextAppendCodedToBuffer(text, TextEncodeStr(CB_TEXT_BREAK));
    }
    TextAppendCodedToBuffer(text, TextEncodeStr(hint));
}

// The body of a collectible that only says how to get it while locked: the
// content's collectibles carry no description, so the hint stands alone.
void LockedBody(TArray<char16_t>* body, TtCollectibleKind kind, const void* def) {
    // The base text is written before the unlock test, so the body of an unlocked collectible is
    // still a coded text and the hint has something to be appended to.
    TextEncodeStrToBuffer(body, CB_TEXT_NONE);
    if (!TtCollectibleEnv().IsUnlocked(kind, def))
        AppendHint(body, def, false);
}

// The common body of the five tips; the kind picks the texts and the frame region. OnCreate builds
// the texts and both children once, OnMeasure and OnArrange lay those out around a reserved icon
// column, and the icon itself is no child but is painted by DrawIcon on the content message. A
// change to the icon's size or room has to keep measuring, arranging and drawing in step.
class CCollectibleTip : public CtlInstanceBase {
public:
    explicit CCollectibleTip(TtCollectibleKind kind) : m_kind(kind) {}

    void OnCreate(void* createParam) override {
        ASSERTMSG(createParam, "msg.createParam != NULL");
        // Just the record pointer is kept, not the parameter struct, so the caller's struct may be
        // a local. The record itself must outlive the tip, since DrawIcon reads it on later
        // content messages.
        m_def = createParam ? static_cast<const TtCollectibleParams*>(createParam)->def : nullptr;
        // A finisher may come without a record: it is then shown as the default one, with no icon
        // file.
        ASSERTMSG(m_def || m_kind == TT_COLLECTIBLE_FINISHER, "createParams->def != NULL");
        TArray<char16_t> name, body;
        Build(&name, &body);
        CtlTextSetCodedText(TtTextChild(m_frameId, TT_COLLECTIBLE_CHILD_NAME, CB_FONT_NAME), name.Data());
        CtlTextSetCodedText(TtTextChild(m_frameId, TT_COLLECTIBLE_CHILD_BODY, CB_FONT_TEXT), body.Data());
        FrameSetMouseInput(m_frameId, 0);
    }
    // Drops the art kept under this frame's id, the counterpart of CtlArtBeginContent in DrawIcon.
    void OnDestroy() override { CtlArtForget(m_frameId); }

    // The name is measured in what the icon column leaves, the body in the full width. With a
    // limit of 200 the name gets 163; if it comes out 120 by 20 and the body 150 by 40, the tip is
    // max(37 + 120, 150) = 157 wide and max(20, 32) + 40 = 72 high. A limit narrower than the
    // column gives the name 0 rather than a negative width.
    void OnMeasure(FrameMeasureRecord* record) override {
        const Coord2f limit{record->maxWidth, record->maxHeight};
        const Coord2f name = FrameMeasureOrZero(FrameGetChild(m_frameId, TT_COLLECTIBLE_CHILD_NAME),
                                                Coord2f{std::max(0.0f, limit.x - TT_COLLECTIBLE_ICON_ROOM), limit.y});
        const Coord2f body = FrameMeasureOrZero(FrameGetChild(m_frameId, TT_COLLECTIBLE_CHILD_BODY), limit);
        *record->nativeSize = Coord2f{std::max(TT_COLLECTIBLE_ICON_ROOM + name.x, body.x),
                                      std::max(name.y, TT_COLLECTIBLE_ICON_SIZE) + body.y};
    }

    void OnArrange(FrameArrangeRecord* record) override {
        Rect2f area = record->content;
        // The body at the bottom, the name row above it (y grows upward).
        if (const uint32_t body = FrameGetChild(m_frameId, TT_COLLECTIBLE_CHILD_BODY)) {
            // Consuming the vertical space raises the lower edge of the area to the top of the
            // body, which is where the name row starts. The body therefore has to be placed before
            // the row is computed.
            FrameMarginsParams params{};
            FrameSetMargins(body, FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_VERTICAL,
                            &area, &params);
        }
        const uint32_t name = FrameGetChild(m_frameId, TT_COLLECTIBLE_CHILD_NAME);
        // Measured again at the width really granted, which can differ from the one in OnMeasure
        // and wrap the name onto more lines.
        const float nameHeight =
            FrameMeasureOrZero(name, Coord2f{std::max(0.0f, area.x1 - area.x0 - TT_COLLECTIBLE_ICON_ROOM), SIZE_LIMIT}).y;
        // A short name still gets a row as high as the icon: 20 high in a row of 32 is centred
        // with 6 above and below, so the icon centred on it fits the row as well.
        const float rowHeight = std::max(TT_COLLECTIBLE_ICON_SIZE, nameHeight);
        // The row sits directly on the body, so spare height ends up above it. Its top is cut at
        // the area's, in case the frame is given less than was measured.
        Rect2f nameRow{area.x0 + TT_COLLECTIBLE_ICON_ROOM, area.y0, area.x1, std::min(area.y1, area.y0 + rowHeight)};
        if (name) {
            FrameMarginsParams params{};
            FrameSetMargins(name, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER, &nameRow, &params);
        }
        // The icon's place derives from the name's rectangle, which has just moved, so the content
        // has to be drawn again.
        FrameInvalidate(m_frameId);
    }

    void OnFrameMsg(uint32_t msgId, void* in, void* out) override {
        (void)out;
        if (msgId == FRAME_MSG_CONTENT && in)
            DrawIcon(static_cast<const FrameContentRecord*>(in)->rect);
    }

    const void* Def() const { return m_def; }

private:
    // Expects both buffers empty. The kinds differ in where the name comes from: the record
    // itself, or the record it refers to.
    void Build(TArray<char16_t>* name, TArray<char16_t>* body) {
        switch (m_kind) {
            case TT_COLLECTIBLE_OUTFIT: {
                // Its title text, else its own name (as its chat link shows
                // it), in the rarity's colour.
                const bool named = CharCliContentWord(m_def, ContentSchema::ITEM_NAME_TEXT) ||
                                   CharCliContentWord(m_def, ContentSchema::RECORD_NAME);
                // Both name words are tested first because an outfit with neither gets a fixed
                // text without parameters, and no rarity colour.
                if (!named) {
                    TextEncodeStrToBuffer(name, TT_OUTFIT_TEXT_UNNAMED);
                } else {
                    // The colour fills literal slot 0 and the name coded slot 1 of the same text.
                    // A rarity index without a colour text falls back to white.
                    const char16_t* color =
                        ItemConstGetRarityTextByIndex(CharCliContentWord(m_def, ContentSchema::UNLOCK_RARITY), false);
                    TextEncodeStrWithParamsToBuffer(
                        name, TT_OUTFIT_TEXT_NAME,
                        {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(color ? color : u"#FFFFFF")),
                         TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TtItemDefPlainName(m_def))});
                }
                LockedBody(body, m_kind, m_def);
                return;
            }
            case TT_COLLECTIBLE_GLIDER_SKIN:
            case TT_COLLECTIBLE_MAIL_CARRIER:
                TextAppendCodedToBuffer(name, TtItemDefPlainName(m_def));
                LockedBody(body, m_kind, m_def);
                return;
            case TT_COLLECTIBLE_MINIPET:
                // A minipet's own record gives no name here; it is taken from the item the record
                // refers to, for a count of 1.
                TextAppendCodedToBuffer(name, ItemIntDefName(CollectibleReferred(m_def), nullptr, 1));
                LockedBody(body, m_kind, m_def);
                return;
            case TT_COLLECTIBLE_FINISHER: BuildFinisher(name, body); return;
        }
    }

    // Builds a first line with the state, a blank line, the common line and perhaps a store hint.
    // With 3 limited charges it shows the 3 and no hint; with 0 limited charges it shows 0, and
    // the hint follows if the store has one.
    void BuildFinisher(TArray<char16_t>* name, TArray<char16_t>* body) {
        // TtFinisherIsDefault answers false for null, so a missing record needs its own test to
        // count as the default finisher.
        const bool standard = !m_def || TtFinisherIsDefault(m_def);
        if (standard)
            TextEncodeStrToBuffer(name, TT_FINISHER_TEXT_DEFAULT_NAME);
        else
            TextAppendCodedToBuffer(name, TtItemDefPlainName(CollectibleReferred(m_def)));
        ITtCollectibleEnv& env = TtCollectibleEnv();
        // Limited charges are looked at before the unlock state, so a finisher held by charges
        // shows their number instead of a locked or unlocked line. Without a record there is
        // nothing to ask, and the empty result leads to the unlocked line.
        const TtFinisherCharges charges = m_def ? env.FinisherCharges(m_def) : TtFinisherCharges{};
        if (charges.limited)
            TextEncodeStrWithParamsToBuffer(body, TT_FINISHER_TEXT_CHARGES, {TextParam::Number(1, charges.count)});
        else if (!standard && !env.IsUnlocked(TT_COLLECTIBLE_FINISHER, m_def))
            TextEncodeStrToBuffer(body, TT_FINISHER_TEXT_LOCKED);
        else
            TextEncodeStrToBuffer(body, TT_FINISHER_TEXT_UNLOCKED);
        TextAppendCodedToBuffer(body, TextEncodeStr(CB_TEXT_BREAK));
        TextAppendCodedToBuffer(body, TextEncodeStr(CB_TEXT_BREAK));
        // The content's finishers name no skill whose description could
        // say more: every finisher ends with the common line.
        TextAppendCodedToBuffer(body, TextEncodeStr(TT_FINISHER_TEXT_DEFAULT_TAIL));
        // The hint goes by charges, not by IsUnlocked: charges left or a permanent unlock suppress
        // it, and the default finisher never gets one.
        if (!standard && !charges.count && !charges.permanent)
            AppendHint(body, m_def, true);
    }

    void DrawIcon(const Rect2f& rect) {
        // Starts the frame's art content before the early return, so that it is begun even when no
        // icon follows.
        CtlArtBeginContent(m_frameId);
        ASSERTMSG(FrameGetChild(m_frameId, TT_COLLECTIBLE_CHILD_NAME), "nameFrameId");
        const uint32_t name = FrameGetChild(m_frameId, TT_COLLECTIBLE_CHILD_NAME);
        if (!name)
            return;
        // The icon box at the left, centred on the name.
        const Rect2f nameRect = FrameGetRect(name);
        // A name from 40 to 60 has its middle at 50, which puts the icon from 34 to 66. It starts
        // at the content's left edge and is 32 wide, leaving 5 before the name at 37.
        const float middle = (nameRect.y0 + nameRect.y1) * 0.5f;
        const Rect2f box{rect.x0, middle - TT_COLLECTIBLE_ICON_SIZE * 0.5f, rect.x0 + TT_COLLECTIBLE_ICON_SIZE,
                         middle + TT_COLLECTIBLE_ICON_SIZE * 0.5f};
        const bool wide = m_kind == TT_COLLECTIBLE_OUTFIT || m_kind == TT_COLLECTIBLE_FINISHER;
        TtDrawFramedIcon(m_frameId, box, TT_COLLECTIBLE_FRAME_FILE, wide ? CB_FRAME_WIDE : CB_FRAME_NARROW,
                         m_def ? ItemConstRecordText(m_def, ContentSchema::UNLOCK_ICON_FILE) : nullptr);
    }

    const TtCollectibleKind m_kind;
    // Set once in OnCreate and not owned.
    const void* m_def = nullptr;
};

// Moves the kind from a constructor argument into the type, so that each window procedure can name
// a class that is built without arguments.
template <TtCollectibleKind KIND>
class TCollectibleTip final : public CCollectibleTip {
public:
    TCollectibleTip() : CCollectibleTip(KIND) {}
};

using COutfitTip = TCollectibleTip<TT_COLLECTIBLE_OUTFIT>;

// An outfit link's tooltip content: the outfit tooltip as its only child.
class COutfitLinkTip final : public CTtOneChildContent {
public:
    void OnCreate(void* createParam) override {
        FrameSetMouseInput(m_frameId, 0);
        const auto* link = static_cast<const CtlDataLinkObject*>(createParam);
        const Content::CContext* content = ContentContext();
        // A local is enough: the outfit tip copies the record pointer out of it in its own
        // OnCreate. If the link, the content or the outfit is missing, no child is made and the
        // tooltip stays empty.
        TtCollectibleParams params;
        params.def = link && content ? content->FindByDataId(CharClient::CONTENT_TYPE_OUTFIT_DEF, link->ObjectId()) : nullptr;
        if (params.def)
            FrameCreate(m_frameId, 0, 0, TtOutfitProc, &params);
    }
};

}  // namespace

// The order of the tests is the priority when several flags are set: 0x7 gives the sale text, 0x5
// the new one and 0x1 the plain store text. Other bits are ignored.
uint32_t TtCollectibleHintText(uint8_t storeFlags) {
    if (storeFlags & TT_COLLECTIBLE_STORE_DISCOUNT)
        return TT_COLLECTIBLE_TEXT_ON_SALE;
    if (storeFlags & TT_COLLECTIBLE_STORE_NEW)
        return TT_COLLECTIBLE_TEXT_NEW;
    if (storeFlags & TT_COLLECTIBLE_STORE_PRICED)
        return TT_COLLECTIBLE_TEXT_IN_STORE;
    return 0;
}

// Compares the record's GUID as four 32-bit words, at offsets 0, 4, 8 and 12 from its start; one
// differing word settles it.
bool TtFinisherIsDefault(const void* finisherDef) {
    if (!finisherDef)
        return false;
    for (uint32_t i = 0; i < 4; ++i)
        if (CharCliContentWord(finisherDef, ContentSchema::RECORD_GUID + 4 * i) != CB_DEFAULT_FINISHER[i])
            return false;
    return true;
}

// The environment is not owned and must stay alive while set. Null returns to the game's own
// answers.
void TtCollectibleSetEnv(ITtCollectibleEnv* env) { s_collectibleEnv = env; }
ITtCollectibleEnv& TtCollectibleEnv() { return s_collectibleEnv ? *s_collectibleEnv : s_gameCollectibleEnv; }

void TtOutfitProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<COutfitTip>::Proc(hdr, in, out); }
void TtFinisherProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<TCollectibleTip<TT_COLLECTIBLE_FINISHER>>::Proc(hdr, in, out);
}
void TtGliderSkinProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<TCollectibleTip<TT_COLLECTIBLE_GLIDER_SKIN>>::Proc(hdr, in, out);
}
void TtMailCarrierProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<TCollectibleTip<TT_COLLECTIBLE_MAIL_CARRIER>>::Proc(hdr, in, out);
}
void TtMinipetProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<TCollectibleTip<TT_COLLECTIBLE_MINIPET>>::Proc(hdr, in, out);
}
void TtOutfitLinkProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<COutfitLinkTip>::Proc(hdr, in, out); }

}  // namespace Ui
