#include "core/DebugStream.h"

namespace CORE
{
namespace
{
// A thread's characters wait here until their line ends. The main thread's
// thread-locals die at exit before the pools, whose leak reports still
// write: once a thread's line is gone (tPendingGone, which has no destructor
// and so outlives it), that thread writes straight into the shared text.
thread_local bool tPendingGone = false;

struct SPending
{
    std::string text;
    ~SPending();
};
thread_local SPending tPending;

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

SPending::~SPending()
{
    // What the thread wrote without ending its line is kept, not lost.
    Instance().buffer.CommitText(text);
    tPendingGone = true;
}

void CDebugStreamBuf::AppendLocked(const std::string& text)
{
    const std::size_t unread = mText.size() - mRead;
    const std::size_t room = unread < UnreadLimit ? UnreadLimit - unread : 0;
    if (text.size() <= room)
    {
        mText += text;
        return;
    }
    mText.append(text, 0, room);
    mFull = true;
}

void CDebugStreamBuf::CommitText(const std::string& text)
{
    if (text.empty())
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    AppendLocked(text);
}

void CDebugStreamBuf::CommitPendingLocked()
{
    if (!tPendingGone && !tPending.text.empty())
    {
        AppendLocked(tPending.text);
        tPending.text.clear();
    }
}

void CDebugStreamBuf::CommitPending()
{
    if (tPendingGone || tPending.text.empty())
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    CommitPendingLocked();
}

CDebugStreamBuf::int_type CDebugStreamBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    if (mFull)
        return traits_type::eof();
    const char ch = traits_type::to_char_type(c);
    if (tPendingGone)
    {
        CommitText(std::string(1, ch));
        return c;
    }
    tPending.text += ch;
    if (c == '\n')
        CommitPending();
    return c;
}

std::streamsize CDebugStreamBuf::xsputn(const char* s, std::streamsize n)
{
    if (mFull)
        return 0;
    if (tPendingGone)
    {
        CommitText(std::string(s, static_cast<size_t>(n)));
        return n;
    }
    tPending.text.append(s, static_cast<size_t>(n));
    // A line that never ends is committed (and so bounded) all the same.
    if (tPending.text.find('\n') != std::string::npos || tPending.text.size() > UnreadLimit)
        CommitPending();
    return mFull ? 0 : n;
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
    // A full text was cut in the middle of whatever was being written.
    if (mFull.exchange(false))
    {
        if (!unread.empty() && unread.back() != '\n')
            unread.push_back('\n');
        unread += "... the rest of the debug text was dropped (more than " + std::to_string(UnreadLimit) +
                  " characters at once).\n";
    }
    return unread;
}

void CDebugStreamBuf::ResetIfDrained()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mRead >= mText.size())
    {
        mText.clear();
        mRead = 0;
        mFull = false;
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
