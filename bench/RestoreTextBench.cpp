// Restoring the stored shader texts: the two of the main program (done by
// every instance's constructor, the prototype's too) and the three of the
// particle program (every InitGL).
#include "ScrambledText.h"
#include "ShaderBlocks.h"
#include "ShaderKey.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_RestoreText(benchmark::State& state)
{
    struct Block
    {
        const std::uint8_t* bytes;
        std::int32_t length;
        const std::vector<std::uint8_t>& key;
    };
    const Block blocks[] = {
        {shaderblocks::mainVertex, shaderblocks::mainVertexLength, shaderkey::keyA()},
        {shaderblocks::mainFragment, shaderblocks::mainFragmentLength, shaderkey::keyA()},
        {shaderblocks::particleVertex, shaderblocks::particleVertexLength, shaderkey::keyB()},
        {shaderblocks::particleGeometry, shaderblocks::particleGeometryLength, shaderkey::keyB()},
        {shaderblocks::particleFragment, shaderblocks::particleFragmentLength, shaderkey::keyB()},
    };
    std::int64_t bytes = 0;
    for (auto _ : state)
        for (const auto& block : blocks)
        {
            const juce::String text = restoreText(block.bytes, block.length, block.key);
            benchmark::DoNotOptimize(text.getCharPointer().getAddress());
            bytes += block.length;
        }
    state.SetBytesProcessed(bytes);
}
} // namespace

BENCHMARK(BM_RestoreText)->Unit(benchmark::kMicrosecond);
