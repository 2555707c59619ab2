// Writes the test track's racing-line file to the path named on the command
// line.
#include "tools/racingline/RacingLineShape.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: generate_racingline <line file>\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::out | std::ios::trunc);
    if (out)
    {
        TOOLS::RACINGLINE::WriteLine(out);
        out.close();
    }
    if (!out)
    {
        std::cerr << "generate_racingline: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
