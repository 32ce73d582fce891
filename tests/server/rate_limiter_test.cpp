// Token buckets: a burst goes, then requests wait for their token, each key on its own.

#include "rate_limiter.h"

#include <gtest/gtest.h>

namespace {

TEST(RateLimiter, ABurstGoesThenEachRequestWaitsForItsToken) {
    server::RateLimiter limiter(60, 3);  // one a second, three at once
    for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.take("ada", 0), 0) << i;
    EXPECT_EQ(limiter.take("ada", 0), 1);
    EXPECT_EQ(limiter.take("bo", 0), 0);  // another key has its own bucket
    EXPECT_EQ(limiter.take("ada", 400), 1);
    EXPECT_EQ(limiter.take("ada", 1000), 0);
    EXPECT_EQ(limiter.take("ada", 1000), 1);
    // A long pause refills to the burst, no further.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.take("ada", 100000), 0) << i;
    EXPECT_EQ(limiter.take("ada", 100000), 1);
}

TEST(RateLimiter, ManyKeysForgetTheFullBucketsButNotTheEmptyOnes) {
    server::RateLimiter limiter(1, 1);  // one a minute
    EXPECT_EQ(limiter.take("ada", 0), 0);
    for (int i = 0; i < 100000; ++i) limiter.take("k" + std::to_string(i), i / 100);
    EXPECT_GT(limiter.take("ada", 1000), 0);
    // A minute on, every bucket is full again and a sweep may drop it: all may go.
    EXPECT_EQ(limiter.take("ada", 70000), 0);
    EXPECT_EQ(limiter.take("k1", 70000), 0);
}

}  // namespace
