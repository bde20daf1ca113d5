#include "ShapeCapture.h"

#include "Plugin.h"

// Placeholder until capture lands.
void ShapeCapture::sampleSize(FFUInt32, FFUInt32, float, int& sw, int& sh) { sw = sh = 0; }
void ShapeCapture::renderSample(Plugin&, const ProcessOpenGLStruct*, float, float) {}
void ShapeCapture::traceShapes(GLuint, bool) {}
void ShapeCapture::traceImage(const std::uint8_t*, int, int, bool) {}
void ShapeCapture::appendContour(juce::Path&, const std::vector<cv::Point>&) const {}
void ShapeCapture::finishPath(juce::Path&) {}
void ShapeCapture::release() { sampleTarget.release(); }
