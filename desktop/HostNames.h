#pragma once
// The host stand-in's names the runner uses: the answers a host method can be given and the
// callbacks a script can deliver, with the exported native symbol each callback reaches.
#include <array>
#include <string_view>

namespace desktop {

inline constexpr const char* kHostConfigClass = "com/brindlemarsh/host/HostConfig";
inline constexpr const char* kHostCallbacksClass = "com/brindlemarsh/host/HostCallbacks";

enum class AnswerKind { Boolean, String };

struct HostAnswerName {
    std::string_view method;
    AnswerKind kind;
};

inline constexpr std::array<HostAnswerName, 7> kHostAnswers{{
    {"showVideoAdStir", AnswerKind::Boolean},
    {"isEnableShowVideoAdStir", AnswerKind::Boolean},
    {"getVardeluneVideoAdType", AnswerKind::String},
    {"showPopAdReviewRequestWithTag", AnswerKind::Boolean},
    {"getIsConnected", AnswerKind::Boolean},
    {"permissionCheckExternalStorage", AnswerKind::Boolean},
    {"requestPermissionExternalStorage", AnswerKind::Boolean},
}};

struct HostCallbackName {
    std::string_view method;
    bool takesFlag;  // a jboolean argument; otherwise none (and a jfloat result)
    const char* symbol;
};

inline constexpr std::array<HostCallbackName, 6> kHostCallbacks{{
    {"videoAdCompleted", true, "Java_com_brindlemarsh_vardelune_VardeluneManager_videoAdCompleted"},
    {"requestPermissionsResultExternalStorage", true,
     "Java_com_brindlemarsh_game_Brindlemarsh_requestPermissionsResultExternalStorage"},
    {"hintNormCompleted", true, "Java_com_brindlemarsh_morvantel_HintHelper_hintNormCompleted"},
    {"tweetCompleted", true, "Java_com_brindlemarsh_morvantel_TwitterRewardHelper_tweetCompleted"},
    {"windowSizeX", false, "Java_com_brindlemarsh_game_Brindlemarsh_windowSizeX"},
    {"windowSizeY", false, "Java_com_brindlemarsh_game_Brindlemarsh_windowSizeY"},
}};

[[nodiscard]] constexpr const HostAnswerName* findHostAnswer(std::string_view method) {
    for (const auto& a : kHostAnswers) {
        if (a.method == method) return &a;
    }
    return nullptr;
}

[[nodiscard]] constexpr const HostCallbackName* findHostCallback(std::string_view method) {
    for (const auto& c : kHostCallbacks) {
        if (c.method == method) return &c;
    }
    return nullptr;
}

// "1"/"true" -> 1, "0"/"false" -> 0, anything else -1 (the Java side reads flags the same way).
[[nodiscard]] int parseFlag(std::string_view text);

}  // namespace desktop
