// Decode requests: the coded string is rewritten between two buffers as its
// records arrive, then fixed up and handed to the result function.

#include "Engine/Text/TextDecode.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextFixup.h"
#include "Engine/Text/TextParser.h"
#include "Engine/Text/TextRecord.h"

namespace {

// Turns a coded string into finished text through a request that alternates between two word
// buffers. TextDecodeAsync copies the string, collects the ids it can resolve and asks the source
// for them; TextDecodeOnString substitutes one record, which may expose further ids; Release
// counts the answers and, at zero, applies the fix-ups, delivers the text and returns the request
// to the free list. The source, the keys and the work arrays live in the calling thread's text
// context, so a request has to be driven on the thread that created it.
const char16_t* Term(const TextWordArray& words) { return words.Data() + words.Count(); }

bool IsValid(const TextWordArray& words) { return CParser::Validate(words.Data(), Term(words), true) == Term(words); }

TextWordArray* OtherBuffer(TextDecodeRequest* request) {
    return request->current == &request->bufferOne ? &request->bufferTwo : &request->bufferOne;
}

// The link is tested because TextDecodeCancel takes a request out of the hash before its last
// Release gets here. The key is emptied after the removal, since the hash finds requests by it.
void Free(CTextContext* context, TextDecodeRequest* request) {
    if (request->m_hashLink.fullLink.IsLinked())
        context->requestHash.Remove(request);
    request->key = {};
    context->freeRequests.InsertTail(request);
}

// Asks the source for every id collected in the context's id array.
void RequestCollectedIds(CTextContext* context, TextDecodeRequest* request) {
    // An id listed twice is awaited twice, as each entry raises the count. The array is shared by
    // the requests of the context and must be empty again before the next collection, which
    // asserts it.
    for (const uint32_t id : context->decodeIdArray) {
        ++request->m_pendingCount;
        context->source->Request(request->language, id, request);
    }
    context->decodeIdArray.SetCount(0);
}

// A text shown as it stands must hold no control character but line feeds.
bool HasControlCharacter(const TextWordArray& text) {
    const char16_t* chars = text.Data();
    // The last word is the terminator and is left out of the test. Comparing i + 1 with the count,
    // rather than i with the count less one, keeps an empty array from wrapping.
    for (unsigned i = 0; i + 1 < text.Count(); ++i) {
        if (chars[i] < 32 && chars[i] != u'\n')
            return true;
    }
    return false;
}

// A record text is substituted into a literal run, which holds no character
// below STRING_CHAR_FIRST.
bool HasWordBelowCharacters(const TextWordArray& text) {
    const char16_t* chars = text.Data();
    for (unsigned i = 0; i + 1 < text.Count(); ++i) {
        if (chars[i] < STRING_CHAR_FIRST)
            return true;
    }
    return false;
}

void MakeEmpty(TextWordArray* text) {
    // A count of one keeps the terminator, so Count() - 1 stays a usable length and Data() a
    // readable empty string.
    text->SetCount(1);
    (*text)[0] = 0;
}

// Takes one answer off the count, and the call that brings it to zero finishes the request. A
// canceled request ends here as well, but its emptied key holds no result function, so it is freed
// without a call.
void Release(CTextContext* context, TextDecodeRequest* request) {
    ASSERTMSG(request->m_pendingCount, "m_pendingCount");
    if (--request->m_pendingCount)
        return;
    const TextWordArray* source = request->current;
    TextWordArray* dest = OtherBuffer(request);
    dest->SetCount(0);
    TextFixupApply(dest, source->Data(), request->language, request->female);
    char16_t* chars = dest->Data();
    unsigned kept = 0;
    // Carriage returns are squeezed out in place before the control character check, which would
    // otherwise reject them. The terminator survives: the five words a, CR, LF, b, 0 become four.
    for (unsigned i = 0; i < dest->Count(); ++i) {
        if (chars[i] != u'\r')
            chars[kept++] = chars[i];
    }
    dest->SetCount(kept);
    ASSERTMSG(dest->Count(), "dest->Count()");
    ASSERTMSG(!dest->Top(), "!*dest->Top()");
    if (HasControlCharacter(*dest)) {
        TextLogInvalidString(dest->Data(), dest->Count() - 1);
        MakeEmpty(dest);
    } else if (request->invalid) {
        // The bad record was logged when it arrived, so nothing is logged again here.
        MakeEmpty(dest);
    }
    request->current = dest;
    if (request->key.resultFunc) {
        // The result function may itself call TextDecodeCancel with this key. The flag stops that
        // call from freeing the request while its buffer is still in use; Free below does it
        // afterwards.
        request->finishing = true;
        request->key.resultFunc(request->key.param, dest->Data());
        request->finishing = false;
    }
    Free(context, request);
}

}  // namespace

void TextDecodeAsync(TextCoded coded, TextResultFunc resultFunc, void* param) {
    const char16_t* codedString = coded.words;
    ASSERTMSG(codedString, "codedString");
    ASSERTMSG(codedString[0], "codedString[0]");
    ASSERTMSG(resultFunc, "resultFunc");
    ASSERTMSG(TextIsValueWord(codedString[0]), "(codedString[0] & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
    const char16_t* codedStringTerm = codedString + StrLen(codedString) + 1;
    ASSERTMSG(CParser::Validate(codedString, codedStringTerm, true) == codedStringTerm,
              "CParser::Validate(codedString, codedStringTerm, true ) == codedStringTerm");
    CTextContext* context = TextContextGet();
    ASSERTMSG(context->source, "context->source");

    TextDecodeRequest* request = context->freeRequests.Head();
    if (!request)
        request = MemNew<TextDecodeRequest>(MemCategoryGetText());
    context->activeList.InsertTail(request);
    request->key = TextDecodeKey{resultFunc, param};
    context->requestHash.Add(request);

    ASSERTMSG(!request->m_pendingCount, "!m_pendingCount");
    request->bufferOne.Assign(codedString, static_cast<unsigned>(codedStringTerm - codedString));
    request->current = &request->bufferOne;
    request->bufferTwo.SetCount(0);
    // Language and gender are taken now, so a later TextSetLanguage or TextSetFemale does not
    // change a request already under way.
    request->language = context->language;
    request->female = context->female;
    request->invalid = false;
    // The copy holds the words validated above.
    request->m_pendingCount = 1;

    ASSERTMSG(!context->decodeIdArray.Count(), "!context->decodeIdArray.Count()");
    TextParserCollectIds(request->bufferOne.Data(), Term(request->bufferOne), &context->decodeIdArray);
    ASSERTMSG(context->decodeIdArray.Count(), "context->decodeIdArray.Count()");
    // The count began at 1 on behalf of this function, so records delivered inside Advance cannot
    // finish the request early. With two ids it stands at 3, falls to 1 if both arrive at once,
    // and the Release below brings it to 0.
    RequestCollectedIds(context, request);
    // Records already at hand complete the request before this returns.
    context->source->Advance(0);
    Release(context, request);
}

void TextDecodeOnString(TextDecodeRequest* request, uint32_t textId, const uint8_t* record) {
    CTextContext* context = TextContextGet();
    TextWordArray* source = request->current;
    // The source was validated when it entered (TextDecodeAsync) or was written (below).
    uint64_t key = 0;
    if (!TextParserFindId(source->Data(), Term(*source), textId, &key)) {
        // An id asked for more than once had every item substituted by its
        // first arrival: this one would change nothing.
        Release(context, request);
        return;
    }
    // The parser reads the old buffer and writes the other one, which becomes current for the next
    // record.
    TextWordArray* dest = OtherBuffer(request);
    dest->SetCount(0);
    request->current = dest;
    // A key carried by the coded string wins over a filed one. Filed keys are looked up as the
    // record arrives, so one filed after the request was made still counts.
    if (!key) {
        if (const uint64_t* filed = context->keys.Get(textId))
            key = *filed;
    }
    TextWordArray* text = &context->recordText;
    TextDecodeRecord(record, key, &context->recordBytes, text, context->decipherer, textId);
    if (HasWordBelowCharacters(*text)) {
        // The whole result becomes the empty text; the coded string stays valid.
        TextLogInvalidString(text->Data(), text->Count() - 1);
        request->invalid = true;
        MakeEmpty(text);
    }
    // The brackets are written as fix-ups because a plain one would open a fix-up in the later
    // scan. Id 7 with the text Fire thus ends up as [7: Fire].
    if (context->showIds) {
        context->showIdsText.SetCount(0);
        context->showIdsText.AppendPrintf(u"[lbracket]%u: %s[rbracket]", textId, text->Data());
        text = &context->showIdsText;
    }

    ASSERTMSG(!context->decodeIdArray.Count(), "!context->decodeIdArray.Count()");
    TextParserSubstitute(source->Data(), Term(*source), textId, text->Data(), dest, &context->decodeIdArray);
    ASSERTMSG(IsValid(*dest), "CParser::Validate(destBuffer.Ptr(), destBuffer.Term(), true ) == destBuffer.Term()");
    // New ids are counted before this record's own answer is released, so the count cannot touch
    // zero in between: with 1 outstanding and two new ids it goes to 3, then to 2.
    RequestCollectedIds(context, request);
    Release(context, request);
}

void TextDecodeCancel(TextResultFunc resultFunc, void* param) {
    CTextContext* context = TextContextGet();
    const TextDecodeKey key{resultFunc, param};
    // Several requests may share a function and param, so the search repeats until none is found.
    // One with records outstanding stays allocated, since the source still passes its pointer to
    // TextDecodeOnString.
    while (TextDecodeRequest* request = context->requestHash.Find(key)) {
        context->requestHash.Remove(request);
        request->key = {};
        ASSERTMSG(!request->m_hashLink.fullLink.IsLinked(), "!m_hashLink.IsLinked()");
        // A request that is calling its result function is freed by its release.
        if (!request->m_pendingCount && !request->finishing)
            Free(context, request);
    }
}

// Canceled requests that still wait for records are counted too, because they stay in the active
// list until Free.
unsigned TextDecodeGetActiveCount() {
    const CTextContext* context = TextContextGet();
    unsigned count = 0;
    for (const TextDecodeRequest* request = context->activeList.Head(); request;
         request = context->activeList.Next(request))
        ++count;
    return count;
}

void TextSetStringKey(uint32_t textId, uint64_t key) {
    if (textId)
        TextContextGet()->keys.Add(textId, key);
}

uint64_t TextGetStringKey(uint32_t textId) {
    const uint64_t* key = TextContextGet()->keys.Get(textId);
    return key ? *key : 0;
}

void TextSetAssetDecipherer(ITextDecipherer* decipherer) { TextContextGet()->decipherer = decipherer; }

ITextDecipherer* TextGetAssetDecipherer() { return TextContextGet()->decipherer; }

void TextSetLanguage(unsigned language) {
    ASSERT(language < TEXT_LANGUAGES);
    // An out-of-range language becomes 0 where the assertion does not stop the program.
    TextContextGet()->language = language < TEXT_LANGUAGES ? language : 0;
}

unsigned TextGetLanguage() { return TextContextGet()->language; }

void TextSetFemale(bool female) { TextContextGet()->female = female; }

bool TextToggleShowIds() {
    CTextContext* context = TextContextGet();
    // Records that arrive from now on are affected; text already substituted keeps its form.
    context->showIds = !context->showIds;
    return context->showIds;
}

void TextSetSource(ITextSource* source) { TextContextGet()->source = source; }

ITextSource* TextGetSource() { return TextContextGet()->source; }

void TextAdvance(uint32_t elapsedMs) {
    if (ITextSource* source = TextContextGet()->source)
        source->Advance(elapsedMs);
}
