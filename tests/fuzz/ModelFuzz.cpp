// MD3 models read from a file as a model block reads them, then cloned and
// listed.
#include "render/Model.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    GRAPHICS::CRModel model("Fuzz Mesh", FUZZ::InputFile(data, size, ".md3"));
    CBaseObject* copy = model.Clone();
    copy->PrintDebug(0);
    delete copy;
    FUZZ::DrainDebugText();
    return 0;
}
