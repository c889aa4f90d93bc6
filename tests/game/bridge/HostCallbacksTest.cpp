// Host callbacks sent from a Java thread: each result reaches the listeners on the main thread as
// a custom event after its delay, with its flag, or is dropped when no scene is running.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Bridge/NativeInterface.h"
#include "engine/base/Value.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/jni/JniHelper.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/System.h"
#include "game/bridge/BridgeFixture.h"

namespace {

struct Heard {
    std::string name;
    bool hasFlag = false;
    bool flag = false;
    bool onMainThread = false;
    double time = 0.0;
};

class HostCallbacksTest : public game_test::BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the dispatcher is used.
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* name : {"Video_Completed", "PermissionsResultExternalStorage", "ShareDeHint", "XXXXX"}) {
            listen(name);
        }
    }
    void listen(const std::string& name) {
        eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(name, [this](eng::EventCustom* e) {
            Heard h;
            h.name = e->getEventName();
            // Null user data leaves hasFlag false, which keeps an event without a flag apart from
            // one whose flag is false. The value is copied into the record, so no pointer to it is
            // kept after the callback.
            if (auto* value = static_cast<eng::Value*>(e->getUserData())) {
                h.hasFlag = true;
                h.flag = value->asBool();
            }
            h.onMainThread = std::this_thread::get_id() == mainThread;
            // Engine time, not wall-clock time, so measured delays do not depend on how fast the
            // test machine runs.
            h.time = eng::Director::getInstance()->getTotalTime();
            heard.push_back(h);
        });
    }
    void runScene() {
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
        boot.step(2);
    }
    // Frames until the first event is heard (at most `limit`), starting from `start` engine time.
    double waitForEvent(int limit = 30) {
        // The clock starts at this call, so call it straight after the delivery to measure the
        // delay. The loop stops at the first event and may leave later ones pending; -1.0 means
        // that nothing arrived within the limit.
        const double start = eng::Director::getInstance()->getTotalTime();
        for (int i = 0; i < limit && heard.empty(); ++i) boot.step();
        return heard.empty() ? -1.0 : heard[0].time - start;
    }

    // Taken while the fixture is constructed, on the same thread that later steps the frames.
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<Heard> heard;
};

// Delays are compared within two of these, because an event can only be heard on a frame boundary.
constexpr double kFrame = 1.0 / 60.0;

TEST_F(HostCallbacksTest, VideoReportsArriveOnTheMainThreadAfterTheirDelayEachWithItsFlag) {
    runScene();
    // Both reports are sent before any frame runs, with different flags, so the checks below also
    // show that they are neither merged nor reordered.
    deliverFromHostThread("videoAdCompleted", "false");
    deliverFromHostThread("videoAdCompleted", "true");
    EXPECT_TRUE(heard.empty());  // nothing is dispatched on the host's thread
    const double after = waitForEvent();
    // waitForEvent returned at the first event; these frames let the second one arrive before the
    // count is taken.
    boot.step(3);
    ASSERT_EQ(heard.size(), 2u);
    // With kFrame at 1/60, the accepted range is about 0.067 to 0.133 seconds.
    EXPECT_NEAR(after, 0.1, 2 * kFrame);
    EXPECT_EQ(heard[0].name, "Video_Completed");
    EXPECT_TRUE(heard[0].hasFlag);
    EXPECT_FALSE(heard[0].flag);
    EXPECT_TRUE(heard[1].hasFlag);
    EXPECT_TRUE(heard[1].flag);
    for (const auto& h : heard) EXPECT_TRUE(h.onMainThread);
}

// One row of the table: the call the host makes and the event expected from it. `flag` is compared
// only when hasFlag is true, and `delay` only when an event is expected.
struct CallbackCase {
    const char* method;
    const char* arg;
    const char* event;  // nullptr: no event
    bool hasFlag;
    bool flag;
    double delay;
};

// GoogleTest finds this by argument-dependent lookup and prints the call instead of the raw bytes
// of the struct.
void PrintTo(const CallbackCase& c, std::ostream* os) { *os << c.method << "(" << c.arg << ")"; }

class CallbackTableTest : public HostCallbacksTest, public ::testing::WithParamInterface<CallbackCase> {};

TEST_P(CallbackTableTest, ReachesListenersAsTheNamedEvent) {
    const CallbackCase& c = GetParam();
    runScene();
    deliverFromHostThread(c.method, c.arg);
    EXPECT_TRUE(heard.empty());
    const double after = waitForEvent();
    // When nothing is expected, waitForEvent has used its full 30 frames, about half a second, so
    // a late event would have been caught too.
    if (!c.event) {
        EXPECT_TRUE(heard.empty());
        return;
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, c.event);
    EXPECT_TRUE(heard[0].onMainThread);
    EXPECT_EQ(heard[0].hasFlag, c.hasFlag);
    if (c.hasFlag) {
        EXPECT_EQ(heard[0].flag, c.flag);
    }
    EXPECT_NEAR(after, c.delay, 2 * kFrame);
}

// The permission result is forwarded for both answers as a flag, while the hint and tweet results
// raise an event only for "true". Method and argument together form the test name, such as
// tweetCompleted_false, so each pair may appear only once.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, CallbackTableTest,
    ::testing::Values(CallbackCase{"requestPermissionsResultExternalStorage", "true",
                                   "PermissionsResultExternalStorage", true, true, kFrame},
                      CallbackCase{"requestPermissionsResultExternalStorage", "false",
                                   "PermissionsResultExternalStorage", true, false, kFrame},
                      CallbackCase{"hintNormCompleted", "true", "ShareDeHint", false, false, 0.0},
                      CallbackCase{"hintNormCompleted", "false", nullptr, false, false, 0.0},
                      CallbackCase{"tweetCompleted", "true", "XXXXX", false, false, 0.1},
                      CallbackCase{"tweetCompleted", "false", nullptr, false, false, 0.0}),
    [](const auto& row) { return std::string(row.param.method) + "_" + row.param.arg; });

TEST_F(HostCallbacksTest, AResultWithNoRunningSceneIsDropped) {
    deliverFromHostThread("videoAdCompleted", "true");
    deliverFromHostThread("requestPermissionsResultExternalStorage", "true");
    deliverFromHostThread("tweetCompleted", "true");
    boot.step(3);
    // A scene that starts afterwards does not receive the old results either.
    runScene();
    // Thirty frames outlast the longest delay in the table, 0.1 seconds, so a result that had only
    // been postponed would show up here.
    boot.step(30);
    EXPECT_TRUE(heard.empty());
}

// The hint result needs no scene: it is dispatched at the next frame, on the main thread.
TEST_F(HostCallbacksTest, HintResultNeedsNoRunningScene) {
    deliverFromHostThread("hintNormCompleted", "true");
    EXPECT_TRUE(heard.empty());
    boot.step();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "ShareDeHint");
    EXPECT_TRUE(heard[0].onMainThread);
}

TEST_F(HostCallbacksTest, AResultIsDroppedWhenItsSceneIsReplacedBeforeTheDelayEnds) {
    runScene();
    deliverFromHostThread("videoAdCompleted", "true");
    boot.step();  // the delayed action now runs on the first scene
    // One frame is about 0.017 seconds, so the 0.1 second delay is still pending when the scene is
    // replaced.
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    boot.step(30);
    EXPECT_TRUE(heard.empty());
}

TEST_F(HostCallbacksTest, WindowSizeQuestionsAnswerTheSizeReportedAtLaunch) {
    // Width and height differ, so swapped answers would fail.
    setWindowSize(320.f, 568.f);
    for (const char* method : {"windowSizeX", "windowSizeY"}) {
        eng::JniMethodInfo info;
        ASSERT_TRUE(eng::getStaticMethodInfo(info, "com/brindlemarsh/game/Brindlemarsh", method, "()F"));
        const jfloat value = info.env->CallStaticFloatMethod(info.classID, info.methodID);
        // A pending Java exception has to be cleared before most other JNI calls may be made.
        EXPECT_FALSE(eng::clearException(env));
        // The class is a local reference, released on each pass so that references do not pile up
        // in this long-lived native frame.
        env->DeleteLocalRef(info.classID);
        EXPECT_FLOAT_EQ(value, std::string(method) == "windowSizeX" ? 320.f : 568.f) << method;
    }
    std::vector<std::string> lines;
    for (const auto& line : eng::sys::platformLogLines()) {
        // rfind with position 0 matches only at the start of the text, so it acts as a prefix
        // test. Each question should log its name first and then its answer.
        if (line.tag == "NativeInterface" && line.text.rfind("windowSize", 0) == 0) lines.push_back(line.text);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"windowSizeX", "windowSizeX 320.000000", "windowSizeY",
                                               "windowSizeY 568.000000"}));
}

}  // namespace
