// RunSession: what a run adds around the frame loop of a host (a recording, a replay, a script). The
// host asks the session for the input source (given the one it would use), tells it when the game has
// booted, lets it set the number of frames and stop the run after any frame, and hands it the exit
// code at the end. Hosts call it in this order: Input, Booted, then per frame AfterFrame, then Finish.
// A host without a session runs as before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "runtime/engine/Engine.h"
#include "runtime/input/InputSource.h"

namespace kest {

// Writes the current frame as a PNG; false (logged) when it could not. Null on a host without GL.
using ScreenshotWriter = std::function<bool(const std::filesystem::path&)>;

class RunSession {
public:
    virtual ~RunSession() = default;
    virtual std::unique_ptr<InputSource> Input(std::unique_ptr<InputSource> hostInput) = 0;
    // False: the run cannot go on (the reason logged); Finish still gets the engine.
    virtual bool Booted(Engine& rt) = 0;
    // The frames to run, or -1 to let the host decide.
    virtual int64_t Frames() const { return -1; }
    // True: the run goes on until AfterFrame answers false (or the --frames the user gave).
    virtual bool RunsUntilDone() const { return false; }
    // The screen size in pixels the run must have (a replay: the recording's); false: the host's own.
    virtual bool ScreenSize(int& /*width*/, int& /*height*/) const { return false; }
    // True: the window host advances by the fixed step, so the run can be replayed.
    virtual bool FixedStep() const { return false; }
    // After each frame. False stops the run.
    virtual bool AfterFrame(Engine& /*rt*/, const ScreenshotWriter& /*screenshot*/) { return true; }
    // The player asked to keep this moment (F5 in the window): false when this session cannot.
    virtual bool KeepMoment(Engine& /*rt*/) { return false; }
    // The process exit code, given the host's.
    virtual int Finish(Engine& rt, int hostExitCode) = 0;
};

// Two sessions in one run (a script that is also recorded): `inner` sees the host's input first and
// `outer` wraps what inner makes, so a recorder as outer records the script's taps too. Every other
// call goes to both, inner first.
class SessionPair : public RunSession {
public:
    SessionPair(RunSession& inner, RunSession& outer) : inner(inner), outer(outer) {}
    std::unique_ptr<InputSource> Input(std::unique_ptr<InputSource> hostInput) override {
        return outer.Input(inner.Input(std::move(hostInput)));
    }
    bool Booted(Engine& rt) override { return inner.Booted(rt) && outer.Booted(rt); }
    int64_t Frames() const override { return inner.Frames() >= 0 ? inner.Frames() : outer.Frames(); }
    bool RunsUntilDone() const override { return inner.RunsUntilDone() || outer.RunsUntilDone(); }
    bool ScreenSize(int& width, int& height) const override {
        return inner.ScreenSize(width, height) || outer.ScreenSize(width, height);
    }
    bool FixedStep() const override { return inner.FixedStep() || outer.FixedStep(); }
    bool AfterFrame(Engine& rt, const ScreenshotWriter& screenshot) override {
        const bool a = inner.AfterFrame(rt, screenshot);
        const bool b = outer.AfterFrame(rt, screenshot);
        return a && b;
    }
    bool KeepMoment(Engine& rt) override { return inner.KeepMoment(rt) || outer.KeepMoment(rt); }
    int Finish(Engine& rt, int hostExitCode) override {
        return outer.Finish(rt, inner.Finish(rt, hostExitCode));
    }

private:
    RunSession& inner;
    RunSession& outer;
};

}  // namespace kest
