#pragma once
// Link codes: the short texts that stand for a game object inside chat
// lines ("[&" + Base64 of a link record + "]"). A link record is one type
// byte and its payload; numbers are 32-bit little-endian:
//
//   1 coins      amount
//   2 item       count byte (at most 250), item id whose bits 31, 30 and 29
//                announce the skin and the two upgrade ids that follow
//   3 name       coded text, UTF-16 with its terminating zero
//   4 point of interest, 6 skill, 7 trait, 9 recipe, 10 skin, 11 outfit: id
//   5 tournament game: 16 bytes
//   8 user       16-byte portal user id (non-zero), then the user's name as
//                UTF-16 with its terminating zero
//   12 compass player marker: two ids
//
// Each encoder writes the Base64 text of its record into the array (sized to
// the text, zero-terminated; the count includes the terminator) and answers
// true; on false the array is left empty. The chat input takes the text
// through DataLinkEncodeLinkText; the chat window reads codes back with
// DataLinkDecode (DlDecode.h).
//
// The name hash of the data-link module is the core's StrHashName (Str.h).

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Engine/Text/TextFormat.h"

enum DataLinkType : uint8_t {
    DATA_LINK_CHANNEL = 0,
    DATA_LINK_COINS = 1,
    DATA_LINK_ITEM = 2,
    DATA_LINK_NAME = 3,
    DATA_LINK_POI = 4,
    DATA_LINK_PVP_GAME = 5,
    DATA_LINK_SKILL = 6,
    DATA_LINK_TRAIT = 7,
    DATA_LINK_USER = 8,
    DATA_LINK_RECIPE = 9,
    DATA_LINK_SKIN = 10,
    DATA_LINK_OUTFIT = 11,
    DATA_LINK_MARKER = 12,
    DATA_LINK_TYPES = 13,
};

// The most items an item link carries.
constexpr unsigned DATA_LINK_ITEM_COUNT_MAX = 250;
// The flags of the optional ids in an item link's item id.
constexpr uint32_t DATA_LINK_ITEM_HAS_SKIN = 1u << 31;
constexpr uint32_t DATA_LINK_ITEM_HAS_UPGRADE1 = 1u << 30;
constexpr uint32_t DATA_LINK_ITEM_HAS_UPGRADE2 = 1u << 29;
// The text that shows its one literal parameter as it stands.
constexpr uint32_t DATA_LINK_TEXT_LITERAL = 49787;

using DataLinkText = TArray<char16_t>;

bool DataLinkEncodeCoins(DataLinkText* out, uint32_t amount);
// False for a count of 0. Extra ids of 0 are left out of the record.
bool DataLinkEncodeItem(DataLinkText* out, uint32_t count, uint32_t itemId, uint32_t skinId, uint32_t upgrade1,
                        uint32_t upgrade2);
// False unless the name is valid coded text.
bool DataLinkEncodeName(DataLinkText* out, const char16_t* codedName);
bool DataLinkEncodePoi(DataLinkText* out, uint32_t poiId);
bool DataLinkEncodePvpGame(DataLinkText* out, const uint8_t gameId[16]);
bool DataLinkEncodeSkill(DataLinkText* out, uint32_t skillId);
bool DataLinkEncodeTrait(DataLinkText* out, uint32_t traitId);
// False for a zero user id or a name that is empty or not a valid literal:
// both come from the portal.
bool DataLinkEncodeUser(DataLinkText* out, const Guid& userId, const char16_t* userName);
// False when the content database has no recipe of the id.
bool DataLinkEncodeRecipe(DataLinkText* out, uint32_t recipeId);
bool DataLinkEncodeSkin(DataLinkText* out, uint32_t skinId);
bool DataLinkEncodeOutfit(DataLinkText* out, uint32_t outfitId);
bool DataLinkEncodeMarker(DataLinkText* out, uint32_t id1, uint32_t id2);

// The Base64 text of a record of the type and payload (the encoders' common
// step; tools and tests write records of their own with it).
void DataLinkEncodeRecord(DataLinkText* out, uint8_t type, const void* payload, unsigned payloadBytes);

// The link text as coded text: the literals "[", "&", the Base64 text and
// "]" as text 49787 each (the calling thread's scratch buffer; TextApi.h).
// Empty when the text is not a valid literal.
TextCoded DataLinkEncodeLinkText(const char16_t* base64);
// The plain form, "[&" + text + "]" in a wide buffer, is the world's
// CommWrapChatLink (Vara/World/Comm/CommCli.h).
