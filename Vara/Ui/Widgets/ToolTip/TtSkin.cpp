// The skin tooltip.

#include "Vara/Ui/Widgets/ToolTip/TtSkin.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharEquipRules.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/Content.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Services/SkinDefPool/SkinDefPool.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/ToolTip/TtItemInt.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {

namespace {

// Shows a skin's coloured name beside an icon, an optional achievement line, and a body with the
// skin's kind, a refusal and a lock notice. SetSkin stores the character and skin, registers with
// the character's core stats and calls Refresh, which rewrites the texts; Changed runs Refresh
// again. What depends on the character is asked through an ITtSkinEnv, which TtSkinSetEnv can
// replace. The texts are child frames placed by OnArrange, while the icon is painted by DrawIcon
// on the content message. CSkinLinkTip wraps the same tooltip for a chat link, using the
// controlled character.
constexpr int32_t SK_FONT_NAME = 21, SK_FONT_TEXT = 22;
constexpr uint32_t SK_TEXT_COLOR_SPAN = 47773, SK_TEXT_LITERAL = 49787, SK_TEXT_NONE = 49789, SK_TEXT_BREAK = 49801;
// The refusal's colour wrap and its line.
constexpr uint32_t SK_TEXT_REFUSED = 47297, SK_TEXT_CANNOT_WEAR = 49383;
// Only these two reasons give the cannot-wear line; Refresh ignores other bits that Restrictions
// returns.
constexpr uint32_t SK_REFUSED_WEARER = CHAR_EQUIP_FAIL_WEIGHT | CHAR_EQUIP_FAIL_PROFESSION;

class CGameSkinEnv final : public ITtSkinEnv {
public:
    // No achievement of this client names a skin as its reward yet.
    bool HasAchievementLine(CharClient::CCharacter*, const void*) override { return false; }
    uint32_t Restrictions(CharClient::CCharacter* character, const void* skinDef) override {
        const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
        // With no stats or no skin nothing can be judged, and the result is no restriction, so the
        // tooltip shows no refusal.
        if (!stats || !skinDef)
            return 0;
        uint32_t fail = 0;
        // The reasons are collected in fail; the call's own result is not used.
        ConstCharSkinUsable(skinDef, stats->GetProfession(), {stats->GetRace(), stats->GetSex()}, &fail);
        return fail;
    }
    bool IsSkinUnlocked(CharClient::CCharacter* character, const void* skinDef) override {
        const CharClient::CWardrobeMgr* wardrobe = character ? character->FindWardrobeMgr() : nullptr;
        // A character without a wardrobe, or no character, counts as not having the skin, so
        // Refresh adds the lock notice.
        return wardrobe && wardrobe->IsSkinUnlocked(UiChatLinkRecordId(skinDef));
    }
};

CGameSkinEnv s_gameSkinEnv;
// Null means that the game's own environment above answers.
ITtSkinEnv* s_skinEnv = nullptr;

// The skin's name: its name text, else its internal name.
TextCoded SkinName(const void* skinDef) {
    // A text id of 0 means that the record has no name text.
    if (const uint32_t id = CharClient::CharCliContentWord(skinDef, ContentSchema::ITEM_NAME_TEXT))
        return TextEncodeStr(id);
    return SkinPoolSkinName(skinDef);
}

// A skin link's tooltip content: the skin tooltip as its only child.
class CSkinLinkTip final : public CTtOneChildContent {
public:
    void OnCreate(void* createParam) override {
        FrameSetMouseInput(m_frameId, 0);
        const auto* link = static_cast<const CtlDataLinkObject*>(createParam);
        const Content::CContext* content = ContentContext();
        const CharClient::CContext* characters = CharClientContext();
        CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
        const void* skin = link && content ? content->GetSkinDef(link->ObjectId()) : nullptr;
        // Refresh asserts that the character is a player, so any other character is turned away
        // here and the wrapper stays without a child.
        if (!skin || !character || !character->IsPlayer())
            return;
        // The null creation parameter gives the child no option flags, so its achievement line is
        // not suppressed.
        if (TtSkin* tip = TtSkinGet(FrameCreate(m_frameId, 0, 0, TtSkinProc, nullptr)))
            tip->SetSkin(character, skin);
    }
};

}  // namespace

void TtSkinLinkProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CSkinLinkTip>::Proc(hdr, in, out); }

// The pointer is kept without taking ownership, so the environment must live until it is replaced;
// null brings the game's own back. TtSkinEnv is asked on every Refresh, so a change does not alter
// texts already set.
void TtSkinSetEnv(ITtSkinEnv* env) { s_skinEnv = env; }
ITtSkinEnv& TtSkinEnv() { return s_skinEnv ? *s_skinEnv : s_gameSkinEnv; }

void TtSkinProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<TtSkin>::Proc(hdr, in, out); }

TtSkin::~TtSkin() { Unregister(); }

void TtSkin::OnCreate(void* createParam) {
    // The flags are copied here, so the caller's value is needed only during creation.
    m_options = createParam ? *static_cast<const uint32_t*>(createParam) : 0;
    TtTextChild(m_frameId, TT_SKIN_CHILD_NAME, SK_FONT_NAME);
    const uint32_t achievement = TtTextChild(m_frameId, TT_SKIN_CHILD_ACHIEVEMENT, SK_FONT_TEXT);
    CtlTextSetCodedText(achievement, TextEncodeStr(TT_SKIN_TEXT_ACHIEVEMENT).words);
    // The line's text is set once and it starts hidden; Refresh only decides whether it shows.
    FrameShow(achievement, false);
    TtTextChild(m_frameId, TT_SKIN_CHILD_BODY, SK_FONT_TEXT);
    FrameSetMouseInput(m_frameId, 0);
}

void TtSkin::OnDestroy() {
    Unregister();
    // Pairs with the CtlArtBeginContent call in DrawIcon, which uses the same frame id.
    CtlArtForget(m_frameId);
}

void TtSkin::Unregister() {
    if (m_stats)
        m_stats->UnregisterNotify(this);
    // Clearing the pointer makes a second call do nothing, as when the destructor follows
    // OnDestroy.
    m_stats = nullptr;
}

void TtSkin::SetSkin(CharClient::CCharacter* character, const void* skinDef) {
    if (character == m_character && skinDef == m_skinDef)
        return;
    m_skinDef = skinDef;
    // The stats belong to the character, so a change of skin alone keeps the registration and only
    // refreshes.
    if (character != m_character) {
        Unregister();
        m_character = character;
        // The assignment inside the condition is intended: a character without core stats leaves
        // m_stats null and nothing is registered.
        if ((m_stats = character ? character->GetCoreStats() : nullptr))
            m_stats->RegisterNotify(this);
    }
    Refresh();
}

void TtSkin::Changed(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_character");
    Refresh();
}

void TtSkin::OnCoreStatsUnreport(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_character");
    Unregister();
    m_character = nullptr;
    // Destroying the frame comes last because this object is that frame's instance and must not be
    // used afterwards.
    FrameDestroy(m_frameId);
}

void TtSkin::Refresh() {
    ASSERTMSG(m_character && m_character->IsPlayer(), "m_character && m_character->IsPlayer()");
    ASSERTMSG(m_skinDef, "m_skinDef");
    SkinPoolSkin skin;
    // A missing character or skin, or a record that cannot be read, leaves the texts as they were.
    if (!m_character || !m_skinDef || !SkinPoolReadSkin(m_skinDef, &skin))
        return;
    ITtSkinEnv& env = TtSkinEnv();
    // The name in its rarity colour.
    const char16_t* color = ItemConstGetSkinRarityText(&skin.def, false);
    // Without a rarity colour the name is wrapped in white, so the colour parameter is never null.
    const TextCoded name = TextEncodeStrWithParams(
        SK_TEXT_COLOR_SPAN, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(color ? color : u"#FFFFFF")),
                          TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, SkinName(m_skinDef))});
    CtlTextSetCodedText(FrameGetChild(m_frameId, TT_SKIN_CHILD_NAME), name.words);
    FrameShow(FrameGetChild(m_frameId, TT_SKIN_CHILD_ACHIEVEMENT),
              !(m_options & TT_SKIN_FLAG_NO_ACHIEVEMENT) && env.HasAchievementLine(m_character, m_skinDef));
    // The body: the kind, what keeps the character from wearing it, the lock.
    // The content's skins carry no description.
    TArray<char16_t> body;
    // The buffer is started before any line is added, so there is a text to set even when nothing
    // follows, as with an unlocked gathering skin that the character is not refused.
    TextEncodeStrToBuffer(&body, SK_TEXT_NONE);
    // Empty results are skipped, so a name encoder that gives nothing adds nothing to the body.
    const auto append = [&](TextCoded coded) {
        if (!coded.IsEmpty())
            TextAppendCodedToBuffer(&body, coded);
    };
    switch (skin.def.itemType) {
    case ConstItem::ITEM_TYPE_ARMOR:
        // Armor gives two names with a break between them, the weight class and then the slot,
        // whose name also depends on the weight class.
        append(IsTextEncodeArmorWeightName(skin.def.weightClass));
        append(TextEncodeStr(SK_TEXT_BREAK));
        append(IsTextEncodeArmorSlotName(skin.def.weightClass, skin.def.armorType));
        break;
    case ConstItem::ITEM_TYPE_BACK: append(TextEncodeStr(TT_SKIN_TEXT_BACK)); break;
    case ConstItem::ITEM_TYPE_GATHERING: break;
    case ConstItem::ITEM_TYPE_WEAPON: append(IsTextEncodeWeaponTypeName(skin.def.weaponType)); break;
    default:
        // A type the content should not give a skin: no kind line.
        DATA_CHECK_OK(false, "skin tooltip: skin %u of type %u (m_skinDef->GetType())", skin.id, skin.def.itemType);
        break;
    }
    if (env.Restrictions(m_character, m_skinDef) & SK_REFUSED_WEARER) {
        // The refusal is put together in a buffer of its own because the colour wrap takes it as a
        // single parameter, with its leading break inside.
        TArray<char16_t> refusal;
        TextEncodeStrToBuffer(&refusal, SK_TEXT_NONE);
        TextAppendCodedToBuffer(&refusal, TextEncodeStr(SK_TEXT_BREAK));
        TextAppendCodedToBuffer(&refusal, TextEncodeStr(SK_TEXT_CANNOT_WEAR));
        append(TextEncodeStrWithParams(SK_TEXT_REFUSED, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded(refusal.Data()))}));
    }
    if (!env.IsSkinUnlocked(m_character, m_skinDef)) {
        // The break comes with the notice, so an unlocked skin's body has no empty line at its
        // end.
        append(TextEncodeStr(SK_TEXT_BREAK));
        append(TextEncodeStr(TT_SKIN_TEXT_LOCKED));
    }
    CtlTextSetCodedText(FrameGetChild(m_frameId, TT_SKIN_CHILD_BODY), body.Data());
    FrameInvalidateMeasure(m_frameId);
    // The icon is painted and not a child frame, so a new skin needs a repaint as well as a new
    // measure.
    FrameInvalidate(m_frameId);
}

void TtSkin::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f limit{record->maxWidth, record->maxHeight};
    // The icon's room is taken off the width before the name is measured, and the result is held
    // at 0 when the limit is narrower than that room.
    const Coord2f name = FrameMeasureOrZero(FrameGetChild(m_frameId, TT_SKIN_CHILD_NAME),
                                            Coord2f{std::max(0.0f, limit.x - TT_SKIN_ICON_ROOM), limit.y});
    // The first row is never lower than the icon, even beside a short name.
    Coord2f size{TT_SKIN_ICON_ROOM + name.x, std::max(TT_SKIN_ICON_SIZE, name.y)};
    for (uint32_t code : {TT_SKIN_CHILD_ACHIEVEMENT, TT_SKIN_CHILD_BODY}) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        // A hidden achievement line takes no room. OnArrange makes the same test, and the two must
        // agree or the body would not fit its place.
        if (!child || !FrameIsShown(child))
            continue;
        const Coord2f s = FrameMeasureOrZero(child, limit);
        size.x = std::max(size.x, s.x);
        size.y += s.y;
    }
    *record->nativeSize = size;
}

void TtSkin::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    // The name row: the icon's room, then the name centred on the row.
    const uint32_t name = FrameGetChild(m_frameId, TT_SKIN_CHILD_NAME);
    const float nameHeight =
        FrameMeasureOrZero(name, Coord2f{std::max(0.0f, area.x1 - area.x0 - TT_SKIN_ICON_ROOM), SIZE_LIMIT}).y;
    const float rowHeight = std::max(TT_SKIN_ICON_SIZE, nameHeight);
    // The top is y1, so the row reaches down from there and stops at the content's bottom. With y0
    // = 0, y1 = 20 and a row height of 32 it starts at 0, not at -12.
    Rect2f row{area.x0 + TT_SKIN_ICON_ROOM, std::max(area.y0, area.y1 - rowHeight), area.x1, area.y1};
    if (name) {
        FrameMarginsParams params{};
        FrameSetMargins(name, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER, &row, &params);
    }
    // Taking the row off the top of the area makes the lines below start under both the icon and
    // the name.
    FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &area, rowHeight);
    for (uint32_t code : {TT_SKIN_CHILD_ACHIEVEMENT, TT_SKIN_CHILD_BODY})
        if (const uint32_t child = FrameGetChild(m_frameId, code); child && FrameIsShown(child)) {
            FrameMarginsParams params{};
            // Each placed child uses up its height from the shared area, so the body follows the
            // achievement line when that shows and moves up when it is hidden.
            FrameSetMargins(child, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_VERTICAL,
                            &area, &params);
        }
    FrameInvalidate(m_frameId);
}

void TtSkin::DrawIcon(const Rect2f& rect) {
    // This runs before the skin is tested, so each content message begins the frame's art anew
    // even when there is no icon to draw.
    CtlArtBeginContent(m_frameId);
    ASSERTMSG(m_skinDef, "m_skinDef");
    if (!m_skinDef)
        return;
    // The box hangs from the top left corner of the content, in the room that OnArrange keeps free
    // to the left of the name.
    const Rect2f box{rect.x0, rect.y1 - TT_SKIN_ICON_SIZE, rect.x0 + TT_SKIN_ICON_SIZE, rect.y1};
    TtDrawFramedIcon(m_frameId, box, TT_SKIN_FRAME_FILE, Rect2f{39, 39, 90, 90},
                     ItemConstRecordText(m_skinDef, ContentSchema::ITEM_ICON_FILE));
}

void TtSkin::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT && in)
        DrawIcon(static_cast<const FrameContentRecord*>(in)->rect);
}

}  // namespace Ui
