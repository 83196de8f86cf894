#pragma once
// The JSON service's shared parts: the error record every reader and writer
// operation fills, the error texts, and the records parsers and serializers
// are made in.

#include "Core/Basics/String.h"

#include <cstdint>

class JsParser;
class JsSerializer;

enum JsErrorCode : uint32_t {
    JS_ERROR_NONE = 0,
    JS_ERROR_END_OF_STREAM = 1,
    JS_ERROR_DATA_TYPE = 2,
    JS_ERROR_TOKEN = 3,
    JS_ERROR_STATE = 4,
    JS_ERROR_PAST_END = 5,
    JS_ERROR_TOO_MANY_VALUES = 6,
    JS_ERROR_NOT_AT_END = 7,
    JS_ERROR_UNKNOWN = 8,
    JSON_ERRORS = 9,
};

constexpr unsigned JS_ERROR_MESSAGE_CHARS = 128;
// Containers nest at most this deep in what a reader reads.
constexpr unsigned JSON_MAX_DEPTH = 256;

struct JsError {
    uint32_t code = JS_ERROR_NONE;
    char message[JS_ERROR_MESSAGE_CHARS] = {};  // empty: the code's standard text
};

// Fills the record when there is one; always returns false.
bool JsFail(JsError* error, uint32_t code, const char* message = nullptr);

// The message when it is not empty, else the code's standard text.
const char* JsErrorText(const JsError& error);

// A parser over the caller's text (length STR_ALL: up to its terminator),
// which must stay alive and unchanged while the parser reads it.
JsParser* JsUtilCreateParser(const char* text, unsigned length = STR_ALL);
void JsUtilFreeParser(JsParser* parser);
// A serializer writing one document into the string, which is emptied.
JsSerializer* JsUtilCreateSerializer(TString<char>* outString);
void JsUtilFreeSerializer(JsSerializer* serializer);

// Builds the record store; its teardown reports records still in use.
void JsonStartup();
