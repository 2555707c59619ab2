#pragma once
#include "core/GameTimer.h"
#include "core/NetworkLink.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace GAMEPLAY_TEST
{
// The master timer with a frame time the test chooses.
class CDrivenClock
{
public:
    explicit CDrivenClock(double dt = 0.02) : mTimer("World Timer") { Set(dt); }
    void Set(double dt) { mTimer.SetValue(dt); }

private:
    TIMER::CGameTimer mTimer;
};

// A network seam that records what is sent and hands out queued messages,
// installed for the test's lifetime.
class CFakeNetworkLink : public CORE::INetworkLink
{
public:
    explicit CFakeNetworkLink(CORE::TNetworkRole role) : mRole(role) { CORE::SetNetworkLink(this); }
    ~CFakeNetworkLink() override { CORE::SetNetworkLink(nullptr); }

    CORE::TNetworkRole Role() const override { return mRole; }
    int SessionState() const override { return 0; }
    void Send(const CORE::SGameMessage& message) override { mSent.push_back(message); }
    bool Receive(std::uint32_t objectId, int type, CORE::SGameMessage& out) override
    {
        for (auto it = mInbox.begin(); it != mInbox.end(); ++it)
            if (it->first == objectId && it->second.type == type)
            {
                out = it->second;
                mInbox.erase(it);
                return true;
            }
        return false;
    }

    void Deliver(std::uint32_t objectId, const CORE::SGameMessage& m) { mInbox.emplace_back(objectId, m); }
    int CountSent(int type) const
    {
        int n = 0;
        for (const CORE::SGameMessage& m : mSent)
            n += m.type == type;
        return n;
    }
    const CORE::SGameMessage* LastSent(int type) const
    {
        for (auto it = mSent.rbegin(); it != mSent.rend(); ++it)
            if (it->type == type)
                return &*it;
        return nullptr;
    }

    CORE::TNetworkRole mRole;
    std::vector<CORE::SGameMessage> mSent;
    std::deque<std::pair<std::uint32_t, CORE::SGameMessage>> mInbox;
};

inline CORE::SGameMessage Message(int type, std::initializer_list<double> values)
{
    CORE::SGameMessage m(type);
    for (double v : values)
        m.Add(v);
    return m;
}
}
