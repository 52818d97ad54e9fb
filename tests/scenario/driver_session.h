#pragma once
// Runs `strike --headless --driver` as a child process and talks to it
// through pipes, one JSON line each way, as a tester's script would.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class DriverSession {
public:
    explicit DriverSession(std::vector<std::string> extraArgs = {});
    ~DriverSession();
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    // Sends one raw line and returns the answer line parsed.
    nlohmann::json sendLine(const std::string& line);
    // Sends a request and returns the whole answer.
    nlohmann::json request(const nlohmann::json& req) { return sendLine(req.dump()); }
    // Sends a request that must succeed and returns its result.
    nlohmann::json call(const std::string& cmd, nlohmann::json args = nlohmann::json::object());
    // Closes stdin and waits; returns the exit status.
    int finish();
    const std::string& userDir() const { return userDir_; }

private:
    int toChild_ = -1;
    int fromChild_ = -1;
    int pid_ = -1;
    std::string buffer_;
    std::string userDir_;
};
