#pragma once
// The automation driver: one JSON request per line in, one JSON answer per
// line out. See docs/driver.md for the protocol.
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

namespace eng {
class Engine;
}

namespace app {

class Driver {
public:
    Driver(eng::Engine& engine, float frameDt) : engine_(engine), dt_(frameDt) {}

    // Handles one request line and returns the answer (never throws).
    nlohmann::json handleLine(const std::string& line);
    // Reads requests until end of input or "quit"; returns the exit code.
    int serve(std::istream& in, std::ostream& out);
    bool quit() const { return quit_; }
    // The answer as one line of valid UTF-8 JSON (never throws).
    static std::string answerText(const nlohmann::json& answer);

private:
    nlohmann::json dispatch(const std::string& cmd, const nlohmann::json& req);

    eng::Engine& engine_;
    float dt_;
    bool quit_ = false;
};

}  // namespace app
