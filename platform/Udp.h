#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace PLATFORM
{
// An IPv4 address and port, both in host order.
struct SNetAddress
{
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
};

constexpr std::uint32_t AnyAddress = 0;
constexpr std::uint32_t BroadcastAddress = 0xFFFFFFFFu;
constexpr std::uint32_t LoopbackAddress = 0x7F000001u;

// Dotted text of an address ("10.99.0.1").
std::string AddressToText(std::uint32_t ip);
// Parses dotted IPv4 text after trimming blanks; false for anything else.
bool ParseAddress(const std::string& text, std::uint32_t& ip);

enum class TReceiveResult
{
    Datagram,  // one datagram was read
    Nothing,   // the wait ended (time limit or Wake) without one
    Error,     // the socket failed; the receiver should stop
};

// A bound UDP socket that receives. Receive may be called by one thread
// while another calls Wake.
class IUdpSocket
{
public:
    virtual ~IUdpSocket() = default;
    // Waits up to timeoutMs (-1: without limit) for one datagram, reads at
    // most capacity bytes of it. On Error, error() tells why.
    virtual TReceiveResult Receive(void* buffer, size_t capacity, size_t& size, SNetAddress& from,
                                   int timeoutMs) = 0;
    // Makes a waiting Receive return at once (and the next one too).
    virtual void Wake() = 0;
    virtual const std::string& Error() const = 0;
};

// Opens receiving sockets and sends datagrams through one persistent send
// socket.
class IUdpTransport
{
public:
    virtual ~IUdpTransport() = default;
    // Binds a socket at ip:port (reuse lets several sockets share a port, as
    // the discovery listeners of one machine do). Null with error on failure.
    virtual std::unique_ptr<IUdpSocket> Bind(std::uint32_t ip, std::uint16_t port, bool reuse,
                                             std::string& error) = 0;
    // Sends one datagram; broadcast allows a broadcast address. False with
    // error when it was not sent whole.
    virtual bool Send(const void* data, size_t size, const SNetAddress& to, bool broadcast,
                      std::string& error) = 0;
};

// POSIX sockets. Sends leave from sourceIp (any: the system's choice).
std::unique_ptr<IUdpTransport> CreateSocketTransport(std::uint32_t sourceIp = AnyAddress);
}
