#pragma once
// The end-user licence agreement the launcher shows, read on demand from its
// pack file (chunk 'eula', version 0): one text per language and the
// agreement's version. The file is named by a coded two-character name:
// {0x0195, 0x0103} by default, {0x0196, 0x0103} for territory 3 and
// {0x79F9, 0x0104} whenever the command line sets "yotd". Damaged data never
// stops the client: an entry whose language is none of the client's is
// skipped (logged), a missing file or chunk gives an empty text.
//
//   TString<char16_t> text;
//   AccountCliGetEulaString(territory, language, &text);   // language 0's text when the language has none

#include <cstdint>

#include "Core/Basics/String.h"
#include "Services/Packfile/Packfile.h"
#include "Services/Packfile/PfSchema.h"

namespace AccountClient {

constexpr uint32_t LANGUAGES = 6;
constexpr uint32_t TERRITORIES = 9;
constexpr uint32_t EULA_CHUNK = PackFourCC("eula");
constexpr uint32_t EULA_FILE_TYPE = PackFourCC("EULA");

#pragma pack(push, 1)
struct PackEulaLanguageV0 {
    uint8_t language;
    char16_t* text;
};
struct PackEulaV0 {
    uint32_t languageCount;
    PackEulaLanguageV0* languages;
    uint8_t version;
};
#pragma pack(pop)

inline constexpr PackFieldDef PACK_EULA_LANGUAGE_V0[] = {
    PackField(PACK_FIELD_BYTE, "Language"),
    PackField(PACK_FIELD_WSTRING, "Text"),
    PackFieldEnd("PackEulaLanguageV0", 5),
};
PACK_SCHEMA_CHECK(PackEulaLanguageV0, PACK_EULA_LANGUAGE_V0);
inline constexpr PackFieldDef PACK_EULA_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "Language", PACK_EULA_LANGUAGE_V0),
    PackField(PACK_FIELD_BYTE, "Version"),
    PackFieldEnd("PackEulaV0", 9),
};
PACK_SCHEMA_CHECK(PackEulaV0, PACK_EULA_V0);
inline constexpr PackVersion PACK_EULA_VERSIONS[] = {{PACK_EULA_V0, nullptr, 0}};

// The coded file name of the territory's agreement (three characters with
// the terminator).
void EulaFileName(uint32_t territory, bool yotd, char16_t (&name)[3]);

// The agreement of an opened pack file: the language's text (language 0's
// when it has none; the last entry of a language wins) and the version.
// False, with an empty text and version 0, when the file has no readable
// 'eula' chunk.
bool EulaRead(IPackFile* pack, uint32_t language, TString<char16_t>* text, uint32_t* version);

}  // namespace AccountClient

// The territory's agreement text in the language (empty when the file is
// missing or damaged), and its version (0 then). Territories 0 to 8, languages 0 to 5.
void AccountCliGetEulaString(uint32_t territory, uint32_t language, TString<char16_t>* text);
uint32_t AccountCliGetEulaVersion(uint32_t territory);
// Opens the conduct-report page that the configuration record names, in
// the user's browser; only http and https addresses are opened. False when
// the record or its address is missing or refused.
bool AccountCliOpenConductPage();
