/*
 * Checks how the AI driver's settings and network weights are read from text, and what takes their
 * place when the text is missing, incomplete or out of range. The settings tests feed strings
 * through Read, which parses them into a default-constructed SAISettings, and compare the result
 * field by field with ExpectSettings. The weights tests go on from there: a header and list of
 * numbers are parsed against a network shape, then handed to BuildDriverNetwork. Complaints arrive
 * on the shared debug stream, so a test that checks them calls TakeDebugText first to drop what
 * earlier code left there. The last test ties the built-in defaults to the data files on disk.
 */
#include "ai/AISettings.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
// One keyword and value to a line: the range test below swaps a single value by cutting from the
// keyword to the next newline.
const char* Shipped = "INPUTS: 3\nOUTPUTS: 2\nHIDDENLAYERS: 1\nNEURONSINHIDDENLAYER: 12\nLEARNINGRATE: 0.5\n"
                      "MAXSPEED: 200\nMAXVALUE: 1\nBRAKERATIO: 1\nTURNRATE: 0.05\n";

// Parses into a fresh default object, so a value the text does not supply shows up as the shipped
// one. Pass how to learn whether the reading was Complete or Partial.
AI::SAISettings Read(const std::string& text, AI::ESettingsRead* how = nullptr)
{
    std::istringstream in(text);
    AI::SAISettings s;
    const AI::ESettingsRead r = AI::ReadAISettings(in, s);
    if (how)
        *how = r;
    return s;
}

// The callers loop over tables, so context carries the case's text into the failure message; the
// reported line is the one in here.
void ExpectSettings(const AI::SAISettings& s, const AI::SAISettings& e, const std::string& context = "")
{
    EXPECT_EQ(s.mNetwork.mInputs, e.mNetwork.mInputs) << context;
    EXPECT_EQ(s.mNetwork.mOutputs, e.mNetwork.mOutputs) << context;
    EXPECT_EQ(s.mNetwork.mHiddenLayers, e.mNetwork.mHiddenLayers) << context;
    EXPECT_EQ(s.mNetwork.mNeuronsPerHiddenLayer, e.mNetwork.mNeuronsPerHiddenLayer) << context;
    EXPECT_FLOAT_EQ(s.mNetwork.mLearningRate, e.mNetwork.mLearningRate) << context;
    EXPECT_FLOAT_EQ(s.mMaxSpeed, e.mMaxSpeed) << context;
    EXPECT_FLOAT_EQ(s.mMaxValue, e.mMaxValue) << context;
    EXPECT_FLOAT_EQ(s.mBrakeRatio, e.mBrakeRatio) << context;
    EXPECT_FLOAT_EQ(s.mTurnRate, e.mTurnRate) << context;
}

// The network's braces run inputs, outputs, hidden layers, neurons per hidden layer, learning
// rate: {3, 4, 1, 6, 0.1f} is 3 inputs, 4 outputs and one layer of 6.
AI::SAISettings Settings(SNetworkSettings network, float maxSpeed, float maxValue, float brakeRatio, float turnRate)
{
    AI::SAISettings s;
    s.mNetwork = network;
    s.mMaxSpeed = maxSpeed;
    s.mMaxValue = maxValue;
    s.mBrakeRatio = brakeRatio;
    s.mTurnRate = turnRate;
    return s;
}

// The defaults compiled into SAISettings, which serve as the fallback throughout these tests.
const AI::SAISettings ShippedSettings;
}

TEST(AISettings, KeywordsInAnyOrderAndTheFirstMissingOneEndsTheReading)
{
    struct Case
    {
        const char* text;
        AI::ESettingsRead how;
        AI::SAISettings expected;
    };
    // The values differ from the shipped ones where a keyword must be seen to be read. The
    // keywords are looked for in a fixed order, not the text's, so a gap at MAXSPEED also hides
    // the MAXVALUE, BRAKERATIO and TURNRATE that follow it.
    const Case cases[] = {
        {"TURNRATE: 0.125 BRAKERATIO: 0.75 MAXVALUE: 4 MAXSPEED: 150 LEARNINGRATE: 0.25 "
         "NEURONSINHIDDENLAYER: 8 HIDDENLAYERS: 2 OUTPUTS: 3 INPUTS: 3",
         AI::ESettingsRead::Complete, Settings({3, 3, 2, 8, 0.25f}, 150.0f, 4.0f, 0.75f, 0.125f)},
        // No MAXSPEED: the four control values stay as shipped although three follow.
        {"INPUTS: 3 OUTPUTS: 4 HIDDENLAYERS: 1 NEURONSINHIDDENLAYER: 6 LEARNINGRATE: 0.1 "
         "MAXVALUE: 9 BRAKERATIO: 9 TURNRATE: 0.3",
         AI::ESettingsRead::Partial, Settings({3, 4, 1, 6, 0.1f}, 200.0f, 1.0f, 1.0f, 0.05f)},
    };
    for (const Case& c : cases)
    {
        AI::ESettingsRead how;
        const AI::SAISettings s = Read(c.text, &how);
        EXPECT_EQ(how, c.how) << c.text;
        ExpectSettings(s, c.expected, c.text);
    }
}

TEST(AISettings, AnEmptyOrUnreadableFileGivesTheShippedNetwork)
{
    for (const char* text : {"", "INPUTS: x OUTPUTS: 2", "INPUTS:", "INPUTS: -3 OUTPUTS: 2", "OUTPUTS: 2 HIDDENLAYERS: 1"})
    {
        AI::ESettingsRead how;
        const AI::SAISettings s = Read(text, &how);
        EXPECT_EQ(how, AI::ESettingsRead::Partial) << text;
        ExpectSettings(s, ShippedSettings, text);
    }
}

TEST(AISettings, ShapesTheDriverCannotUseFallBackToTheShippedShape)
{
    struct Case
    {
        const char* shape;
        bool kept;
    };
    // The rows sit on both sides of the limits: outputs 2 to 16, at most 4 hidden layers, 1 to 64
    // neurons in a layer. Zero neurons pass when there are zero layers, but not with one.
    const Case cases[] = {
        {"INPUTS: 3 OUTPUTS: 2 HIDDENLAYERS: 0 NEURONSINHIDDENLAYER: 0", true},
        {"INPUTS: 3 OUTPUTS: 16 HIDDENLAYERS: 4 NEURONSINHIDDENLAYER: 64", true},
        {"INPUTS: 4 OUTPUTS: 2 HIDDENLAYERS: 1 NEURONSINHIDDENLAYER: 12", false},
        {"INPUTS: 3 OUTPUTS: 1 HIDDENLAYERS: 1 NEURONSINHIDDENLAYER: 12", false},
        {"INPUTS: 3 OUTPUTS: 17 HIDDENLAYERS: 1 NEURONSINHIDDENLAYER: 12", false},
        {"INPUTS: 3 OUTPUTS: 2 HIDDENLAYERS: 5 NEURONSINHIDDENLAYER: 12", false},
        {"INPUTS: 3 OUTPUTS: 2 HIDDENLAYERS: 1 NEURONSINHIDDENLAYER: 0", false},
        {"INPUTS: 3 OUTPUTS: 2 HIDDENLAYERS: 1 NEURONSINHIDDENLAYER: 65", false},
        {"INPUTS: 3 OUTPUTS: 2 HIDDENLAYERS: 1 NEURONSINHIDDENLAYER: 4000000000", false},
    };
    for (const Case& c : cases)
    {
        TakeDebugText();
        // The learning rate marks which network came back: 0.3 survives with an accepted shape,
        // while a refused shape takes the whole shipped network, learning rate included. MAXSPEED
        // 50 must survive either way.
        const AI::SAISettings s = Read(std::string(c.shape) + " LEARNINGRATE: 0.3 MAXSPEED: 50");
        if (c.kept)
        {
            EXPECT_FLOAT_EQ(s.mNetwork.mLearningRate, 0.3f) << c.shape;
            EXPECT_EQ(TakeDebugText(), "") << c.shape;
            continue;
        }
        // The shipped shape; the control values stand.
        ExpectSettings(s, Settings(ShippedSettings.mNetwork, 50.0f, 1.0f, 1.0f, 0.05f), c.shape);
        EXPECT_NE(TakeDebugText().find("AI:"), std::string::npos) << c.shape;
    }
}

TEST(AISettings, ControlValuesOutsideTheirRangesFallBackToTheShippedOnes)
{
    struct Case
    {
        const char* keyword;
        const char* value;
        float expected;
        bool refused;
    };
    // A refused value was read but lies out of range, and is reported; 1e-44 is above zero yet
    // still too small. For TURNRATE 0.49 passes and 0.5 does not.
    const Case cases[] = {
        {"MAXSPEED: ", "0", 200.0f, true},       {"MAXSPEED: ", "-5", 200.0f, true},
        {"MAXSPEED: ", "1e-44", 200.0f, true},   {"MAXSPEED: ", "1e30", 200.0f, true},
        {"MAXSPEED: ", "1", 1.0f, false},        {"MAXSPEED: ", "100000", 100000.0f, false},
        // Not a number: the reading stops there and the shipped value stands.
        {"MAXSPEED: ", "nan", 200.0f, false},
        {"TURNRATE: ", "1e30", 0.05f, true},     {"TURNRATE: ", "-0.01", 0.05f, true},
        {"TURNRATE: ", "0.5", 0.05f, true},      {"TURNRATE: ", "0", 0.0f, false},
        {"TURNRATE: ", "0.49", 0.49f, false},
    };
    for (const Case& c : cases)
    {
        std::string text = Shipped;
        // The keyword includes its blank, so this is the value's first character: for MAXSPEED the
        // replaced part is exactly "200".
        const std::size_t at = text.find(c.keyword) + std::string(c.keyword).size();
        text.replace(at, text.find('\n', at) - at, c.value);
        TakeDebugText();
        const AI::SAISettings s = Read(text);
        // Any keyword but MAXSPEED is taken for TURNRATE, so a row for another setting needs its
        // own branch here.
        const float got = std::string(c.keyword) == "MAXSPEED: " ? s.mMaxSpeed : s.mTurnRate;
        EXPECT_FLOAT_EQ(got, c.expected) << c.keyword << c.value;
        const std::string line = TakeDebugText();
        // Both keywords have 8 letters, so the cut drops the colon and blank; a keyword of another
        // length would need another count.
        EXPECT_EQ(line.find(std::string("AI: ") + std::string(c.keyword, 8)) != std::string::npos, c.refused)
            << c.keyword << c.value << ": " << line;
    }
}

TEST(AISettings, AMissingFileSaysSoOnceAndGivesTheShippedValues)
{
    // The new folder is empty and becomes the working directory, so the relative path below finds
    // no file.
    CScopedTempDir dir("aisettings");
    TakeDebugText();
    const AI::SAISettings s = AI::LoadAISettings("Data/AI/aisettings.txt");
    EXPECT_EQ(s.mNetwork.mNeuronsPerHiddenLayer, 12u);
    const std::string text = TakeDebugText();
    EXPECT_NE(text.find("no settings file"), std::string::npos);
    // The first newline being the last character means one line. The check before it matters: on
    // empty text both sides would equal npos and this would pass.
    EXPECT_EQ(text.find('\n'), text.size() - 1);  // one line
}

TEST(AIWeights, TheHeaderMustMatchAndTrailingBlanksAddNothing)
{
    SNetworkSettings net{3, 2, 1, 12, 0.5f};
    struct Case
    {
        const char* text;
        std::size_t count;
        float maxValue;
    };
    // The header holds inputs, outputs and the maximum value. When it does not match net or is cut
    // short, maxValue keeps the -1 set before the call. Three weights are accepted although this
    // network needs more: the count is checked later, by BuildDriverNetwork.
    const Case cases[] = {
        {"3 2 7\n 0.5 -0.25 1", 3, 7.0f},
        {"3 2 1\n 0.5 -0.25 1  \n\n ", 3, 1.0f},
        {"3 2 1\n 0.5 x 1", 1, 1.0f},   // an unreadable value ends the list
        {"4 2 1\n 0.5 0.5", 0, -1.0f},
        {"3 1 1\n 0.5 0.5", 0, -1.0f},
        {"3 2", 0, -1.0f},
        {"", 0, -1.0f},
    };
    for (const Case& c : cases)
    {
        std::istringstream in(c.text);
        float maxValue = -1.0f;
        const std::vector<float> w = AI::ReadAIWeights(in, net, maxValue);
        EXPECT_EQ(w.size(), c.count) << c.text;
        EXPECT_FLOAT_EQ(maxValue, c.maxValue) << c.text;
        if (c.count == 3)
        {
            EXPECT_FLOAT_EQ(w.back(), 1.0f) << c.text;
        }
    }
}

TEST(AIWeights, TooFewWeightsKeepTheRandomOnesWithOneLine)
{
    const SNetworkSettings net{3, 2, 1, 12, 0.5f};
    TakeDebugText();
    // This shape takes 12 * (3 + 1) + 2 * (12 + 1) = 74 weights, so 73 is one short, and none of
    // them may be used.
    std::unique_ptr<CNeuralNetwork> short_ = AI::BuildDriverNetwork(net, std::vector<float>(73, 0.5f));
    for (float w : short_->CollectWeights())
        EXPECT_NE(w, 0.5f);
    const std::string text = TakeDebugText();
    EXPECT_NE(text.find("73"), std::string::npos);
    EXPECT_EQ(text.find('\n'), text.size() - 1);

    // One weight more than needed is accepted without a message.
    std::unique_ptr<CNeuralNetwork> full = AI::BuildDriverNetwork(net, std::vector<float>(75, 0.5f));
    for (float w : full->CollectWeights())
        EXPECT_EQ(w, 0.5f);
    EXPECT_EQ(TakeDebugText(), "");
    AI::BuildDriverNetwork(net, {});
    EXPECT_EQ(TakeDebugText(), "");  // no weights at all was said when the file was read
}

// Changing the shipped settings file means changing the defaults in SAISettings too, and a new
// network shape needs a weights file of matching header and length.
TEST(AIWeights, TheShippedFilesFitEachOther)
{
    const std::string ai = std::string(TT_RUNTIME_DIR) + "/data/ai/";
    TakeDebugText();
    const AI::SAISettings s = AI::LoadAISettings(ai + "aisettings.txt");
    ExpectSettings(s, ShippedSettings);  // the fallback is what the file holds
    float maxValue = 0.0f;
    const std::vector<float> w = AI::LoadAIWeights(s.mNetwork, maxValue, ai + "nnweights.txt");
    EXPECT_EQ(w.size(), 74u);
    // Silence covers both loads: the files were found and no value was refused.
    EXPECT_EQ(TakeDebugText(), "");
}
