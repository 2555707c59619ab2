/*
 * Runs a console session that sets up a small neural network, fills it by training or from stored
 * weights, answers queries with it and offers to save it. RunDialogue bundles the streams in one
 * SSession, which the steps share. ReadHeaderOf must fill its header before BuildNetwork sizes the
 * network from it, and QueryLoop and OfferToSave rely on both. A step that fails reports through
 * Complain and returns a nonzero status, which ends the dialogue.
 */
#include "trainer/Dialogue.h"

#include "neural/NeuralNetwork.h"
#include "platform/base/DataPath.h"
#include "trainer/TrainingFiles.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <string>

namespace TRAINER
{
namespace
{
// The hidden shape and the learning rate are fixed; the file being loaded
// gives the input and output counts.
constexpr SNetworkSettings kSettings{4, 1, 1, 12, 0.5f};

const char* kPrefix = "grades: ";

// The streams are references, so they must outlive the session. mNetwork stays null until
// BuildNetwork has run.
struct SSession
{
    std::istream& mIn;
    std::ostream& mOut;
    std::ostream& mErr;
    SFileHeader mHeader;
    std::unique_ptr<CNeuralNetwork> mNetwork;
};

// Standard output is flushed first so that a terminal shows both streams in
// the order they were written.
std::ostream& Complain(SSession& s)
{
    s.mOut.flush();
    return s.mErr << kPrefix;
}

// Needs a header that has been read: one starting "2 1" gives a network of 2 inputs and 1 output,
// whatever counts kSettings lists.
void BuildNetwork(SSession& s)
{
    SNetworkSettings settings = kSettings;
    settings.mInputs = s.mHeader.mInputs;
    settings.mOutputs = s.mHeader.mOutputs;
    s.mNetwork = std::make_unique<CNeuralNetwork>(settings);
}

// Asks for the name of the file to read. Returns 0, else the exit status.
int AskDataFile(SSession& s, std::string& name)
{
    s.mOut << "Enter file to load data from: ";
    if (!(s.mIn >> name))
    {
        Complain(s) << "no file name given\n";
        return 1;
    }
    return 0;
}

// Opens the file and reads and checks its header. Returns 0, else the exit
// status.
int ReadHeaderOf(SSession& s, std::ifstream& file, const std::string& name)
{
    file.open(PLATFORM::ResolveDataPath(name));
    if (!file)
    {
        Complain(s) << "cannot open \"" << name << "\"\n";
        return 1;
    }
    std::string error;
    // Leaves the file just behind the third number, where ReadExamples or ReadWeightValues carries
    // on.
    if (!ReadHeader(file, s.mHeader, error))
    {
        Complain(s) << "\"" << name << "\": " << error << "\n";
        return 1;
    }
    return 0;
}

// Only a warning: the values before the bad text are still used.
void WarnAboutEnd(SSession& s, const std::string& name, EListEnd end)
{
    if (end == EListEnd::NotANumber)
        Complain(s) << "warning: \"" << name << "\": reading stopped at text that is not a number\n";
}

int Train(SSession& s)
{
    std::string name;
    std::ifstream file;
    if (int status = AskDataFile(s, name))
        return status;
    s.mOut << "Enter number of iterations to take: ";
    long long iterations = -1;
    // Read as a signed 64-bit value so that "-3" is refused rather than wrapped round; the upper
    // bound keeps the later cast to 32 bits exact, so 4294967296 is refused too.
    if (!(s.mIn >> iterations) || iterations < 0 || iterations > std::numeric_limits<std::uint32_t>::max())
    {
        Complain(s) << "the number of iterations must be a whole number from 0 to "
                    << std::numeric_limits<std::uint32_t>::max() << "\n";
        return 1;
    }
    if (int status = ReadHeaderOf(s, file, name))
        return status;

    BuildNetwork(s);
    SExamples examples = ReadExamples(file, s.mHeader);
    file.close();
    WarnAboutEnd(s, name, examples.mEnd);
    if (examples.mDroppedPartial)
        Complain(s) << "warning: \"" << name << "\": an incomplete example at the end was left out\n";

    s.mOut << "Training Neural Net!... (this could take awhile... go get some coffee)\n";
    // Training may run for long; without the flush the message could sit in the buffer until it
    // ends.
    s.mOut.flush();
    if (!s.mNetwork->Train(examples.mInputs, examples.mTargets, static_cast<std::uint32_t>(iterations)))
    {
        Complain(s) << "training failed: "
                    << (examples.mInputs.empty() ? "the file holds no complete example"
                                                 : "the examples do not fit the network")
                    << "\n";
    }
    examples = SExamples{};
    s.mOut << "DONE TRAINING!!!!\n";
    s.mOut << "Error: " << s.mNetwork->Error() << "\n\n";
    return 0;
}

// A wrong number of weights is only a warning, so the status is still 0 and queries follow.
int Load(SSession& s)
{
    std::string name;
    std::ifstream file;
    if (int status = AskDataFile(s, name))
        return status;
    if (int status = ReadHeaderOf(s, file, name))
        return status;

    BuildNetwork(s);
    EListEnd end = EListEnd::EndOfFile;
    const std::vector<float> weights = ReadWeightValues(file, end);
    WarnAboutEnd(s, name, end);
    if (!s.mNetwork->SetWeights(weights))
    {
        Complain(s) << "warning: \"" << name << "\" holds " << weights.size() << " weights, the network needs "
                    << s.mNetwork->WeightCount() << "; the network keeps its random weights\n";
    }
    return 0;
}

// Reads up to one query's values. False when the user ends the loop: -2,
// the end of input, or text that is not a number (which is consumed, as -2
// would be).
bool ReadQuery(SSession& s, std::vector<float>& values)
{
    values.clear();
    for (std::uint32_t i = 0; i < s.mHeader.mInputs; ++i)
    {
        float v;
        if (!(s.mIn >> v))
        {
            // At the end of input the stream stays failed, so the save question then reads nothing
            // and counts as a no.
            if (!s.mIn.eof())
            {
                s.mIn.clear();
                // The failed read may already have consumed the bad text, as with a lone "-".
                // White space comes next then, and reading a word would swallow the user's next
                // answer.
                const int next = s.mIn.peek();
                if (next != std::char_traits<char>::eof() && !std::isspace(static_cast<unsigned char>(next)))
                {
                    std::string word;
                    s.mIn >> word;
                }
            }
            return false;
        }
        // Tested before scaling, so -2 ends the loop at any position in a query.
        if (v == -2.0f)
            return false;
        // The same scaling as ReadExamples applies, undone when outputs are printed: with a scale
        // of 10, 5 goes in as 0.5 and an output of 0.7 shows as 7. ReadHeader refuses a scale of
        // 0.
        values.push_back(v / s.mHeader.mMaxValue);
    }
    return true;
}

void QueryLoop(SSession& s)
{
    std::vector<float> values;
    for (;;)
    {
        s.mOut << "Enter " << s.mHeader.mInputs << " values: ";
        if (!ReadQuery(s, values))
            return;
        const std::vector<float> outputs = s.mNetwork->FeedForward(values);
        if (outputs.empty())
        {
            s.mOut << "ERROR!\n";
            return;
        }
        for (std::size_t k = 0; k < outputs.size(); ++k)
            s.mOut << "Output " << k << ": " << outputs[k] * s.mHeader.mMaxValue << "\n";
    }
}

// Declining is a success: an answer other than a lower-case y, or none, gives 0.
int OfferToSave(SSession& s)
{
    s.mOut << "Do you want to save the weights (y/n)? ";
    char answer = 0;
    if (!(s.mIn >> answer) || answer != 'y')
        return 0;
    s.mOut << "\n" << "Enter file to output weights to: ";
    std::string name;
    if (!(s.mIn >> name))
    {
        Complain(s) << "no file name given; the weights were not saved\n";
        return 1;
    }
    std::ofstream file(PLATFORM::ResolveDataPath(name), std::ios::out | std::ios::trunc);
    if (file)
    {
        WriteWeights(file, s.mHeader, s.mNetwork->CollectWeights());
        // Closing writes out what is still buffered, so the test below catches a late write error
        // as well as a failed open.
        file.close();
    }
    if (!file)
    {
        Complain(s) << "cannot write the weights to \"" << name << "\"\n";
        return 1;
    }
    return 0;
}
}

int RunDialogue(std::istream& in, std::ostream& out, std::ostream& err)
{
    SSession s{in, out, err, {}, nullptr};
    out << "Do you wish to (l)oad or (t)rain? ";
    char choice = 0;
    if (!(in >> choice))
    {
        Complain(s) << "no answer given\n";
        return 1;
    }
    // An answer other than t loads a weights file. On failure the network may not exist, so
    // QueryLoop must not be reached.
    const int status = choice == 't' ? Train(s) : Load(s);
    if (status != 0)
        return status;
    QueryLoop(s);
    const int saved = OfferToSave(s);
    out.flush();
    return saved;
}
}
