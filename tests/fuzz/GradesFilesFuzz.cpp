// grades' two files, as the trainer reads them: the header both share, then
// the examples (inputs and targets) or the weights that follow it. The first
// byte chooses which.
#include "trainer/TrainingFiles.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    TRAINER::SFileHeader header;
    std::string error;
    if (!TRAINER::ReadHeader(in, header, error))
        return 0;
    if (data[0] & 1)
    {
        (void)TRAINER::ReadExamples(in, header);
    }
    else
    {
        TRAINER::EListEnd end = TRAINER::EListEnd::EndOfFile;
        (void)TRAINER::ReadWeightValues(in, end);
    }
    return 0;
}
