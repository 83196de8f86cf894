// Item names: an item's own name or its skin's, joined with the names of
// its prefix and suffix upgrade components.

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentValue.h"

namespace {

// Item definition fields.
constexpr uint32_t ITEM_NAME_TYPE_FIELD = 36;
constexpr uint32_t ITEM_TYPE_DATA = 40;
constexpr uint32_t ITEM_FLAGS = 44;
constexpr uint32_t ITEM_NAME = 88;
constexpr uint32_t ITEM_TYPE_TRAIT = 14;
constexpr uint32_t SKIN_NAME = 60;
constexpr uint32_t TRAIT_NAME = 72;
constexpr uint32_t COMPONENT_SUFFIX_NAME = 4;
constexpr uint32_t COMPONENT_PREFIX_NAME = 36;
constexpr uint32_t FLAG_NO_PREFIX = 0x10;
constexpr uint32_t FLAG_NO_SUFFIX = 0x20;
constexpr uint32_t FLAG_KEEP_OWN_NAME = 0x200;

constexpr uint32_t TEXT_TRAIT_ITEM = 300364;
constexpr uint32_t TEXT_WITH_SUFFIX = 122300;
constexpr uint32_t TEXT_EMPTY = 49789;
constexpr uint32_t TEXT_PREFIX_JOINER = 300531;
constexpr uint32_t TEXT_SUFFIX_JOINER = 300529;

// Null until ContentSetDefaultSkinProc runs; until then an item with no skin name, no own name and
// no trait type gets an empty name.
ContentDefaultSkinProc s_defaultSkin = nullptr;

// A record field: records lie in the arena, and a field past its end reads 0.
uint32_t Field(const void* record, uint32_t offset) {
    // The range asks for all four bytes, so a field that only partly fits also reads 0. Callers
    // can therefore treat a short record like one whose field is unset.
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}

}  // namespace

void ContentSetDefaultSkinProc(ContentDefaultSkinProc proc) { s_defaultSkin = proc; }

// Tries the given skin's name, the item's own name, the trait's name, then the default skin's
// name. nameSource is set only when a skin supplied the name, and ContentItemName relies on that
// to choose how components are joined.
TextCoded ContentItemBaseName(const void* itemDef, const void* skin, const void** nameSource) {
    ASSERTMSG(itemDef, "itemDef");
    *nameSource = nullptr;
    if (skin && Field(skin, SKIN_NAME)) {
        *nameSource = skin;
        return TextEncodeStr(Field(skin, SKIN_NAME));
    }
    if (const uint32_t own = Field(itemDef, ITEM_NAME))
        return TextEncodeStr(own);
    // A trait item returns from this branch either way, so the default skin is never asked for it.
    if (Field(itemDef, ITEM_NAME_TYPE_FIELD) == ITEM_TYPE_TRAIT) {
        const void* trait = ContentPtr<uint8_t>(Field(itemDef, ITEM_TYPE_DATA)).Get();
        // The trait comes from content: an item without one has no name.
        if (!trait)
            return TextCoded();
        return TextEncodeStrWithParams(TEXT_TRAIT_ITEM,
                                       {TextParam::Coded(13, TextEncodeStr(Field(trait, TRAIT_NAME)))});
    }
    const void* fallback = s_defaultSkin ? s_defaultSkin(itemDef) : nullptr;
    if (!fallback || !Field(fallback, SKIN_NAME))
        return TextCoded();
    *nameSource = fallback;
    return TextEncodeStr(Field(fallback, SKIN_NAME));
}

TextCoded ContentItemName(const void* itemDef, const void* skin, const void* prefix, const void* suffix) {
    const void* source = nullptr;
    const TextCoded base = ContentItemBaseName(itemDef, skin, &source);
    if (!base.words)
        return base;
    // The item's own name ignores the prefix and takes at most a suffix, through a separate text
    // with the base as parameter 13 and the suffix as 14.
    if (Field(itemDef, ITEM_NAME) && !source) {
        if (suffix && !(Field(itemDef, ITEM_FLAGS) & FLAG_KEEP_OWN_NAME) && Field(suffix, COMPONENT_SUFFIX_NAME))
            return TextEncodeStrWithParams(TEXT_WITH_SUFFIX, {TextParam::Coded(13, base),
                                                              TextParam::Coded(14, TextEncodeStr(Field(
                                                                                       suffix, COMPONENT_SUFFIX_NAME)))});
        return base;
    }
    // A trait's name has no source either, so it leaves here without components.
    if (!source || (!prefix && !suffix))
        return base;
    // These flags come from the skin that gave the name, not from the item; the same offset serves
    // both kinds of record.
    const uint32_t flags = Field(source, ITEM_FLAGS);
    // All four parameters start as the empty text, so a missing component still fills its place in
    // the base name.
    TextCoded parts[4] = {TextEncodeStr(TEXT_EMPTY), TextEncodeStr(TEXT_EMPTY), TextEncodeStr(TEXT_EMPTY),
                          TextEncodeStr(TEXT_EMPTY)};
    if (!(flags & FLAG_NO_PREFIX) && prefix && Field(prefix, COMPONENT_PREFIX_NAME)) {
        parts[0] = TextEncodeStr(Field(prefix, COMPONENT_PREFIX_NAME));
        parts[1] = TextEncodeStr(TEXT_PREFIX_JOINER);
    }
    if (!(flags & FLAG_NO_SUFFIX) && suffix && Field(suffix, COMPONENT_SUFFIX_NAME)) {
        parts[3] = TextEncodeStr(Field(suffix, COMPONENT_SUFFIX_NAME));
        parts[2] = TextEncodeStr(TEXT_SUFFIX_JOINER);
    }
    // The base name is itself the pattern here: 13 is the prefix, 14 its joiner, 15 the suffix
    // joiner, 16 the suffix. With a prefix alone, 13 and 14 are filled while 15 and 16 stay the
    // empty text.
    return TextEncodeCodedWithParams(base, {TextParam::Coded(13, parts[0]), TextParam::Coded(14, parts[1]),
                                            TextParam::Coded(15, parts[2]), TextParam::Coded(16, parts[3])});
}
