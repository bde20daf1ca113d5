// Base64 as WebSockets (the handshake's key) and obs-websocket (screenshots
// as data URLs) use it.
#pragma once

#include <string>
#include <vector>

class Base64
{
public:
    static std::string encode(const std::vector<unsigned char>& bytes);
    // Stops at the first character outside the alphabet (the padding).
    static std::vector<unsigned char> decode(const std::string& text);
};
