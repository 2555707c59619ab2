// The core's calls into the input engine (declared by the core's engine and
// object seams, installed through core/EngineTable.h).
#include "input/CoreLinks.h"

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

    // The source is made here so that the network finds it by name; the driver
    // behaviour takes it over once it reads a source of its own.
    void GiveNetworkInput(CWorldObject*, BEHAVIOR::CBehavior*, const std::string& inputName) override
    {
        CInputEngine* engine = CInputEngine::Instance;
        if (!engine || engine->FindSource(inputName))
            return;
        engine->AddSource(new CVirtualInput(inputName));
    }

    // The new local car starts with no control held over from the old one.
    void GiveLocalInput(CWorldObject*, BEHAVIOR::CBehavior*) override
    {
        if (CPlayerInput::Instance)
            CPlayerInput::Instance->Reset();
    }
};
}

CORE::IInputLinks& CoreLinks()
{
    static CInputCoreLinks links;
    return links;
}
}
