#pragma once
// The entry of a generator that writes one text file, named as its only
// command-line argument: usage and write failures are reported on stderr
// with the tool's name, and the exit status says which happened.
#include <fstream>
#include <iostream>
#include <string>

namespace TOOLS
{
template <class TWrite>
int WriteNamedTextFile(int argc, char** argv, const char* tool, const char* what, TWrite write)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << tool << " <" << what << ">\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::out | std::ios::trunc);
    if (out)
    {
        write(out);
        out.close();
    }
    if (!out)
    {
        std::cerr << tool << ": cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
}
