#pragma once
// The right-to-left helper: labels draw their text left to right in the order
// given, so Persian (and Arabic or Hebrew) text is turned into display order with
// Arabic presentation forms before it reaches a label.
#include <string>

namespace eng::text {

// Logical-order UTF-8 → display order, line by line ('\n' separated). A line
// with a right-to-left letter is laid out as a right-to-left paragraph: letters
// take their joined presentation forms (lam-alef as one ligature), the order is
// reversed, and left-to-right pieces inside (digits, Latin words) keep their own
// order. Lines without right-to-left letters come back unchanged. Invalid UTF-8
// becomes U+FFFD; bidi control marks and the fillers left after ligatures are
// removed from the result.
std::string rtlToDisplay(const std::string& logicalUtf8);

// True when `utf8` holds a strong right-to-left letter (Arabic script, Hebrew…).
bool containsRtl(const std::string& utf8);

}  // namespace eng::text
