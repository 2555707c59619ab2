// The core's calls into the input engine (declared by the core's engine and
// object seams, installed through core/EngineTable.h).
#include "input/CoreLinks.h"

#include "core/Behavior.h"
#include "core/EngineTable.h"
#include "input/Input.h"

namespace INPUT
{
namespace
{
class CInputCoreLinks final : public CORE::IInputLinks
{
public:
    CBaseObject* CreateEngine() override
    {
        auto* engine = new CInputEngine();
        // The one player source "Input" reads the keyboard and controllers from
        // the start, so their actions reach it before any car takes it over (the
        // driver behaviour takes the existing source instead of making one).
        if (CORE::Graphics().WindowOpen() && !CPlayerInput::GetInstance())
            engine->AddSource(new CPlayerInput("Input", nullptr, nullptr));
        return engine;
    }

    // The source is made here, under its name, so that the host's network
    // side and the car's new driver read the same one.
    void GiveNetworkInput(CWorldObject*, BEHAVIOR::CBehavior* driver, const std::string& inputName) override
    {
        CInputEngine* engine = CInputEngine::Instance;
        if (!engine)
            return;
        CInput* source = engine->FindSource(inputName);
        if (!source)
        {
            auto* made = new CVirtualInput(inputName);
            if (!engine->AddSource(made))
            {
                delete made;
                return;
            }
            source = made;
        }
        if (driver)
            driver->SetInputSource(source);
    }

    // The new local car starts with no control held over from the old one.
    // Without the player source yet, the driver takes it on its first frame.
    void GiveLocalInput(CWorldObject*, BEHAVIOR::CBehavior* driver) override
    {
        CPlayerInput* player = CPlayerInput::GetInstance();
        if (!player)
            return;
        player->Reset();
        if (driver)
            driver->SetInputSource(player);
    }
};
}

CORE::IInputLinks& CoreLinks()
{
    static CInputCoreLinks links;
    return links;
}
}
