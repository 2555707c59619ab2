/*
 * Keeps the list of simulated bodies and moves them by two equal sub-steps a frame. Each step adds
 * gravity, answers the resting contacts left by the step before, applies damping, then takes the
 * bodies from fastest to slowest through movement, collision and grid update, and finally deals
 * with those that fell out of the world. Velocity lives in the owner object and momentum in the
 * body, so code that changes one here also rewrites the other. The body list, the grid and the
 * contacts hold plain pointers, so a body must pass through RemoveBody before it is freed.
 */
#include "physics/PhysicsEngine.h"

#include "core/GameObject.h"
#include "core/GameTimer.h"
#include "physics/RigidBody.h"
#include "physics/RigidBodyTemplate.h"
#include "platform/base/DataPath.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace PHYSICS
{
CPhysicsEngine* CPhysicsEngine::Instance = nullptr;

namespace
{
std::uint64_t NextEngineSerial()
{
    static std::uint64_t serial = 0;
    // Counts before returning, so the first engine gets 1 and 0 never belongs to one.
    return ++serial;
}
}

CPhysicsEngine::CPhysicsEngine() : CBaseObject("Physics Engine"), mSerial(NextEngineSerial())
{
    Construct("Data/physicstemplates.obt");
}

CPhysicsEngine::CPhysicsEngine(const std::string& templatesFile)
    : CBaseObject("Physics Engine"), mSerial(NextEngineSerial())
{
    Construct(templatesFile);
}

void CPhysicsEngine::Construct(const std::string& templatesFile)
{
    mCellWidth = mCellDepth = 0.0f;
    mBodiesNode = new CBaseObject("Rigid Bodies");
    mTemplatesNode = new CBaseObject("Rigid Body Templates");
    Instance = this;
    mTemplatesNode->mState &= static_cast<std::uint8_t>(~(OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE));
    mBodiesNode->mState |= OBJECT_STATE_ACTIVE | OBJECT_STATE_VISIBLE;
    LinkNewChildren(mTemplatesNode);
    LinkNewChildren(mBodiesNode);
    mState &= static_cast<std::uint8_t>(~OBJECT_STATE_VISIBLE);
    // The program points at these nodes; "delete" must refuse them.
    SetDeletable(false);
    mBodiesNode->SetDeletable(false);
    mTemplatesNode->SetDeletable(false);

    std::ifstream in(PLATFORM::ResolveDataPath(templatesFile));
    // A file that does not open is passed over, and construction goes on with no templates linked.
    if (in)
        ReadTemplates(in);
    mCellWidth = mCellDepth = BaseCellSize;
}

CPhysicsEngine::~CPhysicsEngine()
{
    ClearGrid();
    // The engine owns the pending contacts but not the bodies, which are only forgotten below.
    for (SContact* c : mRestingContacts)
        delete c;
    mRestingContacts.clear();
    mBodies.clear();
    // A newer engine may already have taken over the pointer; deleting the old one must not clear
    // it.
    if (Instance == this)
        Instance = nullptr;
}

int CPhysicsEngine::ReadTemplates(std::istream& in)
{
    const std::vector<CRigidBodyTemplate*> read = ReadTemplateFile(in);
    for (CRigidBodyTemplate* t : read)
    {
        t->SetDeletable(false); // bodies point at their templates
        mTemplatesNode->LinkNewChildren(t);
    }
    return static_cast<int>(read.size());
}

CRigidBodyTemplate* CPhysicsEngine::FindTemplate(const std::string& name) const
{
    // Gives null both when no child has the name and when the child is not a template.
    return dynamic_cast<CRigidBodyTemplate*>(mTemplatesNode->FindChild(name));
}

void CPhysicsEngine::AddBody(CRigidBody* body)
{
    // A body listed twice would receive gravity twice in each step, so a repeated add is ignored.
    if (!body || std::find(mBodies.begin(), mBodies.end(), body) != mBodies.end())
        return;
    mBodies.push_back(body);
    UpdateGrid(body);
}

void CPhysicsEngine::RemoveBody(CRigidBody* body)
{
    if (!body)
        return;
    RemoveFromGrid(body);
    mBodies.erase(std::remove(mBodies.begin(), mBodies.end(), body), mBodies.end());
    // The next Step follows both body pointers of a pending contact, so one that names this body
    // on either side has to go now.
    for (auto it = mRestingContacts.begin(); it != mRestingContacts.end();)
    {
        if ((*it)->mBodyA == body || (*it)->mBodyB == body)
        {
            delete *it;
            it = mRestingContacts.erase(it);
        }
        else
            ++it;
    }
    // Gameplay reads the contact lists after the update; the owner of a body
    // that goes is about to be freed.
    if (body->mOwner)
        EraseFromContactLists(body->mOwner);
}

void CPhysicsEngine::EraseFromContactLists(CGameObject* owner)
{
    for (CRigidBody* b : mBodies)
        b->mContacts.erase(std::remove(b->mContacts.begin(), b->mContacts.end(), owner), b->mContacts.end());
}

void CPhysicsEngine::ResetEngine()
{
    for (SContact* c : mRestingContacts)
        delete c;
    mRestingContacts.clear();
    // The grid and the pointers belong to the level that was just deleted.
    ClearGrid();
    // Must run before mGroundObject is cleared below, since the pointer is what the lists are
    // searched for.
    if (mGroundObject)
        EraseFromContactLists(mGroundObject);
    mGroundMap = nullptr;
    mGroundObject = nullptr;
    mCollisionSurfaces = nullptr;
}

void CPhysicsEngine::Update()
{
    if (!IsActive())
        return;
    // Cleared once a frame and not in Step, so the lists can gather the contacts of both
    // sub-steps.
    for (CRigidBody* b : mBodies)
        b->mContacts.clear();
    float h = static_cast<float>(TIMER::CGameTimer::FrameTime() * 0.5);
    // Long frames are cut short: a frame time of 0.1 halves to 0.05 and is capped at 0.025, so the
    // two steps advance the bodies by 0.05 in all.
    if (h > MaxStep)
        h = MaxStep;
    Step(h);
    Step(h);
}

void CPhysicsEngine::Step(float h)
{
    // ProcessBody takes no step length and reads it from here.
    mStepLength = h;

    for (CRigidBody* b : mBodies)
        if (b->mGravity)
            b->AddVelocity(MATH::SVector3<float>(0.0f, -Gravity * h, 0.0f));

    // The resting contacts answer the velocities the bodies have now, this
    // step's gravity included; otherwise gravity's pull along a slope is
    // never cancelled and resting bodies creep downhill.
    for (SContact* c : mRestingContacts)
    {
        c->mBodyA->UpdateVelocities();
        if (c->mBodyB)
            c->mBodyB->UpdateVelocities();
    }
    // A separate loop, so that every body involved has fresh velocities before the first contact
    // is resolved.
    for (SContact* c : mRestingContacts)
    {
        ResolveRestingContact(*c);
        delete c;
    }
    // A resting contact serves one step only; the list is empty again before this step's bodies
    // collide.
    mRestingContacts.clear();

    for (CRigidBody* b : mBodies)
    {
        b->mProcessed = 0;
        b->UpdateVelocities();
        ApplyDamping(b, h);
    }

    // Speeds 3, 10, 3 become 10, 3, 3, with the two equal ones keeping their order. A body without
    // an owner counts as standing still.
    std::stable_sort(mBodies.begin(), mBodies.end(), [](const CRigidBody* a, const CRigidBody* b) {
        const double va = a->mOwner ? a->mOwner->mVelocity.LengthSquaredD() : 0.0;
        const double vb = b->mOwner ? b->mOwner->mVelocity.LengthSquaredD() : 0.0;
        return va > vb;
    });

    for (CRigidBody* b : mBodies)
    {
        ApplyRestThresholds(b);
        // ProcessBody sets the flag, so a body already handled during this step is not moved a
        // second time.
        if (!b->mProcessed)
            ProcessBody(b);
    }

    for (std::size_t i = 0; i < mBodies.size(); ++i)
        CheckOutOfWorld(mBodies[i]);
}

void CPhysicsEngine::ProcessBody(CRigidBody* body)
{
    // A body of zero mass is neither moved nor collided on its own account, but is still marked as
    // processed.
    if (body->mOwner && body->Mass() != 0.0f)
    {
        Integrate(body, mStepLength);
        Collide(body);
        // Comes last so that the cells match the position the body has after Collide.
        UpdateGrid(body);
    }
    body->mProcessed = 1;
}

void CPhysicsEngine::ApplyDamping(CRigidBody* body, float h)
{
    if (!body->mDamping || !body->mOwner)
        return;
    CGameObject* o = body->mOwner;
    // With a damping of 0.4 and a step of 0.025 the velocity keeps 1 - 0.01 = 0.99 of its value.
    o->mVelocity -= o->mVelocity * (body->mLinearDamping * h);
    body->mLinearMomentum = o->mVelocity * body->Mass();
    o->mAngularVelocity -= o->mAngularVelocity * (body->mAngularDamping * h);
    body->mAngularMomentum = body->mWorldInertia * o->mAngularVelocity;
}

void CPhysicsEngine::ApplyRestThresholds(CRigidBody* body)
{
    if (!body->mOwner)
        return;
    CGameObject* o = body->mOwner;
    // Only a body that touches something is brought to rest; a body hanging
    // in the air must still fall when the sub-steps are short (at high frame
    // rates one step of gravity is below the threshold).
    if (body->mTouching && o->mVelocity.LengthSquaredD() < 1.0)
    {
        // The limit is a speed of 1. One step of gravity adds 200 * h, which is below that for any
        // h under 0.005.
        o->mVelocity = MATH::SVector3<float>();
        body->mLinearMomentum = MATH::SVector3<float>();
    }
    // Each axis is judged alone, touching or not: (0.009, 0.5, 0) becomes (0, 0.5, 0).
    float* w[3] = {&o->mAngularVelocity.x, &o->mAngularVelocity.y, &o->mAngularVelocity.z};
    for (float* c : w)
        if (std::fabs(*c) < 0.01f)
            *c = 0.0f;
    body->mAngularMomentum = body->mWorldInertia * o->mAngularVelocity;
}

void CPhysicsEngine::Integrate(CRigidBody* body, float h)
{
    CGameObject* o = body->mOwner;
    // Uses the velocity that already includes this step's gravity and damping.
    o->mPosition += o->mVelocity * h;
    body->UpdateOrientation(h);
    body->UpdateWorldInertia();
    body->UpdateInverseInertia();
}

void CPhysicsEngine::CheckOutOfWorld(CRigidBody* body)
{
    CGameObject* o = body->mOwner;
    // A height of exactly -100 counts as out. Written as a negated <=, the test also leaves a NaN
    // height alone.
    if (!o || o->IsDead() || !(o->mPosition.y <= OutOfWorldY))
        return;
    // Calling an empty std::function throws, so it is tested first.
    if (mIsPlayer && mIsPlayer(o))
    {
        // Only the position is set here; the grid cells follow when the body is next processed.
        o->mPosition = MATH::SVector3<float>(0.0f, 200.0f, 0.0f);
        return;
    }
    o->mState &= static_cast<std::uint8_t>(~OBJECT_STATE_VISIBLE);
    // The object is only flagged, not deleted, because Step is still walking mBodies; the flag
    // also makes later calls skip it.
    o->mState |= OBJECT_STATE_DEAD;
}

void WriteVector(std::ostream& out, const MATH::SVector3<float>& v)
{
    out << '[' << v.x << ',' << v.y << ',' << v.z << ']';
}
}
