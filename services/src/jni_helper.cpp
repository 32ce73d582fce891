// The desktop Java bridge: a JNI environment of our own whose function table knows the
// registered activity classes and nothing else. Class and method handles are pointers to
// records kept here for the life of the process, so a handle stays valid even after its
// method is unregistered (a call then does nothing).

#include "services/jni_helper.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <mutex>

namespace services {
namespace {

// Handed out as jmethodID (an opaque pointer type) by reinterpret_cast.
struct DesktopMethod {
    // Class and method name together identify a record; the signature is only checked, so a name
    // cannot be overloaded.
    std::string className, name, signature;
    std::function<void()> fn;  // empty once unregistered
};

// Deriving from _jclass lets a record's address serve as a jclass and be cast back without a
// lookup.
struct DesktopClass : _jclass {
    std::string name;
};

struct Bridge {
    std::mutex mutex;
    std::list<DesktopClass> classes;  // stable addresses: handed out as jclass
    std::list<DesktopMethod> methods;
    // Atomic because the reference and exception functions touch these two without taking the
    // mutex.
    std::atomic<int> liveRefs{0};
    std::atomic<bool> pendingException{false};  // one desktop "thread" of JNI
    JNINativeInterface_ table{};
    JNIEnv env{};
    _jobject activity;
    _jthrowable exception;  // what ExceptionOccurred reports
};

Bridge& bridge();

// The caller holds b.mutex, here and in findMethod.
DesktopClass* findClass(Bridge& b, const std::string& name) {
    for (DesktopClass& c : b.classes) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

// Also finds unregistered methods, whose `fn` is empty, so callers that want a callable one must
// test it.
DesktopMethod* findMethod(Bridge& b, const std::string& cls, const std::string& name) {
    for (DesktopMethod& m : b.methods) {
        if (m.className == cls && m.name == name) return &m;
    }
    return nullptr;
}

// Stands in every slot that the desktop does not fill. It aborts because a caller would otherwise
// go on with a result that was never made.
void unsupportedJniCall() {
    std::fprintf(stderr, "desktop Java bridge: this JNI function is not available without a JVM\n");
    std::abort();
}

jint JNICALL getVersion(JNIEnv*) {
    return JNI_VERSION_1_6;
}

// Names must match exactly as registered. A failure sets the pending exception, which stays until
// ExceptionClear; a success adds a reference that the caller gives back with DeleteLocalRef.
jclass JNICALL findClassFn(JNIEnv*, const char* name) {
    Bridge& b = bridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    DesktopClass* c = name ? findClass(b, name) : nullptr;
    // A class counts as present while it has a registered method.
    bool present = false;
    if (c) {
        for (const DesktopMethod& m : b.methods) present = present || (m.className == c->name && m.fn);
    }
    if (!present) {
        b.pendingException = true;  // NoClassDefFoundError
        return nullptr;
    }
    ++b.liveRefs;
    return c;
}

jmethodID JNICALL getStaticMethodId(JNIEnv*, jclass cls, const char* name, const char* sig) {
    Bridge& b = bridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    // Valid only for handles that FindClass gave out.
    auto* c = static_cast<DesktopClass*>(cls);
    DesktopMethod* m = (c && name) ? findMethod(b, c->name, name) : nullptr;
    // The signature must match as text, and registration stores only "()V", so asking for "(I)V"
    // fails even when the name exists.
    if (!m || !m->fn || !sig || m->signature != sig) {
        b.pendingException = true;  // NoSuchMethodError
        return nullptr;
    }
    return reinterpret_cast<jmethodID>(m);
}

void callMethod(jmethodID id) {
    if (!id) return;
    std::function<void()> fn;
    {
        Bridge& b = bridge();
        std::lock_guard<std::mutex> lock(b.mutex);
        // Copied under the lock and called after it is released: the method may itself register,
        // unregister or call through the bridge, which would deadlock on this mutex. An id whose
        // method is gone has an empty `fn` and does nothing.
        fn = reinterpret_cast<DesktopMethod*>(id)->fn;
    }
    if (fn) fn();
}

void JNICALL callStaticVoid(JNIEnv*, jclass, jmethodID id, ...) {
    callMethod(id);
}
// JNI's C++ wrapper for CallStaticVoidMethod goes through this slot, so it has to be filled as
// well as the variadic one. Arguments are ignored, as registered methods take none.
void JNICALL callStaticVoidV(JNIEnv*, jclass, jmethodID id, va_list) {
    callMethod(id);
}
void JNICALL callStaticVoidA(JNIEnv*, jclass, jmethodID id, const jvalue*) {
    callMethod(id);
}

void JNICALL deleteLocalRef(JNIEnv*, jobject obj) {
    // Only the count changes: the class record stays, and so does every handle to it.
    if (obj) --bridge().liveRefs;
}

jboolean JNICALL exceptionCheck(JNIEnv*) {
    return bridge().pendingException ? JNI_TRUE : JNI_FALSE;
}
jthrowable JNICALL exceptionOccurred(JNIEnv*) {
    Bridge& b = bridge();
    return b.pendingException ? &b.exception : nullptr;
}
void JNICALL exceptionClear(JNIEnv*) {
    bridge().pendingException = false;
}

// Built on first use; the language makes the initialisation of a local static run once even when
// threads race for it.
Bridge& bridge() {
    static Bridge* b = [] {
        auto* nb = new Bridge;  // lives for the process: handles may be used during exit
        // Every slot of the table traps first; the few that the desktop offers replace it.
        void (*trap)() = &unsupportedJniCall;
        auto* slots = reinterpret_cast<unsigned char*>(&nb->table);
        // Writes one pointer at a time over the whole table: with 8-byte pointers at offsets 0, 8,
        // 16 and so on, the condition keeping the last write inside it. It must come before the
        // assignments below, which it would otherwise overwrite.
        for (size_t off = 0; off + sizeof trap <= sizeof nb->table; off += sizeof trap)
            std::memcpy(slots + off, &trap, sizeof trap);
        nb->table.GetVersion = &getVersion;
        nb->table.FindClass = &findClassFn;
        nb->table.GetStaticMethodID = &getStaticMethodId;
        nb->table.CallStaticVoidMethod = &callStaticVoid;
        nb->table.CallStaticVoidMethodV = &callStaticVoidV;
        nb->table.CallStaticVoidMethodA = &callStaticVoidA;
        nb->table.DeleteLocalRef = &deleteLocalRef;
        nb->table.ExceptionCheck = &exceptionCheck;
        nb->table.ExceptionOccurred = &exceptionOccurred;
        nb->table.ExceptionClear = &exceptionClear;
        // env points into the same object, so a Bridge must not be copied or moved.
        nb->env.functions = &nb->table;
        return nb;
    }();
    return *b;
}

}  // namespace

JNIEnv* JniHelper::getEnv() {
    return &bridge().env;
}

jobject JniHelper::getActivity() {
    return &bridge().activity;
}

// Fills `info` only on success, and the caller must then delete the reference in info.classID. On
// failure `info` is untouched and neither an exception nor a reference is left behind.
bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    JNIEnv* env = getEnv();
    jclass cls = env->FindClass(className);
    if (!cls) {
        env->ExceptionClear();
        return false;
    }
    jmethodID id = env->GetStaticMethodID(cls, methodName, signature);
    if (!id) {
        env->ExceptionClear();
        // FindClass has already counted a reference, so this path must return it or
        // liveLocalRefs() would stay one too high.
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = id;
    return true;
}

// The method runs on the calling thread and has returned by the time this does. False means that
// no such method is registered now.
bool JniHelper::callStaticVoidMethod(const char* className, const char* methodName) {
    JniMethodInfo info;
    if (!getStaticMethodInfo(info, className, methodName, "()V")) return false;
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    info.env->DeleteLocalRef(info.classID);
    return true;
}

void JniHelper::registerStaticVoidMethod(const std::string& className, const std::string& methodName,
                                         std::function<void()> method) {
    Bridge& b = bridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    if (!findClass(b, className)) {
        b.classes.emplace_back();
        b.classes.back().name = className;
    }
    // An existing record is reused, so a jmethodID obtained earlier calls the new function after a
    // second registration, even if the method was unregistered in between.
    DesktopMethod* m = findMethod(b, className, methodName);
    if (!m) {
        b.methods.emplace_back();
        m = &b.methods.back();
        m->className = className;
        m->name = methodName;
        m->signature = "()V";
    }
    m->fn = std::move(method);
}

void JniHelper::unregisterStaticMethod(const std::string& className, const std::string& methodName) {
    Bridge& b = bridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    // The record stays for old handles. A call that has already copied the function still runs to
    // its end.
    if (DesktopMethod* m = findMethod(b, className, methodName)) m->fn = nullptr;
}

void JniHelper::clearRegisteredMethods() {
    Bridge& b = bridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    for (DesktopMethod& m : b.methods) m.fn = nullptr;
}

// Back at its earlier value after each balanced use, which makes a forgotten DeleteLocalRef show
// up as a rising count.
int JniHelper::liveLocalRefs() {
    return bridge().liveRefs;
}

}  // namespace services
