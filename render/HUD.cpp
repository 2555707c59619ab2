/*
 * Wraps the base class's drawing in an orthographic, unlit, blended GL state, and loads the object
 * by handing its base block to the base class.
 */
#include "render/HUD.h"

#include "render/RenderServices.h"

#include <GL/glew.h>

namespace GRAPHICS
{
CHUD::CHUD(std::istream& in) : CBaseObject("")
{
    CHUD::ReadFile(in);
}

CBaseObject* CHUD::Clone()
{
    return new CHUD(*this);
}

void CHUD::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    SkipToBlockEnd(in);
}

void CHUD::Draw()
{
    SERVICES::SetOrthographicView();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // The overlay lies over the scene whatever depth the scene left behind.
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    SERVICES::BeginTransparentPass();
    CBaseObject::Draw();
    SERVICES::EndTransparentPass();
    // Depth testing returns only if it was on before; lighting ends on and texturing off, whatever
    // they were on entry.
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
}
}
