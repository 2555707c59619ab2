// Shader files split into their vertex and fragment sources, as the shader
// program does before it compiles them.
#include "render/ShaderProgram.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const GRAPHICS::SShaderSources sources = GRAPHICS::ExtractShaderSources(FUZZ::Text(data, size));
    if (sources.vertex.size() > size || sources.fragment.size() > size)
        std::abort();
    return 0;
}
