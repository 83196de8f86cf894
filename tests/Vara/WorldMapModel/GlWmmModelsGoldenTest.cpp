// The world-map items' render models drawn with OpenGL under an orthographic
// camera over an 800 × 600 stretch of the continent and read back (a PNG
// golden at 2/255 a channel; VL_UPDATE_GOLDENS=1 writes it again): the
// instance boundary's band, opaque at the polygon and gone at its circle; a
// stroke's ribbon, bright in the middle and grey at the edges, older points
// fainter; a route's five chevrons, the first invisible and the last fading
// in; a two-line label's lines stacked under its place; and a ping 0.6 s old
// with its pulse ring grown to 0.6 of its size and partly faded. The art
// files are not part of the test: the band takes one tint for its texture, a
// chevron is drawn as a chevron shape in its quad, a label line as the box of
// its measured text in the line's colour, the ping as a disc and its pulse as
// a ring.

#include <cmath>
#include <string>
#include <vector>

#include "Vara/WorldMapModel/WmmBoundary.h"
#include "Vara/WorldMapModel/WmmLabel.h"
#include "Vara/WorldMapModel/WmmNavigation.h"
#include "Vara/WorldMapModel/WmmPing.h"
#include "Vara/WorldMapModel/WmmStroke.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Engine/Gr/Gl/GlTestProgram.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestImage.h"
#include "tests/Vara/World/Layout/MlTestSupport.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

namespace wmm_models_golden {

constexpr int WIDTH = 200, HEIGHT = 150;
constexpr float VIEW_W = 800.0f, VIEW_H = 600.0f;
constexpr uint32_t BAND_TINT = 0xFF3C78B4u;

const char* const VERTEX = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
uniform vec4 view;  // x0, y0, width, height of the continent shown (y grows down)
out vec4 vColor;
out vec2 vUv;
void main() {
    vec2 p = (position - view.xy) / view.zw;
    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
    vColor = color;
    vUv = uv;
}
)";

// shape 0: the colour as it is; 1: a chevron pointing along +v of the quad;
// 2: a ring at the quad's edge; 3: a disc filling it.
const char* const FRAGMENT = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform int shape;
out vec4 outColor;
void main() {
    float a = 1.0;
    if (shape == 1) {
        float side = abs(vUv.x - 0.5);
        a = (side < 0.4 && abs(vUv.y - (0.75 - side)) < 0.12) ? 1.0 : 0.0;
    } else if (shape >= 2) {
        float r = length(vUv - vec2(0.5));
        a = (r < 0.5 && (shape == 3 || r > 0.38)) ? 1.0 : 0.0;
    }
    outColor = vec4(vColor.rgb, vColor.a * a);
}
)";

struct Vertex {
    float x, y;
    float r, g, b, a;
    float u, v;
};

Vertex Make(float x, float y, uint32_t argb, float u = 0.0f, float v = 0.0f) {
    return {x, y, float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f,
            float(argb >> 24) / 255.0f, u, v};
}

uint32_t Tint(uint32_t color, uint32_t tint) {
    const auto channel = [&](int shift) {
        return ((((color >> shift) & 0xFF) * ((tint >> shift) & 0xFF) + 127) / 255) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

// The route's graph: a corridor along y = 150 from x = 100 to x = 700.
class CGraph final : public IWmmNavigationGraph {
public:
    bool FindRoute(const Coord3f& from, const Coord3f& to, TArray<const Link*>* outRoute,
                   const Node** outStart) override {
        return WmmNavigationGraphGet()->FindRoute(from, to, outRoute, outStart);
    }
    const Link* FindNearestLink(const Coord3f& position) override {
        return WmmNavigationGraphGet()->FindNearestLink(position);
    }
    bool GetCurrentMapRect(float out[4]) override {
        out[0] = 0, out[1] = 0, out[2] = VIEW_W, out[3] = VIEW_H;
        return true;
    }
};

class GlWmmModelsGolden : public MapLayoutTest {
protected:
    void SetUp() override {
        MapLayoutTest::SetUp();
        const char* reason = "";
        m_context = GlTestSharedContext(&reason);
        if (!m_context)
            GTEST_SKIP() << reason;
        ASSERT_TRUE(m_context->MakeCurrent());
        gl = &m_context->Funcs();
        std::string log;
        m_program = GlTestLinkProgram(*gl, VERTEX, FRAGMENT, &log);
        ASSERT_NE(m_program, 0u) << log;
        gl->GenFramebuffers(1, &m_framebuffer);
        gl->GenRenderbuffers(1, &m_colour);
        gl->BindRenderbuffer(GL_RENDERBUFFER, m_colour);
        gl->RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, WIDTH, HEIGHT);
        gl->BindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        gl->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
        gl->GenVertexArrays(1, &m_vao);
        gl->GenBuffers(1, &m_buffer);
        gl->BindVertexArray(m_vao);
        gl->BindBuffer(GL_ARRAY_BUFFER, m_buffer);
        gl->VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
        gl->VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
        gl->VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
        for (GLuint i = 0; i < 3; ++i)
            gl->EnableVertexAttribArray(i);
        gl->UseProgram(m_program);
        gl->Uniform4f(gl->GetUniformLocation(m_program, "view"), 0.0f, 0.0f, VIEW_W, VIEW_H);
        gl->Viewport(0, 0, WIDTH, HEIGHT);
        gl->Enable(GL_BLEND);
        gl->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl->ClearColor(0.06f, 0.07f, 0.1f, 1.0f);
        gl->Clear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        if (m_context) {
            gl->BindFramebuffer(GL_FRAMEBUFFER, 0);
            gl->DeleteBuffers(1, &m_buffer);
            gl->DeleteVertexArrays(1, &m_vao);
            gl->DeleteRenderbuffers(1, &m_colour);
            gl->DeleteFramebuffers(1, &m_framebuffer);
            gl->DeleteProgram(m_program);
            m_context->ReleaseCurrent();
        }
        MapLayoutTest::TearDown();
    }
    void Draw(const std::vector<Vertex>& triangles, int shape) {
        gl->Uniform1i(gl->GetUniformLocation(m_program, "shape"), shape);
        gl->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(Vertex)), triangles.data(),
                       GL_STREAM_DRAW);
        gl->DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
    }
    // A mesh model's triangles around its item's place.
    void DrawMesh(CWmmQuad* mesh, Coord2f at, uint32_t tint) {
        std::vector<Vertex> triangles;
        const TArray<WmmVertex>& vertices = mesh->GetVertices();
        for (uint16_t index : mesh->GetIndices()) {
            const WmmVertex& v = vertices[index];
            triangles.push_back(Make(at.x + v.x, at.y + v.y, Tint(v.color, tint)));
        }
        Draw(triangles, 0);
    }
    // A w × h quad centred on the place, turned by angle, with its uv.
    static void AddQuad(std::vector<Vertex>* out, Coord2f at, float w, float h, float angle, uint32_t color) {
        const float c = std::cos(angle), s = std::sin(angle);
        const auto corner = [&](float x, float y, float u, float v) {
            return Make(at.x + x * c - y * s, at.y + x * s + y * c, color, u, v);
        };
        const Vertex a = corner(-w / 2, -h / 2, 0, 0), b = corner(w / 2, -h / 2, 1, 0), d = corner(-w / 2, h / 2, 0, 1),
                     e = corner(w / 2, h / 2, 1, 1);
        out->insert(out->end(), {a, b, e, a, e, d});
    }
    TestImage ReadFrame() const {
        std::vector<uint8_t> rgba(WIDTH * HEIGHT * 4);
        gl->ReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        TestImage image;
        image.width = WIDTH, image.height = HEIGHT;
        for (int y = HEIGHT - 1; y >= 0; --y)  // GL's rows run bottom up
            for (int x = 0; x < WIDTH; ++x)
                for (int c = 0; c < 3; ++c)
                    image.rgb.push_back(rgba[(y * WIDTH + x) * 4 + c]);
        return image;
    }

    const GlFuncs* gl = nullptr;

private:
    CGlContext* m_context = nullptr;
    GLuint m_program = 0, m_framebuffer = 0, m_colour = 0, m_vao = 0, m_buffer = 0;
};

// A quad model's colour with its own opacity applied to the alpha.
uint32_t QuadColor(const CWmmQuad* quad) {
    const uint32_t alpha = ((quad->GetColor() >> 24) * quad->GetOpacity() + 127) / 255;
    return alpha << 24 | (quad->GetColor() & 0xFFFFFFu);
}

TEST_F(GlWmmModelsGolden, TheBandTheRibbonTheChevronsATwoLineLabelAndAPingsPulse) {
    CFakeClock clock(5000);
    wmmtest::FakeGame game;
    wmmtest::FakeRenderer panel;
    panel.iconScale = 4.0f;

    // The instance's edge: a square around (180, 420).
    const Coord2f square[] = {{130, 370}, {230, 370}, {230, 470}, {130, 470}};
    WmmInstanceBoundary boundary(square, 4);
    boundary.AddRenderer(&panel, 1, 0.0f);
    boundary.ShowOnRenderer(&panel);
    ASSERT_NE(boundary.GetRendererModel(&panel), nullptr);
    DrawMesh(boundary.GetRendererModel(&panel), boundary.GetPosition(), BAND_TINT);

    // A stroke of four points, the oldest 2.4 s old.
    WmmStroke stroke(1, 7, 0, 1);
    stroke.AddRenderer(&panel, 2, 0.0f);
    const Coord2f points[] = {{430, 320}, {560, 420}, {500, 520}, {720, 560}};
    for (unsigned i = 0; i < 4; ++i)
        stroke.AddPoint(points[i], 2.4f - 0.8f * static_cast<float>(i));
    stroke.Advance(0.0f);
    stroke.ShowOnRenderer(&panel);
    DrawMesh(stroke.GetRendererModel(&panel), {0, 0}, 0xFFFFFFFFu);

    // A route along the corridor, the hero 10 units past its start.
    CMlPackWriter writer;
    const uint32_t a = writer.AddNode(1, {100, 150, 0}, 0), b = writer.AddNode(2, {400, 150, 0}, 0),
                   c = writer.AddNode(3, {700, 150, 0}, 0);
    writer.AddLink(a, b, 0);
    writer.AddLink(b, c, 0);
    Load(writer);
    Layout()->OnMapEnter();
    game.controlled = 7;
    game.characters[7] = {{100, 150, 0}, {0, true, 0}, true};
    CGraph graph;
    WmmNavigation route(&game, &graph, {700, 150, 0});
    route.AddRenderer(&panel, 3, 0.0f);
    route.ShowOnRenderer(&panel);
    game.characters[7].position = {110, 150, 0};
    route.Advance(0.04f);
    const CWmmQuad* chevrons = route.GetRendererModel(&panel);
    ASSERT_NE(chevrons, nullptr);
    ASSERT_EQ(chevrons->GetInstances().Count(), 5u);
    std::vector<Vertex> quads;
    for (const WmmInstance& instance : chevrons->GetInstances())
        AddQuad(&quads, {instance.x, instance.y}, chevrons->GetWidth() * instance.scale,
                chevrons->GetHeight() * instance.scale, -instance.rotation, instance.color);
    Draw(quads, 1);

    // A region's name over two lines at (250, 260), below the route.
    WmmLabelDesc desc{};
    desc.type = WORLD_MAP_LABEL_TYPE_REGION;
    desc.nameTextId = 5;
    desc.x = 250, desc.y = 260;
    desc.floor = 1;
    WmmLabel label(&game, desc);
    label.AddRenderer(&panel, 4, 0.0f);
    label.ShowOnRenderer(&panel);
    ASSERT_TRUE(game.Finish(u"North<br>Fields"));
    ASSERT_EQ(label.GetLineCount(), 2u);
    std::vector<Vertex> boxes;
    for (unsigned i = 0; i < label.GetLineCount(); ++i) {
        const WmmLabelLine* line = label.GetLine(i);
        const Coord2f size = line->GetSize(&panel);
        AddQuad(&boxes, line->GetPosition(), size.x - 4, size.y - 4, 0.0f, line->GetLabelColor());
    }
    Draw(boxes, 0);

    // A ping at the top right, 0.6 s old: its pulse ring at 0.6 of its size.
    WmmPing ping({640, 140}, WORLD_MAP_COORD_MAP, 1, 2, 0);
    ping.AddRenderer(&panel, 5, 0.0f);
    ping.ShowOnRenderer(&panel);
    CFakeClock::SetMs(5600);
    ping.Advance(0.6f);
    const CWmmQuad* pulse = ping.GetPulseModel(&panel);
    const CWmmQuad* dot = ping.GetRendererModel(&panel);
    ASSERT_TRUE(pulse && dot);
    ASSERT_NEAR(ping.GetPulseScale(&panel), 0.6f, 1e-5f);
    std::vector<Vertex> ring, disc;
    const float grown = ping.GetPulseScale(&panel);
    AddQuad(&ring, ping.GetPosition(), pulse->GetWidth() * grown, pulse->GetHeight() * grown, 0.0f, QuadColor(pulse));
    AddQuad(&disc, ping.GetPosition(), dot->GetWidth(), dot->GetHeight(), 0.0f, QuadColor(dot));
    Draw(ring, 2);
    Draw(disc, 3);

    ASSERT_EQ(gl->GetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(TestMatchesGolden(ReadFrame(), std::string(VL_SOURCE_DIR) + "/tests/Vara/WorldMapModel/Golden/gl-wmm-models.png",
                                  2, 0.0, "/tmp/vl-gl-wmm-models-seen.png"));

    ping.HideOnRenderer(&panel);
    ping.RemoveRenderer(&panel);
    label.HideOnRenderer(&panel);
    label.RemoveRenderer(&panel);
    route.HideOnRenderer(&panel);
    route.RemoveRenderer(&panel);
    stroke.HideOnRenderer(&panel);
    stroke.RemoveRenderer(&panel);
    boundary.HideOnRenderer(&panel);
    boundary.RemoveRenderer(&panel);
}

}  // namespace wmm_models_golden
