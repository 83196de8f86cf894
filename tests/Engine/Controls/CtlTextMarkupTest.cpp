// Markup runs: colour and link runs, quotes, page stops, insertions, images
// and the errors of malformed tags, seen through a sink that records every
// snippet and image.

#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

constexpr float H = 20;      // line height
constexpr float CHAR_W = 10;  // what the sink advances per character

struct Snippet {
    std::u16string text;
    uint32_t color;
    uint32_t link;
    float x, y;  // the pen before
};

// The pen marks the top left of the next piece of text: a snippet covers pen y - H up to pen y,
// and y falls as lines go down. Each snippet is taken whole on one line however wide it is, so
// line changes in these tests come from tags and not from wrapping.
class CRecordingSink final : public ICtlTextMarkupSink {
public:
    bool WantsImages() const override { return true; }
    // The pen is left alone here, so the position of the snippet after an image shows how far the
    // markup code itself moved it.
    void Image(const CtlTextStyle&, uint32_t index, Coord2f pos, Coord2f size, Coord2f, Coord2f, Coord2f) override {
        images.push_back({index, pos.y, size.x, size.y});
    }
    uint32_t Snippet(const CtlTextStyle& style, const Rect2f&, float pen[2], Rect2f* box, const char16_t* text,
                     uint32_t count) override {
        // The link is recorded as 0 unless the style's link flag is set, so 0 means "outside a
        // link" whatever linkId holds. The pen is copied before it is advanced below.
        snippets.push_back({std::u16string(text, count), style.textColor, style.link ? style.linkId : 0, pen[0],
                            pen[1]});
        last = style;
        *box = Rect2f{pen[0], pen[1] - H, pen[0] + CHAR_W * count, pen[1]};
        pen[0] += CHAR_W * count;
        return count;
    }
    struct ImageCall {
        uint32_t index;
        float bottom, w, h;
    };
    // The leading :: is needed because the member function Snippet hides the struct of the same
    // name inside this class.
    std::vector<::Snippet> snippets;
    std::vector<ImageCall> images;
    // The full style of the latest snippet, for fields that the snippet record does not keep, such
    // as the link colours.
    CtlTextStyle last;
};

class CtlTextMarkupTest : public TestPlatformFixture {
protected:
    CRecordingSink Run(const char16_t* text, Rect2f* bounds = nullptr) {
        CRecordingSink sink;
        CtlTextMarkup(CtlTextStyle{}, Rect2f{0, 0, 400, 400}, H, bounds, text, &sink);
        return sink;
    }
    static std::vector<std::u16string> Texts(const CRecordingSink& sink) {
        std::vector<std::u16string> out;
        for (const ::Snippet& s : sink.snippets)
            out.push_back(s.text);
        return out;
    }
    static bool Logged(const std::vector<std::string>& lines, const std::string& part) {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    CLogCapture m_log;
};

TEST_F(CtlTextMarkupTest, ColourRunsTakeTheirValueOrWhite) {
    struct Case {
        const char16_t* text;
        uint32_t color;  // of the second snippet
    };
    constexpr Case CASES[] = {
        {u"a<c=#FF0000>red</c>b", 0xFFFF0000},
        {u"a<c=#ff00aa>red</c>b", 0xFFFF00AA},
        {u"a<c=@Warning>w</c>b", 0xFFED0002},
        {u"a<C=@warning>w</C>b", 0xFFED0002},  // tags and names ignore case
        {u"a<c>white</c>b", 0xFFFFFFFF},
        {u"a<c=@Nope>white</c>b", 0xFFFFFFFF},  // an unknown name fails quietly
    };
    // Each text gives three snippets: before, inside and after the run. The outer two keep the
    // default style's 0, so a colour that outlived its closing tag would show in the third.
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        // Drops whatever was logged before this case, so that the check at the end of the loop
        // sees this text alone.
        CLogCapture::Take();
        const CRecordingSink sink = Run(c.text);
        ASSERT_EQ(sink.snippets.size(), 3u);
        EXPECT_EQ(sink.snippets[0].color, 0u);
        EXPECT_EQ(sink.snippets[1].color, c.color);
        EXPECT_EQ(sink.snippets[2].color, 0u);
        EXPECT_TRUE(CLogCapture::Take().empty());
    }
}

TEST_F(CtlTextMarkupTest, LinksCarryTheirIdAndColoursAndCloseOnlyTheirOwnRun) {
    CRecordingSink sink = Run(u"<a=5 color=#102030>go</a>");
    ASSERT_EQ(sink.snippets.size(), 1u);
    EXPECT_EQ(sink.snippets[0].link, 5u);
    EXPECT_EQ(sink.last.linkColor, 0xFF102030u);
    // With no hover colour in the tag, it is derived from the link colour by adding 0x1E to each
    // channel: 10, 20, 30 becomes 2E, 3E, 4E.
    EXPECT_EQ(sink.last.linkHoverColor, 0xFF2E3E4Eu);
    sink = Run(u"<a hoverColor=#FFFFFF>x</a>");
    // A link tag without an id still opens a link, with an id of all ones.
    EXPECT_EQ(sink.last.linkId, 0xFFFFFFFFu);
    EXPECT_EQ(sink.last.linkHoverColor, 0xFFFFFFFFu);

    // The two runs cross instead of nesting: the link closes while the colour opened inside it is
    // still in force.
    sink = Run(u"<a=1><c=#00FF00>x</a>y</c>z");
    ASSERT_EQ(Texts(sink), (std::vector<std::u16string>{u"x", u"y", u"z"}));
    EXPECT_EQ(sink.snippets[0].link, 1u);
    EXPECT_EQ(sink.snippets[1].link, 0u);
    EXPECT_EQ(sink.snippets[1].color, 0xFF00FF00u);  // the colour run stays open
    EXPECT_EQ(sink.snippets[2].color, 0u);
}

TEST_F(CtlTextMarkupTest, BreaksQuotesPageStopsAndInsertionsMoveThePen) {
    CRecordingSink sink = Run(u"ab<br>c<brx>d<p>e");
    ASSERT_EQ(sink.snippets.size(), 4u);
    EXPECT_EQ(sink.snippets[1].x, 0);
    // The pen starts at 0 and the steps add up: one line of 20 gives -20, the 30 of brx gives -50,
    // and the two lines of p give -90.
    EXPECT_EQ(sink.snippets[1].y, -H);
    EXPECT_EQ(sink.snippets[2].y, -H - 30);  // 1.5 lines
    EXPECT_EQ(sink.snippets[3].y, -H - 30 - 2 * H);

    // A quote with a number shows that many characters as they are: the 4 of "<br>" here. Without
    // a number it runs to the end of the text. A page stop ends the text, but one at the very
    // start is passed over, so only "a" remains of the third.
    EXPECT_EQ(Texts(Run(u"<quote=4><br>x")), (std::vector<std::u16string>{u"<br>", u"x"}));
    EXPECT_EQ(Texts(Run(u"a<quote>b<br>c")), (std::vector<std::u16string>{u"a", u"b<br>c"}));
    EXPECT_EQ(Texts(Run(u"<pg>a<pg>b")), (std::vector<std::u16string>{u"a"}));
    EXPECT_EQ(Texts(Run(u"<onoma>x</onoma><ins=emdash><ins=music>")),
              (std::vector<std::u16string>{u"\u14EC", u"x", u"\u1552", u"\u2014", u"\u266A"}));

    Rect2f bounds{};
    Run(u"abc<br>de", &bounds);
    // The bounds span the widest line, "abc" at 3 * 10 = 30, and reach down two lines to -40.
    EXPECT_EQ(bounds.x0, 0);
    EXPECT_EQ(bounds.x1, 3 * CHAR_W);
    EXPECT_EQ(bounds.y0, -2 * H);
}

TEST_F(CtlTextMarkupTest, ImagesStartALineAndMoveThePenDownByTheirHeight) {
    CRecordingSink sink = Run(u"ab<img=0 size=(32,32)>c");
    ASSERT_EQ(sink.images.size(), 1u);
    EXPECT_EQ(sink.images[0].index, 0u);
    // "ab" already stands on the first line, so the image begins below it: its top is at 400 - 20
    // = 380 and its bottom at 348. Image positions count up from the bottom of the area, while the
    // pen counts down from 0 at its top, which is why the next snippet is at -52.
    EXPECT_EQ(sink.images[0].bottom, 400 - H - 32);
    ASSERT_EQ(sink.snippets.size(), 2u);
    EXPECT_EQ(sink.snippets[1].x, 0);
    EXPECT_EQ(sink.snippets[1].y, -H - 32);
    EXPECT_TRUE(CLogCapture::Take().empty());
}

TEST_F(CtlTextMarkupTest, MalformedTagsAreLoggedOnceAndTheTextGoesOn) {
    struct Case {
        const char16_t* text;
        const char* logged;
        bool textAfter = true;  // the unterminated quote takes the rest as its string
    };
    // In the overflow case 4294967328 is 2^32 + 32, so a value cut to 32 bits would pass as a
    // valid 32 x 8 image.
    const Case CASES[] = {
        {u"<img size=(32,32)>x", "The image index of an image tag must be specified"},
        {u"<img=1>x", "The placement size of an image tag must be specified"},
        {u"<img=1 size=(32,)>x", "2 dimensions were expected, but only 1 dimension(s) could be parsed out"},
        {u"<img=1 size=32>x", "Coordinates must begin with a left parenthesis"},
        {u"<img=1 size=(1,2,3)>x", "the coordinate's end was not found after 2 dimensions"},
        {u"<img=1 size=(0,5)>x", "All size parameters must have dimensions greater than zero"},
        // Numbers from string files and chat: one beyond the placement limit
        // is refused, one beyond 32 bits does not wrap into a small size.
        {u"<img=1 size=(3000000,8)>x", "All size parameters must have dimensions greater than zero"},
        {u"<img=1 size=(4294967328,8)>x", "All size parameters must have dimensions greater than zero"},
        {u"<img=1 viewSize=(2,2) size=(4,4)>x", "view size without also specifying the artwork size"},
        {u"<foo>x", "Invalid tag name detected"},
        {u"<c=#12345G>x", "A non-hex character was found"},
        {u"<a bogus=1>x", "Invalid parameter name detected"},
        {u"<a=1 =2>x", "Redundant tag parameter found and ignored"},
        {u"<img=1 halign=top size=(4,4)>x", "A vertical alignment was detected where a horizontal"},
        {u"<img=1 valign=left size=(4,4)>x", "A horizontal alignment was detected where a vertical"},
        {u"<img=1 halign=middle size=(4,4)>x", "Unknown alignment name detected"},
        {u"<ins>x", "The name of what text to insert must be specified"},
        {u"<ins=zzz>x", "The name of what text to insert was not recognized"},
        {u"<a=\"x\\q\">x", "An invalid escape sequence was found"},
        {u"<a=\"x>x", "A quoted string is missing its terminating quotation mark", false},
        {u"<a=5,000>x", "An unexpected digit separator was found"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.logged);
        CLogCapture::Take();
        const CRecordingSink sink = Run(c.text);
        const std::vector<std::string> lines = CLogCapture::Take();
        EXPECT_TRUE(Logged(lines, c.logged));
        // Counts only the lines with this message, so a tag may log something else as well, but
        // the expected message must not repeat.
        unsigned same = 0;
        for (const std::string& line : lines)
            same += line.find(c.logged) != std::string::npos ? 1 : 0;
        EXPECT_EQ(same, 1u);
        if (!c.textAfter)
            continue;
        ASSERT_FALSE(sink.snippets.empty());
        EXPECT_EQ(sink.snippets.back().text.back(), u'x');
    }
}

TEST_F(CtlTextMarkupTest, ARawStyleShowsTagsAsText) {
    CtlTextStyle raw;
    raw.raw = 1;
    CRecordingSink sink;
    CtlTextMarkup(raw, Rect2f{0, 0, 400, 400}, H, nullptr, u"<br>a", &sink);
    // The raw flag turns off tag reading for the whole text, so the break arrives as four ordinary
    // characters in the same snippet as "a".
    EXPECT_EQ(Texts(sink), (std::vector<std::u16string>{u"<br>a"}));
}

}  // namespace
