#include "BlockText.h"

#include <gtest/gtest.h>

#include <string>

TEST(BlockText, OnlyACountThatTheCharactersHoldIsDecodable)
{
    using namespace std::string_literals;
    const struct
    {
        std::string text;
        bool decodable;
    } cases[] = {
        {"3.AbC+", true},                   // three bytes, four characters
        {"4.AbC+.", false},                 // four bytes need six
        {"4.AbC+.z", true},                 //
        {"0.", true},                       // an empty block
        {"3.AbC+\0-1.x"s, true},            // the text ends at its zero byte
        {"-1.AbC+", false},                 // negative
        {"4294967295.AbC+", false},         // 2^32 - 1
        {"2147483648.AbC+", false},         // 2 GB
        {"2000000000.AbC+", false},         // fits an int, but not the text
        {".AbC+", false},                   // no count
        {"AbC+", false},                    // no dot
        {"", false},                        //
        {"3.AbC", false},                   // cut short
        {"3.AbC+A", false},                 // characters beyond the count
        {"3.Ab C+", false},                 // not of the alphabet
        {"3.Ab/C", false},                  //
        {"+3.AbC+", false},                 // only digits count
        {" 3.AbC+", false},                 //
        {"0000000000003.AbC+", true},       // leading zeros are digits too
        {"99999999999999999999999.", false} // would overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDecodableBlockText(c.text), c.decodable) << c.text;
}
