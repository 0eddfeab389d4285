// TriggerZone: counts the objects inside a trigger area of the physics engine and raises four
// events: an object entered, an object left, the zone became occupied, the zone became vacant.
// Each event is also passed on as named messages to the object concerned (MessageReceiver).
// Events may be delayed by `delay` seconds of game time and limited to once per zone
// (`detectOnlyOnce`); disabling the component resets the zone.
//
// The object counted for a collider is its rigid body's object when it has one, else the
// collider's own object; the layer tested is the collider's own object's layer.
// Depends on: platform (core, routines, physics).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"

namespace platform {
class Collider;
class SceneObject;
}  // namespace platform

// A component that answers named messages (the methods a TriggerZone calls by name). It answers
// whether it has a method of that name.
class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    virtual bool ReceiveMessage(std::string_view name) = 0;
};

class TriggerZone : public platform::Component {
public:
    using Callback = std::function<void()>;

    int detectionLayer = ~0;  // layer mask
    bool detectOnlyOnce = false;
    // The objects inside and, for each, how many of its colliders are inside. Keyed by the
    // object's creation order so walks are deterministic.
    struct Entry {
        platform::Ref<platform::SceneObject> object;
        int count = 0;
    };
    std::vector<Entry> detectedEntities;
    platform::Event<> onEnter, onExit, onOccupied, onVacant, onReset;
    float delay = 0;
    std::vector<std::string> onEnterMessages, onExitMessages, onOccupiedMessages, onVacantMessages;
    bool m_onEnterOnce = false, m_onExitOnce = false, m_onOccupiedOnce = false, m_onVacantOnce = false;

    bool isOccupied() const { return !detectedEntities.empty(); }
    // The count of `object`'s colliders inside, or -1 when it is not counted.
    int CountOf(const platform::SceneObject* object) const;

    void OnAreaEntered(platform::Collider& other) override;
    void OnAreaLeft(platform::Collider& other) override;
    void OnDisabled() override;
    // The editor's reset of the component.
    void Reset() { onReset.Invoke(); }

    // Runs `callback` at once when `delay` is 0 or less, else after `delay` seconds of game time.
    void Fire(Callback callback);
    // Calls each named method, in order, on every component of `target` that has one.
    static void BroadcastMessage(platform::SceneObject* target, const std::vector<std::string>& messages);

private:
    platform::Routine DoFire(Callback callback);
    bool Counts(const platform::Collider& collider) const;
    static platform::SceneObject* CountedObject(platform::Collider& collider);
    Entry* Find(const platform::SceneObject* object);
    void FireEvent(platform::Event<>& event, const std::vector<std::string>& messages, platform::SceneObject* object);
};
