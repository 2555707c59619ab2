// The console library's tokenizer (fonts, skins) over any text: tokens
// within a line and across lines, and the expectations the readers state.
#include "console/ConsoleParser.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    CONSOLE::CConsoleParser parser;
    parser.OpenText(FUZZ::Text(data, size), "fuzz.txt");
    // Every token takes at least one character, so the text runs out within
    // this many calls (one in three stays within its line).
    const std::size_t limit = 3 * size + 3;
    std::size_t calls = 0;
    for (; calls < limit; ++calls)
    {
        const bool crossLines = calls % 3 != 0;
        if (!parser.NextToken(crossLines))
        {
            if (crossLines)
                break;
            continue;
        }
        if (parser.Token() == "{")
            parser.Expect("{");
    }
    if (calls == limit)
        std::abort();
    parser.Close();
    return 0;
}
