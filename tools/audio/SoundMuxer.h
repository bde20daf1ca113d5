// Puts a sound beside the picture of a video file that is already written
// (OpenCV's writer makes pictures only): the video's packets are copied as
// they are, the sound is encoded (AAC in MP4 and MOV, whose edit list
// hides the encoder's delay; FLAC in Matroska; 16-bit PCM in AVI) and both
// go into a new file of the same name and container,
// interleaved by time. Every channel of the sound is kept. The sound is cut to the video's length; both start at
// time 0. Encoding is bit-exact and single-threaded, so the same inputs give
// the same file.
#pragma once

#include <string>
#include <vector>

class SoundMuxer
{
public:
    // interleaved: float samples of channels channels at rate (frame i's
    // channel c at i * channels + c); seconds: the video's length. False
    // with error set when the video cannot be read or the result cannot be
    // written; the video is then left as it was.
    static bool addSound(const std::string& videoPath, const std::vector<float>& interleaved, int channels, int rate,
                         double seconds, std::string& error);
};
