/*
 * Runs and trains a fully connected network of logistic neurons, with the weights held in one of
 * two forms. Between epochs they live in the neurons, where Propagate, CollectWeights and
 * SetWeights use them. RunCheckedEpoch copies them into flat arrays, trains pattern by pattern
 * there and copies the result back, so the neurons are out of date while an epoch runs.
 * BuildLayers sizes the layers and the flat arrays together, and the descriptors in mPacked say
 * where each layer lies in them. The public entry points check pattern sizes first, because the
 * loops below them index without checks.
 */
#include "neural/NeuralNetwork.h"

#include "platform/base/Random.h"

#include <algorithm>
#include <cmath>

namespace
{
// The game's AI starts from small weights so that an untrained network
// steers gently; the trainer starts from the full range.
#ifdef TT_NEURAL_SMALL_INITIAL_WEIGHTS
constexpr float kInitialWeightScale = 0.1f;
#else
constexpr float kInitialWeightScale = 1.0f;
#endif

// The generator's value is scaled to run from -1 up to but not including 1: a draw of 0 gives -1
// and a draw of 16384 gives 0, before the build's scale is applied.
float RandomWeight()
{
    float w = (static_cast<float>(PLATFORM::Rand()) / 32768.0f - 0.5f) * 2.0f;
    return w * kInitialWeightScale;
}

// Squashes any sum into the range 0 to 1. A sum of 0 gives 0.5, which is also the activation
// neurons and buffers start with.
float Logistic(float net)
{
    return 1.0f / (1.0f + std::exp(-net));
}

// Wide enough to fill a vector register with neurons.
constexpr std::uint32_t kAcrossNeurons = 4;
}

// The extra weight is the bias. One draw is made per weight, so the generator advances by inputs +
// 1 and the order in which neurons are built decides which weights they get.
SNeuron::SNeuron(std::uint32_t inputs) : mWeightCount(inputs + 1)
{
    mWeights.reserve(mWeightCount);
    for (std::uint32_t k = 0; k < mWeightCount; ++k)
        mWeights.push_back(RandomWeight());
}

SNeuronLayer::SNeuronLayer(std::uint32_t neurons, std::uint32_t inputsPerNeuron) : mNeuronCount(neurons)
{
    mNeurons.reserve(neurons);
    for (std::uint32_t i = 0; i < neurons; ++i)
        mNeurons.emplace_back(inputsPerNeuron);
}

float CNeuralNetwork::InitialWeightScale()
{
    return kInitialWeightScale;
}

CNeuralNetwork::CNeuralNetwork(const SNetworkSettings& settings)
    : mInputs(settings.mInputs),
      mOutputs(settings.mOutputs),
      mHiddenLayers(settings.mHiddenLayers),
      mNeuronsPerHiddenLayer(settings.mNeuronsPerHiddenLayer),
      mLearningRate(settings.mLearningRate)
{
    BuildLayers();
}

// Replaces all layers with freshly drawn ones and lays out the packed arrays to match. A layer's
// input count is the neuron count of the layer before it, or mInputs for the first, and that chain
// is what lets each layer read the previous one's output directly.
void CNeuralNetwork::BuildLayers()
{
    mLayers.clear();
    if (mHiddenLayers > 0)
    {
        mLayers.emplace_back(mNeuronsPerHiddenLayer, mInputs);
        for (std::uint32_t l = 1; l < mHiddenLayers; ++l)
            mLayers.emplace_back(mNeuronsPerHiddenLayer, mNeuronsPerHiddenLayer);
        mLayers.emplace_back(mOutputs, mNeuronsPerHiddenLayer);
    }
    else
    {
        mLayers.emplace_back(mOutputs, mInputs);
    }

    mActivations.assign(mLayers.size(), {});
    mPacked.clear();
    std::size_t weights = 0, activations = 0;
    std::uint32_t widest = 0;
    for (std::size_t l = 0; l < mLayers.size(); ++l)
    {
        const std::uint32_t n = mLayers[l].mNeuronCount;
        const std::uint32_t m = l == 0 ? mInputs : mLayers[l - 1].mNeuronCount;
        mActivations[l].assign(n, 0.5f);
        // The running totals are the layer's offsets, so they must be stored before this layer's
        // sizes are added. With 3 inputs, 12 hidden neurons and 2 outputs, the hidden layer starts
        // at weight 0 and activation 0 and is laid across; the output layer starts at weight 48
        // and activation 12 and is laid along. The totals end at 74 weights and 14 activations.
        mPacked.push_back({n, m, weights, activations, n >= kAcrossNeurons});
        weights += static_cast<std::size_t>(n) * (m + 1);
        activations += n;
        widest = std::max(widest, n);
    }
    mPackedWeights.assign(weights, 0.0f);
    mPackedActivations.assign(activations, 0.5f);
    mPackedDeltas.assign(activations, 0.0f);
    // One scratch buffer serves all layers in turn, so it takes the width of the widest.
    mPackedSums.assign(widest, 0.0f);
}

// Drops weights and buffers but keeps the shape. Until BuildLayers runs again, FeedForward returns
// an empty result and RunEpoch returns false.
void CNeuralNetwork::FreeLayers()
{
    mLayers.clear();
    mActivations.clear();
    mPacked.clear();
    mPackedWeights.clear();
    mPackedActivations.clear();
    mPackedDeltas.clear();
    mPackedSums.clear();
}

// Computed from the shape alone, not from the layers. With 3 inputs, one hidden layer of 12 and 2
// outputs this is (12 * 0 + 2) * 13 + 12 * 4 = 74, the same total BuildLayers reaches.
std::uint32_t CNeuralNetwork::WeightCount() const
{
    const std::uint32_t i = mInputs, o = mOutputs, h = mHiddenLayers, n = mNeuronsPerHiddenLayer;
    if (h > 0)
        return (n * (h - 1) + o) * (n + 1) + n * (i + 1);
    return (i + 1) * o;
}

std::vector<float> CNeuralNetwork::CollectWeights() const
{
    std::vector<float> weights;
    weights.reserve(WeightCount());
    for (const SNeuronLayer& layer : mLayers)
        for (const SNeuron& neuron : layer.mNeurons)
            weights.insert(weights.end(), neuron.mWeights.begin(), neuron.mWeights.end());
    return weights;
}

// Walks layers, neurons and weights in the same order as CollectWeights, so a collected vector
// restores the same network. The size is checked before the first write, which is what keeps a
// short vector from leaving a half-changed network.
bool CNeuralNetwork::SetWeights(const std::vector<float>& weights)
{
    if (weights.size() < WeightCount())
        return false;
    std::size_t next = 0;
    for (SNeuronLayer& layer : mLayers)
        for (SNeuron& neuron : layer.mNeurons)
            for (float& w : neuron.mWeights)
                w = weights[next++];
    return true;
}

// Expects exactly mInputs values behind the pointer. Each layer writes its own buffer in
// mActivations, and that buffer becomes the next layer's input.
void CNeuralNetwork::Propagate(const float* inputs)
{
    const float* in = inputs;
    for (std::size_t l = 0; l < mLayers.size(); ++l)
    {
        SNeuronLayer& layer = mLayers[l];
        float* out = mActivations[l].data();
        for (std::uint32_t j = 0; j < layer.mNeuronCount; ++j)
        {
            SNeuron& neuron = layer.mNeurons[j];
            const float* w = neuron.mWeights.data();
            const std::uint32_t last = neuron.mWeightCount - 1;
            float net = 0.0f;
            for (std::uint32_t k = 0; k < last; ++k)
                net += w[k] * in[k];
            // The bias has a fixed input of -1, so its weight is subtracted. The training code
            // uses the same sign; changing one without the other would make a trained network
            // answer wrongly.
            net -= w[last];
            neuron.mActivation = Logistic(net);
            out[j] = neuron.mActivation;
        }
        in = out;
    }
}

// The empty-layer test also guards the call to back() after FreeLayers. Besides returning a copy
// of the last layer's outputs, the call overwrites the activations kept in the neurons.
std::vector<float> CNeuralNetwork::FeedForward(std::vector<float> inputs)
{
    if (inputs.size() != mInputs || mLayers.empty())
        return {};
    Propagate(inputs.data());
    return mActivations.back();
}

// Copies weights through At, which hides the layout of each layer; k runs up to and including
// mInputs to take the bias. Activations and deltas are copied too, so an epoch over an empty set,
// which RunEpoch accepts, hands the same values back.
void CNeuralNetwork::PackLayers()
{
    for (std::size_t l = 0; l < mLayers.size(); ++l)
    {
        const SPackedLayer& p = mPacked[l];
        for (std::uint32_t j = 0; j < p.mNeurons; ++j)
        {
            const SNeuron& neuron = mLayers[l].mNeurons[j];
            for (std::uint32_t k = 0; k <= p.mInputs; ++k)
                mPackedWeights[p.At(j, k)] = neuron.mWeights[k];
            mPackedActivations[p.mActivations + j] = neuron.mActivation;
            mPackedDeltas[p.mActivations + j] = neuron.mError;
        }
    }
}

// The inverse of PackLayers, and it must go through the same At so that both layouts return to the
// flat order.
void CNeuralNetwork::UnpackLayers()
{
    for (std::size_t l = 0; l < mLayers.size(); ++l)
    {
        const SPackedLayer& p = mPacked[l];
        const bool output = l + 1 == mLayers.size();
        for (std::uint32_t j = 0; j < p.mNeurons; ++j)
        {
            SNeuron& neuron = mLayers[l].mNeurons[j];
            for (std::uint32_t k = 0; k <= p.mInputs; ++k)
                neuron.mWeights[k] = mPackedWeights[p.At(j, k)];
            neuron.mActivation = mPackedActivations[p.mActivations + j];
            // Only the output neurons keep their delta.
            if (output)
                neuron.mError = mPackedDeltas[p.mActivations + j];
        }
    }
}

namespace
{
// One packed layer's forward pass. Across neurons, the sums of all neurons
// grow together, one input at a time, each in the one-neuron order.
void PropagateAcross(const float* __restrict w, std::uint32_t neurons, std::uint32_t inputs,
                     const float* __restrict in, float* __restrict net, float* __restrict out)
{
    // With 4 neurons and 2 inputs, w holds the four weights for input 0, then the four for input
    // 1, then the four biases. The sums need their own buffer because each one stays unfinished
    // until the last input has been added.
    for (std::uint32_t j = 0; j < neurons; ++j)
        net[j] = 0.0f;
    for (std::uint32_t k = 0; k < inputs; ++k)
    {
        const float* row = w + static_cast<std::size_t>(k) * neurons;
        const float x = in[k];
        for (std::uint32_t j = 0; j < neurons; ++j)
            net[j] += row[j] * x;
    }
    const float* bias = w + static_cast<std::size_t>(inputs) * neurons;
    for (std::uint32_t j = 0; j < neurons; ++j)
        out[j] = Logistic(net[j] - bias[j]);
}

void PropagateAlong(const float* __restrict w, std::uint32_t neurons, std::uint32_t inputs,
                    const float* __restrict in, float* __restrict out)
{
    for (std::uint32_t j = 0; j < neurons; ++j)
    {
        // Each neuron's weights lie together, inputs + 1 apart, with the bias last.
        const float* own = w + static_cast<std::size_t>(j) * (inputs + 1);
        float net = 0.0f;
        for (std::uint32_t k = 0; k < inputs; ++k)
            net += own[k] * in[k];
        out[j] = Logistic(net - own[inputs]);
    }
}

// One layer's step of back-propagation: each input weight moves by its
// input x delta x rate, the bias weight (input -1) by -delta x rate.
void AdjustAcross(float* __restrict w, std::uint32_t neurons, std::uint32_t inputs, const float* __restrict below,
                  const float* __restrict delta, float rate)
{
    // The product is formed as input times delta, then times rate, just as in AdjustAlong and
    // TrainOneHidden. Float rounding depends on that order, so regrouping it in one place would
    // make the paths drift apart.
    for (std::uint32_t k = 0; k < inputs; ++k)
    {
        float* row = w + static_cast<std::size_t>(k) * neurons;
        const float x = below[k];
        for (std::uint32_t j = 0; j < neurons; ++j)
            row[j] = row[j] + x * delta[j] * rate;
    }
    float* bias = w + static_cast<std::size_t>(inputs) * neurons;
    for (std::uint32_t j = 0; j < neurons; ++j)
        bias[j] = bias[j] - delta[j] * rate;
}

void AdjustAlong(float* __restrict w, std::uint32_t neurons, std::uint32_t inputs, const float* __restrict below,
                 const float* __restrict delta, float rate)
{
    for (std::uint32_t j = 0; j < neurons; ++j)
    {
        float* own = w + static_cast<std::size_t>(j) * (inputs + 1);
        const float d = delta[j];
        for (std::uint32_t k = 0; k < inputs; ++k)
            own[k] = own[k] + below[k] * d * rate;
        own[inputs] = own[inputs] - d * rate;
    }
}
// One pattern of the AI drivers' shape (one hidden layer of H neurons laid
// across, I inputs, O outputs laid along), with every size known to the
// compiler so that the loops unroll; the same arithmetic in the same order as
// the general path.
template <std::uint32_t I, std::uint32_t H, std::uint32_t O>
void TrainOneHidden(float* __restrict hiddenW, float* __restrict outputW, const float* __restrict x,
                    const float* __restrict t, float* __restrict hidden, float* __restrict out,
                    float* __restrict hiddenDelta, float* __restrict outputDelta, float rate, float& error)
{
    // The indexing below is fixed: hidden weights by input row, output weights by neuron.
    // PackLayers chooses the layout from the width, so sizes that break this condition would be
    // read in the wrong order.
    static_assert(H >= kAcrossNeurons && O < kAcrossNeurons, "the layouts the general path picks");
    float net[H];
    for (std::uint32_t j = 0; j < H; ++j)
        net[j] = 0.0f;
    for (std::uint32_t k = 0; k < I; ++k)
        for (std::uint32_t j = 0; j < H; ++j)
            net[j] += hiddenW[k * H + j] * x[k];
    for (std::uint32_t j = 0; j < H; ++j)
        hidden[j] = Logistic(net[j] - hiddenW[I * H + j]);
    for (std::uint32_t j = 0; j < O; ++j)
    {
        const float* own = outputW + j * (H + 1);
        float sum = 0.0f;
        for (std::uint32_t k = 0; k < H; ++k)
            sum += own[k] * hidden[k];
        out[j] = Logistic(sum - own[H]);
    }

    for (std::uint32_t j = 0; j < O; ++j)
    {
        const float o = out[j];
        error = error + (t[j] - o) * (t[j] - o);
        // The delta is the error times the slope of the logistic function. For a target of 1 and
        // an output of 0.5 it is 0.5 * 0.5 * 0.5 = 0.125, and the squared error grows by 0.25. A
        // positive delta raises the weights of positive inputs and lowers the bias, which lifts
        // the output.
        outputDelta[j] = (t[j] - o) * (1.0f - o) * o;
    }
    // Must stay ahead of the hidden deltas, which read these updated weights as the general path
    // does. Swapping the two steps changes the training result.
    AdjustAlong(outputW, O, H, hidden, outputDelta, rate);

    for (std::uint32_t h = 0; h < H; ++h)
    {
        float sum = 0.0f;
        for (std::uint32_t j = 0; j < O; ++j)
            sum += outputDelta[j] * outputW[j * (H + 1) + h];
        hiddenDelta[h] = (1.0f - hidden[h]) * hidden[h] * sum;
    }
    for (std::uint32_t k = 0; k < I; ++k)
        for (std::uint32_t j = 0; j < H; ++j)
            hiddenW[k * H + j] = hiddenW[k * H + j] + x[k] * hiddenDelta[j] * rate;
    for (std::uint32_t j = 0; j < H; ++j)
        hiddenW[I * H + j] = hiddenW[I * H + j] - hiddenDelta[j] * rate;
}

}

// The branch must follow the same flag that At used when the weights were packed. The below
// pointer is the pattern itself for the first layer and the activations of the layer underneath
// for the others.
void CNeuralNetwork::AdjustPacked(const SPackedLayer& p, const float* below, const float* delta)
{
    float* w = mPackedWeights.data() + p.mWeights;
    if (p.mAcross)
        AdjustAcross(w, p.mNeurons, p.mInputs, below, delta, mLearningRate);
    else
        AdjustAlong(w, p.mNeurons, p.mInputs, below, delta, mLearningRate);
}

void CNeuralNetwork::PropagatePacked(const float* inputs)
{
    const float* in = inputs;
    for (const SPackedLayer& p : mPacked)
    {
        float* out = mPackedActivations.data() + p.mActivations;
        const float* w = mPackedWeights.data() + p.mWeights;
        if (p.mAcross)
            PropagateAcross(w, p.mNeurons, p.mInputs, in, mPackedSums.data(), out);
        else
            PropagateAlong(w, p.mNeurons, p.mInputs, in, out);
        in = out;
    }
}

// The output layer learns first; every layer below then takes its error from
// the layer above through that layer's freshly updated weights.
void CNeuralNetwork::TrainPackedPattern(const float* inputs, const float* targets, float& error)
{
    // Learning reads the activations of every layer, so the forward pass has to come first.
    PropagatePacked(inputs);
    float* act = mPackedActivations.data();
    float* deltas = mPackedDeltas.data();

    // Callers guarantee at least one layer; with none, this subtraction would wrap round.
    const std::size_t top = mPacked.size() - 1;
    {
        const SPackedLayer& p = mPacked[top];
        const float* out = act + p.mActivations;
        float* delta = deltas + p.mActivations;
        for (std::uint32_t j = 0; j < p.mNeurons; ++j)
        {
            const float t = targets[j];
            const float o = out[j];
            error = error + (t - o) * (t - o);
            delta[j] = (t - o) * (1.0f - o) * o;
        }
        AdjustPacked(p, top == 0 ? inputs : act + mPacked[top - 1].mActivations, delta);
    }

    // Counts from top - 1 down to 0 without the unsigned index going below zero. A network without
    // hidden layers has top 0 and skips the loop.
    for (std::size_t l = top; l-- > 0;)
    {
        const SPackedLayer& p = mPacked[l];
        const SPackedLayer& above = mPacked[l + 1];
        // The start of the whole array, not of the layer above, because At already adds that
        // layer's offset.
        const float* aboveWeights = mPackedWeights.data();
        const float* aboveDelta = deltas + above.mActivations;
        const float* a = act + p.mActivations;
        float* delta = deltas + p.mActivations;
        for (std::uint32_t h = 0; h < p.mNeurons; ++h)
        {
            float s = 0.0f;
            for (std::uint32_t j = 0; j < above.mNeurons; ++j)
                s += aboveDelta[j] * aboveWeights[above.At(j, h)];
            delta[h] = (1.0f - a[h]) * a[h] * s;
        }
        AdjustPacked(p, l == 0 ? inputs : act + mPacked[l - 1].mActivations, delta);
    }
}

// Two empty sets fit, so Train tests for emptiness itself.
bool CNeuralNetwork::PatternsFit(const TPatternSet& inputs, const TPatternSet& targets) const
{
    if (inputs.size() != targets.size())
        return false;
    for (std::size_t p = 0; p < inputs.size(); ++p)
        if (inputs[p].size() != mInputs || targets[p].size() != mOutputs)
            return false;
    return true;
}

void CNeuralNetwork::RunCheckedEpoch(const TPatternSet& inputs, const TPatternSet& targets)
{
    PackLayers();
    float error = 0.0f;
    // Two packed layers mean exactly one hidden layer. This shape takes the fixed-size routine;
    // all others take the general one.
    if (mPacked.size() == 2 && mInputs == 3 && mNeuronsPerHiddenLayer == 12 && mOutputs == 2)
    {
        const SPackedLayer& hidden = mPacked[0];
        const SPackedLayer& output = mPacked[1];
        for (std::size_t p = 0; p < inputs.size(); ++p)
            TrainOneHidden<3, 12, 2>(mPackedWeights.data() + hidden.mWeights, mPackedWeights.data() + output.mWeights,
                                     inputs[p].data(), targets[p].data(), mPackedActivations.data() + hidden.mActivations,
                                     mPackedActivations.data() + output.mActivations,
                                     mPackedDeltas.data() + hidden.mActivations,
                                     mPackedDeltas.data() + output.mActivations, mLearningRate, error);
    }
    else
    {
        for (std::size_t p = 0; p < inputs.size(); ++p)
            TrainPackedPattern(inputs[p].data(), targets[p].data(), error);
    }
    // The sum was gathered while the weights were changing after each pattern, so it describes the
    // epoch as it ran and not the final weights.
    mError = error;
    UnpackLayers();
}

// Continues from the current weights and leaves the epoch count and the trained flag alone; Train
// handles those.
bool CNeuralNetwork::RunEpoch(const TPatternSet& inputs, const TPatternSet& targets)
{
    if (mLayers.empty() || !PatternsFit(inputs, targets))
        return false;
    RunCheckedEpoch(inputs, targets);
    return true;
}

bool CNeuralNetwork::Train(const TPatternSet& inputs, const TPatternSet& targets, std::uint32_t maxEpochs)
{
    // Tested before the layers are freed, so a refused set costs nothing already learned.
    if (inputs.empty() || !PatternsFit(inputs, targets))
        return false;
    FreeLayers();
    BuildLayers();
    while (mError > 0.003)
    {
        RunCheckedEpoch(inputs, targets);
        ++mEpochs;
        // Tested after the epoch has been counted, so starting from a count of 0 a limit of 10
        // allows eleven epochs, and a limit of 0 still allows one.
        if (mEpochs > maxEpochs)
            break;
    }
    // Set whether the error fell far enough or the epoch limit ended the loop.
    mTrained = true;
    return true;
}
