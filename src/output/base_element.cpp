#include "output/base_element.h"

#include "driver/console.h"
#include "driver/input_file.h"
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
    {
        // Closed before the output is opened: the buffer slot goes to the output file next.
        const InputFile file = openInputFile(name, "Cannot open file");
        attachFileBuffer(file.get(), 0);
        readVolMesh(file.get(), baseElement, name.c_str());
    }
    // Nothing to place: the run would draw nothing and still look like a success.
    if (baseElement.baseFaceCount == 0) {
        fatalError("Mesh file [%s] holds no faces", name.c_str());
    }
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
