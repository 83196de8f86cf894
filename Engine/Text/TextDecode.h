#pragma once
// Decoding: coded text (TextFormat.h) turned into text in the user's
// language, asynchronously, since string records come from files that may
// not be loaded yet.
//
// TextDecodeAsync queues a request on the calling thread's text context; the
// request asks the active string source for every text id it can resolve,
// substitutes each record's text into the coded string as it arrives, asks
// for the ids that become resolvable, and when nothing is pending applies the
// language's fix-ups and calls the result function once with the finished
// text. Records already at hand complete inside TextDecodeAsync; others at a
// later TextAdvance. Only the thread whose string source is filled (the
// client context thread) decodes.
//
// A record whose text holds a control character (below STRING_CHAR_FIRST),
// and a finished text that holds one other than a line feed, make the whole
// result the empty string, reported as "Invalid string:" in the log.

#include <cstdint>

#include "Engine/Text/TextFormat.h"

// Called once with the finished text (valid only during the call), from
// TextDecodeAsync itself or from TextAdvance, on the decoding thread.
using TextResultFunc = void (*)(void* param, const char16_t* text);

struct TextDecodeRequest;

// Where records come from: the string cache (TextCache.h), or an in-memory
// source (TextSource.h). A source never delivers inside Request: records
// reach TextDecodeOnString from Advance.
class ITextSource {
public:
    // language below TEXT_LANGUAGES; id within the source's range.
    virtual void Request(unsigned language, uint32_t id, TextDecodeRequest* request) = 0;
    virtual void Advance(uint32_t elapsedMs) = 0;
    virtual bool IsLanguage(unsigned language) = 0;

protected:
    ~ITextSource() = default;
};

constexpr unsigned TEXT_LANGUAGES = 6;

// The coded string must begin with a value word and be valid (assertions:
// only the program's own or checked strings are decoded).
void TextDecodeAsync(TextCoded coded, TextResultFunc resultFunc, void* param);
// Every request with this function and param stops without a call.
void TextDecodeCancel(TextResultFunc resultFunc, void* param);
// The number of requests in flight on the calling thread.
unsigned TextDecodeGetActiveCount();

// The key that deciphers the record of an id whose coded strings carry none
// (id 0 is ignored). The server's key message files its pairs here too.
void TextSetStringKey(uint32_t textId, uint64_t key);
// 0 when none is filed.
uint64_t TextGetStringKey(uint32_t textId);

// Opens string records that carry no key of their own (none in their coded
// string, none filed): the game's store of content keys, which the server
// hands out at run time under the text id. Given a copy of the record's
// data to decipher in place; false when it holds no key for the id (it may
// ask the server for one), and the record then decodes to the empty text.
class ITextDecipherer {
public:
    virtual bool DecipherText(uint32_t textId, uint8_t* data, uint32_t bytes) = 0;

protected:
    ~ITextDecipherer() = default;
};
// The calling thread's decipherer (null: none; records without a key then
// decode to the empty text).
void TextSetAssetDecipherer(ITextDecipherer* decipherer);
ITextDecipherer* TextGetAssetDecipherer();

// The language (0 to 5) and default gender that new requests take.
void TextSetLanguage(unsigned language);
unsigned TextGetLanguage();
void TextSetFemale(bool female);
// Flips the debug mode that shows every text as "[id: text]"; the new value.
bool TextToggleShowIds();

// The string source of the calling thread's context (null: none yet).
void TextSetSource(ITextSource* source);
ITextSource* TextGetSource();
// Once per frame on the decoding thread: the source's advance.
void TextAdvance(uint32_t elapsedMs);

// Called by the string source for every record a request asked for. record
// is a string record (TextRecord.h) whose size the source has checked, or
// null for none.
void TextDecodeOnString(TextDecodeRequest* request, uint32_t textId, const uint8_t* record);
