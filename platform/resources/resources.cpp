/*
 * Turns resource paths into files under the asset folder and reads them as bytes, text, JSON or
 * parsed templates. A load goes through CheckPath, Resolve and ReadFile in that order, and a
 * failed step logs and yields an empty value. Parsed templates are cached in a mutex-guarded state
 * that also holds the root folder and a generation counter; SetRoot and ClearCache drop the cache
 * and raise the counter, which AssetCache compares. Asynchronous byte reads wait in an engine
 * service that runs the same blocking load at the Input stage of a later frame.
 */
#include "platform/resources/resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/resources/template.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// `mutex` guards the other fields. It is held only for a lookup or a change, not while a file is
// read or parsed.
struct State {
    std::mutex mutex;
    fs::path root;  // empty: the default
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates;
    // Starts at 1 while an AssetCache starts at 0, so the first Get on a cache takes over the
    // current value.
    std::uint64_t generation = 1;  // raised each time `templates` is dropped
};

State& S() {
    static State state;
    return state;
}

// Splits a checked path into its segments, dropping empty and "." ones.
std::vector<std::string> Segments(std::string_view path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // With "a/b" `start` goes 0, 2, 4, and 4 > 3 ends the loop. An empty path makes one turn,
    // whose empty segment is dropped, so the list stays empty.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        if (!seg.empty() && seg != ".") out.emplace_back(seg);
        start = end + 1;
    }
    return out;
}

// Join(Segments(path)) appended to `out`, without the list of segments.
void AppendJoined(std::string_view path, std::string& out) {
    // Separators are judged from where this call began writing, so text already in `out` gets no
    // slash after it.
    const std::size_t begin = out.size();
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        if (!seg.empty() && seg != ".") {
            if (out.size() > begin) out += '/';
            out += seg;
        }
        start = end + 1;
    }
}

std::string Join(const std::vector<std::string>& segments) {
    std::string out;
    for (const auto& s : segments) {
        if (!out.empty()) out += '/';
        out += s;
    }
    return out;
}

// `path` serves the log lines only; the file opened is `file`. The size is tested before the
// buffer is made, so an oversized file costs no memory.
std::optional<Bytes> ReadFile(const fs::path& file, std::string_view path,
                              std::uintmax_t maxBytes = Resources::kMaxFileSize) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) {
        Log("Resources: cannot read '" + std::string(path) + "': " + ec.message() + ".");
        return std::nullopt;
    }
    if (size > maxBytes) {
        Log("Resources: '" + std::string(path) + "' is larger than the " + std::to_string(maxBytes) +
            " bytes a load reads; not loaded.");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log("Resources: cannot open '" + std::string(path) + "'.");
        return std::nullopt;
    }
    Bytes bytes(static_cast<std::size_t>(size));
    if (size > 0) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken comes up short here and is refused. An empty
    // file skips the read, where gcount is 0 as well, and gives an empty but present result.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        Log("Resources: cannot read '" + std::string(path) + "' whole.");
        return std::nullopt;
    }
    return bytes;
}

std::string ToText(const Bytes& bytes) {
    return Resources::StripBom(std::string(bytes.begin(), bytes.end()));
}

void LogMissing(std::string_view path) { Log("Resources: no resource at '" + std::string(path) + "'."); }

std::string Stem(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<Json> ParseJson(const std::string& text, std::string_view path) {
    try {
        return Json::parse(text);
    } catch (const std::exception& e) {
        Log("Resources: '" + std::string(path) + "' is not valid JSON: " + e.what());
        return std::nullopt;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Background reads: completed at the Input stage of the frame after the request.

class ResourceLoader : public EngineService {
public:
    explicit ResourceLoader(Engine& engine) : engine_(engine) {
        hook_ = engine_.AddStageHook(Stage::Input, [this] { Run(); });
    }
    // The hook captures `this`, so it has to go before the object does.
    ~ResourceLoader() override { engine_.RemoveStageHook(hook_); }

    void Add(std::shared_ptr<ResourceRequest> request) {
        pending_.push_back({std::move(request), engine_.time().frameCount});
    }

    // Shared with LoadBytesAsync, which calls it directly when there is no engine. A refused path
    // or a failed read still completes the request, with found() false, so a routine waiting on it
    // is not left hanging.
    static void Complete(ResourceRequest& request) {
        if (!Resources::CheckPath(request.path())) {
            request.Complete(std::nullopt);
            return;
        }
        request.Complete(Resources::LoadBytes(request.path()));
    }

private:
    struct Pending {
        std::shared_ptr<ResourceRequest> request;
        std::int64_t frame;  // the frame count when it was asked for
    };

    void Run() {
        // The frame count was raised before the Input stage: a request made in frame N (or
        // between frames N and N+1) completes in frame N+1, never in the frame that asked.
        std::int64_t now = engine_.time().frameCount;
        std::vector<Pending> ready;
        std::vector<Pending> later;
        // The queue is split and put back before anything completes, because a completion callback
        // may ask for another resource and so append to `pending_`. Such a request is stamped with
        // the current frame, say 8; 8 < 8 is false, so it waits for frame 9.
        for (auto& p : pending_) (p.frame < now ? ready : later).push_back(std::move(p));
        pending_ = std::move(later);
        for (auto& p : ready) Complete(*p.request);
    }

    Engine& engine_;
    Engine::HookId hook_ = 0;
    std::vector<Pending> pending_;
};

std::string ResourceRequest::text() const { return ToText(bytes_); }

// The result is stored before Finish, since Finish runs the callbacks that read found() and
// bytes().
void ResourceRequest::Complete(std::optional<Bytes> bytes) {
    found_ = bytes.has_value();
    if (bytes) bytes_ = std::move(*bytes);
    Finish();
}

// ---------------------------------------------------------------------------------------------
// The asset folder and paths

void Resources::SetRoot(fs::path root) {
    // Cached templates came from the previous folder, so the root, the cache and the counter
    // change together under one lock.
    std::lock_guard lock(S().mutex);
    S().root = std::move(root);
    S().templates.clear();
    ++S().generation;
}

fs::path Resources::Root() {
    {
        std::lock_guard lock(S().mutex);
        if (!S().root.empty()) return S().root;
    }
    // Asked afresh on each call while no root is set; an empty TR_ASSETS counts as unset.
    if (const char* env = std::getenv("TR_ASSETS"); env && *env) return fs::path(env);
#ifdef TR_ASSET_DIR
    return fs::path(TR_ASSET_DIR);
#else
    return fs::path("assets");
#endif
}

// An empty path passes: List takes it as the whole asset folder, while Resolve finds no file for
// it.
bool Resources::CheckPath(std::string_view path) {
    bool absolute = !path.empty() && (path.front() == '/' || path.front() == '\\');
    if (path.size() >= 2 && path[1] == ':') absolute = true;  // a drive letter
    bool parent = false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        // Whole segments are compared, so "a/../b" is refused but "a..b" is allowed.
        if (path.substr(start, end - start) == "..") parent = true;
        start = end + 1;
    }
    // File functions that take C strings stop at a NUL, so the file opened could differ from the
    // path checked. The log line is cut at the same place.
    bool nul = path.find('\0') != std::string_view::npos;
    if (!absolute && !parent && !nul) return true;
    Log("Resources: refused path '" + std::string(path.substr(0, path.find('\0'))) +
        "': resource paths are relative to the asset folder and may not use '..'.");
    return false;
}

std::optional<fs::path> Resources::Resolve(std::string_view path, std::string_view preferredExtension) {
    if (!CheckPath(path)) return std::nullopt;
    auto segments = Segments(path);
    if (segments.empty()) return std::nullopt;
    fs::path root = Root();
    fs::path exact = root;
    // Appending segment by segment makes "a/b" and "a\b" name the same file on every platform.
    for (const auto& s : segments) exact /= s;
    std::error_code ec;
    if (fs::is_regular_file(exact, ec)) return exact;

    fs::path dir = exact.parent_path();
    const std::string stem = segments.back();
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    std::vector<fs::path> candidates;
    // The error_code overloads report failures without throwing. An error while advancing ends the
    // scan, and the candidates found so far still count.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path& file = it->path();
        // stem() drops the last extension only: "Logo" matches "Logo.png" but not "Logo.min.png",
        // whose stem is "Logo.min".
        if (file.stem().string() == stem && file.has_extension()) candidates.push_back(file);
    }
    if (candidates.empty()) return std::nullopt;
    // Directory order is unspecified, so sorting makes the choice repeatable. For "en" with
    // en.bin, en.json and en.txt, a preference of ".json" picks en.json and no preference picks
    // en.bin. The preferred extension is written with its dot.
    std::sort(candidates.begin(), candidates.end(), [&](const fs::path& a, const fs::path& b) {
        bool pa = !preferredExtension.empty() && a.extension() == preferredExtension;
        bool pb = !preferredExtension.empty() && b.extension() == preferredExtension;
        if (pa != pb) return pa;
        return a.filename().string() < b.filename().string();
    });
    return candidates.front();
}

bool Resources::Exists(std::string_view path) { return Resolve(path).has_value(); }

// ---------------------------------------------------------------------------------------------
// Loads

std::string Resources::StripBom(std::string text) {
    // Where char is signed, byte 0xEF reads as a negative number and would never equal 0xEF
    // without the cast.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        text.erase(0, 3);
    }
    return text;
}

std::optional<Bytes> Resources::LoadBytes(std::string_view path) {
    if (!CheckPath(path)) return std::nullopt;
    auto file = Resolve(path);
    if (!file) {
        LogMissing(path);
        return std::nullopt;
    }
    return ReadFile(*file, path);
}

std::optional<std::string> Resources::LoadText(std::string_view path, std::uintmax_t maxBytes) {
    if (!CheckPath(path)) return std::nullopt;
    // ".txt" is a preference, not a demand: "notes" still loads notes.csv when that is the only
    // match.
    auto file = Resolve(path, ".txt");
    if (!file) {
        LogMissing(path);
        return std::nullopt;
    }
    auto bytes = ReadFile(*file, path, maxBytes);
    if (!bytes) return std::nullopt;
    return ToText(*bytes);
}

std::shared_ptr<ResourceRequest> Resources::LoadBytesAsync(std::string_view path) {
    auto request = std::make_shared<ResourceRequest>(std::string(path));
    // Without an engine there is no stage to complete in, so the file is read before this returns,
    // and a callback added afterwards runs at once.
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) {
        ResourceLoader::Complete(*request);
        return request;
    }
    engine->Service<ResourceLoader>().Add(request);
    return request;
}

std::optional<Json> Resources::LoadJson(std::string_view path) {
    if (!CheckPath(path)) return std::nullopt;
    auto file = Resolve(path, ".json");
    if (!file) {
        LogMissing(path);
        return std::nullopt;
    }
    auto bytes = ReadFile(*file, path);
    if (!bytes) return std::nullopt;
    return ParseJson(ToText(*bytes), path);
}

// The cache key is the tidied path as asked, not the file found: "A//B" and "./A/B" share the
// entry "A/B", while "A/B.json" gets its own.
std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
    if (!CheckPath(path)) return nullptr;
    {
        // Looked up with a key in storage kept per thread, so a cached template costs no heap.
        thread_local std::string lookup;
        lookup.clear();
        AppendJoined(path, lookup);
        std::lock_guard lock(S().mutex);
        if (auto it = S().templates.find(lookup); it != S().templates.end()) return it->second;
    }
    // The lock is released by now and must be: Resolve calls Root, which takes the same
    // non-recursive mutex.
    auto segments = Segments(path);
    // Has to spell the key exactly as AppendJoined does, or the lookup above would never find the
    // stored entry.
    const std::string key = Join(segments);
    auto file = Resolve(path, ".json");
    if (!file) {
        LogMissing(path);
        return nullptr;
    }
    auto bytes = ReadFile(*file, path);
    if (!bytes) return nullptr;
    std::string defaultName = segments.empty() ? std::string() : file->stem().string();
    std::shared_ptr<const Template> tmpl = Template::Parse(ToText(*bytes), key, defaultName);
    if (!tmpl) return nullptr;
    std::lock_guard lock(S().mutex);
    // Only a parsed template is stored, so a missing or malformed one is tried, and logged, again
    // on the next call.
    S().templates[key] = tmpl;
    return tmpl;
}

void Resources::ClearCache() {
    std::lock_guard lock(S().mutex);
    // Drops the table's share only; templates that callers still hold live on.
    S().templates.clear();
    ++S().generation;
}

std::uint64_t Resources::CacheGeneration() {
    std::lock_guard lock(S().mutex);
    return S().generation;
}

// ---------------------------------------------------------------------------------------------
// Folders

std::vector<ResourceEntry> Resources::List(std::string_view folder) {
    std::vector<ResourceEntry> out;
    if (!CheckPath(folder)) return out;
    auto segments = Segments(folder);
    fs::path dir = Root();
    for (const auto& s : segments) dir /= s;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        Log("Resources: no folder at '" + std::string(folder) + "'.");
        return out;
    }
    const std::string prefix = Join(segments);
    std::vector<std::string> seen;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (it->path().filename().string().front() == '.') continue;  // hidden files are not assets
        // For folder "Common" and file "Common/Translation/en.json", `rel` becomes
        // "Translation/en" and the prefix makes it "Common/Translation/en", a path the loaders
        // accept.
        fs::path rel = it->path().lexically_relative(dir);
        rel.replace_extension();
        std::string relText = rel.generic_string();
        std::string path = prefix.empty() ? relText : prefix + "/" + relText;
        seen.push_back(path);
    }
    // unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());  // "a.txt" and "a.json" are one path
    for (auto& p : seen) out.push_back({Stem(p), p});
    return out;
}

std::vector<NamedResource<std::string>> Resources::LoadAllTexts(std::string_view folder) {
    std::vector<NamedResource<std::string>> out;
    for (auto& e : List(folder)) {
        // A file that fails to load has logged its line and is left out; the rest still load.
        if (auto text = LoadText(e.path)) out.push_back({e.name, std::move(*text)});
    }
    return out;
}

std::vector<NamedResource<Bytes>> Resources::LoadAllBytes(std::string_view folder) {
    std::vector<NamedResource<Bytes>> out;
    // Files that share a path give one result. With a.json and a.txt this reads a.json, first in
    // name order, while LoadAllTexts reads a.txt.
    for (auto& e : List(folder)) {
        if (auto bytes = LoadBytes(e.path)) out.push_back({e.name, std::move(*bytes)});
    }
    return out;
}

std::vector<NamedResource<Json>> Resources::LoadAllJson(std::string_view folder) {
    std::vector<NamedResource<Json>> out;
    for (auto& e : List(folder)) {
        auto file = Resolve(e.path, ".json");
        // LoadJson merely prefers ".json" and would try to parse a lone a.txt, logging an error
        // for it, so other files are skipped first.
        if (!file || file->extension() != ".json") continue;
        if (auto json = LoadJson(e.path)) out.push_back({e.name, std::move(*json)});
    }
    return out;
}

std::vector<std::shared_ptr<const Template>> Resources::LoadAllTemplates(std::string_view folder) {
    std::vector<std::shared_ptr<const Template>> out;
    for (auto& e : List(folder)) {
        // Skips files of other kinds as LoadAllJson does; templates already cached are not read
        // again.
        auto file = Resolve(e.path, ".json");
        if (!file || file->extension() != ".json") continue;
        if (auto t = LoadTemplate(e.path)) out.push_back(std::move(t));
    }
    return out;
}

}  // namespace platform
