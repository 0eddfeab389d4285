/*
 * Turns template JSON into a checked node tree and builds scene objects from it. TemplateReader
 * validates the JSON and logs the first fault, and Template::Parse and FromJson then answer null.
 * Instantiate hands the tree to TemplateBuilder, which makes all the objects and components first
 * and only then runs the component loaders, so a field can refer to an object declared later.
 * Loaders read fields through TemplateContext, which keeps the first fault; the builder logs it
 * and destroys the new tree, so the caller gets a root or null.
 */
#include "platform/resources/template.h"

#include <cmath>
#include <exception>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"

namespace platform {
namespace {

// ---------------------------------------------------------------------------------------------
// Checking and converting the JSON

class TemplateReader {
public:
    explicit TemplateReader(const std::string& source) : source_(source) {}

    // Fills `node` and recurses into its children, stopping at the first fault, which is logged.
    // Absent keys leave the node's value alone; that is how the default name set by FromJson
    // survives. `where` is the parent's path, used in messages.
    bool Node(const Json& json, TemplateNode& node, const std::string& where, int depth) {
        // The root is depth 0, so kMaxDepth levels of children may lie below it. For a tree read
        // here, the limit also bounds the later recursion in TypesKnown and MakeObject.
        if (depth > Template::kMaxDepth) {
            return Fail(where, "children nest deeper than " + std::to_string(Template::kMaxDepth) + " levels");
        }
        if (!json.is_object()) return Fail(where, "an object must be a JSON object");
        if (auto it = json.find("name"); it != json.end()) {
            if (!it->is_string()) return Fail(where, "\"name\" must be a text");
            node.name = it->get<std::string>();
        }
        // The name is read first because later messages use it: a root "Car" gives "Car", and its
        // child "Wheel" gives "Car/Wheel".
        const std::string here = where.empty() ? node.name : where + "/" + node.name;
        if (auto it = json.find("tag"); it != json.end()) {
            if (!it->is_string()) return Fail(here, "\"tag\" must be a text");
            node.tag = it->get<std::string>();
        }
        if (auto it = json.find("active"); it != json.end()) {
            if (!it->is_boolean()) return Fail(here, "\"active\" must be true or false");
            node.active = it->get<bool>();
        }
        if (auto it = json.find("layer"); it != json.end()) {
            // 2.0 is refused because it is stored as a floating number. An unsigned value too
            // large for int64 turns negative in the conversion and fails the lower bound.
            if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 31) {
                return Fail(here, "\"layer\" must be a whole number from 0 to 31");
            }
            node.layer = it->get<int>();
        }
        if (!Vec(json, "position", node.position, here)) return false;
        if (!Vec(json, "rotation", node.rotation, here)) return false;
        if (!Vec(json, "scale", node.scale, here)) return false;
        if (auto it = json.find("components"); it != json.end()) {
            if (!it->is_array()) return Fail(here, "\"components\" must be an array");
            for (const auto& c : *it) {
                if (!c.is_object()) return Fail(here, "a component entry must be a JSON object");
                auto type = c.find("type");
                if (type == c.end() || !type->is_string()) return Fail(here, "a component entry needs a \"type\" text");
                const std::string typeName = type->get<std::string>();
                // Refused at reading time, so a component type has to be registered before a
                // template that names it is loaded.
                if (!ComponentRegistry::Contains(typeName)) {
                    return Fail(here, "unknown component type '" + typeName +
                                          "' (register it with ComponentRegistry::Register)");
                }
                TemplateComponent component;
                component.type = typeName;
                if (auto en = c.find("enabled"); en != c.end()) {
                    if (!en->is_boolean()) return Fail(here, "\"enabled\" of " + typeName + " must be true or false");
                    component.enabled = en->get<bool>();
                }
                // The whole entry is copied, "type" and "enabled" included, so a loader can read
                // those keys too and the source JSON need not outlive the read.
                component.fields = c;
                node.components.push_back(std::move(component));
            }
        }
        if (auto it = json.find("children"); it != json.end()) {
            if (!it->is_array()) return Fail(here, "\"children\" must be an array");
            node.children.reserve(it->size());
            for (const auto& c : *it) {
                TemplateNode child;
                if (!Node(c, child, here, depth + 1)) return false;
                node.children.push_back(std::move(child));
            }
        }
        return true;
    }

private:
    // An absent key is a success that leaves `out` at its default; false means the fault has been
    // logged.
    bool Vec(const Json& json, const char* key, Vector3& out, const std::string& where) {
        auto it = json.find(key);
        if (it == json.end()) return true;
        if (!it->is_array() || it->size() != 3) return Fail(where, std::string("\"") + key + "\" must be [x, y, z]");
        float v[3];
        for (std::size_t i = 0; i < 3; ++i) {
            const Json& e = (*it)[i];
            if (!e.is_number()) return Fail(where, std::string("\"") + key + "\" must hold three numbers");
            v[i] = e.get<float>();
            // 1e39 is a valid JSON number but too large for a float, where it becomes infinite, so
            // the converted value is the one tested.
            if (!std::isfinite(v[i])) return Fail(where, std::string("\"") + key + "\" must hold finite numbers");
        }
        out = Vector3{v[0], v[1], v[2]};
        return true;
    }

    // Answers false so that a check can log and give up in one return statement.
    bool Fail(const std::string& where, const std::string& what) {
        Log("Template '" + source_ + "'" + (where.empty() ? std::string() : " at '" + where + "'") + ": " + what + ".");
        return false;
    }

    // A reference, so the string has to outlive the reader.
    const std::string& source_;
};

// Whether every component type of the tree is still registered (the registry may change after
// the template was read).
bool TypesKnown(const TemplateNode& node, const std::string& source) {
    for (const auto& c : node.components) {
        if (!ComponentRegistry::Contains(c.type)) {
            Log("Template '" + source + "': unknown component type '" + c.type + "'; nothing instantiated.");
            return false;
        }
    }
    for (const auto& child : node.children) {
        if (!TypesKnown(child, source)) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<Template> Template::FromJson(const Json& json, std::string source, std::string defaultName) {
    auto tmpl = std::make_shared<Template>();
    tmpl->source_ = std::move(source);
    // Set before reading, so a "name" in the JSON replaces it.
    tmpl->root_.name = std::move(defaultName);
    // Given the template's own string, since `source` has been moved from.
    TemplateReader reader(tmpl->source_);
    if (!reader.Node(json, tmpl->root_, "", 0)) return nullptr;
    return tmpl;
}

std::shared_ptr<Template> Template::Parse(std::string_view text, std::string source, std::string defaultName) {
    Json json;
    try {
        json = Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        Log("Template '" + source + "': malformed JSON: " + e.what());
        return nullptr;
    }
    return FromJson(json, std::move(source), std::move(defaultName));
}

// ---------------------------------------------------------------------------------------------
// Loader context

SceneObject* TemplateContext::Find(std::string_view path) const { return root_.Find(path); }

// Records the fault without logging or throwing, so the loader runs on to its end and Build logs
// afterwards. A typical result is: Template 'Cars/Red', component Mover on 'Wheel': field 'speed'
// must be a number; nothing instantiated.
void TemplateContext::Fail(const std::string& message) {
    if (!error_.empty()) return;  // the first fault is the one reported
    std::string where = object_ ? object_->name() : std::string();
    error_ = "Template '" + source_ + "'";
    if (type_) error_ += ", component " + *type_ + (where.empty() ? "" : " on '" + where + "'");
    error_ += ": " + message + "; nothing instantiated.";
}

// Null means there are no fields or no such key, neither of which is a fault. Otherwise the
// pointer leads into the template's own JSON.
const Json* TemplateContext::Field(std::string_view key) {
    if (!fields_) return nullptr;
    auto it = fields_->find(key);
    return it == fields_->end() ? nullptr : &*it;
}

namespace {
std::string Quote(std::string_view key) { return "field '" + std::string(key) + "'"; }
}  // namespace

// Shows the pattern of the Read overloads. False without a fault means the key is absent, and
// `out` keeps the default the component gave it. False with a fault means the value has the wrong
// kind. True means `out` was written.
bool TemplateContext::Read(std::string_view key, bool& out) {
    const Json* v = Field(key);
    if (!v) return false;
    if (!v->is_boolean()) {
        Fail(Quote(key) + " must be true or false");
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool TemplateContext::Read(std::string_view key, int& out) {
    const Json* v = Field(key);
    if (!v) return false;
    // Signed and unsigned storage are tested apart: 18446744073709551615 read as int64 would be -1
    // and pass. 3000000000 is above 2147483647 and is refused, as is 5.0, which is not stored as
    // an integer.
    bool fits = v->is_number_integer() && (v->is_number_unsigned()
                                              ? v->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                              : (v->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                 v->get<std::int64_t>() <= std::numeric_limits<int>::max()));
    if (!fits) {
        Fail(Quote(key) + " must be a whole number that fits in 32 bits");
        return false;
    }
    out = v->get<int>();
    return true;
}

bool TemplateContext::Read(std::string_view key, double& out) {
    const Json* v = Field(key);
    if (!v) return false;
    if (!v->is_number()) {
        Fail(Quote(key) + " must be a number");
        return false;
    }
    out = v->get<double>();
    return true;
}

bool TemplateContext::Read(std::string_view key, float& out) {
    double d = out;
    // The double overload does the check and records the fault; `out` is touched only on success.
    if (!Read(key, d)) return false;
    out = static_cast<float>(d);
    return true;
}

bool TemplateContext::Read(std::string_view key, std::string& out) {
    const Json* v = Field(key);
    if (!v) return false;
    if (!v->is_string()) {
        Fail(Quote(key) + " must be a text");
        return false;
    }
    out = v->get_ref<const std::string&>();  // into the storage `out` already has
    return true;
}

bool TemplateContext::Read(std::string_view key, Vector3& out) {
    const Json* v = Field(key);
    if (!v) return false;
    if (!v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() || !(*v)[2].is_number()) {
        Fail(Quote(key) + " must be [x, y, z]");
        return false;
    }
    out = Vector3{(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
    return true;
}

// Checks every element before the caller copies anything. An empty array passes, so callers that
// need a certain length test it themselves.
const Json* TemplateContext::NumberArray(std::string_view key) {
    const Json* v = Field(key);
    if (!v) return nullptr;
    bool ok = v->is_array();
    if (ok) {
        for (const auto& e : *v) {
            if (!e.is_number()) {
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        Fail(Quote(key) + " must be an array of numbers");
        return nullptr;
    }
    return v;
}

bool TemplateContext::ReadNumbers(std::string_view key, float* out, std::size_t capacity, std::size_t& count) {
    const Json* v = NumberArray(key);
    if (!v) return false;
    // The full length, even beyond `capacity`, so callers can tell a list that is too long: [1, 2,
    // 3] read into a Vector2 writes two numbers, reports 3 and is refused.
    count = v->size();
    for (std::size_t i = 0; i < count && i < capacity; ++i) out[i] = (*v)[i].get<float>();
    return true;
}

bool TemplateContext::Read(std::string_view key, Vector2& out) {
    float v[2];
    std::size_t count = 0;
    if (!ReadNumbers(key, v, 2, count)) return false;
    if (count != 2) {
        Fail("\"" + std::string(key) + "\" must hold 2 numbers");
        return false;
    }
    out = {v[0], v[1]};
    return true;
}

bool TemplateContext::ReadColor(std::string_view key, Color& out) {
    float v[4];
    std::size_t count = 0;
    if (!ReadNumbers(key, v, 4, count)) return false;
    // Tested before `v` is used, because a shorter array leaves the rest of `v` unset.
    if (count != 3 && count != 4) {
        Fail("\"" + std::string(key) + "\" must hold 3 or 4 numbers");
        return false;
    }
    // Three numbers give an opaque colour: [1, 0, 0] becomes (1, 0, 0, 1).
    out = {v[0], v[1], v[2], count == 4 ? v[3] : 1.0f};
    return true;
}

// Splits each key [r, g, b, a, time] into a colour key and an alpha key at the same time: [1, 0,
// 0, 0.5, 0.25] gives red at 0.25 and alpha 0.5 at 0.25. It logs nothing itself, and `out` changes
// only after every key has passed.
bool ParseGradient(const Json& json, Gradient& out) {
    if (!json.is_array() || json.empty() || json.size() > 64) return false;
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    for (const auto& key : json) {
        if (!key.is_array() || key.size() != 5) return false;
        float v[5];
        for (int i = 0; i < 5; ++i) {
            if (!key[i].is_number()) return false;
            v[i] = key[i].get<float>();
            if (!std::isfinite(v[i])) return false;
        }
        colors.emplace_back(Color(v[0], v[1], v[2], 1), v[4]);
        alphas.emplace_back(v[3], v[4]);
    }
    out.SetKeys(std::move(colors), std::move(alphas));
    return true;
}

bool TemplateContext::ReadGradient(std::string_view key, Gradient& out) {
    const Json* v = Field(key);
    if (!v) return false;
    if (!ParseGradient(*v, out)) {
        Fail("\"" + std::string(key) + "\" must be a list of 1 to 64 keys [r, g, b, a, time]");
        return false;
    }
    return true;
}

bool TemplateContext::Read(std::string_view key, std::vector<float>& out) {
    const Json* v = NumberArray(key);
    if (!v) return false;
    // Into the list's own storage: every element is a number, so nothing fails part way.
    out.clear();
    out.reserve(v->size());
    for (const auto& e : *v) out.push_back(e.get<float>());
    return true;
}

bool TemplateContext::Read(std::string_view key, std::vector<std::string>& out) {
    const Json* v = Field(key);
    if (!v) return false;
    // Gathered aside because checking and copying share one loop: a number halfway through the
    // list must leave `out` as it was.
    std::vector<std::string> values;
    bool ok = v->is_array();
    if (ok) {
        for (const auto& e : *v) {
            if (!e.is_string()) {
                ok = false;
                break;
            }
            values.push_back(e.get<std::string>());
        }
    }
    if (!ok) {
        Fail(Quote(key) + " must be an array of texts");
        return false;
    }
    out = std::move(values);
    return true;
}

bool TemplateContext::ReadObject(std::string_view key, Ref<SceneObject>& out) {
    std::string path;
    const Json* v = Field(key);
    if (!v) return false;
    // An explicit null clears the reference, unlike an absent key, which leaves it alone.
    if (v->is_null()) {
        out.reset();
        return true;
    }
    if (!Read(key, path)) return false;
    // The search starts from the root being built, and all objects of the template were made
    // before the first loader ran, so declaration order does not matter.
    SceneObject* object = Find(path);
    if (!object) {
        Fail(Quote(key) + " names '" + path + "', which is not an object of this template");
        return false;
    }
    out = object;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Instantiation

class TemplateBuilder {
public:
    TemplateBuilder(Engine& engine, const Template& tmpl) : engine_(engine), tmpl_(tmpl) {
        // A list kept from an earlier build, so building again needs no new storage (a loader
        // that instantiates takes another one).
        if (!spare_.empty()) {
            pending_ = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    ~TemplateBuilder() {
        // clear() drops the component references but keeps the capacity, which is what the next
        // build reuses.
        pending_.clear();
        spare_.push_back(std::move(pending_));
    }
    TemplateBuilder(const TemplateBuilder&) = delete;
    TemplateBuilder& operator=(const TemplateBuilder&) = delete;

    SceneObject* Build(SceneObject* parent) {
        // Checked before anything is made, so an unknown type leaves nothing to undo.
        if (!TypesKnown(tmpl_.root(), tmpl_.source())) return nullptr;
        // Opened before the first object is made and closed on return, so creation hooks wait
        // until the loaders have filled in the fields.
        Engine::HookBatch batch(engine_);
        SceneObject* root = MakeObject(tmpl_.root(), parent);
        TemplateContext ctx(*root, tmpl_.source());
        for (auto& pending : pending_) {
            Component* component = pending.component.get();
            if (!component) continue;  // a loader destroyed it
            // Held through a local shared pointer, so a loader that registers its own type again
            // is not destroyed while it runs.
            const std::shared_ptr<const ComponentRegistry::Loader> loader = ComponentRegistry::SharedLoader(pending.entry->type);
            if (!loader) continue;
            // One context serves every loader, so it is pointed at the current component, its
            // owner and its fields before each call.
            ctx.object_ = component->owner();
            ctx.fields_ = &pending.entry->fields;
            ctx.type_ = &pending.entry->type;
            try {
                (*loader)(*component, ctx);
            } catch (const std::exception& e) {
                // An exception becomes an ordinary fault and takes the same clean-up path. If the
                // loader had already recorded one, Fail keeps the earlier.
                ctx.Fail(std::string("the loader failed: ") + e.what());
            }
            // Loaders of the remaining components do not run, as the tree is about to be
            // destroyed.
            if (ctx.failed()) break;
        }
        if (ctx.failed()) {
            Log(ctx.error());
            engine_.DestroyImmediate(root);  // inside the batch: no creation hook has run
            return nullptr;
        }
        return root;
    }

private:
    // A component that was made and the template entry its loader will read. `entry` points into
    // the template's tree, so the template must stay alive and unchanged until Build returns.
    struct Pending {
        Ref<Component> component;
        const TemplateComponent* entry;
    };

    // Makes the object, then its components, then its children, depth first. `pending_` gets the
    // same order, so a parent's loaders run before those of its children.
    SceneObject* MakeObject(const TemplateNode& node, SceneObject* parent) {
        SceneObject* object = engine_.CreateObject(node.name, parent);
        object->SetTag(node.tag);
        object->SetLayer(node.layer);
        object->SetLocalPosition(node.position);
        object->SetLocalEulerAngles(node.rotation);
        object->SetLocalScale(node.scale);
        if (!node.active) object->SetActive(false);
        object->ReserveComponents(node.components.size());
        for (const auto& entry : node.components) {
            std::unique_ptr<Component> component = ComponentRegistry::Create(entry.type);
            if (!component) continue;  // checked above: a factory that answers nothing
            // Set before AddComponent, so the object receives the component already disabled.
            if (!entry.enabled) component->SetEnabled(false);
            Component* added = object->AddComponent(std::move(component));
            pending_.push_back({Ref<Component>(added), &entry});
        }
        for (const auto& child : node.children) MakeObject(child, object);
        return object;
    }

    Engine& engine_;
    const Template& tmpl_;
    std::vector<Pending> pending_;
    // Grows to the deepest nesting of builds: a plain build takes one list and gives it back, and
    // a build started inside a loader adds a second.
    static inline std::vector<std::vector<Pending>> spare_;  // main thread only, like the registry
};

SceneObject* Instantiate(Engine& engine, const Template& tmpl, SceneObject* parent) {
    // Objects are created in `engine`, so a parent from another one would mix two engines in a
    // single tree.
    if (parent && &parent->engine() != &engine) {
        Log("Instantiate: the parent of '" + tmpl.name() + "' belongs to another engine; nothing instantiated.");
        return nullptr;
    }
    return TemplateBuilder(engine, tmpl).Build(parent);
}

SceneObject* Instantiate(const Template& tmpl, SceneObject* parent) {
    // The parent's engine comes before the current one, so the engine check in the overload called
    // here holds for any parent.
    Engine& engine = parent ? parent->engine() : Engine::Current();
    return Instantiate(engine, tmpl, parent);
}

SceneObject* Instantiate(const std::shared_ptr<const Template>& tmpl, SceneObject* parent) {
    if (!tmpl) return nullptr;  // the failed load has logged its line
    return Instantiate(*tmpl, parent);
}

}  // namespace platform
