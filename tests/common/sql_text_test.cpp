/*
 * Checks the two SQL text helpers. NUQ_SqlSafeText replaces each apostrophe with '.', and each
 * double quote and line-break character with a blank. NUQ_QuoteSql wraps the text in apostrophes
 * and doubles every apostrophe inside it.
 */
#include "tessaly/common/sql_text.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlText, SafeTextReplacesQuotesAndLineBreaksInPlace)
{
    const std::pair<const char *, const char *> cases[] = {
        {"O'Hare", "O.Hare"}, {"say \"hi\"", "say  hi "}, {"a\r\nb", "a  b"}, {"", ""}};
    for (const auto &[text, safe] : cases)
        EXPECT_EQ(NUQ_SqlSafeText(text), safe) << text;
}

TEST(SqlText, QuoteDoublesEveryApostrophe)
{
    const std::pair<const char *, const char *> cases[] = {{"CA", "'CA'"},
                                                           {"O'Hare", "'O''Hare'"},
                                                           {"'", "''''"},
                                                           {"", "''"},
                                                           {"x' or '1'='1", "'x'' or ''1''=''1'"}};
    // In the last case every inner apostrophe is doubled, so the whole text stays a single
    // literal.
    for (const auto &[text, quoted] : cases)
        EXPECT_EQ(NUQ_QuoteSql(text), quoted) << text;
}

} // namespace
