// Templates: object trees with components and their field values, stored as JSON.
//
//   {"name": "Rocket", "active": true, "layer": 0, "tag": "Player",
//    "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//    "components": [{"type": "Mover", "enabled": true, "speed": 2.5, "target": "Nose/Tip"}],
//    "children": [{"name": "Nose", "children": [{"name": "Tip"}]}]}
//
// Every key is optional; "rotation" holds Euler angles in degrees. A component entry names a
// type registered with ComponentRegistry; its other keys are the fields that type's loader reads.
// A template is checked whole when it is parsed: malformed JSON, a wrong value type or an
// unknown component type gives one log line and no template.
//
// Instantiate builds the tree inside one Engine::HookBatch: every object and component first,
// then every loader (parents before children, so a loader can name any object of the instance),
// and only then the creation hooks, parents before children. The instance keeps the template's
// name.
//
// Depends on: core, math, resources (component registry).
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/object_ref.h"
#include "platform/core/scene_object.h"
#include "platform/math/color.h"
#include "platform/math/gradient.h"
#include "platform/math/vector.h"

namespace platform {

using Json = nlohmann::ordered_json;

class SceneObject;
class Component;
class Engine;

struct TemplateComponent {
    std::string type;
    bool enabled = true;
    Json fields;  // the whole entry, "type" included
};

struct TemplateNode {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    int layer = 0;
    Vector3 position{0, 0, 0};
    Vector3 rotation{0, 0, 0};  // Euler angles, degrees
    Vector3 scale{1, 1, 1};
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
};

class Template {
public:
    // Deepest nesting of children a template may have.
    static constexpr int kMaxDepth = 64;

    // Checks and converts `json`. `source` names the template in diagnostics; `defaultName`
    // names the root when the JSON gives none. Logs one line and answers null when it is unfit.
    static std::shared_ptr<Template> FromJson(const Json& json, std::string source, std::string defaultName);
    // The same from JSON text.
    static std::shared_ptr<Template> Parse(std::string_view text, std::string source, std::string defaultName);

    const std::string& name() const { return root_.name; }
    const std::string& source() const { return source_; }
    const TemplateNode& root() const { return root_; }

private:
    std::string source_;
    TemplateNode root_;
};

// What a component's loader sees: its fields, its object, and the instance being built.
class TemplateContext {
public:
    TemplateContext(SceneObject& root, const std::string& source) : root_(root), source_(source) {}

    SceneObject& root() const { return root_; }
    SceneObject& object() const { return *object_; }
    const Json& fields() const { return *fields_; }
    const std::string& componentType() const { return *type_; }

    // An object of the instance by its path of child names below the root ("" is the root).
    SceneObject* Find(std::string_view path) const;

    // Field readers: a missing field leaves `out` as it is; a field of the wrong kind (or an
    // object path that names nothing) fails the instantiation. Answer whether `out` was set.
    bool Read(std::string_view key, bool& out);
    bool Read(std::string_view key, int& out);
    bool Read(std::string_view key, float& out);
    bool Read(std::string_view key, double& out);
    bool Read(std::string_view key, std::string& out);
    bool Read(std::string_view key, Vector3& out);
    // Two numbers; another count fails the read.
    bool Read(std::string_view key, Vector2& out);
    // An enumeration member by its name; an unknown name fails the read.
    template <typename E>
    bool ReadEnum(std::string_view key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
        std::string text;
        if (!Read(key, text)) return false;
        for (auto& [name, value] : names) {
            if (text == name) {
                out = value;
                return true;
            }
        }
        Fail("\"" + std::string(key) + "\" has no member \"" + text + "\"");
        return false;
    }
    bool Read(std::string_view key, std::vector<float>& out);
    // A colour written as 3 or 4 numbers (alpha 1 when left out); another count fails the read.
    bool ReadColor(std::string_view key, Color& out);
    // A colour gradient written as keys of five numbers [r, g, b, a, time] (see ParseGradient).
    bool ReadGradient(std::string_view key, Gradient& out);
    bool Read(std::string_view key, std::vector<std::string>& out);
    // An object of the instance named by a path (see Find).
    bool ReadObject(std::string_view key, Ref<SceneObject>& out);
    template <typename T>
    bool ReadComponent(std::string_view key, Ref<T>& out) {
        Ref<SceneObject> object;
        if (!ReadObject(key, object)) return false;
        T* component = object ? object->template GetComponent<T>() : nullptr;
        if (!component) {
            Fail("field '" + std::string(key) + "' names an object without the wanted component");
            return false;
        }
        out = component;
        return true;
    }

    // Fails the instantiation with a message about the current component.
    void Fail(const std::string& message);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    friend class TemplateBuilder;
    const Json* Field(std::string_view key);
    // The field as an array of numbers; nullptr when absent, or (failing) when it is not one.
    const Json* NumberArray(std::string_view key);
    // An array of numbers: its length in `count`, its first `capacity` values in `out`.
    bool ReadNumbers(std::string_view key, float* out, std::size_t capacity, std::size_t& count);

    SceneObject& root_;
    const std::string& source_;
    SceneObject* object_ = nullptr;
    const Json* fields_ = nullptr;
    const std::string* type_ = nullptr;
    std::string error_;
};

// A colour gradient from a list of 1 to 64 keys [r, g, b, a, time] (finite numbers); false,
// leaving `out` as it is, for anything else.
bool ParseGradient(const Json& json, Gradient& out);

// Builds an instance of `tmpl` under `parent` (a root when null) in the current engine, or in
// `engine`. Answers null, with one log line, when a loader fails (nothing of it remains); a null
// template (a load that failed and logged) answers null without another line.
SceneObject* Instantiate(const Template& tmpl, SceneObject* parent = nullptr);
SceneObject* Instantiate(const std::shared_ptr<const Template>& tmpl, SceneObject* parent = nullptr);
SceneObject* Instantiate(Engine& engine, const Template& tmpl, SceneObject* parent = nullptr);

}  // namespace platform
