/*
 * Brings navigation build settings into usable ranges, names path statuses and measures paths.
 * Sanitizing works on a copy: the floats go through one clamping helper that appends each change
 * to a shared report, then the integers are checked inline. The report ends in the caller's string
 * or in the log, and nothing is written when it is empty.
 */
#include "engine/nav/nav_types.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace eng {
namespace {

bool finite(float v) {
    return std::isfinite(v);
}

// Keeps `v` within [lo, hi]; a non-finite value takes `fallback`. Reports what it changed.
void fix(float& v, float lo, float hi, float fallback, const char* name, std::string& report) {
    float before = v;
    // Tested first because NaN fails both range comparisons and would slip through. Infinity also
    // takes the fallback, not the nearer limit: an infinite cellSize becomes 0.3, while 9 becomes
    // 5.
    if (!finite(v))
        v = fallback;
    else if (v < lo)
        v = lo;
    else if (v > hi)
        v = hi;
    if (v != before || !finite(before)) report += std::string(" ") + name + "=" + std::to_string(v);
}

}  // namespace

NavBuildSettings NavBuildSettings::sanitized(std::string* problems) const {
    NavBuildSettings s = *this;
    std::string report;
    fix(s.cellSize, 0.05f, 5.0f, 0.3f, "cellSize", report);
    fix(s.cellHeight, 0.02f, 5.0f, 0.1f, "cellHeight", report);
    fix(s.agentRadius, 0.0f, 50.0f, 0.4f, "agentRadius", report);
    // The lower limit is the cellHeight corrected above, so that line must run first: with
    // cellHeight 3, a height of 1.8 is raised to 3.
    fix(s.agentHeight, s.cellHeight, 100.0f, 1.8f, "agentHeight", report);
    fix(s.maxSlope, 0.0f, 89.9f, 45.0f, "maxSlope", report);
    fix(s.stepHeight, 0.0f, 100.0f, 0.4f, "stepHeight", report);
    fix(s.minRegionArea, 0.0f, 1e6f, 2.0f, "minRegionArea", report);
    fix(s.mergeRegionArea, 0.0f, 1e6f, 20.0f, "mergeRegionArea", report);
    fix(s.maxEdgeLength, 0.0f, 1e4f, 12.0f, "maxEdgeLength", report);
    fix(s.maxSimplificationError, 0.1f, 10.0f, 1.3f, "maxSimplificationError", report);
    fix(s.detailSampleDistance, 0.0f, 100.0f, 6.0f, "detailSampleDistance", report);
    fix(s.detailSampleMaxError, 0.0f, 100.0f, 1.0f, "detailSampleMaxError", report);
    fix(s.searchExtents.x, 0.01f, 1e4f, 1.0f, "searchExtents.x", report);
    fix(s.searchExtents.y, 0.01f, 1e4f, 2.0f, "searchExtents.y", report);
    fix(s.searchExtents.z, 0.01f, 1e4f, 1.0f, "searchExtents.z", report);
    // Zero is kept because it means a single tile; -5 becomes 0, but 5 becomes 16.
    if (s.tileSize < 0) {
        s.tileSize = 0;
        report += " tileSize=0";
    } else if (s.tileSize > 0 && s.tileSize < 16) {
        s.tileSize = 16;
        report += " tileSize=16";
    } else if (s.tileSize > 1024) {
        s.tileSize = 1024;
        report += " tileSize=1024";
    }
    if (s.buildThreads < 1 || s.buildThreads > 16) {
        s.buildThreads = s.buildThreads < 1 ? 1 : 16;
        report += " buildThreads=" + std::to_string(s.buildThreads);
    }
    if (!report.empty()) {
        if (problems)
            *problems += "navigation build settings out of range, using" + report;
        else
            log::warning("navigation build settings out of range, using", report);
    }
    return s;
}

const char* toString(NavPathStatus status) {
    switch (status) {
        case NavPathStatus::Complete:
            return "Complete";
        case NavPathStatus::Partial:
            return "Partial";
        case NavPathStatus::Invalid:
            return "Invalid";
    }
    return "Invalid";
}

float NavMeshPath::length() const {
    float sum = 0;
    // Starting at 1 makes an empty or one-corner path measure 0.
    for (size_t i = 1; i < corners.size(); ++i) sum += Vector3::distance(corners[i - 1], corners[i]);
    return sum;
}

}  // namespace eng
