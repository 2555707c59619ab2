// Writes the AI drivers' training examples to the file named on the command
// line.
#include "tools/TextFileTool.h"
#include "tools/aiexamples/AIExamples.h"

int main(int argc, char** argv)
{
    return TOOLS::WriteNamedTextFile(argc, argv, "generate_aiexamples", "examples file", AITOOLS::WriteExamples);
}
