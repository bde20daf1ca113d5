// A WebSocket client just large enough to talk to obs-websocket in a test:
// the opening handshake on a TCP connection to 127.0.0.1, text messages out
// (masked, as a client must send them) and in (fragments joined, pings
// answered).
#pragma once

#include <string>

class WebSocketClient
{
public:
    WebSocketClient() = default;
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Connects to 127.0.0.1:port and asks for the subprotocol. False with
    // error set when the server is not there or refuses.
    bool open(int port, const std::string& subprotocol, std::string& error);
    bool send(const std::string& text);
    // The next text message; false when the connection ends or timeoutMs
    // pass (-1: however long it takes, until the peer answers or ends).
    bool receive(std::string& text, int timeoutMs);
    void close();

private:
    bool sendFrame(int opcode, const std::string& payload);
    bool readExactly(void* into, std::size_t size, int timeoutMs);

    int socketFd = -1;
};
