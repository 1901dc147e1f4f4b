#include "output/base_element.h"

#include "driver/console.h"
#include "driver/run_settings.h"
#include "output/binary_io.h"
#include "output/output_files.h"
#include "output/vol_format.h"

#include <cmath>
#include <cstdio>

namespace arborist {

BaseElement baseElement;

void resetBaseElement() {
    baseElement.baseVertexCount = 0;
    baseElement.baseFaceCount = 0;
}

void loadBaseElement() {
    if (writesSceneElements(outputState.format)) {
        return;
    }
    std::string& name = runSettings.baseElementName;
    name += ".vol";
    std::FILE* stream = std::fopen(name.c_str(), "rb");
    if (stream == nullptr) {
        fatalError("Cannot open file [%s]", name.c_str());
    }
    attachFileBuffer(stream, 0);
    try {
        readVolMesh(stream, baseElement, name.c_str());
    } catch (...) {
        std::fclose(stream);  // the buffer slot goes to the output file next
        throw;
    }
    std::fclose(stream);
}

float planarAngle(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    float angle;
    if (dx == 0.0f) {
        angle = dy < 0.0f ? -1.570796f : 1.570796f;
    } else {
        angle = static_cast<float>(std::atan(dy / dx));
        if (dx < 0.0f) {
            angle = dy < 0.0f ? angle - 3.141592f : angle + 3.141592f;
        }
    }
    if (std::fabs(angle) < 0.0001f) {
        angle = 0.0f;
    }
    if (angle < 0.0f) {
        angle += 6.283185f;
    } else if (angle > 6.283185f) {
        angle -= 6.283185f;
    }
    return angle;
}

}  // namespace arborist
