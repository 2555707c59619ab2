// Writes the AI drivers' training examples to the file named on the command
// line.
#include "tools/aiexamples/AIExamples.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: generate_aiexamples <examples file>\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::out | std::ios::trunc);
    if (out)
    {
        AITOOLS::WriteExamples(out);
        out.close();
    }
    if (!out)
    {
        std::cerr << "generate_aiexamples: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
