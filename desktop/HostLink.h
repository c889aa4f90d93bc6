#pragma once
// The runner's side of the host stand-in: configuring it, telling it the frame, and delivering
// scripted host callbacks. With the JVM they go through the Java classes; without it a callback
// calls the game's exported native symbol directly, from a thread of its own.
#include <string>
#include <vector>

namespace desktop {

class HostLink {
public:
    // Uses the JVM when eng::getJavaVM() has one.
    HostLink();
    ~HostLink();
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    [[nodiscard]] bool usesJvm() const { return _configClass != nullptr; }

    // Opens the host log and sets the answers. Without the JVM the log is created empty (no call
    // can reach the host) and the answers go unused. False with `error` on failure.
    bool configure(const std::string& logPath, const std::vector<std::string>& answers, std::string& error);
    void setFrame(long frame);
    // Closes the host log at the end of the run. False with `error` when a line could not be
    // written to it (a full disk, a device that refuses).
    bool finish(std::string& error);
    // Delivers METHOD (ARG) from a host thread and waits for it. False with `error` when the
    // callback is unknown or the game has no such native.
    bool deliver(const std::string& method, const std::string& arg, std::string& error);

private:
    bool deliverDirect(const std::string& method, const std::string& arg, std::string& error);

    void* _configClass = nullptr;     // global jclass refs
    void* _callbacksClass = nullptr;
    void* _setFrame = nullptr;        // jmethodID
};

}  // namespace desktop
