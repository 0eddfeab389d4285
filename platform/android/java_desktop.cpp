// What a desktop answers through the Java bridge: one current activity whose files folder is the
// data folder and whose cache folder is the cache folder, the locale of the environment
// (TR_LANGUAGE, then LC_ALL, then LANG; "ja", "zh-TW" or "pt_BR.UTF-8" alike), a normal (not television) UI mode, SDK_INT 0, no system features and no
// services to bind, no external storage. Starting an activity (the home intent) and showing a
// toast log one line.
#include <cctype>
#include <cstdlib>

#include "platform/android/java_bridge.h"
#include "platform/android/java_notifier.h"
#include "platform/app/application.h"
#include "platform/core/log.h"
#include "platform/settings/settings.h"

namespace platform::android {
namespace {

// The type fills the low four bits of uiMode and the night flag sits above them, so the two can be
// joined with | and split again with UI_MODE_TYPE_MASK (15).
constexpr std::int32_t kUiModeTypeNormal = 1;
constexpr std::int32_t kUiModeTypeTelevision = 4;
constexpr std::int32_t kUiModeNightNo = 0x10;

using Args = std::vector<JavaValue>;

// A missing argument and one of another type both give empty text, so a handler cannot tell them
// from an empty string that was passed in.
std::string ArgText(const Args& args, std::size_t i) {
    if (i < args.size()) {
        if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    }
    return {};
}

// Gives null when the argument is absent or is not an object, so the handle has to be tested
// before use, as startActivity does.
JavaHandle ArgObject(const Args& args, std::size_t i) {
    if (i < args.size()) {
        if (auto* h = std::get_if<JavaHandle>(&args[i])) return *h;
    }
    return nullptr;
}

JavaHandle NewObject(JavaBridge& bridge, const std::string& className, const Args& args = {}) {
    return bridge.New(className, args);
}

// Looks the engine up on every call and keeps no reference. The handlers call it, not the Install
// functions themselves, so an engine is needed when a folder is asked for, not when the classes
// are set up.
AppInfo& App() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) throw AndroidJavaException("java.lang.IllegalStateException: no activity (no engine is running)");
    return engine->Service<AppInfo>();
}

// The first variable that is set and not empty decides alone, even if it parses to nothing: with
// TR_LANGUAGE unset, LC_ALL=C and LANG=de_DE.UTF-8 the locale is empty and LANG is not tried.
LocaleName EnvironmentLocale() {
    for (const char* name : {"TR_LANGUAGE", "LC_ALL", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return ParseLocaleName(v);
    }
    return {};
}

JavaValue Void() { return std::monostate{}; }

// The elements live in the object's own items vector, which the category methods of Intent also
// use directly, without going through these handlers.
void InstallList(JavaBridge& b) {
    const std::string list = "java.util.ArrayList";
    b.DefineConstructor(list, [](const JavaHandle&, const Args&) { return Void(); });
    b.DefineMethod(list, "add", [](const JavaHandle& self, const Args& args) -> JavaValue {
        // Without an argument the list still grows by one, with an empty value.
        self->items.push_back(args.empty() ? JavaValue() : args[0]);
        return true;
    });
    b.DefineMethod(list, "size", [](const JavaHandle& self, const Args&) -> JavaValue {
        return static_cast<std::int32_t>(self->items.size());
    });
    b.DefineMethod(list, "isEmpty", [](const JavaHandle& self, const Args&) -> JavaValue { return self->items.empty(); });
    b.DefineMethod(list, "get", [](const JavaHandle& self, const Args& args) -> JavaValue {
        // The -1 stays when the index is missing or is not a 32-bit integer, so those cases end in
        // the same exception as a negative index. With two items, 0 and 1 are valid and 2 throws.
        std::int32_t i = -1;
        if (!args.empty()) {
            if (auto* v = std::get_if<std::int32_t>(&args[0])) i = *v;
        }
        if (i < 0 || static_cast<std::size_t>(i) >= self->items.size()) {
            throw AndroidJavaException("java.lang.IndexOutOfBoundsException: index " + std::to_string(i));
        }
        return self->items[static_cast<std::size_t>(i)];
    });
}

void InstallFileAndIntent(JavaBridge& b) {
    const std::string file = "java.io.File";
    b.DefineConstructor(file, [](const JavaHandle& self, const Args& args) {
        // The path is kept exactly as given and nothing looks at the disk, so getAbsolutePath and
        // getPath give the same text.
        self->fields["path"] = ArgText(args, 0);
        return Void();
    });
    for (const char* m : {"getAbsolutePath", "getPath"}) {
        b.DefineMethod(file, m, [](const JavaHandle& self, const Args&) { return self->fields["path"]; });
    }

    const std::string intent = "android.content.Intent";
    // The bridge is captured by reference, here and in the other handlers that make objects, so it
    // must outlive them. The "categories" field must be set before use: the category methods read
    // it with std::get, which throws if the field holds no handle.
    b.DefineConstructor(intent, [&b](const JavaHandle& self, const Args& args) {
        self->fields["action"] = ArgText(args, 0);
        self->fields["package"] = std::string();
        self->fields["categories"] = NewObject(b, "java.util.ArrayList");
        return Void();
    });
    b.DefineMethod(intent, "getAction", [](const JavaHandle& self, const Args&) { return self->fields["action"]; });
    // The setters and addCategory return the intent itself, so calls can be chained.
    b.DefineMethod(intent, "setAction", [](const JavaHandle& self, const Args& args) -> JavaValue {
        self->fields["action"] = ArgText(args, 0);
        return self;
    });
    b.DefineMethod(intent, "setPackage", [](const JavaHandle& self, const Args& args) -> JavaValue {
        self->fields["package"] = ArgText(args, 0);
        return self;
    });
    b.DefineMethod(intent, "addCategory", [](const JavaHandle& self, const Args& args) -> JavaValue {
        // Duplicates are not filtered: a category added twice is stored twice, which makes no
        // difference to hasCategory.
        std::get<JavaHandle>(self->fields["categories"])->items.emplace_back(ArgText(args, 0));
        return self;
    });
    b.DefineMethod(intent, "hasCategory", [](const JavaHandle& self, const Args& args) -> JavaValue {
        for (const auto& c : std::get<JavaHandle>(self->fields["categories"])->items) {
            if (auto* s = std::get_if<std::string>(&c); s && *s == ArgText(args, 0)) return true;
        }
        return false;
    });
}

void InstallActivity(JavaBridge& b) {
    const std::string activity = "android.app.Activity";
    b.DefineClass(activity);
    b.DefineMethod(activity, "getFilesDir", [&b](const JavaHandle&, const Args&) -> JavaValue {
        // Asking for the folder also creates it, because persistentDataPath makes the directory
        // when it is first read.
        return NewObject(b, "java.io.File", {App().persistentDataPath()});
    });
    for (const char* m : {"getCacheDir", "getExternalCacheDir"}) {
        b.DefineMethod(activity, m, [&b](const JavaHandle&, const Args&) -> JavaValue {
            return NewObject(b, "java.io.File", {App().temporaryCachePath()});
        });
    }
    b.DefineMethod(activity, "getPackageName", [](const JavaHandle&, const Args&) -> JavaValue {
        return Settings::Global().GetString("android_app_id", "com.tumborocket.game");
    });
    b.DefineMethod(activity, "getPackageManager", [&b](const JavaHandle& self, const Args&) -> JavaValue {
        // A reference into the activity's fields, so the assignment below stores the manager: the
        // first call makes it and later calls on the same activity return the same object.
        // getResources and getIntent make a new object each time.
        auto& pm = self->fields["packageManager"];
        if (!std::holds_alternative<JavaHandle>(pm)) pm = NewObject(b, "android.content.pm.PackageManager");
        return pm;
    });
    b.DefineMethod(activity, "getSystemService", [&b](const JavaHandle&, const Args& args) -> JavaValue {
        // This text has to match UI_MODE_SERVICE in InstallConstants, or a caller that passes the
        // constant gets the empty value below.
        if (ArgText(args, 0) == "uimode") return NewObject(b, "android.app.UiModeManager");
        return Void();
    });
    b.DefineMethod(activity, "getResources", [&b](const JavaHandle&, const Args&) -> JavaValue {
        return NewObject(b, "android.content.res.Resources");
    });
    b.DefineMethod(activity, "getIntent", [&b](const JavaHandle&, const Args&) -> JavaValue {
        return NewObject(b, "android.content.Intent", {std::string("android.intent.action.MAIN")});
    });
    b.DefineMethod(activity, "startActivity", [](const JavaHandle&, const Args& args) -> JavaValue {
        JavaHandle intent = ArgObject(args, 0);
        if (!intent) throw AndroidJavaException("java.lang.NullPointerException: startActivity without an intent");
        // The pointer is null if the field holds no text; the log line then goes out without an
        // action name.
        auto* action = std::get_if<std::string>(&intent->fields["action"]);
        Log("Java: startActivity " + (action ? *action : std::string()) + " (nothing to start on a desktop)");
        return Void();
    });
    b.DefineMethod(activity, "runOnUiThread", [](const JavaHandle&, const Args& args) -> JavaValue {
        if (!args.empty()) {
            // The runnable runs at once on the calling thread, before runOnUiThread returns, so
            // code after the call already sees its effects. The second test skips a runnable that
            // holds no function.
            if (auto* run = std::get_if<AndroidJavaRunnable>(&args[0]); run && *run) (*run)();
        }
        return Void();
    });
    b.DefineMethod(activity, "bindService", [](const JavaHandle&, const Args&) -> JavaValue { return false; });
    b.DefineMethod(activity, "unbindService", [](const JavaHandle&, const Args&) { return Void(); });

    b.DefineMethod("android.content.pm.PackageManager", "hasSystemFeature",
                   [](const JavaHandle&, const Args&) -> JavaValue { return false; });
    // The answer is an empty list, not an empty value, so a caller can ask for its size straight
    // away.
    b.DefineMethod("android.content.pm.PackageManager", "queryIntentServices",
                   [&b](const JavaHandle&, const Args&) -> JavaValue { return NewObject(b, "java.util.ArrayList"); });
    b.DefineMethod("android.app.UiModeManager", "getCurrentModeType",
                   [](const JavaHandle&, const Args&) -> JavaValue { return kUiModeTypeNormal; });

    b.DefineMethod("android.content.res.Resources", "getConfiguration", [&b](const JavaHandle&, const Args&) -> JavaValue {
        JavaHandle config = NewObject(b, "android.content.res.Configuration");
        config->fields["locale"] = NewObject(b, "java.util.Locale");
        // 1 | 0x10 is 0x11, and masking that with 15 gives 1 again, the normal type.
        // getCurrentModeType has to agree with this, since a caller can ask either way.
        config->fields["uiMode"] = kUiModeTypeNormal | kUiModeNightNo;
        return config;
    });
    const std::string locale = "java.util.Locale";
    // The environment is read again for each Locale and the arguments are ignored. Both fields are
    // stored as text, possibly empty, which toString relies on when it reads them with std::get.
    b.DefineConstructor(locale, [](const JavaHandle& self, const Args&) {
        LocaleName name = EnvironmentLocale();
        self->fields["language"] = name.language;
        self->fields["country"] = name.country;
        return Void();
    });
    b.DefineMethod(locale, "getCountry", [](const JavaHandle& self, const Args&) { return self->fields["country"]; });
    b.DefineMethod(locale, "getLanguage", [](const JavaHandle& self, const Args&) { return self->fields["language"]; });
    b.DefineMethod(locale, "toString", [](const JavaHandle& self, const Args&) -> JavaValue {
        std::string language = std::get<std::string>(self->fields["language"]);
        std::string country = std::get<std::string>(self->fields["country"]);
        // "pt" and "BR" give "pt_BR", while "ja" without a country gives "ja" with no trailing
        // underscore.
        return country.empty() ? language : language + "_" + country;
    });
    b.DefineStatic(locale, "getDefault", [&b](const JavaHandle&, const Args&) -> JavaValue { return NewObject(b, "java.util.Locale"); });

    // The activity is made once, on the first read of the player's field.
    b.DefineClass(kPlayerClass);
    b.SetStaticField(kPlayerClass, "currentActivity", NewObject(b, activity));
}

void InstallConstants(JavaBridge& b) {
    b.SetStaticField("android.content.Context", "UI_MODE_SERVICE", std::string("uimode"));
    b.SetStaticField("android.content.res.Configuration", "UI_MODE_TYPE_NORMAL", kUiModeTypeNormal);
    b.SetStaticField("android.content.res.Configuration", "UI_MODE_TYPE_TELEVISION", kUiModeTypeTelevision);
    b.SetStaticField("android.content.res.Configuration", "UI_MODE_TYPE_MASK", std::int32_t{15});
    // With 0, a check such as SDK_INT >= 26 is false, so callers take their path for older
    // systems.
    b.SetStaticField("android.os.Build$VERSION", "SDK_INT", std::int32_t{0});
    b.SetStaticField("android.os.Build$VERSION", "RELEASE", std::string());

    // A desktop has no external storage card.
    b.DefineStatic("android.os.Environment", "getExternalStorageState",
                   [](const JavaHandle&, const Args&) -> JavaValue { return std::string("removed"); });
    b.DefineStatic("android.os.Environment", "getExternalStorageDirectory", [&b](const JavaHandle&, const Args&) -> JavaValue {
        return NewObject(b, "java.io.File", {App().persistentDataPath()});
    });

    const std::string toast = "android.widget.Toast";
    b.SetStaticField(toast, "LENGTH_SHORT", std::int32_t{0});
    b.SetStaticField(toast, "LENGTH_LONG", std::int32_t{1});
    b.DefineStatic(toast, "makeText", [&b](const JavaHandle&, const Args& args) -> JavaValue {
        JavaHandle t = NewObject(b, "android.widget.Toast");
        // Android's makeText takes the context first, then the text, then the duration; just the
        // text is kept. show reads it back with std::get, so it has to be a string.
        t->fields["text"] = ArgText(args, 1);
        return t;
    });
    b.DefineMethod(toast, "show", [](const JavaHandle& self, const Args&) -> JavaValue {
        Log("Java: Toast " + std::get<std::string>(self->fields["text"]));
        return Void();
    });
}

// One character that is not a letter drops the whole text: "p1" gives "" and not "p".
std::string Letters(std::string_view text, bool upper) {
    std::string out;
    for (char c : text) {
        // The cast is needed because isalpha is undefined for negative values other than EOF,
        // which a plain char from 0x80 up can be.
        if (!std::isalpha(static_cast<unsigned char>(c))) return {};
        out += static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                       : std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

// A part that does not fit is left empty and the other part is still filled in. "pt_BR.UTF-8" is
// cut to "pt_BR" and gives "pt" and "BR".
LocaleName ParseLocaleName(std::string_view posixName) {
    // language[_territory][.codeset][@modifier]
    std::string_view name = posixName.substr(0, posixName.find_first_of(".@"));
    // Tested after the cut, so "C.UTF-8" counts as "C" and gives an empty locale too.
    if (name == "C" || name == "POSIX") return {};
    std::size_t sep = name.find_first_of("_-");
    LocaleName out;
    std::string_view language = name.substr(0, sep);
    if (language.size() >= 2 && language.size() <= 3) out.language = Letters(language, false);
    if (sep != std::string_view::npos) {
        // Everything after the first separator has to be the two-letter country: "zh_Hant_TW"
        // leaves "Hant_TW", seven characters, so the country stays empty and the language is "zh".
        std::string_view country = name.substr(sep + 1);
        if (country.size() == 2) out.country = Letters(country, true);
    }
    return out;
}

// Most objects are made later, when a handler runs, so classes may name one another whatever the
// order here. The exception is the activity, which InstallActivity builds right after defining its
// class.
void InstallDesktopClasses(JavaBridge& bridge) {
    InstallList(bridge);
    InstallFileAndIntent(bridge);
    InstallActivity(bridge);
    InstallConstants(bridge);
    InstallJavaNotifier(bridge);
}

}  // namespace platform::android
