// The AI drivers' settings and weights files as the first driver reads them:
// the settings, the weights of the shape they give, and the network built
// from both. The input is the settings text, then (after the first zero
// byte, when there is one) the weights text.
#include "ai/AISettings.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::uint8_t* split = std::find(data, data + size, std::uint8_t{0});
    const size_t settingsSize = static_cast<size_t>(split - data);
    const size_t weightsAt = std::min(size, settingsSize + 1);
    const std::string settingsFile = FUZZ::InputFile(data, settingsSize, ".aisettings.txt");
    const std::string weightsFile = FUZZ::InputFile(data + weightsAt, size - weightsAt, ".nnweights.txt");

    const AI::SAISettings settings = AI::LoadAISettings(settingsFile);
    float maxValue = settings.mMaxValue;
    const std::vector<float> weights = AI::LoadAIWeights(settings.mNetwork, maxValue, weightsFile);
    std::unique_ptr<CNeuralNetwork> network = AI::BuildDriverNetwork(settings.mNetwork, weights);
    // The driver's three inputs must give at least its two outputs.
    if (!network || network->FeedForward({0.5f, -0.25f, 1.0f}).size() < AI::DriverOutputs)
        std::abort();
    FUZZ::DrainDebugText();
    return 0;
}
