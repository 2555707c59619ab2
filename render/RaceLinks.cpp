/*
 * Reads the engine's shader switch, giving false when no engine exists.
 */
#include "render/RaceLinks.h"

#include "render/GraphicsEngine.h"

namespace GRAPHICS
{
namespace RACE
{
bool ShadersEnabled()
{
    return CGraphicsEngine::sGraphics && CGraphicsEngine::sGraphics->mShadersEnabled;
}
}
}
