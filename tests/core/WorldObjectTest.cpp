/*
 * Checks how world and HUD objects run their behaviours, copy themselves, read themselves from
 * text blocks, answer commands and compute their matrices, all without a window. Probe behaviours
 * write their names to a shared trace and count their destructions, which shows the order and the
 * moment of each step, while fake graphics objects cloned from a template root keep the commands
 * sent to them. The trace, the counter, the template root and the pending debug text are global,
 * so the fixture resets them around each test.
 */
#include "core/EngineLinks.h"
#include "core/GameLevel.h"
#include "core/ObjectLinks.h"
#include "core/GameTimer.h"
#include "core/HUDObject.h"
#include "core/ObjectFile.h"
#include "core/WorldObject.h"
#include "gameplay/Behavior.h"
#include "gameplay/BehaviorRegistry.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <typeinfo>
#include <vector>

namespace
{
// Names of the probes in the order they ran, across all owners, until a test clears it.
std::vector<std::string> gTrace;
// Counts every destroyed probe, clones and those that die with their owner included, so it has to
// be checked while the object under test is alive.
int gDestroyed = 0;

// A behaviour that records its runs and can act on its owner.
class CProbe : public BEHAVIOR::CBehavior
{
public:
    // What a probe does to its owner during Execute, that is, while the owner is still walking its
    // behaviour list.
    enum TAction { NONE, KILL_OWNER, ADD_PROBE, REMOVE_OTHER };
    // The last argument names the probe to add for ADD_PROBE or the behaviours to remove for
    // REMOVE_OTHER; the other actions ignore it.
    CProbe(const std::string& name, int priority, TAction action = NONE, std::string other = "")
        : CBehavior(name, nullptr, priority), mAction(action), mOther(std::move(other))
    {
    }
    CProbe(const CProbe&) = default;
    ~CProbe() override { ++gDestroyed; }
    CBehavior* Clone() override { return new CProbe(*this); }
    // The name is recorded before the action, so a probe that kills its owner still shows in the
    // trace.
    void Execute(CBaseObject* owner) override
    {
        gTrace.push_back(mName);
        if (mAction == KILL_OWNER)
            owner->mState |= OBJECT_STATE_DEAD;
        else if (mAction == ADD_PROBE)
        {
            // Cleared first so that the probe adds once only; otherwise each further update would
            // add another.
            mAction = NONE;
            // The owner arrives as a plain CBaseObject, so the cast finds out which of the two
            // kinds it is. Priority 100 is above that of the other probes here, which puts the new
            // one at the front of the list.
            if (auto* w = dynamic_cast<CWorldObject*>(owner))
                w->AddBehavior(new CProbe(mOther, 100));
            else if (auto* h = dynamic_cast<CHUDObject*>(owner))
                h->AddBehavior(new CProbe(mOther, 100));
        }
        else if (mAction == REMOVE_OTHER)
        {
            if (auto* w = dynamic_cast<CWorldObject*>(owner))
                w->RemoveBehavior(mOther);
            else if (auto* h = dynamic_cast<CHUDObject*>(owner))
                h->RemoveBehavior(mOther);
        }
    }
    TAction mAction;
    std::string mOther;
};

// A graphics object that keeps the commands it was given.
struct SFakeGraphics : public CBaseObject
{
    explicit SFakeGraphics(const std::string& name) : CBaseObject(name) {}
    SFakeGraphics(const SFakeGraphics&) = default;
    // The defaulted copy leaves the children to CBaseObject's copy; the clone test counts on
    // "Wheel" coming along.
    CBaseObject* Clone() override { return new SFakeGraphics(*this); }
    bool Command(const std::string& line) override
    {
        // Stored as received, without the slashes that enclose a command in an object block.
        mCommands.push_back(line);
        return true;
    }
    std::vector<std::string> mCommands;
};

// Linked as a child to show whether the parent's Update reaches its children.
struct SChildCounter : public CBaseObject
{
    SChildCounter() : CBaseObject("counter") {}
    void Update() override { ++mUpdates; }
    int mUpdates = 0;
};

// Gives the names in list order, which is the running order. Behaviours flagged as removed but not
// yet taken out are listed too.
std::vector<std::string> Names(const std::list<BEHAVIOR::CBehavior*>& list)
{
    std::vector<std::string> names;
    for (const BEHAVIOR::CBehavior* b : list)
        names.push_back(b->mName);
    return names;
}

class WorldObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gTrace.clear();
        gDestroyed = 0;
        // Throws away text left by earlier tests, since several tests compare the whole of what
        // they take.
        TakeDebugText();
    }
    // The root outlives a test unless it is cleared, and the tests that expect no graphics rely on
    // starting without one.
    void TearDown() override { MANAGER::ENGINES::SetTemplateRoot(nullptr); }

    // A template root holding "Car Model" (with a child) and "Gauge".
    static void MakeTemplates()
    {
        // The templates are direct children of the root, and objects ask for them by name.
        auto* root = new CBaseObject("Templates");
        auto* car = new SFakeGraphics("Car Model");
        car->LinkNewChildren(new CBaseObject("Wheel"));
        root->LinkNewChildren(car);
        root->LinkNewChildren(new SFakeGraphics("Gauge"));
        MANAGER::ENGINES::SetTemplateRoot(root);
    }
};
}

TEST_F(WorldObjectTest, BehavioursRunInDescendingPriorityAndEqualOnesInAddingOrder)
{
    CWorldObject obj("car", MATH::SVector3<float>());
    obj.AddBehavior(new CProbe("A", 5));
    obj.AddBehavior(new CProbe("B", 5));
    obj.AddBehavior(new CProbe("C", 9));
    obj.AddBehavior(new CProbe("D", -1));
    obj.AddBehavior(new CProbe("E", 5));
    // C has 9 and leads, D has -1 and ends; A, B and E share 5, so each goes behind the equals
    // already there.
    EXPECT_EQ(Names(obj.Behaviors()), (std::vector<std::string>{"C", "A", "B", "E", "D"}));
    obj.Update();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"C", "A", "B", "E", "D"}));

    // Clones of registry prototypes keep their priorities.
    CWorldObject turret("turret", MATH::SVector3<float>());
    ASSERT_NE(turret.AddBehavior("MainTurret"), nullptr);
    ASSERT_NE(turret.AddBehavior("TurretAssignTeam3"), nullptr);
    EXPECT_EQ(turret.AddBehavior("NoSuchBehavior"), nullptr);
    // TurretAssignTeam3 was added second but comes first, so the order follows the prototypes'
    // priorities and not the calls. The unknown name added nothing.
    EXPECT_EQ(Names(turret.Behaviors()), (std::vector<std::string>{"TurretAssignTeam3", "MainTurret"}));
}

TEST_F(WorldObjectTest, ABehaviourThatKillsItsOwnerEndsTheWalkButNotTheFrame)
{
    // The world timer is global and may already exist. One is made only when there is none, and
    // the pointer is remembered so that only a timer made here is deleted at the end.
    TIMER::CGameTimer* timer = TIMER::CGameTimer::pWorldTimer ? nullptr : new TIMER::CGameTimer("World Timer");
    const double oldDt = TIMER::CGameTimer::pWorldTimer->GetValue();
    // Fixes the frame time so that the movement below can be computed exactly.
    TIMER::CGameTimer::pWorldTimer->SetValue(0.025);

    CWorldObject obj("car", MATH::SVector3<float>());
    obj.mVelocity = MATH::SVector3<float>(4.0f, 0.0f, 0.0f);
    auto* child = new SChildCounter();
    obj.LinkNewChildren(child);
    obj.AddBehavior(new CProbe("Killer", 9, CProbe::KILL_OWNER));
    obj.AddBehavior(new CProbe("Later", 1));
    obj.Update();
    // Killer (9) sets the dead bit before Later (1) has its turn, and the walk stops there.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"Killer"}));
    EXPECT_TRUE(obj.IsDead());
    // One frame moves it by velocity times frame time: 4 x 0.025 = 0.1.
    EXPECT_FLOAT_EQ(obj.mPosition.x, 0.1f) << "still integrated in that frame";
    EXPECT_EQ(child->mUpdates, 1) << "children still updated in that frame";

    TIMER::CGameTimer::pWorldTimer->SetValue(oldDt);
    if (timer)
    {
        delete timer;
        // Cleared so that later tests see no timer instead of a pointer to a deleted one.
        TIMER::CGameTimer::pWorldTimer = nullptr;
    }
}

TEST_F(WorldObjectTest, RemovedBehavioursAreSkippedThenDestroyedAndAddedOnesWaitAFrame)
{
    CWorldObject obj("car", MATH::SVector3<float>());
    // The priorities set the story: Adder (50) inserts "New" ahead of itself, then Remover (40)
    // flags both Victims (30 and 20) before the walk gets to them.
    obj.AddBehavior(new CProbe("Adder", 50, CProbe::ADD_PROBE, "New"));
    obj.AddBehavior(new CProbe("Remover", 40, CProbe::REMOVE_OTHER, "Victim"));
    obj.AddBehavior(new CProbe("Victim", 30));
    obj.AddBehavior(new CProbe("Victim", 20));

    obj.Update();
    // "New" outranks everything but joined during the walk: not run yet, and
    // nothing ran twice. Both "Victim"s were flagged before their turn.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"Adder", "Remover"}));
    // A single RemoveBehavior call flags every behaviour of that name, and lookups no longer find
    // them although they are still in the list.
    EXPECT_EQ(obj.GetBehavior("Victim"), nullptr);
    EXPECT_EQ(gDestroyed, 0) << "flagged ones stay until the next update";

    gTrace.clear();
    obj.Update();
    EXPECT_EQ(gDestroyed, 2) << "taken out and destroyed";
    // The flagged ones leave before the walk starts, and "New", at 100, now runs first. Adder has
    // used up its action, so no second "New" appears.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"New", "Adder", "Remover"}));
    EXPECT_EQ(Names(obj.Behaviors()), (std::vector<std::string>{"New", "Adder", "Remover"}));
}

TEST_F(WorldObjectTest, GetBehaviorSkipsAFlaggedOneAndFindsALaterOne)
{
    CWorldObject obj("car", MATH::SVector3<float>());
    auto* first = new CProbe("Driver", 5);
    auto* second = new CProbe("Driver", 1);
    obj.AddBehavior(first);
    obj.AddBehavior(second);
    EXPECT_EQ(obj.GetBehavior("Driver"), first);
    // Set directly because RemoveBehavior goes by name and would flag both.
    first->mRemoved = true;
    EXPECT_EQ(obj.GetBehavior("Driver"), second);
}

TEST_F(WorldObjectTest, HUDObjectRunsEveryBehaviourEvenOneFlaggedInTheSameFrame)
{
    CHUDObject hud("gauge", MATH::SVector2<float>(10.0f, 20.0f));
    hud.AddBehavior(new CProbe("Remover", 9, CProbe::REMOVE_OTHER, "Victim"));
    hud.AddBehavior(new CProbe("Victim", 5));
    hud.AddBehavior(new CProbe("Adder", 1, CProbe::ADD_PROBE, "New"));
    hud.Update();
    // Unlike a world object, a HUD object does not check the flag while walking: Victim still runs
    // after Remover has flagged it.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"Remover", "Victim", "Adder"}));
    // HUD objects take flagged behaviours out at the end of the same Update, not at the start of
    // the next one.
    EXPECT_EQ(gDestroyed, 1) << "the flagged one is destroyed after the walk";
    gTrace.clear();
    hud.Update();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"New", "Remover", "Adder"}));
}

TEST_F(WorldObjectTest, CloneCopiesBehavioursAndChildren)
{
    MakeTemplates();
    CWorldObject obj("car", MATH::SVector3<float>(1.0f, 2.0f, 3.0f));
    obj.SetGraphicsObject("Car Model");
    obj.AddBehavior("EasyAI");
    obj.AddBehavior(new CProbe("Probe", 3));
    // The caller owns the clone, so it is held in a unique_ptr.
    std::unique_ptr<CBaseObject> copy(obj.Clone());
    auto* c = dynamic_cast<CWorldObject*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mPosition, obj.mPosition);
    // EasyAI was added first but stands behind Probe, whose priority is 3; the copy has the same
    // order as its source.
    ASSERT_EQ(Names(c->Behaviors()), (std::vector<std::string>{"Probe", "EasyAI"}));
    EXPECT_NE(c->Behaviors().front(), obj.Behaviors().front()) << "clones, not shared";
    EXPECT_EQ(typeid(*c->Behaviors().back()), typeid(*BEHAVIOR::GetBehavior("EasyAI"))) << "the prototype's class";
    ASSERT_NE(dynamic_cast<SFakeGraphics*>(c->mChild), nullptr);
    // The graphics are copied with their whole subtree, so changing one object's graphics leaves
    // the other's alone.
    EXPECT_NE(c->mChild, obj.mChild);
    EXPECT_NE(c->mChild->FindChild("Wheel"), nullptr);
}

TEST_F(WorldObjectTest, ReadsAWorldBlockWithGraphicsCommandsAndBehaviours)
{
    MakeTemplates();
    // Commands stand between slashes, and the stray x between two of them is skipped. The word
    // after the closing bracket shows that reading stops right behind the block and leaves the
    // stream usable for the next one.
    std::istringstream in(
        "[WOR [GAM [BAS \"Car\" P A \"Team\" 1] (1,2,3) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 2 0 ]\n"
        "\t\"\" \"Car Model\" /color 1 0 0/ x /scale 2/ \"NoSuchSend\" \"/EasyAI/MainTurret//NoSuch/TurretAssignTeam2\" ]"
        " after");
    CWorldObject obj(in);
    EXPECT_EQ(obj.mName, "Car");
    EXPECT_EQ(obj.mPosition, MATH::SVector3<float>(1, 2, 3));
    EXPECT_EQ(obj.mScale, 2.0f);
    EXPECT_EQ(obj.mPhysicsObject, nullptr);
    // A send name that matches nothing leaves the pointer null and does not stop the rest of the
    // block from being read.
    EXPECT_EQ(obj.mSendWorldUpdate, nullptr);
    auto* graphics = dynamic_cast<SFakeGraphics*>(obj.mChild);
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->mName, "Car Model");
    EXPECT_EQ(graphics->mCommands, (std::vector<std::string>{"color 1 0 0", "scale 2"}));
    // A leading "/" belongs to the first name, which then names nothing;
    // empty and unknown names add nothing.
    EXPECT_EQ(Names(obj.Behaviors()), (std::vector<std::string>{"TurretAssignTeam2", "MainTurret"}));
    // Taking the text also empties it, so it is kept in a variable for the two searches.
    const std::string lines = TakeDebugText();
    EXPECT_NE(lines.find("Object \"Car\": unknown behavior \"/EasyAI\"; it is left out."), std::string::npos);
    EXPECT_NE(lines.find("Object \"Car\": unknown behavior \"NoSuch\"; it is left out."), std::string::npos);
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "after");

    // The HUD block has its own reader, so the splitting of names and the message are checked here
    // as well.
    std::istringstream hudBlock("[HOB [BAS \"Meter\" N A] (0,0) (0,0) (0,0) 0 0 0 (1,1) (0,0) \"\" \"MenuItem/Bogus\" ]");
    CHUDObject hud(hudBlock);
    EXPECT_EQ(Names(hud.Behaviors()), (std::vector<std::string>{"MenuItem"}));
    EXPECT_NE(TakeDebugText().find("Object \"Meter\": unknown behavior \"Bogus\"; it is left out."),
              std::string::npos);
}

TEST_F(WorldObjectTest, WithoutATemplateRootObjectsGetNoGraphicsAndDropTheirCommands)
{
    std::istringstream in("[WOR [GAM [BAS \"Net Car\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0 ]"
                          " \"\" \"Car Model\" /color 1 0 0/ \"\" \"EasyAI\" ]");
    CWorldObject obj(in);
    // Without a root the graphics name finds nothing and the command has no receiver, yet it must
    // still be read past, or the behaviour string behind it would be lost.
    EXPECT_EQ(obj.mChild, nullptr);
    EXPECT_EQ(Names(obj.Behaviors()), (std::vector<std::string>{"EasyAI"}));
    obj.Draw(); // nothing to draw, no GL reached

    MakeTemplates();
    CWorldObject other("other", MATH::SVector3<float>());
    // With a root present, an unknown name and an empty one both leave the object without a child.
    other.SetGraphicsObject("No Such Template");
    other.SetGraphicsObject("");
    EXPECT_EQ(other.mChild, nullptr);
}

TEST_F(WorldObjectTest, ReadsAHUDBlock)
{
    MakeTemplates();
    // The order is position, velocity, acceleration, angle, its two rates, scale and scale rate,
    // then graphics name, commands and behaviours. Nearly all values differ, so two fields read in
    // the wrong order would show.
    std::istringstream in("[HOB [BAS \"Meter\" N A] (100,50) (1,2) (3,4) 0.5 0.25 0.125 (2,3) (0,1)\n"
                          "\t\"Gauge\" /width 10/ \"MenuItem/PaintMeter/MainMenuInit\" ] after");
    CHUDObject hud(in);
    EXPECT_EQ(hud.mName, "Meter");
    EXPECT_EQ(hud.mType, 0);
    EXPECT_EQ(hud.mPosition, MATH::SVector2<float>(100, 50));
    EXPECT_EQ(hud.mVelocity, MATH::SVector2<float>(1, 2));
    EXPECT_EQ(hud.mAcceleration, MATH::SVector2<float>(3, 4));
    EXPECT_EQ(hud.mAngle, 0.5f);
    EXPECT_EQ(hud.mAngularVelocity, 0.25f);
    EXPECT_EQ(hud.mAngularAcceleration, 0.125f);
    EXPECT_EQ(hud.mScale, MATH::SVector2<float>(2, 3));
    EXPECT_EQ(hud.mScaleRate, MATH::SVector2<float>(0, 1));
    auto* graphics = dynamic_cast<SFakeGraphics*>(hud.mChild);
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->mCommands, (std::vector<std::string>{"width 10"}));
    // Again sorted by priority: MainMenuInit is last in the text but first in the list.
    EXPECT_EQ(Names(hud.Behaviors()), (std::vector<std::string>{"MainMenuInit", "MenuItem", "PaintMeter"}));
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "after");

    std::unique_ptr<CBaseObject> copy(hud.Clone());
    auto* c = dynamic_cast<CHUDObject*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mScale, hud.mScale);
    EXPECT_EQ(Names(c->Behaviors()), Names(hud.Behaviors()));
}

TEST_F(WorldObjectTest, LoaderMakesWorldAndHUDObjectsFromTheirTags)
{
    std::istringstream file(
        "[WOR [GAM [BAS \"w\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0 ] \"\" \"\" \"\" \"\" ]\n"
        "[HOB [BAS \"h\" N A] (0,0) (0,0) (0,0) 0 0 0 (1,1) (0,0) \"\" \"\" ]\n");
    // The loader returns the first object, and the rest of the file follows through mNext in file
    // order.
    CBaseObject* chain = MANAGER::LoadObjectText(file);
    ASSERT_NE(dynamic_cast<CWorldObject*>(chain), nullptr);
    EXPECT_TRUE(IsWorldObject(chain));
    ASSERT_NE(dynamic_cast<CHUDObject*>(chain->mNext), nullptr);
    // The second object goes first, while the first one still exists to lead to it.
    delete chain->mNext;
    delete chain;
}

TEST_F(WorldObjectTest, WorldCommands)
{
    CWorldObject obj("car", MATH::SVector3<float>());
    obj.mVelocity = MATH::SVector3<float>(1, 2, 3);
    obj.mAngularVelocity = MATH::SVector3<float>(4, 5, 6);
    EXPECT_TRUE(obj.Command("resetmomentum"));
    EXPECT_EQ(obj.mVelocity, MATH::SVector3<float>());
    // Starts from non-zero values so that a reset of the angular velocity would be noticed.
    EXPECT_EQ(obj.mAngularVelocity, MATH::SVector3<float>(4, 5, 6)) << "without physics only the velocity";
    EXPECT_EQ(TakeDebugText(), "Momentum reset.\n");

    EXPECT_TRUE(obj.Command("behavior \"EasyAI\""));
    EXPECT_EQ(TakeDebugText(), "New Behavior set.\n");
    EXPECT_NE(obj.GetBehavior("EasyAI"), nullptr);
    // The name has to be in quotes. The result is true even so: for this command it means that the
    // command was recognised, not that a behaviour was added.
    EXPECT_TRUE(obj.Command("behavior EasyAI"));
    EXPECT_EQ(TakeDebugText(), "No behavior specified\n");
    EXPECT_TRUE(obj.Command("behavior \"Nonsense\""));
    // Only EasyAI from the first call is there; neither the unquoted nor the unknown name added
    // anything.
    EXPECT_EQ(obj.Behaviors().size(), 1u);
    TakeDebugText();
    EXPECT_TRUE(obj.Command("position 4 5 6")) << "the game-object commands still apply";
    EXPECT_EQ(obj.mPosition, MATH::SVector3<float>(4, 5, 6));

    CHUDObject hud("hud", MATH::SVector2<float>());
    struct SCase { const char* line; bool ok; };
    // HUD commands return false when numbers are missing, and then change nothing: after "position
    // 7" the position is still (1, 2).
    for (const SCase& c : {SCase{"position 1 2", true}, SCase{"scale 3 4", true}, SCase{"angle 0.5", true},
                           SCase{"position 7", false}, SCase{"scalerate", false}})
        EXPECT_EQ(hud.Command(c.line), c.ok) << c.line;
    EXPECT_EQ(hud.mPosition, MATH::SVector2<float>(1, 2));
    EXPECT_EQ(hud.mScale, MATH::SVector2<float>(3, 4));
    EXPECT_EQ(hud.mAngle, 0.5f);
    EXPECT_EQ(hud.mScaleRate, MATH::SVector2<float>());
}

TEST_F(WorldObjectTest, HUDObjectAnswersItsCommandsAndPrintsItsMotion)
{
    CHUDObject hud("hud", MATH::SVector2<float>());
    struct SCase { const char* line; const char* reply; };
    const SCase cases[] = {
        {"position 1 2", "Position set."},
        {"velocity 3 4", "Velocity set."},
        {"acceleration 5 6", "Acceleration set."},
        {"scale 2 3", "Scaling set."},
        {"scalerate 0 1", "Scaling rate set."},
        {"angle 0.5", "Angle set."},
        {"avelocity 0.25", "Angular velocity set."},
        {"aacceleration 0.125", "Angular acceleration set."},
        {"velocity 9", "Usage: velocity x y"},
        {"avelocity", "Usage: avelocity value"},
    };
    // Empties the text first, so that in the loop each take holds the reply to one command only.
    TakeDebugText();
    for (const SCase& c : cases)
    {
        hud.Command(c.line);
        EXPECT_EQ(TakeDebugText(), std::string(c.reply) + "\n") << c.line;
    }
    hud.PrintDebug(0);
    // The two commands with missing numbers ran last, so velocity (3,4) and angular velocity 0.25
    // also show that they left the values alone.
    EXPECT_EQ(TakeDebugText(),
              "hud\n"
              "  Position: (1,2)\n"
              "  Velocity: (3,4)\n"
              "  Acceleration: (5,6)\n"
              "  Angle: 0.5\n"
              "  Angular Velocity: 0.25\n"
              "  Angular Acceleration: 0.125\n"
              "  Scale: (2,3)\n"
              "  Scale Rate: (0,1)\n");
}

TEST_F(WorldObjectTest, OrientationFromADirectionIsARotationAndVerticalGivesNone)
{
    // Each direction is paired with the unit vector the result should face. Height is dropped and
    // the rest normalised: (3, 0, 0) gives (1, 0, 0), and (0, 5, 2) becomes (0, 0, 2), then (0, 0,
    // 1).
    struct SCase { MATH::SVector3<float> dir; MATH::SVector3<float> facing; };
    const SCase cases[] = {
        {{0, 0, 1}, {0, 0, 1}},
        {{3, 0, 0}, {1, 0, 0}},
        {{1, 0, 1}, {float(M_SQRT1_2), 0, float(M_SQRT1_2)}},
        {{0, 5, 2}, {0, 0, 1}}, // tilted: the heading on the ground
    };
    for (const SCase& c : cases)
    {
        MATH::SMatrix16 r;
        ASSERT_TRUE(CWorldObject::OrientationFromDirection(c.dir, r));
        // The third column is where the matrix sends the +z axis, which is the object's forward
        // direction.
        EXPECT_NEAR(r.At(0, 2), c.facing.x, 1e-6);
        EXPECT_NEAR(r.At(1, 2), c.facing.y, 1e-6);
        EXPECT_NEAR(r.At(2, 2), c.facing.z, 1e-6);
        EXPECT_EQ(r.At(1, 1), 1.0f) << "y stays up";
        // A determinant of -1 would mean a mirrored model, which the check for orthonormal columns
        // alone would let through.
        EXPECT_NEAR(MATH::Determinant3x3(r), 1.0, 1e-6) << "a proper rotation";
        // Orthonormal: R^T R = I.
        MATH::SMatrix16 rtr = MATH::Transpose(r) * r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(rtr.At(i, j), i == j ? 1.0 : 0.0, 1e-6);
    }
    const float nan = std::nanf("");
    // Straight up, straight down and zero have no length left once the height is dropped, and NaN
    // cannot be normalised; all of them have to be refused.
    for (MATH::SVector3<float> bad : {MATH::SVector3<float>(0, 1, 0), MATH::SVector3<float>(0, -2, 0),
                                      MATH::SVector3<float>(), MATH::SVector3<float>(nan, 0, 1)})
    {
        MATH::SMatrix16 r;
        // A marker value in an entry that a successful call would be expected to overwrite.
        r.At(0, 3) = 42.0f;
        EXPECT_FALSE(CWorldObject::OrientationFromDirection(bad, r));
        EXPECT_EQ(r.At(0, 3), 42.0f) << "left untouched: the body keeps its own orientation";
    }
}

TEST_F(WorldObjectTest, MatrixToModelSpaceIsDefinedWithoutPhysicsAndForScaleZero)
{
    CWorldObject obj("car", MATH::SVector3<float>(1.0f, 2.0f, 3.0f));
    obj.mScale = 2.0f;
    // The matrix undoes the drawing transform: it subtracts the position, then divides by the
    // scale. For z = 7 that is (7 - 3) x 0.5 = 2; scaling first would give 7 x 0.5 - 3 = 0.5.
    MATH::SMatrix16 m = obj.MatrixToModelSpace();
    EXPECT_FLOAT_EQ(m.At(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(m.At(1, 1), 0.5f);
    // The object's position is its model's origin, and a point 4 units
    // beside it (drawn at scale 2) is 2 model units away.
    const MATH::SVector4<float> origin = m * MATH::SVector4<float>(1.0f, 2.0f, 3.0f, 1.0f);
    EXPECT_FLOAT_EQ(origin.x, 0.0f);
    EXPECT_FLOAT_EQ(origin.y, 0.0f);
    EXPECT_FLOAT_EQ(origin.z, 0.0f);
    const MATH::SVector4<float> beside = m * MATH::SVector4<float>(1.0f, 2.0f, 7.0f, 1.0f);
    EXPECT_FLOAT_EQ(beside.z, 2.0f);
    // Dividing by this scale would fill the matrix with infinities or NaN. A factor of 1 is used
    // in its place, as the last check shows.
    obj.mScale = 0.0f;
    m = obj.MatrixToModelSpace();
    for (float v : m.m)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(m.At(0, 0), 1.0f);
}

TEST_F(WorldObjectTest, LevelLoaderBuildsObjectsFromTheTemplatesItHasJustRead)
{
    CScopedTempDir dir("loader_templates");
    {
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete on disk before the loader opens them.
        std::ofstream("templates.obt") << "[BAS \"Car Model\" N A]\n[BAS \"Other\" N A]\n";
        std::ofstream("objects.obt")
            << "[WOR [GAM [BAS \"Car\" P A] (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) 1 0 ]"
               " \"\" \"Other\" \"\" \"\" ]\n";
    }
    // The engine's root (none here) is not what the loader thread sees.
    MANAGER::CLevelLoader loader("templates.obt", "objects.obt", "");
    // The loader's thread fills mObjects, so it must have finished before the result is read.
    loader.Join();
    ASSERT_NE(loader.mObjects, nullptr);
    ASSERT_NE(loader.mObjects->mChild, nullptr);
    // "Other" is the second template in its file, so the lookup has to go past the first one.
    EXPECT_EQ(loader.mObjects->mChild->mName, "Other");
    EXPECT_EQ(CORE::TemplateRoot(), nullptr) << "the loader's root stays on its own thread";
}
