#include "core/ObjectFile.h"
#include "render/Model.h"
#include "render/ShaderProgram.h"

namespace GRAPHICS
{
// The object-file tags of this folder's classes. Classes whose constructors
// make GL calls are marked so the loader thread never builds them.
void RegisterObjectTags()
{
    MANAGER::RegisterObjectTag("SDR", MANAGER::MakeFromStream<CRShaderProgram>, true);
    MANAGER::RegisterObjectTag("MDR", MANAGER::MakeFromStream<CRModel>);
}
}
