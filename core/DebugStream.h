#pragma once
#include <atomic>
#include <cstddef>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

namespace CORE
{
// The text behind the debug stream. Every thread may write (the level
// loader thread's object readers do): each thread's characters gather in a
// line of its own and join the shared text whole, at a line end or a flush,
// under a lock, so lines of two threads never mix and the text is never
// touched by two threads at once. Reading takes the shared text in order.
//
// The unread text is bounded (UnreadLimit): a console line may ask for a
// listing of the whole world thousands of times in one frame. What comes
// beyond the bound is dropped and the write fails, so the stream goes bad
// and later output (a listing checks the stream) costs next to nothing until
// the text is drained, which clears the stream and ends with a line saying
// that the rest was dropped.
class CDebugStreamBuf : public std::streambuf
{
public:
    static constexpr std::size_t UnreadLimit = 4u << 20;

    // Takes every unread character, then starts the text afresh; ends with a
    // line saying that the rest was dropped when the bound was reached.
    std::string Drain();
    // Starts the text afresh once everything has been read.
    void ResetIfDrained();
    // Appends text to the shared text directly (a thread whose own line is
    // already gone, at exit).
    void CommitText(const std::string& text);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;
    int_type underflow() override;
    int_type uflow() override;

private:
    // Moves the calling thread's gathered characters into the shared text.
    void CommitPending();
    void CommitPendingLocked();

    // Appends what fits under the bound; the rest is dropped. Lock held.
    void AppendLocked(const std::string& text);

    std::mutex mMutex;
    std::string mText;
    size_t mRead = 0;
    // Set once the bound is reached, until the next drain.
    std::atomic<bool> mFull{false};
};

// The process-wide debug text stream: every command reply, debug print and
// engine message is written to it, and the console drains it every frame.
// One stream is seen as both sides, so writer and reader share its error
// state. It is never destroyed, so it outlives the pools' leak reports.
std::iostream& DebugStream();

// Takes every unread character of the stream, then empties it and clears its
// state (a bad state from a full text included) so it cannot grow for ever.
std::string DrainDebugStream();

// Resets the stream after its reading side has reached the end (call after
// reading word by word); does nothing while unread text remains.
void ResetDebugStreamIfDrained();
}
