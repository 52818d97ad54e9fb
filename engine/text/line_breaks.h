#pragma once
// Where a line of text may wrap: after a run of spaces (the spaces are dropped
// at the break) and between Chinese or Japanese characters, except before
// closing punctuation and after opening punctuation. Korean and the other
// scripts wrap at spaces only.
#include <cstddef>
#include <string_view>
#include <vector>

namespace eng::text {

struct LineBreak {
    size_t lineEnd = 0;    // the line before the break ends here (bytes, exclusive)
    size_t nextStart = 0;  // the next line starts here
};

// Breaks in increasing order; never one at the very start of the text.
std::vector<LineBreak> findLineBreaks(std::string_view text);

bool isBreakingSpace(char32_t cp);
bool isCjkIdeographic(char32_t cp);

}  // namespace eng::text
