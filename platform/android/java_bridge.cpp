/*
 * Keeps a table of Java classes as C++ functions and values, and dispatches constructions, calls
 * and field reads to it by name. Instance() fills the table once; the handle classes then go
 * through it, and an unknown name ends in an AndroidJavaException named after the Java error.
 * Instance fields live in each object, while methods and static fields live in the class table.
 */
#include "platform/android/java_bridge.h"

namespace platform::android {
namespace {
constexpr std::size_t kCallsKept = 1000;
}  // namespace

JavaValue AndroidJavaProxy::Invoke(const std::string& methodName, const std::vector<JavaValue>&) {
    throw AndroidJavaException("java.lang.NoSuchMethodError: " + interfaceName_ + "." + methodName);
}

JavaBridge& JavaBridge::Instance() {
    // The table's methods refer to the bridge itself, so it is filled in place.
    static JavaBridge bridge;
    // A static initialiser runs once. The installer must work through the reference it is given,
    // since calling Instance() from within would re-enter this initialisation.
    static const bool installed = (InstallDesktopClasses(bridge), true);
    (void)installed;
    return bridge;
}

// operator[] adds an empty class or leaves an existing one as it is. The Define methods below
// create the class the same way, and defining a member again replaces it.
void JavaBridge::DefineClass(const std::string& className) { classes_[className]; }

void JavaBridge::DefineConstructor(const std::string& className, Method constructor) {
    classes_[className].constructor = std::move(constructor);
}

void JavaBridge::DefineMethod(const std::string& className, const std::string& method, Method body) {
    classes_[className].methods[method] = std::move(body);
}

void JavaBridge::DefineStatic(const std::string& className, const std::string& method, Method body) {
    classes_[className].statics[method] = std::move(body);
}

void JavaBridge::SetStaticField(const std::string& className, const std::string& field, JavaValue value) {
    classes_[className].staticFields[field] = std::move(value);
}

bool JavaBridge::HasClass(const std::string& className) const { return classes_.count(className) > 0; }

// The reference stays valid while classes are added, because std::map does not move its entries.
const JavaBridge::JavaClass& JavaBridge::Class(const std::string& className) const {
    auto it = classes_.find(className);
    if (it == classes_.end()) throw AndroidJavaException("java.lang.ClassNotFoundException: " + className);
    return it->second;
}

void JavaBridge::Note(const std::string& className, const std::string& member) {
    // Dropping half at once avoids shifting the whole log on each call: at 1000 entries the oldest
    // 500 go, and the new one makes 501.
    if (calls_.size() >= kCallsKept) calls_.erase(calls_.begin(), calls_.begin() + kCallsKept / 2);
    calls_.push_back(className + "." + member);
}

JavaHandle JavaBridge::New(const std::string& className, const std::vector<JavaValue>& args) {
    // Looked up before Note(), so an unknown class is not logged; in the calls below, an unknown
    // member of a known class is.
    const JavaClass& c = Class(className);
    Note(className, "<init>");
    auto object = std::make_shared<JavaObject>();
    object->className = className;
    // The constructor fills the object through its handle and its return value is ignored. A class
    // without one can be built only without arguments.
    if (c.constructor) {
        c.constructor(object, args);
    } else if (!args.empty()) {
        throw AndroidJavaException("java.lang.NoSuchMethodError: " + className + ".<init> with " +
                                   std::to_string(args.size()) + " arguments");
    }
    return object;
}

JavaValue JavaBridge::Call(const JavaHandle& self, const std::string& method, const std::vector<JavaValue>& args) {
    if (!self) throw AndroidJavaException("java.lang.NullPointerException: " + method + " on a null object");
    const JavaClass& c = Class(self->className);
    Note(self->className, method);
    auto it = c.methods.find(method);
    if (it == c.methods.end()) throw AndroidJavaException("java.lang.NoSuchMethodError: " + self->className + "." + method);
    Method body = it->second;  // a method may define more
    return body(self, args);
}

JavaValue JavaBridge::CallStatic(const std::string& className, const std::string& method,
                                 const std::vector<JavaValue>& args) {
    const JavaClass& c = Class(className);
    Note(className, method);
    auto it = c.statics.find(method);
    if (it == c.statics.end()) throw AndroidJavaException("java.lang.NoSuchMethodError: " + className + "." + method);
    // Copied because the body may redefine its own entry, which would destroy the function while
    // it runs.
    Method body = it->second;
    return body(nullptr, args);
}

JavaValue JavaBridge::GetField(const JavaHandle& self, const std::string& field) {
    if (!self) throw AndroidJavaException("java.lang.NullPointerException: field " + field + " of a null object");
    Note(self->className, field);
    auto it = self->fields.find(field);
    if (it == self->fields.end()) throw AndroidJavaException("java.lang.NoSuchFieldError: " + self->className + "." + field);
    return it->second;
}

// Creates the field if it is new and, unlike GetField(), leaves no entry in the call log.
void JavaBridge::SetField(const JavaHandle& self, const std::string& field, JavaValue value) {
    if (!self) throw AndroidJavaException("java.lang.NullPointerException: field " + field + " of a null object");
    self->fields[field] = std::move(value);
}

JavaValue JavaBridge::GetStatic(const std::string& className, const std::string& field) {
    const JavaClass& c = Class(className);
    Note(className, field);
    auto it = c.staticFields.find(field);
    if (it == c.staticFields.end()) throw AndroidJavaException("java.lang.NoSuchFieldError: " + className + "." + field);
    return it->second;
}

// ---------------------------------------------------------------------------------------------

AndroidJavaObject AndroidJavaObject::Wrap(JavaHandle handle) {
    AndroidJavaObject o;
    // Must read the name before the move below empties the handle. A null handle gives a null
    // object with an empty class name.
    if (handle) o.className_ = handle->className;
    o.handle_ = std::move(handle);
    return o;
}

AndroidJavaClass::AndroidJavaClass(const std::string& className) {
    // Only checks the name and constructs nothing, so handle_ stays null: static members work,
    // while Call() and Get() raise NullPointerException.
    if (!JavaBridge::Instance().HasClass(className)) {
        throw AndroidJavaException("java.lang.ClassNotFoundException: " + className);
    }
    className_ = className;
}

}  // namespace platform::android
