// The character-select screens' composite character and its outfit.

#include "Vara/Ui/Widgets/CharSelect/CharSelectModel.h"

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Vara/Char/CharAppearance.h"
#include "Vara/Char/CharCreation.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "Vara/World/Item/ItemConst.h"

namespace {

// Skin flags the wardrobe keeps out of sight: such a skin is not worn here
// either.
constexpr uint32_t SKIN_FLAGS_HIDDEN = 0x04 | 0x40;

// Reads a little-endian word from the content arena. Offset 0 stands for no data, and it or a
// range outside the arena reads as 0, so callers cannot tell a missing word from a zero one.
uint32_t ArenaWord(uint32_t offset) {
    const uint8_t* word = offset ? ContentArenaRange(offset, 4) : nullptr;
    return word ? BytesLoadLe32(word) : 0;
}

// The content holds the skins and the dyes by data id. A skin is laid out as
// an item: its flags, its item type and the type's data; an armour skin
// whose data asks for a preview names its composite piece after the record.
class CContentDressSource final : public ICharSelectDressSource {
public:
    // Goes from the id to the record and on to its arena offset, and checks that the whole record
    // lies in the arena before reading it. On false, which includes id 0 and content not loaded,
    // out is left untouched.
    bool FindSkin(uint32_t skinId, CharSelectSkin* out) override {
        using namespace ContentSchema;
        const Content::CContext* content = ContentContext();
        const void* record = skinId && content ? content->GetSkinDef(skinId) : nullptr;
        const uint32_t at = record ? ContentArenaOffsetOf(record) : 0;
        if (!at || !ContentArenaRange(at, SKIN_RECORD_BYTES))
            return false;
        *out = CharSelectSkin{};
        out->hidden = (ArenaWord(at + ITEM_FLAGS) & SKIN_FLAGS_HIDDEN) != 0;
        const uint32_t data = ArenaWord(at + SKIN_TYPE_DATA);
        // The type alone is not enough: the armour data must have an offset and reach through the
        // preview word, whose four bytes are the + 4.
        out->hasArmor = ArenaWord(at + SKIN_TYPE) == ConstItem::ITEM_TYPE_ARMOR && data &&
                        ContentArenaRange(data, ARMOR_DATA_PREVIEW + 4);
        // Without a preview the piece stays invalid, yet the skin still counts as armour. The
        // token is stored as two words, low word first: 1 then 2 gives 0x0000000200000001.
        if (out->hasArmor && ArenaWord(data + ARMOR_DATA_PREVIEW) && ContentArenaRange(at + SKIN_COMPOSITE_TOKEN, 8))
            out->piece = Token64(ArenaWord(at + SKIN_COMPOSITE_TOKEN) |
                                 uint64_t{ArenaWord(at + SKIN_COMPOSITE_TOKEN + 4)} << 32);
        return true;
    }
    bool FindDye(uint16_t dyeId, uint32_t material, CompositeColor* out) override {
        const Content::CContext* content = ContentContext();
        // Dye id 0 is treated as no dye and never looked up. On false the caller's colour is
        // unchanged.
        const void* record = dyeId && content ? content->FindByDataId(Content::CONTENT_TYPE_DYE_COLOR, dyeId) : nullptr;
        if (!record)
            return false;
        const CharColorShift shift = DyeColorGetMaterialShift(record, material);
        *out = CompositeColor{shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness};
        return true;
    }
    unsigned ChannelMode(unsigned channel, Token64 race, Token64 piece) override {
        return CompositeGetChannelMode(channel, race, piece);
    }
};

// The composite's channel mode as a dye's material type; 0 for a mode it
// does not know.
uint32_t MaterialFromMode(unsigned mode) { return mode <= 2 ? mode + 1 : 0; }

}  // namespace

// One shared source, made on first use and kept for the program's life; callers must not delete
// it.
ICharSelectDressSource* CharSelectContentDressSource() {
    static CContentDressSource source;
    return &source;
}

// Tests each outfit entry in turn and writes the accepted ones without gaps, so a place in out is
// not an entry number. If entries 1 and 4 are skipped, four pieces come back with entry 0, 2, 3
// and 5. A null source means the content's.
unsigned CharSelectPlanEquipment(const CharSelectSummary& summary, Token64 race, ICharSelectDressSource* source,
                                 CharSelectDressPiece out[CHAR_SUMMARY_EQUIPMENT]) {
    if (!source)
        source = CharSelectContentDressSource();
    unsigned count = 0;
    for (uint32_t e = 0; e < CHAR_SUMMARY_EQUIPMENT; ++e) {
        const uint32_t skinId = summary.SkinId(e);
        CharSelectSkin skin;
        // These entries are left out without a log line: an id with its top bit set, which is not
        // even looked up, a skin the source does not find, and a hidden skin.
        if (skinId & 0x80000000u || !source->FindSkin(skinId, &skin) || skin.hidden)
            continue;
        // The summary is the server's: a skin the content cannot dress with
        // leaves that entry off, not the character.
        if (!skin.hasArmor) {
            LogPrintfA(LOG_ERROR, "character select: skin %u of outfit entry %u has no armour part; not worn", skinId, e);
            continue;
        }
        if (skin.effectKind == CHAR_SELECT_EFFECT_KIND_MODEL && !skin.effectModelFile) {
            LogPrintfA(LOG_ERROR, "character select: skin %u of outfit entry %u names a missing effect model; not worn",
                       skinId, e);
            continue;
        }
        // Starts with the default colours, which stay on each channel that has no known dye.
        CharSelectDressPiece piece{e, skin.piece, {}, nullptr};
        bool sound = true;
        // Dyes matter only to a skin with a composite piece; one without still takes its place in
        // the plan. The loop ends at the first channel with an unknown mode, since the skin is
        // then dropped whole.
        if (skin.piece.IsValid())
            for (unsigned c = 0; c < CHAR_SUMMARY_DYE_CHANNELS && sound; ++c) {
                CompositeColor colour;
                const uint16_t dye = summary.DyeId(e, c);
                // Material 1 serves here as a test that the dye exists. It comes before the mode
                // check so that an undyed channel cannot reject the skin, whatever its mode. The
                // colour it returns is not used.
                if (!source->FindDye(dye, 1, &colour))
                    continue;
                const unsigned mode = source->ChannelMode(c, race, skin.piece);
                // Modes 0, 1 and 2 become materials 1, 2 and 3. Mode 3 gives 0, and the skin is
                // not worn.
                const uint32_t material = MaterialFromMode(mode);
                if (!material) {
                    LogPrintfA(LOG_ERROR,
                               "character select: skin %u of outfit entry %u has channel %u in mode %u; not worn",
                               skinId, e, c, mode);
                    sound = false;
                } else if (source->FindDye(dye, material, &colour)) {
                    piece.colors.channel[c] = colour;
                }
            }
        if (!sound)
            continue;
        if (skin.effectKind == CHAR_SELECT_EFFECT_KIND_MODEL)
            piece.effectModelFile = skin.effectModelFile;
        out[count++] = piece;
    }
    return count;
}

// Plans with the composite's own race token, since channel modes depend on race, then sets the
// pieces that name a composite part. A null composite is ignored.
void CharSelectApplyEquipment(CompositePlayer* composite, const CharSelectSummary& summary,
                              ICharSelectDressSource* source) {
    if (!composite)
        return;
    CharSelectDressPiece pieces[CHAR_SUMMARY_EQUIPMENT];
    // Only the first count pieces are filled in; the rest of the array must not be read.
    const unsigned count = CharSelectPlanEquipment(summary, composite->GetRaceToken(), source, pieces);
    for (unsigned i = 0; i < count; ++i)
        if (pieces[i].piece.IsValid())
            composite->SetComponent(pieces[i].piece, pieces[i].colors);
    // Where the outfit leaves the chest or the legs bare, the underlayers.
    Token64 slots[COMPOSITE_COMPONENT_TYPES];
    // Read after the outfit is set, so that the two validity tests below see the pieces just put
    // on. Read earlier, they would miss them.
    composite->GetComponentTokens(slots);
    CharAppearanceWearUnderlayers(composite, summary.Race(), summary.Sex(), slots[ConstItem::UNDERLAYER_UPPER_TYPE].IsValid(),
                                  slots[ConstItem::UNDERLAYER_LOWER_TYPE].IsValid(), nullptr);
}

// Turns the entry into a summary, the summary's appearance into model form and that into composite
// form. Each failure before the composite exists returns null with nothing to release.
CompositePlayer* CharSelectCreateModel(void* scene, const CharListEntry& entry, bool defaultStart,
                                       ICharSelectDressSource* source) {
    CharSelectSummary summary;
    if (!CharSelectDecodeSummary(entry, &summary))
        return nullptr;
    CharModelAppearance model;
    if (!ConstCharAppearanceToModel(summary.Appearance(), &model))
        return nullptr;
    CompositeAppearance appearance;
    ConstCharModelToComposite(model, &appearance);
    CompositePlayer* composite =
        CompositeCreate(appearance, COMPOSITE_CREATE_MODEL_EXTRA | COMPOSITE_CREATE_MAIN_MODEL, Token64());
    if (!composite)
        return nullptr;
    CharSelectApplyEquipment(composite, summary, source);
    // A composite without a model is still returned, just without a scene or an idle. The model
    // reference taken here is released at the end of the block, while the composite's own passes
    // to the caller.
    if (IModel* built = composite->GetModel()) {
        if (scene)
            built->SetScene(static_cast<GrScene*>(scene), 0);
        ModelAnimPlayDesc idle;
        idle.Init(Token64(CHAR_SELECT_ANIM_IDLE).Bits());
        idle.flags = 0x80;
        // The idle otherwise keeps the start that Init gave it.
        if (!defaultStart)
            idle.startOffset = 0.1f;
        built->PlayAnimation(0, idle);
        built->Release();
    }
    return composite;
}
