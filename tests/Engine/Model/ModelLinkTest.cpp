// Model links: placement on a parent bone and what each inheritance flag keeps
// of the bone, link states (immediate, deferred, unlinked) with their
// notices, the bone nodes, time inheritance, retargeted poses and the parent's
// destruction.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelLinkInt.h"
#include "Engine/Model/ModelTokens.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Support/TestTranslation.h"

namespace {

constexpr float LINK_EPS = 1e-4f;

class CLinkNotices final : public IModelNotifier {
public:
    void OnModelLoaded(IModel*) override {}
    void OnModelLinked(IModel* parent, IModel* child) override { Note("link", parent, child); }
    void OnModelUnlinked(IModel* parent, IModel* child) override { Note("unlink", parent, child); }
    std::vector<std::string> log;
    std::vector<std::pair<IModel*, IModel*>> pairs;

private:
    void Note(const char* what, IModel* parent, IModel* child) {
        log.push_back(what);
        pairs.emplace_back(parent, child);
    }
};

class ModelLinkTest : public ModelSceneTest {
protected:
    CModel* LoadBox(const char16_t* name = u"box.tmdl2", uint32_t flags = MODEL_LOAD_SYNCHRONOUS) {
        return Load([](CModelFileBuilder&, ModelFileContent& content) { DropEffects(content); }, 0, name, flags);
    }
    static uint32_t LinkedChildCount(const CModel* parent) {
        TArray<CModel*> children;
        parent->GetLinkedChildren(true, &children);
        return children.Count();
    }
};

TEST_F(ModelLinkTest, LinkStatesAndNoticesFollowLinkAndUnlink) {
    CModel* parent = LoadBox();
    CModel* child = LoadBox();
    CModel* other = LoadBox();
    ASSERT_TRUE(parent->IsLoadFinalized() && child->m_model);
    CLinkNotices notices;
    parent->RegisterNotifier(&notices);
    const unsigned refs = child->GetRefCount();

    struct State {
        const char* step;
        bool linked, deferred;
        CModel* parent;
        unsigned refs;
    };
    auto expect = [&](const State& s) {
        SCOPED_TRACE(s.step);
        EXPECT_EQ(child->IsLinked(), s.linked || s.deferred);
        EXPECT_EQ((child->m_flags & MODEL_FLAG_LINKED) != 0, s.linked);
        EXPECT_EQ((child->m_flags & MODEL_FLAG_DEFERRED_LINK) != 0, s.deferred);
        EXPECT_EQ(child->m_parent, s.parent);
        EXPECT_EQ(child->GetRefCount(), s.refs);
    };
    expect({"before", false, false, nullptr, refs});
    parent->LinkModel(ModelTestToken("head"), child, 0, 0, nullptr);
    expect({"linked", true, false, parent, refs + 1});
    // Linked elsewhere: the old parent lets it go first.
    other->LinkModel(ModelTestToken("head"), child, 0, 0, nullptr);
    expect({"moved", true, false, other, refs + 1});
    EXPECT_EQ(LinkedChildCount(parent), 0u);
    child->Unlink();
    expect({"unlinked", false, false, nullptr, refs});
    EXPECT_EQ(notices.log, (std::vector<std::string>{"link", "unlink"}));
    EXPECT_EQ(notices.pairs[0].first, parent);
    EXPECT_EQ(notices.pairs[0].second, child);

    // A grandparent hears of links below it, after the parent's own notifiers.
    parent->LinkModel(ModelTestToken("head"), other, 0, 0, nullptr);
    notices.log.clear();
    other->LinkModel(ModelTestToken("head"), child, 0, 0, nullptr);
    EXPECT_EQ(notices.log, (std::vector<std::string>{"link"}));
    EXPECT_EQ(notices.pairs.back().first, parent);
    EXPECT_EQ(notices.pairs.back().second, child);
    other->UnlinkModel(ModelTestToken("head"), child);
    parent->UnlinkModel(other);
    parent->UnregisterNotifier(&notices);
    other->Release();
    child->Release();
    parent->Release();
}

TEST_F(ModelLinkTest, InheritanceFlagsKeepWhatTheyNameOfTheParentBone) {
    CModel* parent = LoadBox();
    // Scale 2, a quarter turn about z, moved to (100, 0, 0).
    const float transform[12] = {0, -2, 0, 100, 2, 0, 0, 0, 0, 0, 2, 0};
    parent->SetTransform(transform);
    ModelAnimate(parent, false);
    Matrix43 bone;
    ASSERT_TRUE(parent->GetWorldBoneMatrix(parent->GetBoneIndexByToken(ModelTestToken("head")), &bone));
    ASSERT_NEAR(bone.m[2][3], -40.0f, LINK_EPS);

    struct Case {
        uint32_t flags;
        float axisX[3];  // the child's first axis column
    };
    const Case cases[] = {
        {0, {0, 2, 0}},
        {MODEL_LINK_DONT_INHERIT_ROTATION, {2, 0, 0}},
        {MODEL_LINK_DONT_INHERIT_SCALE, {0, 1, 0}},
        {MODEL_LINK_DONT_INHERIT_ROTATION | MODEL_LINK_DONT_INHERIT_SCALE, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CModel* child = LoadBox();
        const Matrix43 offset = GrTestTranslation(1, 0, 0);
        parent->LinkModel(ModelTestToken("head"), child, 0, c.flags, &offset);
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(child->m_transform[row * 4], c.axisX[row], LINK_EPS);
            // The link transform moves along the child's first axis.
            EXPECT_NEAR(child->m_transform[row * 4 + 3], bone.m[row][3] + c.axisX[row], LINK_EPS);
        }
        EXPECT_TRUE(child->m_flags & MODEL_FLAG_TRANSFORM_CHANGED);
        parent->UnlinkModel(child);
        child->Release();
    }

    // A parent bone the parent lacks is bone 0; a child bone places that
    // bone, not the child's origin, on the parent bone.
    CModel* child = LoadBox();
    parent->LinkModel(ModelTestToken("tail"), child, ModelTestToken("head"), 0, nullptr);
    ASSERT_EQ(parent->m_linkc->nodes.Count(), 1u);
    EXPECT_EQ(parent->m_linkc->nodes[0]->bone, 0);
    EXPECT_EQ(parent->m_linkc->nodes[0]->records[0].childBoneIndex, 2);
    // The child's head (20 up in its bind pose) sits on the parent's root.
    EXPECT_NEAR(child->m_transform[11], 2.0f * 20.0f, LINK_EPS);
    EXPECT_NEAR(child->m_transform[3], 100.0f, LINK_EPS);
    // The parent moves: its next pass places the child again.
    const float moved[12] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
    parent->SetTransform(moved);
    ModelAnimate(parent, false);
    EXPECT_NEAR(child->m_transform[3], 5.0f, LINK_EPS);
    EXPECT_NEAR(child->m_transform[11], 7.0f + 20.0f, LINK_EPS);
    // A linked child's own transform is its link transform.
    const float nudge[12] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0};
    child->SetTransform(nudge);
    EXPECT_NEAR(child->m_transform[3], 6.0f, LINK_EPS);
    parent->Release();  // unlinks the child
    EXPECT_FALSE(child->IsLinked());
    child->Release();
}

TEST_F(ModelLinkTest, DeferredLinkResolvesOnTheParentsAdvanceWithItsTransform) {
    CModel* parent = LoadBox(u"late.tmdl2", 0);
    CModel* child = LoadBox();
    ASSERT_FALSE(parent->m_skeleton);
    CLinkNotices notices;
    parent->RegisterNotifier(&notices);
    parent->LinkModel(ModelTestToken("head"), child, 0, MODEL_LINK_DONT_INHERIT_ROTATION, nullptr);
    EXPECT_TRUE(child->m_flags & MODEL_FLAG_DEFERRED_LINK);
    EXPECT_TRUE(child->m_flags & MODEL_FLAG_WAITING_FOR_PARENT);
    // Linking again only changes bones and flags; the transform set on the
    // deferred child is the one the link gets.
    parent->LinkModel(ModelTestToken("spine"), child, 0, 0, nullptr);
    const Matrix43 offset = GrTestTranslation(0, 3, 0);
    child->SetLinkTransform(offset);
    EXPECT_TRUE(notices.log.empty());
    ModelAnimAdvance(parent, 0.0f, false);  // the parent has no skeleton yet
    EXPECT_TRUE(child->m_flags & MODEL_FLAG_DEFERRED_LINK);

    parent->LoadNow();
    ASSERT_TRUE(parent->m_skeleton);
    ModelAnimAdvance(parent, 0.0f, false);
    EXPECT_TRUE(child->m_flags & MODEL_FLAG_LINKED);
    EXPECT_FALSE(child->m_flags & MODEL_FLAG_WAITING_FOR_PARENT);
    EXPECT_FALSE(child->m_flags & MODEL_FLAG_DEFERRED_LINK);
    EXPECT_EQ(notices.log, (std::vector<std::string>{"link"}));
    ASSERT_EQ(parent->m_linkc->nodes.Count(), 1u);
    EXPECT_EQ(parent->m_linkc->nodes[0]->bone, 1);  // spine
    EXPECT_EQ(parent->m_linkc->nodes[0]->records[0].flags, 0u);
    EXPECT_NEAR(child->m_transform[7], 3.0f, LINK_EPS);
    EXPECT_NEAR(child->m_transform[11], -10.0f, LINK_EPS);
    EXPECT_EQ(child->GetRefCount(), 2u);

    // A deferred child of a parent that goes away is let go.
    CModel* late = LoadBox(u"late2.tmdl2", 0);
    late->LinkModel(ModelTestToken("head"), child, 0, 0, nullptr);  // moves it
    EXPECT_TRUE(child->m_flags & MODEL_FLAG_DEFERRED_LINK);
    EXPECT_EQ(notices.log, (std::vector<std::string>{"link", "unlink"}));
    late->Release();
    EXPECT_FALSE(child->IsLinked());
    EXPECT_EQ(child->GetRefCount(), 1u);
    parent->UnregisterNotifier(&notices);
    parent->Release();
    child->Release();
}

TEST_F(ModelLinkTest, AParentWaitsForTheChildrenItRequires) {
    CModel* parent = LoadBox();
    CModel* loading = LoadBox(u"loading.tmdl2", 0);
    ASSERT_FALSE(loading->IsReady(0));
    struct Case {
        uint32_t flags;
        bool ready;
    };
    for (const Case& c : {Case{0, true}, Case{MODEL_LINK_REQUIRE_CHILD_READY, false}}) {
        SCOPED_TRACE(c.flags);
        parent->LinkModel(ModelTestToken("head"), loading, 0, c.flags, nullptr);
        EXPECT_TRUE(loading->m_flags & MODEL_FLAG_DEFERRED_LINK);
        EXPECT_EQ(parent->FilesReady(), c.ready);
        parent->UnlinkModel(loading);
    }
    loading->Release();
    parent->Release();
}

TEST_F(ModelLinkTest, ActionOffsetsOfTheParentFileMoveTheBoneToTheirPoint) {
    struct Case {
        const char16_t* file;
        uint32_t names;  // the file's count of names; one offset
        float y;
    };
    // More names than offsets (damaged data): the link goes on without an
    // offset (the file's checks drop such arrays; the link counts only pairs).
    const Case cases[] = {{u"offset.tmdl2", 1, 5.0f}, {u"uneven.tmdl2", 2, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        CModel* parent = Load(
            [&](CModelFileBuilder& b, ModelFileContent& content) {
                DropEffects(content);
                auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
                modl->actionOffsetNames = b.New<uint64_t>(c.names);
                modl->actionOffsetNamesCount = c.names;
                for (uint32_t i = 0; i < c.names; ++i)
                    modl->actionOffsetNames[i] = ModelTestToken("head");
                modl->actionOffsets = b.New<ModelFloat3>(1);
                modl->actionOffsetsCount = 1;
                modl->actionOffsets[0] = {{0.0f, 5.0f, 0.0f}};
            },
            0, c.file);
        CModel* child = LoadBox();
        parent->LinkModel(ModelTestToken("head"), child, 0, 0, nullptr);
        EXPECT_TRUE(child->m_flags & MODEL_FLAG_LINKED);
        EXPECT_NEAR(child->m_transform[3], 0.0f, LINK_EPS);
        EXPECT_NEAR(child->m_transform[7], c.y, LINK_EPS);
        EXPECT_NEAR(child->m_transform[11], c.y ? 0.0f : -20.0f, LINK_EPS);
        child->Release();
        parent->Release();
    }
}

TEST_F(ModelLinkTest, NodesExistWhileTheirBoneCarriesChildren) {
    CModel* parent = LoadBox();
    CModel* children[3] = {LoadBox(), LoadBox(), LoadBox()};
    for (CModel* child : children)
        parent->LinkModel(ModelTestToken("head"), child, 0, 0, nullptr);
    ModelBoneLinkNode* node = parent->m_linkc->nodes[0];
    ASSERT_EQ(node->records.Count(), 3u);
    // The last record takes the removed one's place.
    parent->UnlinkModel(children[0]);
    EXPECT_EQ(node->records[0].child, children[2]);
    EXPECT_EQ(node->records[1].child, children[1]);
    parent->UnlinkModel(children[1]);
    parent->UnlinkModel(children[2]);
    EXPECT_EQ(parent->m_linkc->nodes.Count(), 0u);
    parent->LinkModel(ModelTestToken("head"), children[0], 0, 0, nullptr);
    EXPECT_EQ(parent->m_linkc->nodes.Count(), 1u);
    parent->UnlinkModel(children[0]);
    for (CModel* child : children)
        child->Release();
    parent->Release();
}

TEST_F(ModelLinkTest, ChildrenAdvanceByTheParentsScaledTimeUnlessTheyKeepTheirOwn) {
    CModel* parent = LoadBox();
    CModel* scaled = LoadBox();
    CModel* own = LoadBox();
    parent->SetAnimationRate(0.5f);
    parent->LinkModel(ModelTestToken("head"), scaled, 0, 0, nullptr);
    parent->LinkModel(ModelTestToken("head"), own, 0, MODEL_LINK_DONT_INHERIT_TIME, nullptr);
    scaled->m_timeSinceAnimate = own->m_timeSinceAnimate = 0.0f;
    ModelAnimAdvance(parent, 1.0f, false);
    EXPECT_FLOAT_EQ(scaled->m_timeSinceAnimate, 0.5f);
    EXPECT_FLOAT_EQ(own->m_timeSinceAnimate, 1.0f);
    // The parent's pass animates its children: they take its bone at once.
    EXPECT_TRUE(ModelNeedsAnimate(parent, true));
    ModelAnimate(parent, false);
    EXPECT_EQ(scaled->m_timeSinceAnimate, 0.0f);
    parent->Release();
    scaled->Release();
    own->Release();
}

TEST_F(ModelLinkTest, RetargetedChildCopiesTheParentPoseWithItsRootLeftToTheLink) {
    CModel* parent = LoadBox();
    CModel* child = LoadBox();
    parent->LinkModel(MODEL_LINK_ROOT_BONE, child, MODEL_LINK_ROOT_BONE, MODEL_LINK_RETARGET_POSE, nullptr);
    ASSERT_TRUE(child->HasRetargetMap());
    KitTransform* spine = KitLocalPoseBone(parent->m_localPose, 1);
    spine->position[0] = 7.0f;
    KitLocalPoseBone(parent->m_localPose, 0)->position[0] = 9.0f;
    KitLocalPose* pose = KitLocalPoseCreate(3);
    ASSERT_TRUE(child->ApplyRetargetedPose(pose));
    EXPECT_EQ(pose->transforms[1].position[0], 7.0f);
    EXPECT_EQ(pose->transforms[0].position[0], 0.0f);
    KitLocalPoseFree(pose);
    child->Unlink();
    EXPECT_FALSE(child->HasRetargetMap());
    child->Release();
    parent->Release();
}

TEST_F(ModelLinkTest, InheritedSettingsReachTheChildAtLinkTime) {
    CModel* parent = LoadBox();
    CModel* child = LoadBox();
    parent->SetColor(0x11223344u, false);
    parent->m_alpha = 0.25f;
    // More blit entries than a child can take: the first eight are passed.
    for (uint64_t i = 0; i < 10; ++i)
        parent->m_blitTextures.Add({i + 1, nullptr, nullptr});
    parent->LinkModel(ModelTestToken("head"), child, 0,
                      MODEL_LINK_INHERIT_COLOR | MODEL_LINK_INHERIT_ALPHA | MODEL_LINK_INHERIT_BLIT_TEXTURES, nullptr);
    EXPECT_EQ(child->m_color, 0x11223344u);
    parent->m_blitTextures.Clear();
    child->Unlink();
    child->Release();
    parent->Release();
}

// Children are drawn with their parent: one linked before its parent had a
// scene goes into the scene the parent is put in later, and out with it; a
// child put in a scene of its own keeps that one.
TEST_F(ModelLinkTest, ChildrenLinkedBeforeTheParentHadASceneFollowItsScene) {
    SceneFakeScene world, preview;
    CModel* parent = LoadBox();
    CModel* early = LoadBox();
    CModel* own = LoadBox();
    own->SetScene(SceneOf(&preview), 0);
    parent->LinkModel(ModelTestToken("head"), early, 0, 0, nullptr);
    parent->LinkModel(ModelTestToken("head"), own, 0, 0, nullptr);
    EXPECT_EQ(early->m_scene, nullptr);
    parent->SetScene(SceneOf(&world), 0);
    EXPECT_EQ(early->m_scene, SceneOf(&world));
    EXPECT_EQ(own->m_scene, SceneOf(&preview));
    EXPECT_EQ(world.refs, 3);  // ours, the parent's and the child's
    // Linked now, a child takes the parent's scene at once.
    CModel* late = LoadBox();
    parent->LinkModel(ModelTestToken("head"), late, 0, 0, nullptr);
    EXPECT_EQ(late->m_scene, SceneOf(&world));
    parent->SetScene(nullptr, 0);
    EXPECT_EQ(early->m_scene, nullptr);
    EXPECT_EQ(late->m_scene, nullptr);
    EXPECT_EQ(own->m_scene, SceneOf(&preview));
    EXPECT_EQ(world.refs, 1);
    for (CModel* child : {early, own, late}) {
        child->Unlink();
        child->Release();
    }
    EXPECT_EQ(preview.refs, 1);
    parent->Release();
}

}  // namespace

namespace {

// What a tool drives: the per-frame model pass moves a parent, places its
// child and lets a constrained bone of the child swing.
TEST_F(ModelLinkTest, ThePerFrameModelPassDrivesLinksAndConstraints) {
    CModel* parent = Load([](CModelFileBuilder&, ModelFileContent& content) {
        DropEffects(content);
        DropAnimations(content);
    }, 0, u"still.tmdl2");
    CModel* child = LoadBox();
    parent->LinkModel(ModelTestToken("head"), child, 0, 0, nullptr);
    BoneConstraintDef def;
    def.bone = ModelTestToken("head");
    def.flags = BONE_CONSTRAINT_ANGLE;
    def.params[BCP_GRAVITY] = 0.1f;
    def.params[BCP_DRAG] = 1.0f;
    def.params[BCP_ANGLE_SOFT] = 3.0f;
    def.params[BCP_ANGLE_HARD] = 3.1f;
    child->SetBoneConstraint(def, false);
    const float moved[12] = {1, 0, 0, 30, 0, 1, 0, 0, 0, 0, 1, 0};
    parent->SetTransform(moved);
    for (int frame = 0; frame < 60; ++frame)
        ModelUpdate(0, 1.0f / 30.0f, 1.0f / 30.0f);
    EXPECT_NEAR(child->m_transform[3], 30.0f, LINK_EPS);
    EXPECT_NEAR(child->m_transform[11], -20.0f, LINK_EPS);
    // The child's head left its place straight above its spine.
    Coord3f spine, head;
    child->GetWorldBonePosition(1, &spine);
    child->GetWorldBonePosition(2, &head);
    EXPECT_GT(std::fabs(head.x - spine.x) + (head.z - spine.z + 10.0f), 1.0f);
    EXPECT_FALSE(ModelIsOnAnimateList(child));
    EXPECT_TRUE(ModelIsOnAnimateList(parent));
    child->Unlink();
    EXPECT_TRUE(ModelIsOnAnimateList(child));
    child->Release();
    parent->Release();
}

}  // namespace

namespace {

TEST_F(ModelLinkTest, ParentSettersReachTheChildrenTheirLinksForwardTo) {
    CModel* parent = LoadBox();
    CModel* forwarded = LoadBox();
    CModel* plain = LoadBox();
    parent->LinkModel(ModelTestToken("head"), forwarded, 0, MODEL_LINK_INHERIT_ALPHA | MODEL_LINK_FORWARD_PROPERTIES,
                      nullptr);
    parent->LinkModel(ModelTestToken("head"), plain, 0, MODEL_LINK_INHERIT_ALPHA, nullptr);

    // Alpha goes to children that take it and are forwarded to; with "all",
    // to every child that takes it.
    parent->SetAlpha(0.5f, 0, false);
    EXPECT_FLOAT_EQ(forwarded->GetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(plain->GetAlpha(), 1.0f);
    parent->SetAlpha(0.25f, 0, true);
    EXPECT_FLOAT_EQ(plain->GetAlpha(), 0.25f);

    // Debug flags make a visualiser on the parent and every child; with bit
    // 11 the children's go.
    parent->SetDebugFlags(0x100);
    EXPECT_NE(parent->m_looks.debugVis, nullptr);
    EXPECT_NE(forwarded->m_looks.debugVis, nullptr);
    EXPECT_NE(plain->m_looks.debugVis, nullptr);
    parent->SetDebugValue(3);
    parent->SetDebugFlags(0x900);
    EXPECT_NE(parent->m_looks.debugVis, nullptr);
    EXPECT_EQ(forwarded->m_looks.debugVis, nullptr);
    EXPECT_EQ(plain->m_looks.debugVis, nullptr);
    parent->SetDebugFlags(0);
    EXPECT_EQ(parent->m_looks.debugVis, nullptr);

    parent->UnlinkModel(forwarded);
    parent->UnlinkModel(plain);
    forwarded->Release();
    plain->Release();
    parent->Release();
}

}  // namespace

namespace {

// A link tree shares its root's compute object: every render model of the
// tree holds it, only the root carries the flag and stands on the animate
// list, and the root's bounds hold the whole tree.
TEST_F(ModelLinkTest, ALinkTreeSharesTheComputeOfItsRootWhichAloneIsAnimatedFromTheList) {
    const auto still = [](CModelFileBuilder&, ModelFileContent& content) {
        DropEffects(content);
        DropAnimations(content);
        DropTextureAnimations(content);
        auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
        modl->boundingSphere->radius = 1.0f;
        std::memset(modl->boundingSphere->center, 0, sizeof(modl->boundingSphere->center));
    };
    CModel* root = Load(still, 0, u"treeroot.tmdl2");
    CModel* child = LoadBox();
    CModel* grandchild = LoadBox(u"treeleaf.tmdl2");
    ASSERT_TRUE(root->m_model && child->m_model && grandchild->m_model);
    const auto computeOf = [](CModel* model) { return SceneFake(model->GetRenderModel())->compute; };
    const auto hasCompute = [](CModel* model) { return (model->m_flags & MODEL_FLAG_HAS_COMPUTE) != 0; };
    // A static model alone gets none; an animated one its own.
    EXPECT_FALSE(hasCompute(root));
    EXPECT_EQ(computeOf(root), nullptr);
    EXPECT_FALSE(ModelIsOnAnimateList(root));
    ASSERT_TRUE(hasCompute(child));
    SceneFakeCompute* childOwn = computeOf(child);
    ASSERT_NE(childOwn, nullptr);
    const int computes = ModelComputeCount();

    // Linked far along x under a static root: the root gets a compute and
    // the list place; the child gives up its own.
    Matrix43 far;
    far.SetIdentity();
    far.m[0][3] = 500.0f;
    root->LinkModel(ModelTestToken("head"), child, 0, 0, &far);
    ASSERT_TRUE(child->m_flags & MODEL_FLAG_LINKED);
    child->LinkModel(ModelTestToken("head"), grandchild, 0, 0, nullptr);
    ASSERT_TRUE(grandchild->m_flags & MODEL_FLAG_LINKED);
    SceneFakeCompute* tree = computeOf(root);
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(tree, childOwn);
    EXPECT_EQ(tree->user, root);
    EXPECT_EQ(computeOf(child), tree);
    EXPECT_EQ(computeOf(grandchild), tree);
    EXPECT_EQ(childOwn->refs, 0);
    EXPECT_EQ(tree->refs, 4);  // the root's own and three render models'
    EXPECT_TRUE(hasCompute(root));
    EXPECT_FALSE(hasCompute(child));
    EXPECT_FALSE(hasCompute(grandchild));
    EXPECT_TRUE(ModelIsOnAnimateList(root));
    EXPECT_FALSE(ModelIsOnAnimateList(child));
    EXPECT_FALSE(ModelIsOnAnimateList(grandchild));
    EXPECT_EQ(ModelComputeCount(), computes - 1);  // the root's came, both children's went
    // The bounds reach the child, far outside the root's own sphere.
    root->SetTransform(root->m_transform);
    const SceneFakeModel* bounds = SceneFake(root->GetRenderModel());
    EXPECT_GE(bounds->boundsMax.x, child->m_transform[3]);
    EXPECT_GT(child->m_transform[3], 100.0f);
    EXPECT_LE(bounds->boundsMin.x, -1.0f);

    // Suppressing the root takes the compute from the whole tree.
    root->SetSuppressed(true, false);
    for (CModel* model : {root, child, grandchild}) {
        EXPECT_EQ(computeOf(model), nullptr);
        EXPECT_FALSE(hasCompute(model));
    }
    EXPECT_FALSE(ModelIsOnAnimateList(root));
    EXPECT_EQ(tree->refs, 0);
    root->SetSuppressed(false, false);
    tree = computeOf(root);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(computeOf(grandchild), tree);

    // Unlinked, the child is a root again, with its own compute for itself
    // and its child; the static root keeps none.
    child->Unlink();
    EXPECT_FALSE(hasCompute(root));
    EXPECT_EQ(computeOf(root), nullptr);
    EXPECT_FALSE(ModelIsOnAnimateList(root));
    EXPECT_TRUE(hasCompute(child));
    EXPECT_TRUE(ModelIsOnAnimateList(child));
    ASSERT_NE(computeOf(child), nullptr);
    EXPECT_NE(computeOf(child), tree);
    EXPECT_EQ(computeOf(grandchild), computeOf(child));
    EXPECT_FALSE(hasCompute(grandchild));
    EXPECT_EQ(tree->refs, 0);
    child->UnlinkModel(grandchild);
    grandchild->Release();
    child->Release();
    root->Release();
}

}  // namespace
