#pragma once
// The character record: the game server's compact description of one
// character of the account (in message 795 and the character list). Five
// layouts have been sent over time (versions 7 to 11); the reader upgrades
// each to the current one, version 11 of 159 bytes:
//
//   0    version (0xFF: an empty record)
//   1    60 bytes of character data, carried as they are
//   61   six equipment visuals of 12 bytes: skin id (u32), four dye ids (u16)
//   133  16 bytes of join data, sent with every game join
//   149  u32 (version 10 on), 153 u16 (version 11)
//   155  CRC-32 of bytes 0-154
//
// The reader does not check an incoming CRC; it writes a fresh one.

#include <cstdint>

constexpr uint32_t MS_CHAR_RECORD_BYTES = 159;
constexpr uint8_t MS_CHAR_RECORD_VERSION = 11;
constexpr uint8_t MS_CHAR_RECORD_EMPTY = 0xFF;
constexpr uint32_t MS_CHAR_RECORD_VISUALS = 61;
constexpr uint32_t MS_CHAR_RECORD_VISUAL_COUNT = 6;
constexpr uint32_t MS_CHAR_RECORD_VISUAL_BYTES = 12;
constexpr uint32_t MS_CHAR_RECORD_JOIN_DATA = 133;
constexpr uint32_t MS_CHAR_RECORD_JOIN_BYTES = 16;
constexpr uint32_t MS_CHAR_RECORD_V10_WORD = 149;
constexpr uint32_t MS_CHAR_RECORD_V11_HALF = 153;
constexpr uint32_t MS_CHAR_RECORD_CRC = 155;

// Fills out (159 bytes) with the record upgraded to version 11 and answers
// true; or leaves out empty (zero but the version byte 0xFF) and answers
// false, with a log line, for a record of 4 bytes or less, of a version the
// reader does not know (0 to 6 included), or of a size that is not its
// version's. Version 7 entries name item ids whose armour gives the skin;
// versions 7 and 8 number dyes the legacy way.
bool MissionCliReadCharacterRecord(uint32_t bytes, const void* data, uint8_t out[MS_CHAR_RECORD_BYTES]);
// The CRC of a version-11 record's bytes 0-154.
uint32_t MissionCliCharacterRecordCrc(const uint8_t record[MS_CHAR_RECORD_BYTES]);
