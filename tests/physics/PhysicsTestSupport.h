/*
 * Builds the common setting for the physics tests: an engine loaded with a few small templates,
 * bodies with owner objects, and an optional height-map ground with collision surfaces. CWorld
 * frees what it holds in its destructor, so tests can work with plain pointers that last as long
 * as the world. Ground has to come before AddSurface, because it creates the surfaces object that
 * AddSurface fills.
 */
#pragma once
#include "core/DebugStream.h"
#include "core/GameObject.h"
#include "physics/CollisionSurface.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "physics/RigidBodyTemplate.h"
#include "render/HeightMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace PHYSICS_TEST
{
inline void ExpectNear(const MATH::SVector3f& got, const MATH::SVector3f& want, float tol = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Templates the tests build bodies from.
inline const char* const Templates = R"([PHYSICS_ENGINE_TEMPLATES]
[RIGID_BODY_TEMPLATE]
NAME: "Ball"
FRICTION: 1.0
[POINT]
POSITION: (0,0,0)
RADIUS: 1
MASS: 1
[END_POINT]
[END_RIGID_BODY_TEMPLATE]
[RIGID_BODY_TEMPLATE]
NAME: "Big"
FRICTION: 0.5
[POINT]
POSITION: (0,0,0)
RADIUS: 5
MASS: 4
[END_POINT]
[END_RIGID_BODY_TEMPLATE]
[RIGID_BODY_TEMPLATE]
NAME: "Immobile"
FRICTION: 1.0
[POINT]
POSITION: (0,0,0)
RADIUS: 1
MASS: 0
[END_POINT]
[END_RIGID_BODY_TEMPLATE]
[RIGID_BODY_TEMPLATE]
NAME: "Trio"
FRICTION: 0.8
[POINT]
POSITION: (-2,0,0)
RADIUS: 1
MASS: 1
[END_POINT]
[POINT]
POSITION: (2,0,0)
RADIUS: 1
MASS: 1
[END_POINT]
[POINT]
POSITION: (0,0.002,3)
RADIUS: 1
MASS: 1
[END_POINT]
[END_RIGID_BODY_TEMPLATE]
[END_PHYSICS_ENGINE_TEMPLATES]
)";

// An engine with the test templates, bodies with owners, and optionally a
// ground map under a "Ground Map" object. Everything is torn down in order.
class CWorld
{
public:
    CWorld() : mEngine(new PHYSICS::CPhysicsEngine("no-such-templates-file.obt"))
    {
        std::istringstream in(Templates);
        mEngine->ReadTemplates(in);
        // Throws away messages from the setup, so a test that later reads the debug text does not
        // find them mixed with its own.
        CORE::DrainDebugStream();
    }
    ~CWorld()
    {
        // Bodies go first, while their owners and the engine still exist; the clear after the loop
        // then frees the owners.
        for (auto& b : mBodies)
            delete b.second;
        mBodies.clear();
        delete mGround; // its height map goes with it
        delete mSurfaces;
        delete mEngine;
    }

    // `tmpl` must name a loaded template, since Create gives null for an unknown one; it also
    // becomes the owner's name. With `add` false the world still frees the body, but it is not
    // handed to the engine.
    PHYSICS::CRigidBody* Body(const std::string& tmpl, MATH::SVector3<float> position, bool add = true)
    {
        CGameObject* owner = new CGameObject(tmpl, position);
        PHYSICS::CRigidBody* body = PHYSICS::CRigidBody::Create(tmpl, tmpl, owner);
        mBodies.push_back({std::unique_ptr<CGameObject>(owner), body});
        if (add)
            mEngine->AddBody(body);
        return body;
    }

    // A flat or tilted ground of n x n cells over size x size units, heights
    // given per cell (0..1) and scaled by `height`.
    GRAPHICS::COHeightMap* Ground(int n, float size, float height, float (*cell)(int c, int r),
                                  MATH::SVector3<float> at = {})
    {
        // Heights go row by row, so cell (c, r) lands at index r * n + c: with n = 10, column 3 of
        // row 2 is entry 23.
        std::vector<float> h;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                h.push_back(cell ? cell(c, r) : 0.0f);
        delete mGround;
        delete mSurfaces;
        auto* map = new GRAPHICS::COHeightMap("ground", size, size, n, n, h);
        map->SetScale(1, height, 1);
        mGround = new CGameObject("Ground Map", at);
        mGround->LinkNewChildren(map);
        mSurfaces = new CBaseObject("Collision Surfaces");
        // The engine keeps pointers to the map and the surfaces. A second Ground call has deleted
        // the old ones by now, so this call must replace them before the engine steps again.
        mEngine->InitializeLevel(map, mSurfaces);
        return map;
    }

    void AddSurface(const MATH::SVector3<float> corners[4])
    {
        mSurfaces->LinkNewChildren(new PHYSICS::CCollisionSurface(corners));
    }

    PHYSICS::CPhysicsEngine* mEngine;
    CGameObject* mGround = nullptr;
    CBaseObject* mSurfaces = nullptr;
    std::vector<std::pair<std::unique_ptr<CGameObject>, PHYSICS::CRigidBody*>> mBodies;
};
}
