/*
 * Checks nestingStaysWithin against how JUCE's parser nests elements. Tags inside the declaration,
 * comments, CDATA or quoted attribute values add no depth, and text after the first top-level
 * element is not counted. A processing instruction inside an element, or an unquoted attribute,
 * fails even at depth 5.
 */
#include "MarkupNesting.h"

#include <gtest/gtest.h>

#include <tuple>

TEST(MarkupNesting, CountsOnlyTheElementsJucesParserWouldNest)
{
    const std::tuple<const char*, int, bool> cases[] = {
        {"<a/>", 1, true},
        {"<a><b/></a>", 1, false},
        {"<a><b/></a>", 2, true},
        {"<?xml version=\"1.0\"?><!-- <x><y> --><a><b/></a>", 2, true},
        {"<a><!-- <b><c> --></a>", 1, true},
        {"<a><![CDATA[<b><c>]]></a>", 1, true},
        {"<a x='>' y=\"<b>\"><b/></a>", 2, true},
        {"<a x='>' y=\"<b>\"><b/></a>", 1, false},
        {"<a/><b><c><d>", 1, true},
        {"<a><?pi?></a>", 5, false},
        {"<a b=c/>", 5, false},
    };
    for (const auto& [text, depth, within] : cases)
        EXPECT_EQ(nestingStaysWithin(text, depth), within) << text << " within " << depth;
}
