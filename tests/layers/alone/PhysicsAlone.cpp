// Physics and the core linked on their own: no render, sound, input or
// window library and none of GL, SDL, OpenAL or DevIL. Without an installed
// engine the seams give their neutral answers; with physics installed the
// core reaches it.
#include "core/BaseObject.h"
#include "core/EngineLinks.h"
#include "core/EngineTable.h"
#include "core/HeightMapData.h"
#include "physics/CoreLinks.h"
#include "physics/PhysicsEngine.h"

#include <iostream>

int main()
{
    int failures = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok)
        {
            std::cerr << "physics alone: " << what << std::endl;
            ++failures;
        }
    };
    check(MANAGER::ENGINES::CreatePhysicsEngine() == nullptr, "an engine came from an empty table");
    int width = 0, height = 0;
    MANAGER::ENGINES::GetWindowSize(width, height);
    check(width == 800 && height == 600, "the window size without graphics is not 800 x 600");

    CORE::SEngineTable engines;
    engines.physics = &PHYSICS::CoreLinks();
    CORE::InstallEngines(engines);
    CBaseObject* engine = MANAGER::ENGINES::CreatePhysicsEngine();
    check(dynamic_cast<PHYSICS::CPhysicsEngine*>(engine) != nullptr, "the installed physics made no engine");
    delete engine;

    CORE::SHeightMapData flat;
    check(flat.GetHeight({0.5f, 0.5f}) == 0.0f, "an unbuilt map has a height");
    return failures == 0 ? 0 : 1;
}
