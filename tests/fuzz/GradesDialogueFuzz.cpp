// grades' dialogue over any answers: the questions, the numbers and file
// names given, in an empty scratch directory. The files themselves have a
// target of their own; here none exists, since an examples file with a large
// iteration count would train for as long as it was asked to.
#include "trainer/Dialogue.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const FUZZ::CScratchDir scratch;
    std::istringstream in(FUZZ::Text(data, size));
    std::ostringstream out, err;
    (void)TRAINER::RunDialogue(in, out, err);
    scratch.Clean();
    return 0;
}
