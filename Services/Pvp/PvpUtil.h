#pragma once
// What every PvP record reader and request writer shares: the token
// enumerations of PvP values, durations and times, typed XML fields with
// defaults, and one way of reporting a malformed record.
//
// Record element convention: a reader given a node takes the node's child
// element of the record's name, or the node itself when there is none.
// Error convention: a reader that rejects a record sets the thread's last
// StsError (code 4, server 0, the record source's module number, a line that
// names the check, and the record's message) and returns false.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"

#include <cstdint>

class CXBuilderBase;
class IXmlNode;

enum : uint32_t {
    PVP_VARA_MODE_LOBBY = 1,
    PVP_VARA_MODE_ACTIVITY,
    PVP_VARA_MODE_CONQUEST,
    PVP_VARA_MODE_STRONGHOLD,
    PVP_VARA_MODE_OTHER,
};
constexpr uint32_t PVP_VARA_MODES = 5;

enum : uint32_t {
    PVP_MATCH_STATE_CREATING = 1,
    PVP_MATCH_STATE_PENDING,
    PVP_MATCH_STATE_VOTING,
    PVP_MATCH_STATE_READY,
    PVP_MATCH_STATE_PLAYING,
    PVP_MATCH_STATE_DONE,
    PVP_MATCH_STATE_CANCELED,
};

enum : uint32_t { PVP_TEAM_COLOR_RED = 1, PVP_TEAM_COLOR_BLUE = 2 };
constexpr uint32_t PVP_PROFESSION_ILLUSIONIST = 7;

// The game flags, set in XML by the presence of an element of their name.
enum : uint32_t {
    PVP_VARA_FLAG_AUTO_BALANCE = 0x001,
    PVP_VARA_FLAG_AUTO_REMOVE = 0x002,
    PVP_VARA_FLAG_CONFIRM_READY = 0x004,
    PVP_VARA_FLAG_FORCE_RESPAWN = 0x008,
    PVP_VARA_FLAG_LOCK_CHARACTER = 0x010,
    PVP_VARA_FLAG_LOCK_TEAM = 0x020,
    PVP_VARA_FLAG_LOCK_TEMPLATE = 0x040,
    PVP_VARA_FLAG_PROGRESSION = 0x080,
    PVP_VARA_FLAG_READY_BUTTON = 0x100,
    PVP_VARA_FLAG_SEASON_VARA = 0x200,
    PVP_VARA_FLAG_SPECTATORS = 0x400,
    PVP_VARA_FLAG_TOURN_COMMANDS = 0x800,
};
constexpr unsigned PVP_VARA_FLAGS = 12;

// The enumerations; a token is found ignoring case, an unknown one gives the default.
uint32_t PvpVaraModeFromStr(const char* text, uint32_t defaultValue);
uint32_t PvpVaraResultFromStr(const char* text, uint32_t defaultValue);
uint32_t PvpVaraStateFromStr(const char* text, uint32_t defaultValue);
uint32_t PvpMatchStateFromStr(const char* text, uint32_t defaultValue);
uint32_t PvpMatchTypeFromStr(const char* text, uint32_t defaultValue);
uint32_t PvpRatingTypeFromStr(const char* text, uint32_t defaultValue);
uint32_t PvpRespawnTypeFromStr(const char* text, uint32_t defaultValue);
uint32_t PvpRotationTypeFromStr(const char* text, uint32_t defaultValue);
uint32_t PvpTeamColorFromStr(const char* text, uint32_t defaultValue);
uint32_t PvpLadderTypeFromStr(const char* text, uint32_t defaultValue);
uint32_t PvpProfessionFromStr(const char* text, uint32_t defaultValue);
uint32_t PvpDishonorReasonFromStr(const char* text, uint32_t defaultValue);
// "None" for an unknown ladder type, rating type or dishonor reason;
// "Invalid" for an unknown profession.
const char* PvpRatingTypeToStr(uint32_t value);
const char* PvpLadderTypeToStr(uint32_t value);
const char* PvpProfessionToStr(uint32_t value);
const char* PvpDishonorReasonToStr(uint32_t value);
const char* PvpVaraModeToStr(uint32_t value);  // null when unknown
const char* PvpMatchTypeToStr(uint32_t value);  // null when unknown

// Mode m in 1..5 as the bit 1 << (m - 1); 0 for any other value.
uint32_t PvpVaraModeToMask(uint32_t mode);
// The modes in the order Activity, Conquest, Lobby, Stronghold, Other:
// *index starts at 0; false past the end.
bool PvpVaraModeEnum(unsigned* index, uint32_t* mode);
// The flags in bit order with their element names; false past the end.
bool PvpVaraFlagEnum(unsigned* index, uint32_t* flag, const char** name);
// The flag bits of the elements present among the node's children.
uint32_t PvpVaraFlagsRead(const IXmlNode* node);

// Durations are milliseconds; text is numbers with the units w, d, h, m, s
// and ms ("2d 3h", "1m30s"); a bare number is milliseconds and only at the
// end. Null or empty text gives the default and true; a malformed text, or
// one whose value does not fit, gives the default and false.
bool PvpDurationParse(uint32_t* result, const char* text, uint32_t defaultValue);
bool PvpDurationParse64(uint64_t* result, const char* text, uint64_t defaultValue);
// Writes "1d 1h 1m 1s 1ms" (0 is "0ms"), cut at the buffer; returns the
// characters used including the terminator.
unsigned PvpDurationFormat(char* buffer, unsigned chars, uint32_t ms);
unsigned PvpDurationFormat64(char* buffer, unsigned chars, uint64_t ms);
constexpr unsigned PVP_DURATION_CHARS = 35;
constexpr unsigned PVP_DURATION64_CHARS = 44;
// Milliseconds from start to end (file times; end 0 is now); 0 when end is earlier.
uint64_t PvpTimeElapsedMs(uint64_t start, uint64_t end);

// Typed fields; a null node gives the default.
// An absent or empty child gives the zero GUID and true; a text that is not a GUID false.
bool XmlGetChildGuid(Guid* guid, const IXmlNode* node, const char* name, unsigned nameLength = STR_ALL);
bool XmlGetAttrGuid(Guid* guid, const IXmlNode* node, const char* name, unsigned nameLength = STR_ALL);
// The default when absent, empty or unreadable.
uint32_t XmlGetChildDuration(const IXmlNode* node, const char* name, unsigned nameLength, uint32_t defaultValue);
uint64_t XmlGetChildDuration64(const IXmlNode* node, const char* name, unsigned nameLength, uint64_t defaultValue);
// The default when absent or empty, 0 when unreadable.
uint32_t XmlGetAttrDuration(const IXmlNode* node, const char* name, unsigned nameLength, uint32_t defaultValue);
double XmlGetChildDouble(const IXmlNode* node, const char* name, unsigned nameLength, double defaultValue);
// The ISO 8601 text as a file time; the default when absent or empty.
uint64_t XmlGetChildTime(const IXmlNode* node, const char* name, unsigned nameLength, uint64_t defaultValue);
// Signed decimal; the default when absent or empty.
int32_t XmlGetChildInt(const IXmlNode* node, const char* name, int32_t defaultValue = 0);
// The child's text, or null when absent or empty.
const char* XmlGetChildText(const IXmlNode* node, const char* name);
const IXmlNode* XmlChildIterFirst(const IXmlNode* node, const char* name);
const IXmlNode* XmlChildIterNext(const IXmlNode* child, const char* name);
// The node's child of that name, else the node (the record element convention).
const IXmlNode* PvpRecordElement(const IXmlNode* node, const char* name);

void XmlWriteDuration(CXBuilderBase* writer, const char* name, uint32_t ms);
void XmlWriteDuration64(CXBuilderBase* writer, const char* name, uint64_t ms);
void XmlWriteDouble(CXBuilderBase* writer, const char* name, double value);

// Records the malformed record as the thread's last error; always false.
bool PvpRecordFail(uint32_t module, uint32_t line, const char* message);
constexpr uint32_t PVP_MODULE_RECORDS = 7009;

// Builds the token tables.
void PvpStartup();

class CTokenTable;
const CTokenTable& PvpMatchStateTokens();
const CTokenTable& PvpMatchTypeTokens();
