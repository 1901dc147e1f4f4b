// The process-wide settings of one run: what the options chose, what the ls file or
// the growth model set, and the turtle's live values, which it changes while it walks.
#pragma once

#include <cstdint>
#include <string>

namespace arborist {

constexpr int64_t kDefaultStringSize = 2097152;
constexpr int kDefaultPictureSize = 800;

struct RunSettings {
    float minThickness = 0.0f;
    int32_t polygonLimit = 500000;
    bool tildeAmountGiven = false;
    float tildeAmount = 0.0f;
    bool tAmountGiven = false;
    float tAmount = 0.0f;
    int64_t stringSize = kDefaultStringSize;
    bool baseElementEnabled = false;
    std::string baseElementName;
    bool linkBaseElements = false;
    bool dxfPolyfaceOutput = false;
    bool dxf3dFaceOutput = false;
    bool rawOutput = false;
    bool vrmlOutput = false;
    bool swcOutput = false;
    bool povMultiBlobOutput = false;
    bool blbOutput = false;
    bool povBlobOutput = false;
    bool povObjectOutput = false;
    bool povIncludeFiles = false;
    bool outputPathGiven = false;  // -o
    std::string outputPath;
    int pictureWidth = kDefaultPictureSize;  // -W, for -o NAME.png
    int pictureHeight = kDefaultPictureSize;
    bool seedGiven = false;
    float seed = 0.0f;
    int16_t generationCount = 0;
    float depthFraction = 0.0f;
    bool fractionalGeneration = false;
    float angle = 0.0f;
    float thickness = 0.0f;
    float segmentLength = 0.0f;
    float halfSegmentLength = 0.0f;
    float somaDiameter = 0.0f;
};
extern RunSettings runSettings;

}  // namespace arborist
