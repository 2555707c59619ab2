// Console text with colour and style codes: every code measured and applied
// as the view draws a line, and the line converted for the HTML log.
#include "console/ConsoleLog.h"
#include "console/ConsoleMarkup.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string text = FUZZ::Text(data, size);
    CONSOLE::SMarkupStyle style;
    for (std::size_t i = 0; i < text.size();)
    {
        const std::size_t length = CONSOLE::MarkupLength(text, i);
        if (length == 0)
        {
            ++i;
            continue;
        }
        if (i + length > text.size())
            std::abort();
        CONSOLE::ApplyMarkup(text, i, length, style);
        i += length;
    }
    (void)CONSOLE::CConsoleLog::ConvertText(text);
    return 0;
}
