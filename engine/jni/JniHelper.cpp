/*
 * Connects native code to a Java VM. One process-wide VM pointer feeds getEnv(), which finds the
 * calling thread's JNIEnv or attaches the thread; method lookup and the string helpers work
 * through such an env. Strings cross the boundary as UTF-16 and are converted to and from UTF-8
 * here, malformed input becoming U+FFFD instead of being refused. Failures come back as false,
 * null or an empty string.
 */
#include "engine/jni/JniHelper.h"

#include <atomic>

#include "engine/base/Log.h"

namespace eng {
namespace {

// Atomic because threads may call getEnv() while another one sets the pointer.
std::atomic<JavaVM*> g_vm{nullptr};

// Detaches, at thread exit, a thread that getEnv() attached (never one the JVM itself owns).
struct ThreadDetacher {
    JavaVM* vm = nullptr;
    ~ThreadDetacher() {
        if (vm) vm->DetachCurrentThread();
    }
};
// One per thread, destroyed when that thread exits. JNI requires a thread attached from native
// code to detach before it ends.
thread_local ThreadDetacher t_detacher;

constexpr char16_t kReplacement = 0xFFFD;

// Code points from 0x10000 up become a surrogate pair. For U+1F600 the subtraction leaves 0xF600;
// its upper bits give 0xD800 + 0x3D = 0xD83D and its low ten bits 0xDC00 + 0x200 = 0xDE00.
void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Writes one to four bytes, with six payload bits in each continuation byte: U+20AC becomes 0xE2
// 0x82 0xAC. The range is not checked, so callers must pass neither surrogates nor values above
// U+10FFFF.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// For expected misses, which get their own single log line.
bool clearQuietly(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

}  // namespace

void setJavaVM(JavaVM* vm) { g_vm.store(vm); }

JavaVM* getJavaVM() { return g_vm.load(); }

jint jniOnLoad(JavaVM* vm) {
    setJavaVM(vm);
    return JNI_VERSION_1_6;
}

JNIEnv* getEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // A thread the JVM already knows gets its existing env, and t_detacher is left alone.
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) {
        log("JniHelper: GetEnv failed (%d)", static_cast<int>(rc));
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env) {
        log("JniHelper: cannot attach the thread to the JVM");
        return nullptr;
    }
    // Set only after this function attached the thread. Later calls on the same thread return
    // early with JNI_OK.
    t_detacher.vm = vm;
    return env;
}

bool clearException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    // Most JNI calls are not allowed while an exception is pending, so it must be cleared before
    // FindClass and toString() can be used to describe it. The local reference keeps the throwable
    // reachable meanwhile.
    env->ExceptionClear();
    std::string what = "(unknown)";
    if (thrown) {
        jclass objectClass = env->FindClass("java/lang/Object");
        jmethodID toString = objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
        if (toString) {
            auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
            if (!env->ExceptionCheck() && text) what = jstring2string(env, text);
            if (text) env->DeleteLocalRef(text);
        }
        // The lookup or toString() may have thrown as well. That second exception is dropped and
        // the text stays "(unknown)".
        env->ExceptionClear();
        if (objectClass) env->DeleteLocalRef(objectClass);
        env->DeleteLocalRef(thrown);
    }
    log("JniHelper: Java exception cleared: %s", what.c_str());
    return true;
}

bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                         const char* signature) {
    // Reset first and filled only at the end, so a failed lookup leaves null fields instead of an
    // earlier result. A class reference still held in info is overwritten, not deleted; release it
    // before reusing the struct.
    info = JniMethodInfo{};
    if (!classPath || !methodName || !signature) {
        log("JniHelper: static method lookup with a null class, name or signature");
        return false;
    }
    JNIEnv* env = getEnv();
    if (!env) return false;
    // A stale exception would make FindClass fail and be misreported as a missing class.
    if (env->ExceptionCheck()) {
        log("JniHelper: exception left pending before looking up %s.%s", classPath, methodName);
        clearException(env);
    }
    jclass cls = env->FindClass(classPath);
    if (clearQuietly(env) || !cls) {
        if (cls) env->DeleteLocalRef(cls);
        log("JniHelper: class %s not found", classPath);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    if (clearQuietly(env) || !method) {
        // On success this reference passes to the caller through info; on this path it has to be
        // deleted here.
        env->DeleteLocalRef(cls);
        log("JniHelper: static method %s.%s%s not found", classPath, methodName, signature);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}

std::string jstring2string(jstring str) { return jstring2string(getEnv(), str); }

std::string jstring2string(JNIEnv* env, jstring str) {
    if (!env || !str) return {};
    const jsize length = env->GetStringLength(str);
    // GetStringLength counts UTF-16 units, not characters, so the buffer is exactly as long as the
    // region copied into it.
    std::u16string utf16(static_cast<std::size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(str, 0, length, reinterpret_cast<jchar*>(utf16.data()));
    if (clearException(env)) return {};
    return utf16ToUtf8(utf16);
}

jstring newStringUTF(JNIEnv* env, const std::string& utf8) {
    if (!env) return nullptr;
    const std::u16string utf16 = utf8ToUtf16(utf8);
    // The length is passed explicitly, so zero characters inside the text do not end it.
    jstring str = env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
    if (clearException(env)) {
        if (str) env->DeleteLocalRef(str);
        return nullptr;
    }
    return str;
}

// Decodes by lead byte, then checks the continuation bytes and the resulting code point. A bad
// sequence costs one U+FFFD and one byte of progress, so a valid character right after a broken
// one is not lost: 0xE2 0x41 gives U+FFFD and then 'A'.
std::u16string utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    // Enough for the whole result, since no input yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Lead byte pattern, its payload bits, the continuation bytes and the smallest code point.
        struct Form {
            unsigned char mask, pattern, payload;
            int extra;
            char32_t min;
        };
        // The patterns exclude one another, so at most one row matches. For 0xC3 0xA9 the first
        // row leaves payload 3, and (3 << 6) | 0x29 gives U+00E9.
        static constexpr Form kForms[] = {{0xE0, 0xC0, 0x1F, 1, 0x80}, {0xF0, 0xE0, 0x0F, 2, 0x800},
                                          {0xF8, 0xF0, 0x07, 3, 0x10000}};
        const Form* form = nullptr;
        for (const Form& f : kForms) {
            if ((lead & f.mask) == f.pattern) form = &f;
        }
        // Stray continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up match no row.
        if (!form) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        const int extra = form->extra;
        const char32_t min = form->min;
        char32_t cp = lead & form->payload;
        // The last continuation byte sits at i + extra. If that is past the end, the loop does not
        // run, so a truncated sequence is never read beyond the buffer.
        bool valid = i + static_cast<std::size_t>(extra) < n;
        for (int k = 1; valid && k <= extra; ++k) {
            const unsigned char c = s[i + k];
            if ((c & 0xC0) != 0x80) valid = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogate halves and values past U+10FFFF are not characters.
        if (valid && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
        if (!valid) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        appendUtf16(out, cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string& utf16) {
    std::string out;
    out.reserve(utf16.size());
    const std::size_t n = utf16.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t unit = utf16[i];
        // A high surrogate counts only with a low one right after it. 0xD83D 0xDE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = U+1F600, and the extra ++i skips the second unit.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            appendUtf8(out, cp);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);  // an unpaired surrogate
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace eng
