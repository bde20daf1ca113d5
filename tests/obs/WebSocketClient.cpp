/*
 * Implements a WebSocket client over a blocking TCP socket to the loopback address. open connects
 * and performs the HTTP upgrade; send and receive then exchange frames. sendFrame builds masked
 * frames, and readExactly gathers the fixed-size reads the frame parser needs. socketFd is -1
 * whenever no connection is open, and close restores that.
 */
#include "WebSocketClient.h"

#include "Base64.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <vector>

WebSocketClient::~WebSocketClient()
{
    close();
}

bool WebSocketClient::open(int port, const std::string& subprotocol, std::string& error)
{
    // Any earlier connection is closed first, so the object can be reopened.
    close();
    socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed socket() and a failed connect() end the same way; close ignores -1.
    if (socketFd < 0 || connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        error = "nothing listens on 127.0.0.1:" + std::to_string(port);
        close();
        return false;
    }
    std::random_device random;
    std::vector<unsigned char> nonce(16);
    for (auto& byte : nonce)
        byte = static_cast<unsigned char>(random());
    const std::string request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + Base64::encode(nonce) +
        "\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: " + subprotocol + "\r\n\r\n";
    if (::send(socketFd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
    {
        error = "the handshake could not be sent";
        close();
        return false;
    }
    std::string answer;
    char c = 0;
    // The reply is read one byte at a time up to the blank line, so no byte after the headers is
    // consumed. It waits without limit.
    while (answer.find("\r\n\r\n") == std::string::npos && readExactly(&c, 1, -1))
        answer += c;
    // The status line must begin with HTTP/1.1 101. The error quotes that line up to its first CR.
    if (answer.rfind("HTTP/1.1 101", 0) != 0)
    {
        error = "the server refused the WebSocket handshake: " + answer.substr(0, answer.find('\r'));
        close();
        return false;
    }
    return true;
}

bool WebSocketClient::readExactly(void* into, std::size_t size, int timeoutMs)
{
    auto* bytes = static_cast<unsigned char*>(into);
    std::size_t got = 0;
    while (got < size)
    {
        pollfd waiting{socketFd, POLLIN, 0};
        // The timeout applies to each wait, not the whole read. A timeout, an error or a closed
        // peer (recv returning 0) all give false.
        if (poll(&waiting, 1, timeoutMs) <= 0)
            return false;
        const ssize_t n = recv(socketFd, bytes + got, size - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool WebSocketClient::sendFrame(int opcode, const std::string& payload)
{
    std::vector<unsigned char> frame;
    frame.push_back(static_cast<unsigned char>(0x80 | opcode));
    const std::uint64_t length = payload.size();
    // Lengths under 126 fit in the second byte. Up to 65535 take 126 and two big-endian bytes: 300
    // gives 0xFE 0x01 0x2C. Larger lengths take 127 and eight bytes. The 0x80 bit marks the
    // payload as masked.
    if (length < 126)
        frame.push_back(static_cast<unsigned char>(0x80 | length));
    else if (length < 65536)
    {
        frame.push_back(0x80 | 126);
        frame.push_back(static_cast<unsigned char>(length >> 8));
        frame.push_back(static_cast<unsigned char>(length));
    }
    else
    {
        frame.push_back(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<unsigned char>(length >> shift));
    }
    std::random_device random;
    unsigned char mask[4];
    for (auto& byte : mask)
        byte = static_cast<unsigned char>(random());
    frame.insert(frame.end(), mask, mask + 4);
    for (std::size_t i = 0; i < payload.size(); ++i)
        frame.push_back(static_cast<unsigned char>(payload[i]) ^ mask[i % 4]);
    // MSG_NOSIGNAL turns a closed peer into an error rather than SIGPIPE. A partial send counts as
    // failure.
    return ::send(socketFd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
}

bool WebSocketClient::send(const std::string& text)
{
    return socketFd >= 0 && sendFrame(0x1, text);
}

bool WebSocketClient::receive(std::string& text, int timeoutMs)
{
    text.clear();
    while (socketFd >= 0)
    {
        unsigned char head[2];
        if (!readExactly(head, 2, timeoutMs))
            return false;
        const int opcode = head[0] & 0x0f;
        // No mask key is read after the length; server frames are taken as unmasked.
        std::uint64_t length = head[1] & 0x7f;
        if (length >= 126)
        {
            unsigned char extended[8];
            const std::size_t bytes = length == 126 ? 2 : 8;
            if (!readExactly(extended, bytes, timeoutMs))
                return false;
            length = 0;
            for (std::size_t k = 0; k < bytes; ++k)
                length = length << 8 | extended[k];
        }
        std::string payload(length, '\0');
        if (length > 0 && !readExactly(payload.data(), length, timeoutMs))
            return false;
        // A close frame ends with false and gets no reply.
        if (opcode == 0x8)
            return false;
        if (opcode == 0x9)
        {
            // A ping is answered with a pong carrying the same payload, and reading goes on.
            sendFrame(0xA, payload);
            continue;
        }
        if (opcode == 0x1 || opcode == 0x0)
            text += payload;
        // Text and continuation frames are joined until one has FIN set. Frames with other opcodes
        // are read and skipped.
        if ((head[0] & 0x80) != 0 && (opcode == 0x1 || opcode == 0x0))
            return true;
    }
    return false;
}

void WebSocketClient::close()
{
    if (socketFd >= 0)
        ::close(socketFd);
    socketFd = -1;
}
