#pragma once
// The login peer's check of an account configuration as a client uploads
// it (login message 12): the client's account options, one pack image of
// file type 'acct' that the peer keeps for the account and hands back at
// the next account login (message 10). The peer keeps nothing it could not
// hand back whole: an image above the message's 4096 bytes, or one whose
// header or chunk list is damaged, is refused and the stored one stays.

#include <cstdint>
#include <string>

constexpr size_t LOGIN_PEER_CONFIG_MAX_BYTES = 4096;
// The reply's error to a refused upload.
constexpr uint32_t LOGIN_PEER_ERROR_BAD_CONFIG = 3;

// Null when the bytes are an account configuration the peer may keep, else
// why not (a line's text).
inline const char* LoginPeerAccountConfigError(const std::string& bytes) {
    const auto at = [&](size_t offset) { return static_cast<uint8_t>(bytes[offset]); };
    const auto le16 = [&](size_t offset) { return static_cast<uint32_t>(at(offset) | at(offset + 1) << 8); };
    const auto le32 = [&](size_t offset) { return le16(offset) | le16(offset + 2) << 16; };
    if (bytes.size() > LOGIN_PEER_CONFIG_MAX_BYTES)
        return "it is larger than 4096 bytes";
    constexpr size_t header = 12, chunkHeaderMin = 12;
    if (bytes.size() < header || le16(0) != 0x4650 || le16(4) != 0 || le16(6) != header)
        return "it is not a pack file";
    if (le32(8) != (uint32_t('a') | uint32_t('c') << 8 | uint32_t('c') << 16 | uint32_t('t') << 24))
        return "it is not a pack of the account's options";
    for (size_t chunk = header; chunk < bytes.size();) {
        if (bytes.size() - chunk < chunkHeaderMin)
            return "bytes follow its last chunk";
        const uint32_t size = le32(chunk + 4), chunkHeader = le16(chunk + 10);
        if (size > bytes.size() - chunk - 8)
            return "a chunk reaches past its end";
        if (chunkHeader < chunkHeaderMin || chunkHeader > size + 8)
            return "a chunk's header does not fit the chunk";
        const uint32_t descriptor = chunkHeader >= 16 ? le32(chunk + 12) : 0;
        if (descriptor && (descriptor > size + 8 - chunkHeader || size + 8 - chunkHeader - descriptor < 4))
            return "a chunk's pointer list lies outside the chunk";
        chunk += 8 + size;
    }
    return nullptr;
}
