// Shader texts are carried scrambled and restored just before use.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

juce::String restoreText(const std::uint8_t* block, std::int32_t length, const std::vector<std::uint8_t>& key);
