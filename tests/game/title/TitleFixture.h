#pragma once
// A booted engine with the sheets start-up preloads, the title run as the running scene, and
// (for the cases that read host calls) the JVM with the host stand-in, whose log of received
// calls is read back line by line.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Screens/TitleLayer.h"
#include "desktop/JvmLauncher.h"
#include "engine/director/Director.h"
#include "engine/jni/JniHelper.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/resources/SpriteFrameCache.h"
#include "game/startup/GameBoot.h"
#include "engine/jni/JvmCanRun.h"

namespace title_test {

inline void preloadStartupSheets() {
    for (const char* plist : {"main_select_2.plist", "main_select_3.plist", "main_select.plist",
                              "help_gameimage.plist", "main_gameimage1.plist", "main_gameimage2.plist",
                              "main_gameimage3.plist", "animation_gameimage.plist"})
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
}

class TitleTest : public ::testing::Test {
protected:
    explicit TitleTest(eng::Size frame = {640.f, 1136.f}) : boot(frame) { preloadStartupSheets(); }

    TitleLayer* runTitle() {
        auto* title = TitleLayer::create();
        if (!title) return nullptr;
        eng::Director::getInstance()->replaceScene(title);
        boot.step(2);
        return title;
    }

    static eng::Menu* menu(TitleLayer* title, int tag) { return title->getChildByTag<eng::Menu*>(tag); }
    static eng::MenuItem* item(TitleLayer* title, int menuTag, int itemTag) {
        auto* m = menu(title, menuTag);
        return m ? m->getChildByTag<eng::MenuItem*>(itemTag) : nullptr;
    }
    // A tap at the centre of a menu item, through the view.
    void tapItem(eng::MenuItem* target) {
        ASSERT_NE(target, nullptr);
        const eng::Rect box = target->getBoundingBox();
        boot.harness().tap(target->getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()}));
        boot.step();
    }

    game_test::GameBoot boot;
};

// One host call as the stand-in logged it: the method and its JSON argument list as text.
struct HostCall {
    std::string method;
    std::string args;
};

class TitleHostTest : public TitleTest {
protected:
    void SetUp() override {
        if (!eng::test::jvmCanRunHere()) GTEST_SKIP() << "the JVM needs ASAN_OPTIONS=handle_segv=0";
        const char* dir = std::getenv("BM_BINARY_DIR");
        const std::string jar = std::string(dir && *dir ? dir : BM_BINARY_DIR) + "/java/host_stand_in.jar";
        ASSERT_TRUE(std::filesystem::exists(jar)) << jar;
        std::string error;
        ASSERT_NE(desktop::startJvm({jar, true}, &error), nullptr) << error;
        JNIEnv* env = eng::getEnv();
        ASSERT_NE(env, nullptr);
        logPath = boot.harness().writableDir() + "/host.jsonl";
        configureHost(env);
    }

    void configureHost(JNIEnv* env) {
        jclass stringClass = env->FindClass("java/lang/String");
        jobjectArray answers = env->NewObjectArray(0, stringClass, nullptr);
        jstring path = eng::newStringUTF(env, logPath);
        eng::JniMethodInfo info;
        ASSERT_TRUE(eng::getStaticMethodInfo(info, "com/brindlemarsh/host/HostConfig", "configure",
                                             "(Ljava/lang/String;[Ljava/lang/String;)Ljava/lang/String;"));
        auto problem = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID, path, answers));
        EXPECT_FALSE(eng::clearException(env));
        EXPECT_EQ(problem, nullptr);
        if (problem) env->DeleteLocalRef(problem);
        env->DeleteLocalRef(info.classID);
        env->DeleteLocalRef(path);
        env->DeleteLocalRef(answers);
        env->DeleteLocalRef(stringClass);
    }

    // The calls received so far, in order.
    [[nodiscard]] std::vector<HostCall> hostCalls() const {
        std::vector<HostCall> calls;
        std::ifstream in(logPath);
        for (std::string line; std::getline(in, line);) {
            const auto method = field(line, "\"method\": \"", "\"");
            const auto args = field(line, "\"args\": ", "}");
            calls.push_back({method, args});
        }
        return calls;
    }
    // Only the calls to one host method.
    [[nodiscard]] std::vector<std::string> argsOf(const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& c : hostCalls())
            if (c.method == method) out.push_back(c.args);
        return out;
    }
    void clearHostCalls() { std::ofstream(logPath, std::ios::trunc); }

    std::string logPath;

private:
    // The method name: the text between its opening quote and the next quote.
    static std::string field(const std::string& line, const std::string& open, const std::string& close) {
        const auto start = line.find(open);
        if (start == std::string::npos) return {};
        const auto from = start + open.size();
        const auto end = close == "\"" ? line.find(close, from) : line.rfind(close);
        if (end == std::string::npos || end < from) return line.substr(from);
        // The argument list keeps its closing bracket: its close is the line's last brace.
        return line.substr(from, end - from);
    }
};

}  // namespace title_test
