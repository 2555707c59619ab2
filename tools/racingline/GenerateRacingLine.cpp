// Writes the test track's racing-line file to the path named on the command
// line.
#include "tools/TextFileTool.h"
#include "tools/racingline/RacingLineShape.h"

int main(int argc, char** argv)
{
    return TOOLS::WriteNamedTextFile(argc, argv, "generate_racingline", "line file", TOOLS::RACINGLINE::WriteLine);
}
