#include "net/GameMessages.h"

#include <gtest/gtest.h>

#include <cmath>

using CORE::SGameMessage;

namespace
{
SGameMessage Record(int type, std::initializer_list<double> values)
{
    SGameMessage m(type);
    for (double v : values)
        m.Add(v);
    return m;
}

SGameMessage RoundTrip(const SGameMessage& in)
{
    NETWORK::CNetMessage wire;
    EXPECT_TRUE(NETWORK::ToNetMessage(in, wire));
    SGameMessage out;
    EXPECT_TRUE(NETWORK::FromNetMessage(wire, out));
    return out;
}
}

TEST(GameMessages, ValuesTakeTheKindsOfTheirElementsBothWays)
{
    // A projectile: two ids (one from the upper half of the range), a kind
    // byte and six floats.
    const SGameMessage launch =
        Record(CORE::MSG_PROJECTILE, {12, double(0xFFFFFFF0u), 0, 1.5, -2.25, 1e6, 0.1, -0.0, 3});
    const SGameMessage back = RoundTrip(launch);
    EXPECT_EQ(back.type, CORE::MSG_PROJECTILE);
    ASSERT_EQ(back.count, 9);
    EXPECT_EQ(back.Id(0), 12u);
    EXPECT_EQ(back.Id(1), 0xFFFFFFF0u);
    EXPECT_EQ(back.Int(2), 0);
    for (int i = 3; i < 9; ++i)
        EXPECT_EQ(back.Float(i), launch.Float(i)) << i;

    const SGameMessage ammo = RoundTrip(Record(CORE::MSG_AMMUNITION, {5, 8, 249.5}));
    EXPECT_EQ(ammo.Int(1), 8);
    EXPECT_EQ(ammo.Float(2), 249.5f);
    EXPECT_EQ(RoundTrip(Record(CORE::MSG_REMOVE_SPLAT, {4000})).Id(0), 4000u);
}

TEST(GameMessages, APeersMessageWithAValueNoGameMessageHoldsIsRefused)
{
    // A projectile whose floats are set on the wire as a peer may set them.
    const float hostile[] = {std::nanf(""), INFINITY, -INFINITY};
    for (float bad : hostile)
        for (int element = 3; element < 9; ++element)
        {
            NETWORK::CNetMessage wire;
            ASSERT_TRUE(NETWORK::ToNetMessage(Record(CORE::MSG_PROJECTILE, {12, 13, 0, 1, 2, 3, 4, 5, 6}), wire));
            wire.SetFloat(element, bad);
            SGameMessage out;
            EXPECT_FALSE(NETWORK::FromNetMessage(wire, out)) << bad << " at " << element;
        }
    // The largest finite float is a value like any other.
    NETWORK::CNetMessage wire;
    ASSERT_TRUE(NETWORK::ToNetMessage(Record(CORE::MSG_AMMUNITION, {5, 8, 3.4028235e38}), wire));
    SGameMessage out;
    EXPECT_TRUE(NETWORK::FromNetMessage(wire, out));
    // Session messages never become game records.
    EXPECT_FALSE(NETWORK::FromNetMessage(NETWORK::CNetMessage(CORE::MSG_CHAT), out));
    EXPECT_FALSE(NETWORK::FromNetMessage(NETWORK::CNetMessage(CORE::MSG_SNAPSHOT_END), out));
}

TEST(GameMessages, RecordsThatDoNotFitTheirTemplateAreRefused)
{
    NETWORK::CNetMessage wire;
    EXPECT_FALSE(NETWORK::ToNetMessage(Record(CORE::MSG_REMOVE_SPLAT, {}), wire));
    EXPECT_FALSE(NETWORK::ToNetMessage(Record(CORE::MSG_REMOVE_SPLAT, {1, 2}), wire));
    // Session messages are the network engine's own.
    EXPECT_FALSE(NETWORK::ToNetMessage(Record(22, {1}), wire));
    EXPECT_FALSE(NETWORK::ToNetMessage(Record(24, {}), wire));
    EXPECT_FALSE(NETWORK::ToNetMessage(Record(8, {1, 2}), wire));
    EXPECT_FALSE(NETWORK::ToNetMessage(Record(-1, {}), wire));
    EXPECT_FALSE(NETWORK::ToNetMessage(Record(99, {}), wire));

    // Reading is bounded by the record: a message with more elements than
    // it holds keeps the first ones.
    SGameMessage full;
    for (int i = 0; i < SGameMessage::MaxValues + 3; ++i)
        full.Add(i);
    EXPECT_EQ(full.count, SGameMessage::MaxValues);
    EXPECT_EQ(full.Value(SGameMessage::MaxValues), 0.0);
    EXPECT_EQ(full.Value(-1), 0.0);
    EXPECT_EQ(Record(0, {std::nan("")}).Id(0), 0u);
    EXPECT_EQ(Record(0, {-1e20}).Int(0), 0);
}
