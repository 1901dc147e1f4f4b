#include "driver/working_buffers.h"

#include "driver/run.h"
#include "driver/run_settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace arborist {
namespace {

// Small and large string sizes take different allocations; both give zero-filled buffers
// of the whole size and its slack, which a second run in the process gets afresh.
TEST(WorkingBuffers, EveryStringSizeGivesZeroFilledBuffersWithTheirSlack) {
    for (const int64_t kilobytes : {1, 2048, 8192, 40000}) {
        for (int run = 0; run < 2; ++run) {
            resetProcessState();
            runSettings.stringSize = kilobytes * 1024;
            allocateWorkingBuffers();
            const auto size = static_cast<std::size_t>(runSettings.stringSize);
            for (char* buffer : {workingBuffers.lString, workingBuffers.rewriteBuffer}) {
                ASSERT_NE(buffer, nullptr);
                for (const std::size_t at : {std::size_t{0}, size / 2, size - 1, size + kStringSlack - 1}) {
                    EXPECT_EQ(buffer[at], '\0') << kilobytes << " KB at " << at;
                }
                std::memset(buffer, 'F', size + kStringSlack);
            }
        }
    }
    resetProcessState();
}

}  // namespace
}  // namespace arborist
