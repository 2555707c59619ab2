// Console hot paths: one printed line with a full output buffer (its cost must
// not grow with what was printed before), word wrap of a long line, and one
// typed line through the executor.
#include "console/ConsoleCommands.h"
#include "console/ConsoleFont.h"
#include "console/ConsoleLib.h"
#include "console/ConsoleLibrary.h"
#include "console/ConsoleLine.h"
#include "console/ConsoleVariables.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
std::unique_ptr<CONSOLE::CConsoleFont> Font()
{
    auto font = std::make_unique<CONSOLE::CConsoleFont>();
    font->SetLineHeight(17);
    for (int c = 32; c < 128; ++c)
        font->SetGlyph(static_cast<unsigned char>(c), 6 + c % 5);
    return font;
}

// The library in a scratch directory, logging off, with a filled buffer.
struct SLibrary
{
    std::filesystem::path dir, old;
    explicit SLibrary(int lines)
    {
        dir = std::filesystem::temp_directory_path() / ("tt_bench_console_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "data/console");
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        CONSOLE::LibInit(1024, 768);
        CONSOLE::gConsole->SetFont(Font(), 1);
        CONSOLE::gConsole->SetFont(Font(), 2);
        CONSOLE::gConsoleVariables->SetInt("cons_enablelog", 0);
        for (int i = 0; i < lines; ++i)
            CONSOLE::LibPrint(CONSOLE::gConsole, "^2line %d: some console output that wraps at the window's width, "
                                                 "as command replies and debug lines do", i);
    }
    ~SLibrary()
    {
        CONSOLE::LibShutdown();
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

void BM_PrintIntoFullBuffer(benchmark::State& state)
{
    SLibrary library(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state)
        CONSOLE::LibPrint(CONSOLE::gConsole, "a line of %d words printed into the console buffer", ++i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintIntoFullBuffer)->Arg(10)->Arg(2000);

void BM_WrapLongLine(benchmark::State& state)
{
    auto font = Font();
    CONSOLE::CConsoleLine line(font.get());
    std::string text;
    while (text.size() < 1000)
        text += "^3word, another/word-and more ";
    line.SetRawText(text);
    int width = 300;
    for (auto _ : state)
    {
        // A new width each time, so the cached wrap is not reused.
        benchmark::DoNotOptimize(line.Wrap(width));
        width = width == 300 ? 301 : 300;
    }
}
BENCHMARK(BM_WrapLongLine);

void BM_ExecuteTypedLine(benchmark::State& state)
{
    SLibrary library(0);
    CONSOLE::gConsoleCommands->SetEcho(false);
    CONSOLE::LibAddAlias("greet", "rem hello");
    for (auto _ : state)
        CONSOLE::gConsoleCommands->ExecuteLine("greet world; cons_consoleKey | rem done");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExecuteTypedLine);
}
