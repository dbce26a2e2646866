// Count texts: the form for one and the form for every other count, and texts of one form.
#include "localize/count_text.h"

#include <gtest/gtest.h>

namespace {

using localize::CountText;

TEST(CountTextTest, OneTakesTheFirstFormAndEveryOtherCountTheSecond) {
    struct Case {
        const char* text;
        long long n;
        const char* shown;
    };
    const Case cases[] = {
        {"Sign in once|Sign in {0} times", 1, "Sign in once"},
        {"Sign in once|Sign in {0} times", 2, "Sign in 2 times"},
        {"Sign in once|Sign in {0} times", 0, "Sign in 0 times"},
        {"Make {0} bomb|Make {0} bombs", 1, "Make 1 bomb"},
        {"签到{0}次", 1, "签到1次"},  // one form serves every count
        {"签到{0}次", 7, "签到7次"},
        {"", 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CountText::Format(c.text, c.n), c.shown) << c.text << " " << c.n;
}

}  // namespace
