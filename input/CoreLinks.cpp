// The core's calls into the input engine (declared by the core's engine seam).
#include "core/EngineLinks.h"
#include "input/Input.h"

namespace MANAGER::ENGINES
{
CBaseObject* CreateInputEngine()
{
    return new INPUT::CInputEngine();
}
}
