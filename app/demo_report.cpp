/*
 * Builds one readable line from a JSON battle summary by joining small text helpers for the
 * outcome, the clock and counted nouns. Each figure is read with a default, so a summary without
 * stars, as after a battle cut short, still gives a full line with "0 stars".
 */
#include "app/demo_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {
namespace {

std::string outcomeText(const std::string& outcome) {
    if (outcome == "win") return "won";
    if (outcome == "loss") return "lost";
    if (outcome == "timeout") return "out of time";
    if (outcome == "stopped") return "stopped";
    if (outcome == "stalled") return "stalled";
    return outcome.empty() ? "unfinished" : outcome;
}

std::string clockText(double seconds) {
    // Rounding comes before the split into minutes and seconds, so 59.6 prints as 1:00 and not as
    // 0:60. Negative times count as zero.
    const long total = std::lround(std::max(seconds, 0.0));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", total / 60, total % 60);
    return buf;
}

std::string plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string demoLine(const nlohmann::ordered_json& s) {
    std::string line = "Level " + std::to_string(s.value("level", 0)) + ": " +
                       outcomeText(s.value("outcome", std::string())) + ", " +
                       std::to_string(s.value("kills", 0)) + "/" + std::to_string(s.value("enemyNumAll", 0)) +
                       " kills, " + clockText(s.value("gameTime", 0.0)) + ", " +
                       plural(s.value("stars", 0), "star", "stars");
    if (const int revives = s.value("revives", 0); revives > 0) line += ", " + plural(revives, "revive", "revives");
    return line;
}

}  // namespace app
