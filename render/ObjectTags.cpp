#include "render/ObjectTags.h"

#include "core/ObjectFile.h"
#include "render/HeightMap.h"
#include "render/MiniMap.h"
#include "render/Model.h"
#include "render/ModelObject.h"
#include "render/ParticleSystem.h"
#include "render/ShaderProgram.h"

namespace GRAPHICS
{
// Textures, fonts, cameras, the world, the HUD and the scene objects.
void RegisterSceneObjectTags();

// The object-file tags of this folder's classes. Classes whose constructors
// make GL calls are marked so the loader thread never builds them.
void RegisterObjectTags()
{
    MANAGER::RegisterObjectTag("SDR", MANAGER::MakeFromStream<CRShaderProgram>, true);
    RegisterSceneObjectTags();
    MANAGER::RegisterObjectTag("MDR", MANAGER::MakeFromStream<CRModel>);
    MANAGER::RegisterObjectTag("MDO", MANAGER::MakeFromStream<COModel>);
    MANAGER::RegisterObjectTag("PAR", MANAGER::MakeFromStream<COParticleSystem>);
    MANAGER::RegisterObjectTag("MMP", MANAGER::MakeFromStream<COMiniMapSurface>);
    MANAGER::RegisterObjectTag("HMP", MANAGER::MakeFromStream<COHeightMap>);
}
}
