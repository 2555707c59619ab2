#pragma once
#include <iosfwd>

namespace TRAINER
{
// The trainer's whole dialogue: train from an examples file or load a weights
// file, answer queries, offer to save. Prompts and results go to out, errors
// and warnings to err. Returns the exit status.
int RunDialogue(std::istream& in, std::ostream& out, std::ostream& err);
}
