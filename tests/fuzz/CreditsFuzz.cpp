// The credits file as the credits page reads it.
#include "tests/fuzz/FuzzSupport.h"
#include "ui/OptionsSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string text = BEHAVIOR::MENU::ReadCreditsText(FUZZ::InputFile(data, size, ".credits.txt"));
    // Every line the reader keeps ends in a line feed.
    if (!text.empty() && text.back() != '\n')
        std::abort();
    FUZZ::DrainDebugText();
    return 0;
}
