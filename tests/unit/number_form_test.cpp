#include "common/number_form.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    long double value;
    NumberKind kind;
    const char* printed;
};

TEST(NumberForm, PrintsTheDocumentedForms) {
    const Case cases[] = {
        {0, NumberKind::single, " 0 "},
        {320, NumberKind::single, " 320 "},
        {-5, NumberKind::single, "-5 "},
        {0.5, NumberKind::single, " .5 "},
        {1.5, NumberKind::single, " 1.5 "},
        {123.456L, NumberKind::single, " 123.456 "},
        {0.0001L, NumberKind::single, " .0001 "},
        {0.00012345L, NumberKind::single, " 1.2345E-04 "},
        {0.0000001L, NumberKind::single, " .0000001 "},
        {0.00000015L, NumberKind::single, " 1.5E-07 "},
        {9999999, NumberKind::single, " 9999999 "},
        {10000000, NumberKind::single, " 1E+07 "},
        {16777216, NumberKind::single, " 1.677722E+07 "},
        {50, NumberKind::double_precision, " 50 "},
        {100, NumberKind::double_precision, " 100 "},
        {100.0L / 3.0L, NumberKind::double_precision, " 33.33333333333334 "},
        {1E16L, NumberKind::double_precision, " 1D+16 "},
        {1E300L, NumberKind::double_precision, " 1D+300 "},
        {12345, NumberKind::integer32, " 12345 "},
        {-1, NumberKind::integer32, "-1 "},
        {-2147483648.0L, NumberKind::integer32, "-2147483648 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_number(c.value, c.kind), c.printed) << static_cast<double>(c.value);
    }
}

}  // namespace
