// Text drawing fills font caches that last as long as the process. A test
// program that draws text includes this once; the caches are emptied after
// every test has run, so the leak checker reports only leaks of ours.
#pragma once

#include "platform/Picture.h"

#include <gtest/gtest.h>

class TReleaseTextCaches final : public testing::Environment {
public:
    void TearDown() override { ReleaseTextCaches(); }
};

[[maybe_unused]] inline testing::Environment* const ReleaseTextCachesAtExit =
    testing::AddGlobalTestEnvironment(new TReleaseTextCaches);
