/*
 * Checks the neural network class from three independent sides: values worked out by hand, a
 * separately written epoch on flat weight vectors, and gradients measured by finite differences.
 * Weights travel between these through CollectWeights and SetWeights, whose flat order runs layer
 * by layer, neuron by neuron, with the bias last. Tests that depend on particular random numbers
 * share the platform generator, so where Srand is called relative to construction or a weight draw
 * decides which numbers they get. The remaining tests pin Train's bookkeeping, its refusal of
 * malformed sets and the absence of heap allocation during epochs.
 */
#include "neural/NeuralNetwork.h"

#include "platform/base/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Heap allocations so far (AllocationCounter.cpp).
long AllocationCount();

namespace
{
// Takes inputs, hidden layers, neurons per hidden layer, outputs; the settings struct wants the
// outputs second, hence the reordering in the return.
SNetworkSettings Shape(std::uint32_t i, std::uint32_t h, std::uint32_t n, std::uint32_t o, float rate = 0.5f)
{
    return SNetworkSettings{i, o, h, n, rate};
}

float Logistic(float net)
{
    return 1.0f / (1.0f + std::exp(-net));
}

// The textbook form of one epoch for a network with exactly one hidden
// layer, on flat weights (hidden neurons first, then output neurons, bias
// last in each): fresh vectors everywhere, nothing shared with the class.
float ReferenceEpoch(std::vector<float>& w, std::uint32_t in, std::uint32_t hid, std::uint32_t out, float rate,
                     const CNeuralNetwork::TPatternSet& xs, const CNeuralNetwork::TPatternSet& ts)
{
    float error = 0.0f;
    for (std::size_t p = 0; p < xs.size(); ++p)
    {
        const std::vector<float>& x = xs[p];
        std::vector<float> hidden;
        for (std::uint32_t h = 0; h < hid; ++h)
        {
            const float* wh = &w[h * (in + 1)];
            float net = 0.0f;
            for (std::uint32_t k = 0; k < in; ++k)
                net += wh[k] * x[k];
            // The bias acts as a weight on a constant input of -1: it is subtracted here, and its
            // update below has the opposite sign to those of the other weights.
            net -= wh[in];
            hidden.push_back(Logistic(net));
        }
        // With 3 inputs, 12 hidden and 2 output neurons the output weights start at 12 * 4 = 48,
        // and the second output neuron's at 48 + 13 = 61.
        const std::size_t outBase = std::size_t(hid) * (in + 1);
        std::vector<float> o;
        for (std::uint32_t j = 0; j < out; ++j)
        {
            const float* wo = &w[outBase + j * (hid + 1)];
            float net = 0.0f;
            for (std::uint32_t k = 0; k < hid; ++k)
                net += wo[k] * hidden[k];
            net -= wo[hid];
            o.push_back(Logistic(net));
        }
        std::vector<float> delta;
        for (std::uint32_t j = 0; j < out; ++j)
        {
            float* wo = &w[outBase + j * (hid + 1)];
            const float t = ts[p][j];
            // The plain sum of squares over all outputs and patterns, neither halved nor averaged.
            // Each pattern is measured before its own update but after those of the patterns
            // before it.
            error = error + (t - o[j]) * (t - o[j]);
            const float d = (t - o[j]) * (1.0f - o[j]) * o[j];
            delta.push_back(d);
            // The output weights change before the hidden layer reads them a few lines down, so
            // the hidden step uses the new values. Swapping the two steps would change the results
            // and break the exact comparison with the class.
            for (std::uint32_t k = 0; k < hid; ++k)
                wo[k] = wo[k] + hidden[k] * d * rate;
            wo[hid] = wo[hid] - d * rate;
        }
        for (std::uint32_t h = 0; h < hid; ++h)
        {
            float s = 0.0f;
            for (std::uint32_t j = 0; j < out; ++j)
                s += delta[j] * w[outBase + j * (hid + 1) + h];
            // The hidden neuron's share of the output deltas, times the slope of the logistic
            // function, y * (1 - y), expressed through its output.
            const float g = (1.0f - hidden[h]) * hidden[h] * s;
            float* wh = &w[h * (in + 1)];
            for (std::uint32_t k = 0; k < in; ++k)
                wh[k] = wh[k] + x[k] * g * rate;
            wh[in] = wh[in] - g * rate;
        }
    }
    return error;
}

const CNeuralNetwork::TPatternSet kXorIn = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
const CNeuralNetwork::TPatternSet kXorOut = {{0}, {1}, {1}, {0}};
}

TEST(NeuralNetwork, WeightCountMatchesTheLayersBuilt)
{
    struct Case
    {
        std::uint32_t i, h, n, o, expected;
    };
    // The count is neurons times (inputs + 1), summed over the layers. For 2-2x3-1 that is 3 * 3 +
    // 3 * 4 + 1 * 4 = 25. The 2-0x7-1 case shows that the neuron count is ignored without hidden
    // layers: 1 * 3 = 3.
    const Case cases[] = {
        {3, 1, 12, 2, 74}, {4, 1, 12, 1, 73}, {2, 0, 7, 1, 3}, {3, 0, 0, 2, 8}, {2, 2, 3, 1, 25}, {1, 3, 2, 2, 22},
    };
    for (const Case& c : cases)
    {
        CNeuralNetwork net(Shape(c.i, c.h, c.n, c.o));
        EXPECT_EQ(net.WeightCount(), c.expected) << c.i << "-" << c.h << "x" << c.n << "-" << c.o;
        EXPECT_EQ(net.CollectWeights().size(), c.expected);
        // The output layer is stored last and counts as a layer, so a network without hidden
        // layers still has one.
        EXPECT_EQ(net.Layers().size(), c.h + 1);
        EXPECT_EQ(net.Layers().back().mNeuronCount, c.o);
    }
}

TEST(NeuralNetwork, StartsFromTheGeneratorsSequenceScaledForTheGame)
{
    EXPECT_FLOAT_EQ(CNeuralNetwork::InitialWeightScale(), 0.1f);
    PLATFORM::Srand(1);
    CNeuralNetwork net(Shape(2, 0, 0, 1));
    const std::vector<float> w = net.CollectWeights();
    // The generator's first three results after seed 1. The first gives (41 / 32768 - 0.5) * 2 *
    // 0.1, about -0.09975. The seed has to be set before construction because the constructor
    // draws the weights.
    const int first[] = {41, 18467, 6334};
    ASSERT_EQ(w.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(w[k], (first[k] / 32768.0f - 0.5f) * 2.0f * 0.1f) << k;

    EXPECT_FLOAT_EQ(net.Error(), 1.0f);
    EXPECT_EQ(net.Epochs(), 0u);
    EXPECT_FALSE(net.Trained());
    EXPECT_FLOAT_EQ(net.Layers()[0].mNeurons[0].mActivation, 0.5f);

    PLATFORM::Srand(77);
    CNeuralNetwork big(Shape(3, 1, 12, 2));
    // The upper bound is exclusive: the largest draw, 32767, stays just below 0.1, while a draw of
    // 0 gives exactly -0.1.
    for (float v : big.CollectWeights())
    {
        EXPECT_GE(v, -0.1f);
        EXPECT_LT(v, 0.1f);
    }
}

TEST(NeuralNetwork, FeedForwardWithoutHiddenLayerByHand)
{
    CNeuralNetwork net(Shape(2, 0, 0, 1));
    ASSERT_TRUE(net.SetWeights({0.5f, -0.25f, 0.3f}));

    // Zero inputs leave the bias alone: net is -0.3, which puts +0.3 in the exponent.
    std::vector<float> out = net.FeedForward({0.0f, 0.0f});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0], 1.0f / (1.0f + std::exp(0.3f)));

    out = net.FeedForward({1.0f, 2.0f});
    ASSERT_EQ(out.size(), 1u);
    // The two weighted inputs cancel, 0.5 * 1 - 0.25 * 2, so net is -0.3 again.
    EXPECT_FLOAT_EQ(out[0], Logistic(0.5f - 0.5f - 0.3f));
    EXPECT_FLOAT_EQ(net.Layers()[0].mNeurons[0].mActivation, out[0]);

    // An input of the wrong length, short or long, yields an empty vector instead of a partial
    // result.
    EXPECT_TRUE(net.FeedForward({1.0f}).empty());
    EXPECT_TRUE(net.FeedForward({1.0f, 2.0f, 3.0f}).empty());
    CNeuralNetwork three(Shape(3, 1, 12, 2));
    EXPECT_TRUE(three.FeedForward({1.0f, 2.0f}).empty());
}

TEST(NeuralNetwork, FeedForwardChainsLayersInFlatOrder)
{
    // 1 input, one hidden layer of 2, 1 output: weights h0(w, b), h1(w, b), o(w0, w1, b).
    CNeuralNetwork net(Shape(1, 1, 2, 1));
    ASSERT_TRUE(net.SetWeights({1.0f, 0.0f, -2.0f, 1.0f, 0.5f, -1.5f, 0.25f}));
    const float h0 = Logistic(3.0f * 1.0f - 0.0f);
    const float h1 = Logistic(3.0f * -2.0f - 1.0f);
    const std::vector<float> out = net.FeedForward({3.0f});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0], Logistic(0.5f * h0 - 1.5f * h1 - 0.25f));
}

TEST(NeuralNetwork, SetWeightsRoundTripsAndRefusesShortLists)
{
    CNeuralNetwork a(Shape(3, 1, 12, 2));
    CNeuralNetwork b(Shape(3, 1, 12, 2));
    const std::vector<float> wa = a.CollectWeights();
    // Two networks built in a row draw different numbers; without this the equality after the copy
    // would prove nothing.
    ASSERT_NE(wa, b.CollectWeights());

    ASSERT_TRUE(b.SetWeights(wa));
    EXPECT_EQ(b.CollectWeights(), wa);
    EXPECT_EQ(b.FeedForward({0.2f, -0.7f, 0.4f}), a.FeedForward({0.2f, -0.7f, 0.4f}));

    std::vector<float> longer = wa;
    longer.push_back(99.0f);
    longer[0] = 7.0f;
    // Surplus values are accepted and ignored: the first weight changes, and the trailing 99 does
    // not appear.
    EXPECT_TRUE(b.SetWeights(longer));
    EXPECT_EQ(b.CollectWeights()[0], 7.0f);
    EXPECT_EQ(b.CollectWeights().back(), wa.back());

    const std::vector<float> before = b.CollectWeights();
    std::vector<float> shorter(wa.size() - 1, 3.0f);
    EXPECT_FALSE(b.SetWeights(shorter));
    EXPECT_FALSE(b.SetWeights({}));
    // A refused list must not be written in part, so even the weights it could have covered keep
    // their values.
    EXPECT_EQ(b.CollectWeights(), before);
}

TEST(NeuralNetwork, EpochIsBitIdenticalToTheTextbookForm)
{
    PLATFORM::Srand(5);
    CNeuralNetwork net(Shape(3, 1, 12, 2, 0.5f));
    // Starting from the network's own weights means a later difference can come from training
    // alone.
    std::vector<float> reference = net.CollectWeights();
    CNeuralNetwork::TPatternSet xs, ts;
    for (int p = 0; p < 40; ++p)
    {
        const float a = p * 0.157f;
        xs.push_back({(p % 5) * 0.25f, std::cos(a), std::sin(a)});
        ts.push_back({p % 3 ? 1.0f : 0.0f, 0.5f - 0.5f * std::sin(a)});
    }
    for (int epoch = 0; epoch < 25; ++epoch)
    {
        const float error = ReferenceEpoch(reference, 3, 12, 2, 0.5f, xs, ts);
        ASSERT_TRUE(net.RunEpoch(xs, ts));
        // Compared exactly, not within a tolerance, so the reference must keep the class's order
        // of float operations. Regrouping a product or a sum there can change the last bit and
        // fail this.
        ASSERT_EQ(net.Error(), error) << "epoch " << epoch;
    }
    EXPECT_EQ(net.CollectWeights(), reference);
    // Only the output neurons keep their delta.
    EXPECT_NE(net.Layers()[1].mNeurons[0].mError, 0.0f);
    EXPECT_EQ(net.Layers()[0].mNeurons[0].mError, 0.0f);
}

TEST(NeuralNetwork, EpochWithoutHiddenLayerIsTheDeltaRule)
{
    CNeuralNetwork net(Shape(2, 0, 0, 1, 0.5f));
    ASSERT_TRUE(net.SetWeights({0.2f, -0.4f, 0.1f}));
    ASSERT_TRUE(net.RunEpoch({{1.0f, 2.0f}}, {{1.0f}}));
    const float o = Logistic(0.2f - 0.8f - 0.1f);
    // With the target at 1, the first factor is target minus output and the other two are the
    // slope. Net is -0.7, so o is about 0.332, d about 0.148, and the first weight moves from 0.2
    // to about 0.274.
    const float d = (1.0f - o) * (1.0f - o) * o;
    const std::vector<float> w = net.CollectWeights();
    EXPECT_FLOAT_EQ(w[0], 0.2f + 1.0f * d * 0.5f);
    EXPECT_FLOAT_EQ(w[1], -0.4f + 2.0f * d * 0.5f);
    EXPECT_FLOAT_EQ(w[2], 0.1f - d * 0.5f);
    EXPECT_FLOAT_EQ(net.Error(), (1.0f - o) * (1.0f - o));
}

TEST(NeuralNetwork, EpochsLearnForEveryDepth)
{
    struct Case
    {
        std::uint32_t h, n;
        // A reference, so the target set must outlive the case table; kAnd is declared before it
        // for that reason.
        const CNeuralNetwork::TPatternSet& targets;
    };
    // A single layer can only learn a separable set (AND); hidden layers learn XOR.
    const CNeuralNetwork::TPatternSet kAnd = {{0}, {0}, {0}, {1}};
    const Case cases[] = {{0, 0, kAnd}, {1, 4, kXorOut}, {2, 4, kXorOut}};
    for (const Case& c : cases)
    {
        CNeuralNetwork net(Shape(2, c.h, c.n, 1, 0.5f));
        // The game's small initial weights leave deep nets on a plateau for
        // long; start them from the full range.
        PLATFORM::Srand(3);
        // Seeding after construction keeps the constructor's own draws from shifting these
        // numbers, so each depth starts from the same sequence.
        std::vector<float> start(net.WeightCount());
        for (float& w : start)
            w = (PLATFORM::Rand() / 32768.0f - 0.5f) * 2.0f;
        ASSERT_TRUE(net.SetWeights(start));
        for (int e = 0; e < 20000; ++e)
            ASSERT_TRUE(net.RunEpoch(kXorIn, c.targets));
        EXPECT_LT(net.Error(), 0.05f) << c.h << " hidden layers";
        // The epoch's error was summed while the weights were still moving; this asks the final
        // weights for their answers.
        for (std::size_t p = 0; p < kXorIn.size(); ++p)
        {
            const float out = net.FeedForward(kXorIn[p])[0];
            EXPECT_NEAR(out, c.targets[p][0], 0.2f) << c.h << " hidden layers, pattern " << p;
        }
    }
}

TEST(NeuralNetwork, SmallStepsFollowTheGradientForEveryDepth)
{
    // With a tiny learning rate one pattern's update is -rate times the
    // gradient of half the squared error, whatever the depth.
    const std::vector<float> x = {0.3f, -0.8f};
    const std::vector<float> t = {0.9f, 0.1f};
    const float rate = 1e-3f;
    for (std::uint32_t h : {1u, 2u, 3u})
    {
        PLATFORM::Srand(11 + h);
        CNeuralNetwork net(Shape(2, h, 3, 2, rate));
        std::vector<float> w(net.WeightCount());
        for (float& v : w)
            v = (PLATFORM::Rand() / 32768.0f - 0.5f) * 4.0f;
        // Overwrites the network's weights on each call. The factor 0.5 cancels the 2 from
        // differentiating the square, which matches the delta used in training.
        auto halfError = [&](const std::vector<float>& weights) {
            EXPECT_TRUE(net.SetWeights(weights));
            const std::vector<float> o = net.FeedForward(x);
            double e = 0.0;
            for (std::size_t j = 0; j < o.size(); ++j)
                e += 0.5 * (t[j] - o[j]) * (t[j] - o[j]);
            return e;
        };
        std::vector<double> gradient(w.size());
        double largest = 0.0;
        for (std::size_t k = 0; k < w.size(); ++k)
        {
            std::vector<float> up = w, down = w;
            up[k] += 0.01f;
            down[k] -= 0.01f;
            // Divides by the distance actually stored, since adding and subtracting 0.01 is
            // rounded in float.
            gradient[k] = (halfError(up) - halfError(down)) / (double(up[k]) - double(down[k]));
            largest = std::max(largest, std::fabs(gradient[k]));
        }
        ASSERT_GT(largest, 1e-3);
        // The probes left shifted weights behind, so the starting point has to be restored before
        // the epoch.
        ASSERT_TRUE(net.SetWeights(w));
        ASSERT_TRUE(net.RunEpoch({x}, {t}));
        const std::vector<float> after = net.CollectWeights();
        for (std::size_t k = 0; k < w.size(); ++k)
        {
            const double step = (double(after[k]) - double(w[k])) / rate;
            // The tolerance scales with the largest gradient because dividing by the tiny rate
            // magnifies rounding, which would swamp a relative check on weights whose gradient is
            // near zero.
            EXPECT_NEAR(step, -gradient[k], 0.02 * largest) << h << " hidden layers, weight " << k;
        }
    }
}

TEST(NeuralNetwork, TrainTrainsDownToTheThreshold)
{
    PLATFORM::Srand(1);
    CNeuralNetwork net(Shape(2, 1, 4, 1, 0.5f));
    ASSERT_TRUE(net.Train(kXorIn, kXorOut, 100000));
    EXPECT_TRUE(net.Trained());
    EXPECT_LE(net.Error(), 0.003f);
    // Shows that training ended at the threshold and not at the epoch limit.
    EXPECT_LT(net.Epochs(), 100000u);
    for (std::size_t p = 0; p < kXorIn.size(); ++p)
        EXPECT_NEAR(net.FeedForward(kXorIn[p])[0], kXorOut[p][0], 0.1f) << p;
}

TEST(NeuralNetwork, TrainRefusesBadSetsAndLeavesTheWeights)
{
    CNeuralNetwork net(Shape(2, 1, 3, 1));
    const std::vector<float> before = net.CollectWeights();
    struct Case
    {
        const char* what;
        CNeuralNetwork::TPatternSet in, out;
    };
    // In the last two cases the first pattern is valid. Checking each pattern just before training
    // on it would already have moved the weights, so the whole set must be checked up front.
    const Case cases[] = {
        {"empty", {}, {}},
        {"sizes of the sets differ", {{0, 0}, {1, 1}}, {{0}}},
        {"first input wrong", {{0}, {1, 1}}, {{0}, {1}}},
        {"later input wrong", {{0, 0}, {1, 1, 1}}, {{0}, {1}}},
        {"later target wrong", {{0, 0}, {1, 1}}, {{0}, {}}},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(net.Train(c.in, c.out, 10)) << c.what;
        EXPECT_EQ(net.CollectWeights(), before) << c.what;
        // For empty sets the test pins Train's refusal but leaves RunEpoch's answer open.
        if (!c.in.empty())
        {
            EXPECT_FALSE(net.RunEpoch(c.in, c.out)) << c.what;
        }
        EXPECT_EQ(net.CollectWeights(), before) << c.what;
    }
    EXPECT_FALSE(net.Trained());
    EXPECT_EQ(net.Epochs(), 0u);
    EXPECT_FLOAT_EQ(net.Error(), 1.0f);
}

TEST(NeuralNetwork, TrainRebuildsWeightsAndCountsEpochsAcrossCalls)
{
    PLATFORM::Srand(9);
    CNeuralNetwork net(Shape(2, 1, 4, 1));
    // Train starts from a fresh draw: the second set of numbers.
    CNeuralNetwork expected(Shape(2, 1, 4, 1));
    // Reseeding gives probe the same first draw as net, so the redraw inside its Train yields the
    // numbers expected was built with. This works only if expected is constructed directly after
    // net, before this line.
    PLATFORM::Srand(9);
    CNeuralNetwork probe(Shape(2, 1, 4, 1));
    std::vector<float> start = expected.CollectWeights();
    // Run for its effect on start; the rate must equal Shape's default of 0.5.
    ReferenceEpoch(start, 2, 4, 1, 0.5f, kXorIn, kXorOut);

    // A limit of 0 epochs still runs one.
    ASSERT_TRUE(probe.Train(kXorIn, kXorOut, 0));
    EXPECT_EQ(probe.Epochs(), 1u);
    EXPECT_EQ(probe.CollectWeights(), start);
    EXPECT_TRUE(probe.Trained());

    // A limit of N runs N + 1; the count carries over into the next call.
    ASSERT_TRUE(net.Train(kXorIn, kXorOut, 4));
    EXPECT_EQ(net.Epochs(), 5u);
    ASSERT_TRUE(net.Train(kXorIn, kXorOut, 7));
    // The first call stops at 5; the second goes on from there and runs three more, to 7 + 1.
    EXPECT_EQ(net.Epochs(), 8u);
}

TEST(NeuralNetwork, TrainRunsNoEpochWhenTheErrorIsAlreadySmall)
{
    CNeuralNetwork net(Shape(1, 0, 0, 1, 5.0f));
    // Drive the error below the threshold first.
    const CNeuralNetwork::TPatternSet in = {{1.0f}}, out = {{1.0f}};
    // A fresh network reports an error of 1, which lets the loop start; the cap keeps a network
    // that fails to learn from looping forever.
    for (int i = 0; i < 100000 && net.Error() > 0.003f; ++i)
        ASSERT_TRUE(net.RunEpoch(in, out));
    ASSERT_LE(net.Error(), 0.003f);
    const std::vector<float> trained = net.CollectWeights();
    ASSERT_TRUE(net.Train(in, out, 1000));
    // Epochs run directly through RunEpoch do not enter this count, and Train adds none here
    // because the error is tested before the first epoch.
    EXPECT_EQ(net.Epochs(), 0u);
    EXPECT_NE(net.CollectWeights(), trained);  // rebuilt, not trained
}

TEST(NeuralNetwork, EpochsAllocateNothing)
{
    CNeuralNetwork net(Shape(3, 2, 12, 2));
    CNeuralNetwork::TPatternSet xs(200, std::vector<float>{0.1f, 0.5f, -0.3f});
    CNeuralNetwork::TPatternSet ts(200, std::vector<float>{1.0f, 0.0f});
    // Read after the network and sets are built, since those allocate. The first epoch falls
    // inside the measured span, so buffers created on first use would count too.
    const long before = AllocationCount();
    for (int e = 0; e < 3; ++e)
        ASSERT_TRUE(net.RunEpoch(xs, ts));
    EXPECT_EQ(AllocationCount(), before);
}
