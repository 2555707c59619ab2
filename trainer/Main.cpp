/*
 * Runs the dialogue on the standard streams and exits with its status.
 */
#include "trainer/Dialogue.h"

#include <iostream>

int main()
{
    return TRAINER::RunDialogue(std::cin, std::cout, std::cerr);
}
