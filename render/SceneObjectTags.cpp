/*
 * Fills the table that links three-letter tags to the factories for their classes. It has to run
 * before any file using these tags is read, and each class needs its own entry because a factory
 * makes just the type it is given.
 */
#include "core/ObjectFile.h"
#include "render/Billboard.h"
#include "render/Camera.h"
#include "render/RaceCamera.h"
#include "render/Font.h"
#include "render/GameWorld.h"
#include "render/GraphicsObject.h"
#include "render/HUD.h"
#include "render/Skybox.h"
#include "render/Surface.h"
#include "render/Text.h"
#include "render/Texture.h"

namespace GRAPHICS
{
// Render resources upload or compile GL objects when they are built, so only
// the main thread may read them; scene objects make no GL calls until they
// draw.
void RegisterSceneObjectTags()
{
    using MANAGER::MakeFromStream;
    using MANAGER::RegisterObjectTag;
    RegisterObjectTag("TTR", MakeFromStream<CRTexture>, true);
    RegisterObjectTag("CSK", MakeFromStream<CRColoredSkin>, true);
    // The quadric's constructor compiles display lists, so it needs the GL context of the main
    // thread.
    RegisterObjectTag("QUD", MakeFromStream<CRQuadric>, true);
    RegisterObjectTag("FNT", MakeFromStream<CRFont>, true);
    RegisterObjectTag("BLB", MakeFromStream<CRBillboard>, true);
    // From here on the third argument is left at its default.
    RegisterObjectTag("TXT", MakeFromStream<COText>);
    RegisterObjectTag("GRA", MakeFromStream<COBase>);
    RegisterObjectTag("SPH", MakeFromStream<COSphere>);
    RegisterObjectTag("SRF", MakeFromStream<COSurface>);
    // A sky box looks up its face textures by name while it is read, so they must already be
    // loaded.
    RegisterObjectTag("SKY", MakeFromStream<CSkybox>);
    RegisterObjectTag("GWO", MakeFromStream<CGameWorld>);
    RegisterObjectTag("HUD", MakeFromStream<CHUD>);
    RegisterObjectTag("CAM", MakeFromStream<CCamera>);
    RegisterObjectTag("TRC", MakeFromStream<CTrackingCamera>);
    RegisterObjectTag("ORC", MakeFromStream<COrbitalCamera>);
    RegisterObjectTag("SPC", MakeFromStream<CSpinningCamera>);
    RegisterObjectTag("RAC", MakeFromStream<CRaceCamera>);
    RegisterObjectTag("FRC", MakeFromStream<CFreeCamera>);
    RegisterObjectTag("FLC", MakeFromStream<CFlyingCamera>);
}
}
