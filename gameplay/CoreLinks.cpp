// The core's calls that hand a car's new driver behaviour its input source
// (declared by the core's object seam).
#include "core/ObjectLinks.h"
#include "core/WorldObject.h"
#include "gameplay/DriverBehavior.h"
#include "input/Input.h"
#include "render/RaceCamera.h"

namespace CORE
{
namespace
{
BEHAVIOR::CDriverBehavior* DriverOf(BEHAVIOR::CBehavior* behavior)
{
    return behavior ? behavior->HeldDriver() : nullptr;
}
}

// The source is made here, under its name, so the host's network side and
// the car's driver read the same one.
void GiveNetworkInput(CWorldObject*, BEHAVIOR::CBehavior* driver, const std::string& inputName)
{
    INPUT::CInputEngine* engine = INPUT::CInputEngine::Instance;
    if (!engine)
        return;
    INPUT::CInput* source = engine->FindSource(inputName);
    if (!source)
    {
        auto* made = new INPUT::CVirtualInput(inputName);
        if (!engine->AddSource(made))
        {
            delete made;
            return;
        }
        source = made;
    }
    if (BEHAVIOR::CDriverBehavior* d = DriverOf(driver))
        d->SetInput(source);
}

// The new local car starts with no control held over from the old one, and
// the chase camera jumps to it.
void GiveLocalInput(CWorldObject* car, BEHAVIOR::CBehavior* driver)
{
    INPUT::CPlayerInput* input = INPUT::CPlayerInput::GetInstance();
    if (input)
        input->Reset();
    // Without the player source yet, the driver takes it on its first frame.
    BEHAVIOR::CDriverBehavior* d = DriverOf(driver);
    if (d && input)
        d->SetInput(input);
    GRAPHICS::SetRacerCameraTarget(car);
}
}
