// vl2-datagen text: a small text data set in six languages, with numbers,
// articles, plurals, Korean particles, nesting and an enciphered record.
//   id  1  a number                          {1 n1=1234567}
//   id  2  an article before a noun          {2 c1=({10})}
//   id  3  a count with its plural           {3 n1=2}
//   id  4  two nested texts                  {4 c1=({2 c1=({10})}) c2=({11})}
//   id  5  a number and a name               {5 n1=3 s1="apples"}
//   ids 10-13 nouns with their genders
//   id 42  a greeting                        {42} (with --show-ids: [42: Hello])
//   id 50  a text enciphered under 0x0123456789ABCDEF
// and the text pack files: the manifest, a voice for the greeting and the
// variants of the article text (the four nouns, as pairs).

#include <cstdio>

#include "Engine/Text/TextWrite.h"
#include "Services/File3/File.h"
#include "tools/DataGen/DataGen.h"

namespace {

constexpr uint32_t STRINGS_PER_FILE = 16;
constexpr uint32_t FIRST_FILE_ID = 200000;
constexpr uint32_t FILES_PER_LANGUAGE = 8;
constexpr uint64_t SECRET_KEY = 0x0123456789ABCDEFull;

struct TextRow {
    uint32_t id;
    const char16_t* texts[TEXT_LANGUAGES];  // English, Korean, French, German, Spanish, Chinese
};

constexpr TextRow TEXTS[] = {
    {1, {u"%num1%", u"%num1%", u"%num1%", u"%num1%", u"%num1%", u"%num1%"}},
    {2, {u"[an] %str1%", u"%str1%[\uc774\uac00]", u"[le] %str1%", u"[der] %str1%", u"[un] %str1%", u"%str1%"}},
    {3,
     {u"You have %num1% apple[s].", u"\uc0ac\uacfc %num1%\uac1c", u"Vous avez %num1% pomme[s].",
      u"Sie haben %num1% Apfel[pl:\"\u00c4pfel\"].", u"Tienes %num1% manzana[s].",
      u"\u4f60\u6709%num1%\u4e2a\u82f9\u679c\u3002"}},
    {4,
     {u"%str1% on %str2%", u"%str2% \uc704\uc758 %str1%", u"%str1% sur %str2%", u"%str1% auf %str2%",
      u"%str1% en %str2%", u"%str2%\u4e0a\u7684%str1%"}},
    {5,
     {u"Take %num1% of %str1%", u"%str1% %num1%\uac1c\ub97c \uac00\uc838\uac00\uc138\uc694",
      u"Prenez %num1% de %str1%", u"Nimm %num1% von %str1%", u"Toma %num1% de %str1%",
      u"\u62ff%num1%\u4e2a%str1%"}},
    {10, {u"apple", u"\uc0ac\uacfc", u"[f]pomme", u"[m]Apfel", u"[f]manzana", u"\u82f9\u679c"}},
    {11, {u"table", u"\ucc45\uc0c1", u"[f]table", u"[m]Tisch", u"[f]mesa", u"\u684c\u5b50"}},
    {12, {u"book", u"\ucc45", u"[m]livre", u"[n]Buch", u"[m]libro", u"\u4e66"}},
    {13, {u"tree", u"\ub098\ubb34", u"[m]arbre", u"[m]Baum", u"[m]\u00e1rbol", u"\u6811"}},
    {42, {u"Hello", u"\uc548\ub155\ud558\uc138\uc694", u"Bonjour", u"Hallo", u"Hola", u"\u4f60\u597d"}},
};

constexpr TextRow SECRET = {
    50, {u"The secret", u"\ube44\ubc00", u"Le secret", u"Das Geheimnis", u"El secreto", u"\u79d8\u5bc6"}};

constexpr uint32_t GREETING_VOICE = 4200;
constexpr uint32_t NOUN_VARIANTS[] = {10, 11, 12, 13};

bool FillTexts(CTextDataWriter* writer) {
    for (const TextRow& row : TEXTS) {
        for (unsigned language = 0; language < TEXT_LANGUAGES; ++language) {
            if (!writer->SetText(language, row.id, row.texts[language]))
                return false;
        }
    }
    for (unsigned language = 0; language < TEXT_LANGUAGES; ++language) {
        if (!writer->SetText(language, SECRET.id, SECRET.texts[language], SECRET_KEY))
            return false;
    }
    writer->SetVoice(42, GREETING_VOICE);
    writer->SetVariant(2, NOUN_VARIANTS, sizeof NOUN_VARIANTS / sizeof NOUN_VARIANTS[0]);
    return true;
}

}  // namespace

int DataGenText(const char* folder) {
    CTextDataWriter writer(STRINGS_PER_FILE, FIRST_FILE_ID, FILES_PER_LANGUAGE);
    if (!FillTexts(&writer)) {
        std::fprintf(stderr, "vl2-datagen: a text of the data set cannot be written\n");
        return 1;
    }
    IFileSystem* archive = DataGenOpenArchive(folder);
    if (!archive)
        return 1;
    const bool written = writer.WriteStringFiles(archive);
    if (written)
        writer.WritePackFiles(archive);
    DataGenCloseArchive(archive);
    if (!written) {
        std::fprintf(stderr, "vl2-datagen: the string files could not be written\n");
        return 1;
    }
    std::printf("vl2-datagen: text data of %u languages in %s/Vl2.dat\n", TEXT_LANGUAGES, folder);
    return 0;
}
