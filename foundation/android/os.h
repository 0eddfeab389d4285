// Wrappers of android.os: Environment, Build, IBinder, Binder, Parcel and Bundle. Each method is
// one Java call on the wrapped object (or class); a failing call raises
// platform::android::AndroidJavaException to the caller.
// Main thread only.
// Depends on: foundation/android/context.h (the handle types).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/android/context.h"

namespace android::os {

class Environment {
public:
    static std::string getExternalStorageState();
    // The Java file of the external storage folder.
    static JavaObject getExternalStorageDirectory();

private:
    static JavaClass& EnvironmentClass();
    static std::unique_ptr<JavaClass> environmentClass;
};

class Build {
public:
    // android.os.Build$VERSION.SDK_INT, read once and kept.
    static int GetSdkVersion();
    static int sdkVersion;  // -1 until first read
};

class Binder;

class Parcel {
public:
    explicit Parcel(JavaObject object) : jo(std::move(object)) {}

    static Parcel obtain();
    void recycle();
    void writeInterfaceToken(const std::string& name);
    void writeInt(int value);
    void writeLong(std::int64_t value);
    void writeString(const std::string& value);
    void writeStrongBinder(const JavaObject& binder);
    void writeStrongBinder(Binder& binder);
    void readException();
    int readInt();
    std::string readString();
    void enforceInterface(const std::string& name);

    JavaObject jo;

private:
    static JavaClass& ParcelClass();
    static std::unique_ptr<JavaClass> parcelClass;
};

class IBinder {
public:
    static constexpr int FIRST_CALL_TRANSACTION = 1;
    static constexpr int LAST_CALL_TRANSACTION = 16777215;
    static constexpr int INTERFACE_TRANSACTION = 1598968902;
    static constexpr int FLAG_ONEWAY = 1;

    explicit IBinder(JavaObject object) : jo(std::move(object)) {}

    bool transact(int code, Parcel& data, Parcel& reply, int flags);

    JavaObject jo;
};

// A C++ implementation of android.os.IBinder: Java calls its "transact", which wraps both
// parcels and calls onTransact. The default forwards to the Java android.os.Binder `token`.
class Binder : public platform::android::AndroidJavaProxy {
public:
    Binder();

    bool transact(int code, const JavaObject& data, const JavaObject& reply, int flags);
    virtual bool onTransact(int code, Parcel& data, Parcel& reply, int flags);

    platform::android::JavaValue Invoke(const std::string& methodName,
                                        const std::vector<platform::android::JavaValue>& args) override;

    JavaObject token;
};

class Bundle {
public:
    // A new Java android.os.Bundle.
    Bundle();
    explicit Bundle(JavaObject object) : jo(std::move(object)) {}

    bool containsKey(const std::string& key);
    JavaObject get(const std::string& key);
    JavaObject getParcelable(const std::string& key);
    int getInt(const std::string& key);
    float getFloat(const std::string& key);
    std::string getString(const std::string& key);
    void writeToParcel(Parcel& parcel, int flags);
    void putStringArrayList(const std::string& key, const std::vector<std::string>& strings);
    // The strings of the list under `key`; empty when there is none.
    std::vector<std::string> getStringArrayList(const std::string& key);
    static Bundle createFromParcel(Parcel& parcel);

    JavaObject jo;
};

}  // namespace android::os
