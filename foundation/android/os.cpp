/*
 * Carries calls between C++ and Android's system classes in both directions. Going out, a binder
 * transaction is written into one Parcel, sent by IBinder::transact and answered in a second one.
 * Coming in, a Java call reaches Binder::Invoke, which unpacks the arguments and goes through
 * transact to the virtual onTransact. Class handles and the SDK number are fetched on first use
 * and kept in statics without a lock.
 */
#include "foundation/android/os.h"

#include <variant>

namespace android::os {

using platform::android::JavaHandle;
using platform::android::JavaValue;

// ---- Environment

std::unique_ptr<JavaClass> Environment::environmentClass;

JavaClass& Environment::EnvironmentClass() {
    if (!environmentClass) environmentClass = std::make_unique<JavaClass>("android.os.Environment");
    return *environmentClass;
}

std::string Environment::getExternalStorageState() {
    return EnvironmentClass().CallStatic<std::string>("getExternalStorageState");
}

JavaObject Environment::getExternalStorageDirectory() {
    return EnvironmentClass().CallStatic<JavaObject>("getExternalStorageDirectory");
}

// ---- Build

int Build::sdkVersion = -1;

int Build::GetSdkVersion() {
    // -1 marks a number not read yet, as real SDK levels are positive. If the read throws, the
    // mark stays and the next call reads again.
    if (sdkVersion == -1) sdkVersion = JavaClass("android.os.Build$VERSION").GetStatic<int>("SDK_INT");
    return sdkVersion;
}

// ---- Parcel

std::unique_ptr<JavaClass> Parcel::parcelClass;

JavaClass& Parcel::ParcelClass() {
    if (!parcelClass) parcelClass = std::make_unique<JavaClass>("android.os.Parcel");
    return *parcelClass;
}

// Java hands parcels out of a pool. Each one obtained should go back through recycle once, and
// must not be touched after that.
Parcel Parcel::obtain() { return Parcel(ParcelClass().CallStatic<JavaObject>("obtain")); }
void Parcel::recycle() { jo.Call("recycle"); }
// The token goes in ahead of the arguments, because the receiver's enforceInterface reads it from
// the front of the parcel.
void Parcel::writeInterfaceToken(const std::string& name) { jo.Call("writeInterfaceToken", name); }
void Parcel::writeInt(int value) { jo.Call("writeInt", value); }
void Parcel::writeLong(std::int64_t value) { jo.Call("writeLong", value); }
void Parcel::writeString(const std::string& value) { jo.Call("writeString", value); }
void Parcel::writeStrongBinder(const JavaObject& binder) { jo.Call("writeStrongBinder", binder); }
void Parcel::writeStrongBinder(Binder& binder) {
    // The cast passes the Binder as its proxy base, the type under which the bridge hands a C++
    // object to Java.
    jo.Call("writeStrongBinder", static_cast<platform::android::AndroidJavaProxy*>(&binder));
}
// Comes before reading any result of a reply: it consumes the status at the front and throws the
// exception the remote side reported, if there was one.
void Parcel::readException() { jo.Call("readException"); }
int Parcel::readInt() { return jo.Call<int>("readInt"); }
std::string Parcel::readString() { return jo.Call<std::string>("readString"); }
void Parcel::enforceInterface(const std::string& name) { jo.Call("enforceInterface", name); }

// ---- IBinder

bool IBinder::transact(int code, Parcel& data, Parcel& reply, int flags) {
    return jo.Call<bool>("transact", code, data.jo, reply.jo, flags);
}

// ---- Binder

Binder::Binder() : AndroidJavaProxy("android.os.IBinder"), token("android.os.Binder") {}

bool Binder::transact(int code, const JavaObject& data, const JavaObject& reply, int flags) {
    Parcel dataParcel(data);
    Parcel replyParcel(reply);
    return onTransact(code, dataParcel, replyParcel, flags);
}

// An override handles its own codes and calls this one for the rest, so that the Java Binder
// `token` answers the standard transactions.
bool Binder::onTransact(int code, Parcel& data, Parcel& reply, int flags) {
    return token.Call<bool>("transact", code, data.jo, reply.jo, flags);
}

JavaValue Binder::Invoke(const std::string& methodName, const std::vector<JavaValue>& args) {
    // Java names the method it calls. Only "transact" is handled here, and other names go to the
    // base proxy.
    if (methodName != "transact") return AndroidJavaProxy::Invoke(methodName, args);
    auto integer = [&](std::size_t i) {
        const std::int32_t* v = i < args.size() ? std::get_if<std::int32_t>(&args[i]) : nullptr;
        if (!v) throw JavaException("java.lang.IllegalArgumentException: android.os.IBinder.transact argument " + std::to_string(i));
        return static_cast<int>(*v);
    };
    auto object = [&](std::size_t i) {
        const JavaHandle* h = i < args.size() ? std::get_if<JavaHandle>(&args[i]) : nullptr;
        // A missing or non-object parcel argument becomes a wrapped null instead of an error. With
        // arguments {1, data, reply, 0}, indexes 1 and 2 give the parcels and 0 and 3 the
        // integers.
        return JavaObject::Wrap(h ? *h : nullptr);
    };
    return transact(integer(0), object(1), object(2), integer(3));
}

// ---- Bundle

Bundle::Bundle() : jo("android.os.Bundle") {}

bool Bundle::containsKey(const std::string& key) { return jo.Call<bool>("containsKey", key); }
JavaObject Bundle::get(const std::string& key) { return jo.Call<JavaObject>("get", key); }
JavaObject Bundle::getParcelable(const std::string& key) { return jo.Call<JavaObject>("getParcelable", key); }
// Java answers 0 for a missing key, here and in getFloat, so use containsKey to tell a stored 0
// from no entry.
int Bundle::getInt(const std::string& key) { return jo.Call<int>("getInt", key); }
float Bundle::getFloat(const std::string& key) { return jo.Call<float>("getFloat", key); }
std::string Bundle::getString(const std::string& key) { return jo.Call<std::string>("getString", key); }
void Bundle::writeToParcel(Parcel& parcel, int flags) { jo.Call("writeToParcel", parcel.jo, flags); }

void Bundle::putStringArrayList(const std::string& key, const std::vector<std::string>& strings) {
    // The size is only the list's starting capacity: three strings make room for three, and the
    // list is still empty until the loop adds them.
    JavaObject list("java.util.ArrayList", static_cast<int>(strings.size()));
    try {
        for (const auto& s : strings) list.Call<bool>("add", s);
        jo.Call("putStringArrayList", key, list);
    } catch (...) {
        list.Dispose();
        throw;
    }
    list.Dispose();
}

std::vector<std::string> Bundle::getStringArrayList(const std::string& key) {
    std::vector<std::string> out;
    JavaObject list = jo.Call<JavaObject>("getStringArrayList", key);
    if (list.isNull()) return out;
    // The size is Java's answer: the strings are read one by one, nothing is reserved for it.
    int size = list.Call<int>("size");
    for (int i = 0; i < size; ++i) out.push_back(list.Call<std::string>("get", i));
    return out;
}

Bundle Bundle::createFromParcel(Parcel& parcel) {
    // CREATOR is the static factory of Java's Parcelable classes. It reads from the parcel's
    // current position, so earlier fields must have been read first.
    JavaObject creator = JavaClass("android.os.Bundle").GetStatic<JavaObject>("CREATOR");
    return Bundle(creator.Call<JavaObject>("createFromParcel", parcel.jo));
}

}  // namespace android::os
