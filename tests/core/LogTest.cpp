/*
 * A capture placed over a lambda sink takes what is logged in its scope, and leaving the scope
 * hands logging back to the lambda.
 */
#include <gtest/gtest.h>

#include "runtime/core/Log.h"

using namespace kest;

TEST(Log, CaptureSeesExactMessagesAndRestoresPreviousSink) {
    std::vector<std::string> outer;
    auto previous = Log::SetSink([&](LogLevel, std::string_view m) { outer.emplace_back(m); });
    {
        LogCapture capture;
        Log::Warning(Str("Couldn't find the requested event: \"", "x", "\""));
        Log::Error("boom");
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Couldn't find the requested event: \"x\""));
        EXPECT_FALSE(capture.Contains(LogLevel::Info, "boom"));
        EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
    }
    Log::Info("after");
    // Done before the checks below: the lambda refers to the local vector.
    Log::SetSink(std::move(previous));
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0], "after");
}
