/*
 * Turns collider enter and leave calls into object-level events by keeping a collider count for
 * each object inside. OnAreaEntered and OnAreaLeft filter by layer, resolve the object to count,
 * update detectedEntities and pass events to FireEvent. Fire then runs them at once or through a
 * delayed routine. The four once-flags are set only under detectOnlyOnce and last until OnDisabled
 * clears them.
 */
#include "foundation/trigger_zone.h"

#include <algorithm>
#include <utility>

#include "platform/core/scene_object.h"
#include "platform/physics/rigidbody.h"

using platform::Collider;
using platform::SceneObject;

int TriggerZone::CountOf(const SceneObject* object) const {
    for (const Entry& e : detectedEntities) {
        if (e.object.get() == object) return e.count;
    }
    // Kept apart from 0, which an entry can hold once onExit has been used up.
    return -1;
}

// The pointer leads into the vector, so it is valid only until an entry is added or erased.
TriggerZone::Entry* TriggerZone::Find(const SceneObject* object) {
    for (Entry& e : detectedEntities) {
        if (e.object.get() == object) return &e;
    }
    return nullptr;
}

bool TriggerZone::Counts(const Collider& collider) const {
    const SceneObject* own = collider.owner();
    if (!own) return false;
    const int layer = own->layer();
    // Keeps the shift within the 32 bits of the mask. A mask of 8, for example, accepts only layer
    // 3.
    if (layer < 0 || layer > 31) return false;
    return (detectionLayer & (1 << layer)) != 0;
}

SceneObject* TriggerZone::CountedObject(Collider& collider) {
    // Colliders sharing a rigid body share one entry: two of them entering count 1, then 2, and
    // the object leaves only when both are out.
    if (platform::Rigidbody* body = collider.attachedRigidbody()) return body->owner();
    return collider.owner();
}

void TriggerZone::OnAreaEntered(Collider& other) {
    if (!Counts(other)) return;
    SceneObject* object = CountedObject(other);
    if (!object) return;
    if (detectedEntities.empty()) {
        if (m_onOccupiedOnce) return;
        // Fired before the entry is added, so with no delay a listener still sees isOccupied() as
        // false; onEnter below fires after the addition.
        FireEvent(onOccupied, onOccupiedMessages, object);
        if (detectOnlyOnce) m_onOccupiedOnce = true;
    }
    if (Entry* entry = Find(object)) {
        entry->count++;
        return;
    }
    // Once onEnter is used up, further objects are not recorded, so their leaving finds no entry
    // and raises nothing.
    if (m_onEnterOnce) return;
    detectedEntities.push_back({object, 1});
    FireEvent(onEnter, onEnterMessages, object);
    if (detectOnlyOnce) m_onEnterOnce = true;
}

void TriggerZone::OnAreaLeft(Collider& other) {
    if (!Counts(other)) return;
    SceneObject* object = CountedObject(other);
    Entry* entry = object ? Find(object) : nullptr;
    if (!entry) return;
    entry->count--;
    if (entry->count <= 0) {
        if (m_onExitOnce) return;  // the object stays in the map with count 0
        // The pointer's offset from data() gives the index to erase. This precedes onExit, so
        // listeners no longer find the object.
        detectedEntities.erase(detectedEntities.begin() + (entry - detectedEntities.data()));
        FireEvent(onExit, onExitMessages, object);
        if (detectOnlyOnce) m_onExitOnce = true;
    }
    if (detectedEntities.empty() && !m_onVacantOnce) {
        FireEvent(onVacant, onVacantMessages, object);
        if (detectOnlyOnce) m_onVacantOnce = true;
    }
}

void TriggerZone::OnDisabled() {
    detectedEntities.clear();
    // Clearing the flags re-arms the once-only events. Objects still inside get no onExit or
    // onVacant, just onReset.
    m_onEnterOnce = m_onExitOnce = m_onOccupiedOnce = m_onVacantOnce = false;
    onReset.Invoke();
}

void TriggerZone::FireEvent(platform::Event<>& event, const std::vector<std::string>& messages, SceneObject* object) {
    platform::Ref<SceneObject> target(object);
    // The messages are copied and the target is held as a Ref because the call may run later. The
    // event is captured by reference, so it must outlive the delay.
    Fire([&event, messages, target] {
        event.Invoke();
        BroadcastMessage(target.get(), messages);
    });
}

void TriggerZone::Fire(Callback callback) {
    if (!callback) return;
    if (delay <= 0) {
        callback();
        return;
    }
    platform::StartRoutine(*this, DoFire(std::move(callback)));
}

// The callback is taken by value so that the coroutine frame owns it across the wait.
platform::Routine TriggerZone::DoFire(Callback callback) {
    co_await platform::WaitForSeconds{delay};
    callback();
}

void TriggerZone::BroadcastMessage(SceneObject* target, const std::vector<std::string>& messages) {
    if (!target || messages.empty()) return;
    for (const std::string& name : messages) {
        target->ForEachComponent([&name](platform::Component& c) {
            if (auto* receiver = dynamic_cast<MessageReceiver*>(&c)) receiver->ReceiveMessage(name);
        });
    }
}
