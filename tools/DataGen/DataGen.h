#pragma once
#include <cstdint>
#include <initializer_list>

// vl2-datagen: writes data of the project's own kinds into an archive
// folder, for tools, tests and demonstrations. Each kind is a command.

// One data kind: its name on the command line, what it writes, and the
// command, which returns the process's exit code.
struct DataGenCommand {
    const char* name;
    const char* summary;
    int (*run)(const char* folder);
};

// The commands, in the order the help lists them.
const DataGenCommand* DataGenCommands(unsigned* count);

// The text data: string files of six languages and the text pack files.
int DataGenText(const char* folder);

// The content data: the 32 content packs of the common set, two of them
// enciphered under DATAGEN_CONTENT_KEY, and the map-metadata pack; the
// mangled kind stores every record name mangled.
int DataGenContent(const char* folder);
int DataGenContentMangled(const char* folder);
// The data set's content key: demonstration data, not a secret.
inline constexpr unsigned char DATAGEN_CONTENT_KEY[] = {0x56, 0x6C, 0x32, 0x2D, 0x63, 0x6F, 0x6E, 0x74,
                                                        0x65, 0x6E, 0x74, 0x2D, 0x6B, 0x65, 0x79, 0x21};
constexpr unsigned DATAGEN_CONTENT_KEY_BYTES = sizeof DATAGEN_CONTENT_KEY;

// The character-appearance records of the content's first pack (dye colours
// and sets, creation configurations); the composite data file whose race
// tables match them, written at the archive id the view loads it from.
class CContentPackBuilder;
void DataGenFillAppearance(CContentPackBuilder* pack);
// Parts of it that the game server's content holds too: the skin tones and
// their dye set (the skin colours of every race but the Thornel), and the
// starter armour of every race and profession with its configuration records.
void DataGenFillSkinTones(CContentPackBuilder* pack);
void DataGenFillStarterSet(CContentPackBuilder* pack);
// The creation configurations alone (with the eight swatch colours their
// colour grids name; their offsets go to swatches when given), which the
// game server's content holds too: records[race][sex] gets each
// configuration's record offset when given. Without the palettes (the hair
// and eye dye sets the pack does not hold) the configurations offer no
// hair or eye colours.
constexpr unsigned DATAGEN_SWATCHES = 8;
void DataGenFillCreateConfigs(CContentPackBuilder* pack, bool palettes, uint32_t* swatches, uint32_t (*records)[2]);
// The dye sets "Vl2.Common.Color.<name>" of the composite data's palettes,
// each holding the eight swatches (offsets from DataGenFillCreateConfigs).
void DataGenFillPalettes(CContentPackBuilder* pack, const uint32_t* swatches,
                         std::initializer_list<const char16_t*> names);
int DataGenComposite(const char* folder);
// The page support files of the web views (DataGenWeb.h).
int DataGenWeb(const char* folder);
// The dynamic camera definitions of the content's first pack.
void DataGenFillCameras(CContentPackBuilder* pack);
// The team colour records of the content's first pack.
void DataGenFillTeamColors(CContentPackBuilder* pack);
// The decal, material, post-process, shake and spring effect records of the
// content's first pack (uids 121-125).
void DataGenFillScreenEffects(CContentPackBuilder* pack);
// The guild permission and upgrade records of the content's first pack.
void DataGenFillGuild(CContentPackBuilder* pack);


// Opens (creating) the archive "Vl2.dat" in the folder with the platform,
// the file layer and the job manager started; null with a message printed
// when it cannot.
class IFileSystem;
IFileSystem* DataGenOpenArchive(const char* folder);
void DataGenCloseArchive(IFileSystem* archive);
