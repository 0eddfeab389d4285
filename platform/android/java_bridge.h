// The bridge to Android's Java classes, as a stand-in that answers as a desktop device would.
// Java classes are a table of constructors, methods and static fields by class and member name
// (java_desktop.cpp fills it: the current activity, its folders, the locale, the UI mode...);
// other modules may define more classes. A call the table does not know raises
// AndroidJavaException, as a failing Java call would.
//   AndroidJavaObject  a handle to a Java object: Call, Get, Set, CallStatic, GetStatic
//   AndroidJavaClass   a handle to a Java class: CallStatic, GetStatic, SetStatic
//   AndroidJavaProxy   a C++ implementation of a Java interface, called by name from Java
//   AndroidJavaRunnable  a function Java runs (runOnUiThread runs it at once here)
// Main thread only.
// Depends on: core/log, app (folders), settings.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform::android {

class AndroidJavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct JavaObject;
using JavaHandle = std::shared_ptr<JavaObject>;
class AndroidJavaProxy;
using AndroidJavaRunnable = std::function<void()>;

// A Java value: null, a primitive, a string, an object, a proxy or a runnable.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                               JavaHandle, AndroidJavaProxy*, AndroidJavaRunnable>;

// The stand-in's Java object: its class, its fields, and the items of a list.
struct JavaObject {
    std::string className;
    std::map<std::string, JavaValue> fields;
    std::vector<JavaValue> items;
};

class AndroidJavaProxy {
public:
    explicit AndroidJavaProxy(std::string javaInterface) : interfaceName_(std::move(javaInterface)) {}
    virtual ~AndroidJavaProxy() = default;
    const std::string& interfaceName() const { return interfaceName_; }
    // Java calls the interface's method by name; the default raises NoSuchMethodError.
    virtual JavaValue Invoke(const std::string& methodName, const std::vector<JavaValue>& args);

private:
    std::string interfaceName_;
};

// The class table and the calls made through it.
class JavaBridge {
public:
    // `self` is the object (the new one for a constructor, null for a static method).
    using Method = std::function<JavaValue(const JavaHandle& self, const std::vector<JavaValue>& args)>;

    // The process's bridge, with the desktop table.
    static JavaBridge& Instance();

    void DefineClass(const std::string& className);
    void DefineConstructor(const std::string& className, Method constructor);
    void DefineMethod(const std::string& className, const std::string& method, Method body);
    void DefineStatic(const std::string& className, const std::string& method, Method body);
    void SetStaticField(const std::string& className, const std::string& field, JavaValue value);
    bool HasClass(const std::string& className) const;

    JavaHandle New(const std::string& className, const std::vector<JavaValue>& args);
    JavaValue Call(const JavaHandle& self, const std::string& method, const std::vector<JavaValue>& args);
    JavaValue CallStatic(const std::string& className, const std::string& method, const std::vector<JavaValue>& args);
    JavaValue GetField(const JavaHandle& self, const std::string& field);
    void SetField(const JavaHandle& self, const std::string& field, JavaValue value);
    JavaValue GetStatic(const std::string& className, const std::string& field);

    // "Class.member" of every call, field read and construction, newest last (the last 1000).
    const std::vector<std::string>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

private:
    struct JavaClass {
        Method constructor;
        std::map<std::string, Method> methods;
        std::map<std::string, Method> statics;
        std::map<std::string, JavaValue> staticFields;
    };
    const JavaClass& Class(const std::string& className) const;
    void Note(const std::string& className, const std::string& member);

    std::map<std::string, JavaClass> classes_;
    std::vector<std::string> calls_;
};

// Installs the desktop device's classes (java_desktop.cpp).
void InstallDesktopClasses(JavaBridge& bridge);
// The device locale from a POSIX locale name ("de_DE.UTF-8" -> language "de", country "DE";
// "C" or "POSIX" -> empty). The desktop reads LC_ALL, then LANG.
struct LocaleName {
    std::string language;
    std::string country;
};
LocaleName ParseLocaleName(std::string_view posixName);

// The engine's Java player class, whose static field "currentActivity" is the activity.
inline constexpr const char* kPlayerClass = "platform.engine.Player";

// ---------------------------------------------------------------------------------------------
// Handles

class AndroidJavaObject;

namespace detail {
inline JavaValue ToJava(bool v) { return v; }
inline JavaValue ToJava(int v) { return static_cast<std::int32_t>(v); }
inline JavaValue ToJava(long v) { return static_cast<std::int64_t>(v); }
inline JavaValue ToJava(long long v) { return static_cast<std::int64_t>(v); }
inline JavaValue ToJava(float v) { return v; }
inline JavaValue ToJava(double v) { return v; }
inline JavaValue ToJava(const char* v) { return std::string(v ? v : ""); }
inline JavaValue ToJava(std::string v) { return v; }
inline JavaValue ToJava(std::string_view v) { return std::string(v); }
inline JavaValue ToJava(AndroidJavaProxy* v) { return v; }
inline JavaValue ToJava(AndroidJavaProxy& v) { return &v; }
inline JavaValue ToJava(AndroidJavaRunnable v) { return v; }
inline JavaValue ToJava(JavaValue v) { return v; }
inline JavaValue ToJava(const AndroidJavaObject& v);

template <typename... A>
std::vector<JavaValue> Args(A&&... args) {
    return std::vector<JavaValue>{ToJava(std::forward<A>(args))...};
}

template <typename R>
R FromJava(const JavaValue& value, const std::string& what);
}  // namespace detail

class AndroidJavaObject {
public:
    AndroidJavaObject() = default;
    // A new Java object: the class's constructor with the arguments.
    template <typename... A>
    explicit AndroidJavaObject(const std::string& className, A&&... args)
        : handle_(JavaBridge::Instance().New(className, detail::Args(std::forward<A>(args)...))),
          className_(className) {}
    static AndroidJavaObject Wrap(JavaHandle handle);

    template <typename R = void, typename... A>
    R Call(const std::string& method, A&&... args) const {
        JavaValue v = JavaBridge::Instance().Call(handle_, method, detail::Args(std::forward<A>(args)...));
        if constexpr (!std::is_void_v<R>) return detail::FromJava<R>(v, className_ + "." + method);
    }
    template <typename R = void, typename... A>
    R CallStatic(const std::string& method, A&&... args) const {
        JavaValue v = JavaBridge::Instance().CallStatic(className_, method, detail::Args(std::forward<A>(args)...));
        if constexpr (!std::is_void_v<R>) return detail::FromJava<R>(v, className_ + "." + method);
    }
    template <typename R>
    R Get(const std::string& field) const {
        return detail::FromJava<R>(JavaBridge::Instance().GetField(handle_, field), className_ + "." + field);
    }
    template <typename T>
    void Set(const std::string& field, T&& value) const {
        JavaBridge::Instance().SetField(handle_, field, detail::ToJava(std::forward<T>(value)));
    }
    template <typename R>
    R GetStatic(const std::string& field) const {
        return detail::FromJava<R>(JavaBridge::Instance().GetStatic(className_, field), className_ + "." + field);
    }

    bool isNull() const { return !handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    const std::string& className() const { return className_; }
    const JavaHandle& handle() const { return handle_; }
    // Releases the handle; the object reads as null afterwards.
    void Dispose() { handle_.reset(); }

protected:
    JavaHandle handle_;
    std::string className_;
};

// A Java class by name; an unknown class raises ClassNotFoundException.
class AndroidJavaClass : public AndroidJavaObject {
public:
    explicit AndroidJavaClass(const std::string& className);
    template <typename T>
    void SetStatic(const std::string& field, T&& value) const {
        JavaBridge::Instance().SetStaticField(className_, field, detail::ToJava(std::forward<T>(value)));
    }
};

namespace detail {
inline JavaValue ToJava(const AndroidJavaObject& v) { return v.handle(); }

template <typename R>
R FromJava(const JavaValue& value, const std::string& what) {
    auto mismatch = [&]() -> AndroidJavaException {
        return AndroidJavaException("java.lang.ClassCastException: " + what + " answered another type");
    };
    if constexpr (std::is_same_v<R, AndroidJavaObject>) {
        if (std::holds_alternative<std::monostate>(value)) return AndroidJavaObject();
        if (auto* h = std::get_if<JavaHandle>(&value)) return AndroidJavaObject::Wrap(*h);
        throw mismatch();
    } else if constexpr (std::is_same_v<R, std::string>) {
        if (std::holds_alternative<std::monostate>(value)) return std::string();
        if (auto* s = std::get_if<std::string>(&value)) return *s;
        throw mismatch();
    } else if constexpr (std::is_same_v<R, bool>) {
        if (auto* b = std::get_if<bool>(&value)) return *b;
        throw mismatch();
    } else if constexpr (std::is_integral_v<R>) {
        if (auto* i = std::get_if<std::int32_t>(&value)) return static_cast<R>(*i);
        if (sizeof(R) >= 8) {
            if (auto* l = std::get_if<std::int64_t>(&value)) return static_cast<R>(*l);
        }
        throw mismatch();
    } else if constexpr (std::is_floating_point_v<R>) {
        if (auto* f = std::get_if<float>(&value)) return static_cast<R>(*f);
        if (auto* d = std::get_if<double>(&value)) return static_cast<R>(*d);
        throw mismatch();
    } else {
        static_assert(sizeof(R) == 0, "AndroidJavaObject: unsupported result type");
    }
}
}  // namespace detail

}  // namespace platform::android
