// Rigid-body template files as the physics engine reads them.
#include "physics/RigidBodyTemplate.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    FUZZ::CPooledObjectsBalance balance;
    std::istringstream in(FUZZ::Text(data, size));
    for (PHYSICS::CRigidBodyTemplate* t : PHYSICS::ReadTemplateFile(in))
    {
        t->PrintDebug(0);
        delete t;
    }
    FUZZ::DrainDebugText();
    return 0;
}
