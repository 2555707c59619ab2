#pragma once

namespace CORE
{
class IPhysicsLinks;
}

namespace PHYSICS
{
// The physics engine's half of the core's seams, for the program to install.
CORE::IPhysicsLinks& CoreLinks();
}
