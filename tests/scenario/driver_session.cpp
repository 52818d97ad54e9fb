/*
 * Starts the strike executable on a fresh temporary user folder with its stdin and stdout on
 * pipes, then trades JSON lines with it. The constructor leaves the parent holding one write end
 * and one read end; sendLine() writes a line and blocks until a whole answer line has arrived, and
 * call() turns an answer that is not ok into an exception. The destructor ends the child through
 * finish() before it deletes the folder.
 */
#include "driver_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

DriverSession::DriverSession(std::vector<std::string> extraArgs) {
    char tmpl[] = "/tmp/vs-scenario-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    userDir_ = tmpl;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> args = {VS_STRIKE_EXE, "--headless", "--driver", "--seed", "1", "--user-dir", userDir_};
    // These go last so that a repeated option overrides the default above, as a test's own --seed
    // or --user-dir does.
    for (auto& a : extraArgs) args.push_back(a);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // If the child kept this write end, it would never see end of input when finish() closes the
    // parent's.
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    // With this copy closed, read() returns 0 once the child is gone instead of blocking forever.
    close(out[1]);
    if (rc != 0) throw std::runtime_error("could not start strike");
    pid_ = pid;
    toChild_ = in[1];
    fromChild_ = out[0];
}

DriverSession::~DriverSession() {
    finish();
    std::error_code ec;
    std::filesystem::remove_all(userDir_, ec);
}

nlohmann::json DriverSession::sendLine(const std::string& line) {
    std::string l = line + "\n";
    if (write(toChild_, l.data(), l.size()) != static_cast<ssize_t>(l.size()))
        throw std::runtime_error("write to strike failed");
    for (;;) {
        size_t nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string answer = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return nlohmann::json::parse(answer);
        }
        char chunk[4096];
        ssize_t n = read(fromChild_, chunk, sizeof chunk);
        if (n <= 0) throw std::runtime_error("strike closed its output");
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

nlohmann::json DriverSession::call(const std::string& cmd, nlohmann::json args) {
    args["cmd"] = cmd;
    nlohmann::json a = request(args);
    if (!a.value("ok", false)) throw std::runtime_error(cmd + " failed: " + a.value("error", std::string("?")));
    return a["result"];
}

int DriverSession::finish() {
    // A second call, such as the destructor's after a test's own, returns 0 and not the earlier
    // status.
    if (pid_ < 0) return 0;
    close(toChild_);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(fromChild_);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
