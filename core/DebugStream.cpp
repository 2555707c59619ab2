#include "core/DebugStream.h"

namespace CORE
{
namespace
{
thread_local std::string tPending;

struct SDebugStream
{
    CDebugStreamBuf buffer;
    std::iostream stream{&buffer};
};

SDebugStream& Instance()
{
    // Deliberately never destroyed: pools report leaks into it at exit.
    static SDebugStream* instance = new SDebugStream();
    return *instance;
}
}

void CDebugStreamBuf::CommitPendingLocked()
{
    if (!tPending.empty())
    {
        mText += tPending;
        tPending.clear();
    }
}

void CDebugStreamBuf::CommitPending()
{
    if (tPending.empty())
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    CommitPendingLocked();
}

CDebugStreamBuf::int_type CDebugStreamBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    tPending += traits_type::to_char_type(c);
    if (c == '\n')
        CommitPending();
    return c;
}

std::streamsize CDebugStreamBuf::xsputn(const char* s, std::streamsize n)
{
    tPending.append(s, static_cast<size_t>(n));
    if (tPending.find('\n') != std::string::npos)
        CommitPending();
    return n;
}

int CDebugStreamBuf::sync()
{
    CommitPending();
    return 0;
}

CDebugStreamBuf::int_type CDebugStreamBuf::underflow()
{
    std::lock_guard<std::mutex> lock(mMutex);
    CommitPendingLocked();
    if (mRead >= mText.size())
        return traits_type::eof();
    return traits_type::to_int_type(mText[mRead]);
}

CDebugStreamBuf::int_type CDebugStreamBuf::uflow()
{
    std::lock_guard<std::mutex> lock(mMutex);
    CommitPendingLocked();
    if (mRead >= mText.size())
        return traits_type::eof();
    return traits_type::to_int_type(mText[mRead++]);
}

std::string CDebugStreamBuf::Drain()
{
    std::lock_guard<std::mutex> lock(mMutex);
    CommitPendingLocked();
    std::string unread = mText.substr(mRead);
    mText.clear();
    mRead = 0;
    return unread;
}

void CDebugStreamBuf::ResetIfDrained()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mRead >= mText.size())
    {
        mText.clear();
        mRead = 0;
    }
}

std::iostream& DebugStream()
{
    return Instance().stream;
}

std::string DrainDebugStream()
{
    SDebugStream& s = Instance();
    s.stream.clear();
    return s.buffer.Drain();
}

void ResetDebugStreamIfDrained()
{
    SDebugStream& s = Instance();
    s.stream.clear();
    s.buffer.ResetIfDrained();
}
}
