#pragma once
// Some state cannot be undone inside a process: a JVM starts once, with one class path, and keeps
// every class it has defined. A test that needs such state fresh starts with
//     if (!eng::test::inFreshProcess()) return;
// Run alone (its binary filtered to it) it simply goes on. Run among others, it runs again alone in
// a new process of the same binary and takes that run's result as its own; the first process
// skips the body.
namespace eng::test {

[[nodiscard]] bool inFreshProcess();

}  // namespace eng::test
