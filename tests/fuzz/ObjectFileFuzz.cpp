// Object files as the level loader reads a level's objects: off the main
// thread, cloning their graphics from the test track's templates, then every
// object cloned and listed, and every pooled object given back. The files a
// block names resolve in a copy of the data tree without its images, models
// and sounds: those have targets of their own, and reading the shipped ones
// (a whole height map among them) for every input would leave little time
// for the object syntax.
#include "core/ObjectFile.h"
#include "core/ObjectLinks.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sstream>

namespace
{
void DeleteChain(CBaseObject* chain)
{
    while (chain)
    {
        CBaseObject* next = chain->mNext;
        delete chain;
        chain = next;
    }
}

// Freed at exit before the pools go (it is made after them), so the larger
// objects they point at are not left unreachable.
struct STemplates
{
    CBaseObject* chain = nullptr;
    STemplates()
    {
        FUZZ::CWorkerThread::Run([this] { chain = MANAGER::LoadObjectFile("data/levels/track/templates.obt"); });
    }
    ~STemplates() { DeleteChain(chain); }
};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const FUZZ::CScratchDir tree(true, {".png", ".bmp", ".md3", ".wav", ".mp3"});
    static const STemplates shipped;
    CBaseObject* templates = shipped.chain;
    const std::string text = FUZZ::Text(data, size);
    FUZZ::CPooledObjectsBalance balance;
    FUZZ::CWorkerThread::Run([&text, templates] {
        CORE::CLoadingTemplateRoot root(templates);
        std::istringstream in(text);
        CBaseObject* objects = MANAGER::LoadObjectText(in);
        for (CBaseObject* obj = objects; obj; obj = obj->mNext)
        {
            obj->Debug(0);
            delete obj->Clone();
        }
        DeleteChain(objects);
    });
    FUZZ::DrainDebugText();
    return 0;
}
