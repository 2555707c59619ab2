// Writes a track's racing-line file to the path named on the command line;
// an optional second argument names the track shape (0, the test track, or
// 1, the hairpin track; 0 when left out).
#include "tools/TextFileTool.h"
#include "tools/racingline/RacingLineShape.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    int shape = 0;
    if (argc == 3)
    {
        if (std::strcmp(argv[2], "0") != 0 && std::strcmp(argv[2], "1") != 0)
        {
            std::cerr << "generate_racingline: unknown track shape " << argv[2] << "\n";
            return 2;
        }
        shape = argv[2][0] - '0';
        argc = 2;
    }
    return TOOLS::WriteNamedTextFile(argc, argv, "generate_racingline", "line file",
                                     [shape](std::ostream& out) { TOOLS::RACINGLINE::WriteLine(out, shape); });
}
