/*
 * Sends and receives IPv4 datagrams over POSIX sockets, with addresses and ports in host byte
 * order everywhere outside the socket calls. The transport's Bind opens a receiving socket and
 * hands it to the caller, who then loops on Receive; each such socket is paired with an eventfd,
 * through which another thread can end the wait by calling Wake. Sending goes through one separate
 * socket that the transport opens at the first Send and shares between threads under a mutex.
 * Failures come back as text naming the system call.
 */
#include "platform/Udp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace PLATFORM
{
// The highest byte is printed first: 0x7F000001 starts with 127 and ends with 1.
std::string AddressToText(std::uint32_t ip)
{
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." +
           std::to_string((ip >> 8) & 0xFF) + "." + std::to_string(ip & 0xFF);
}

// Accepts four-part dotted decimal with blanks around it, as inet_pton does not look up host
// names. On failure ip is left unchanged.
bool ParseAddress(const std::string& text, std::uint32_t& ip)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return false;
    const std::string trimmed = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    in_addr addr{};
    if (inet_pton(AF_INET, trimmed.c_str(), &addr) != 1)
        return false;
    ip = ntohl(addr.s_addr);
    return true;
}

namespace
{
std::string ErrnoText(const char* what, int err)
{
    return std::string(what) + ": " + std::strerror(err);
}

sockaddr_in ToSockaddr(std::uint32_t ip, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    return a;
}

class CSocket final : public IUdpSocket
{
public:
    CSocket(int fd, int wake) : mFd(fd), mWake(wake) {}
    ~CSocket() override
    {
        close(mFd);
        close(mWake);
    }

    // The timeout goes straight to poll: 0 returns at once and a negative value waits without
    // limit. Size and sender are set for Datagram alone, and a datagram longer than capacity is
    // cut to fit.
    TReceiveResult Receive(void* buffer, size_t capacity, size_t& size, SNetAddress& from,
                           int timeoutMs) override
    {
        pollfd fds[2] = {{mFd, POLLIN, 0}, {mWake, POLLIN, 0}};
        const int n = poll(fds, 2, timeoutMs);
        if (n < 0)
        {
            if (errno == EINTR)
                return TReceiveResult::Nothing;
            mError = ErrnoText("poll", errno);
            return TReceiveResult::Error;
        }
        // A wake-up wins over a waiting datagram, which stays in the socket for the next call. The
        // read resets the counter, so several Wakes before it end just one wait.
        if (fds[1].revents & POLLIN)
        {
            std::uint64_t count;
            (void)!read(mWake, &count, sizeof count);
            return TReceiveResult::Nothing;
        }
        // POLLERR is let through so that recvfrom picks up the socket's pending error and clears
        // it.
        if (n == 0 || !(fds[0].revents & (POLLIN | POLLERR)))
            return TReceiveResult::Nothing;
        sockaddr_in src{};
        socklen_t len = sizeof src;
        // Poll can report data that is gone by now, such as a datagram with a bad checksum;
        // without MSG_DONTWAIT this call would then block past the timeout.
        const ssize_t got = recvfrom(mFd, buffer, capacity, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&src), &len);
        if (got < 0)
        {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                return TReceiveResult::Nothing;
            mError = ErrnoText("recvfrom", errno);
            return TReceiveResult::Error;
        }
        size = static_cast<size_t>(got);
        from.ip = ntohl(src.sin_addr.s_addr);
        from.port = ntohs(src.sin_port);
        return TReceiveResult::Datagram;
    }

    // The counter keeps its value, so a Wake sent before Receive starts makes that Receive return
    // at once.
    void Wake() override
    {
        const std::uint64_t one = 1;
        (void)!write(mWake, &one, sizeof one);
    }

    const std::string& Error() const override { return mError; }

private:
    int mFd;
    int mWake;
    std::string mError;
};

class CSocketTransport final : public IUdpTransport
{
public:
    explicit CSocketTransport(std::uint32_t sourceIp) : mSourceIp(sourceIp) {}
    ~CSocketTransport() override
    {
        if (mSend >= 0)
            close(mSend);
    }

    std::unique_ptr<IUdpSocket> Bind(std::uint32_t ip, std::uint16_t port, bool reuse, std::string& error) override
    {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
        {
            error = ErrnoText("socket", errno);
            return nullptr;
        }
        const int on = 1;
        // Must precede bind, which is where the option is consulted.
        if (reuse && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        {
            error = ErrnoText("setsockopt SO_REUSEADDR", errno);
            close(fd);
            return nullptr;
        }
        const sockaddr_in a = ToSockaddr(ip, port);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        {
            // The text is built before close, which may overwrite errno.
            error = ErrnoText("bind", errno);
            close(fd);
            return nullptr;
        }
        const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake < 0)
        {
            error = ErrnoText("eventfd", errno);
            close(fd);
            return nullptr;
        }
        return std::make_unique<CSocket>(fd, wake);
    }

    bool Send(const void* data, size_t size, const SNetAddress& to, bool broadcast, std::string& error) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mSend < 0 && !OpenSendSocket(error))
            return false;
        const sockaddr_in a = ToSockaddr(to.ip, to.port);
        // The shared socket has broadcasting switched on for all sends, so the system would not
        // refuse this one; the caller has to ask for it explicitly.
        if (!broadcast && to.ip == BroadcastAddress)
        {
            error = "broadcast address without broadcast";
            return false;
        }
        const ssize_t sent = sendto(mSend, data, size, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        if (sent != static_cast<ssize_t>(size))
        {
            error = sent < 0 ? ErrnoText("sendto", errno) : "sendto: short send";
            return false;
        }
        return true;
    }

private:
    // Runs under Send's lock. Each failure leaves mSend at -1, so the next Send tries again from
    // the start.
    bool OpenSendSocket(std::string& error)
    {
        mSend = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (mSend < 0)
        {
            error = ErrnoText("socket", errno);
            return false;
        }
        const int on = 1;
        if (setsockopt(mSend, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        {
            error = ErrnoText("setsockopt SO_BROADCAST", errno);
            close(mSend);
            mSend = -1;
            return false;
        }
        if (mSourceIp != AnyAddress)
        {
            const sockaddr_in a = ToSockaddr(mSourceIp, 0);
            // Port 0 fixes the source address but lets the system choose the port.
            if (bind(mSend, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
            {
                error = ErrnoText("bind", errno);
                close(mSend);
                mSend = -1;
                return false;
            }
        }
        return true;
    }

    std::uint32_t mSourceIp;
    std::mutex mMutex;
    int mSend = -1;
};
}

std::unique_ptr<IUdpTransport> CreateSocketTransport(std::uint32_t sourceIp)
{
    return std::make_unique<CSocketTransport>(sourceIp);
}
}
