// Value types, maps, value sets, the dynamic-value conversions and JSON.
#include "script/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "foundation/strings/quibix_string.h"
#include "script/errors.h"
#include "script/vm.h"

namespace QuibixScript {

// Implements the values that scripts work with: their type names, the keyed and list containers,
// the typed value sets, the conversions between kinds and the JSON form. A Map pairs a vector of
// entries, which keeps insertion order, with an index from key to position, and its changing
// methods keep the two in step. Containers made by NewMap and NewList are freed through a queue
// per thread, and ContainerRegistry empties those that only cycles hold. Conversions raise
// ScriptError when a value has no counterpart in the target type. JSON goes through an ordered
// document tree in both directions, with a limit on depth.
const char* ValueTypeName(ValueType type) {
  switch (type) {
    case ValueType::Void: return "Void";
    case ValueType::Bool: return "Bool";
    case ValueType::Int: return "Int";
    case ValueType::Float: return "Float";
    case ValueType::String: return "String";
    case ValueType::Object: return "Object";
    case ValueType::Array: return "Array";
    case ValueType::Var: return "Var";
    case ValueType::Count: return "Count";
  }
  return "Void";
}

// Kinds that aren't numbers give 0.0, Bool and String included. A Long beyond 2^53 may lose its
// last digits: 9007199254740993 becomes 9007199254740992.
double Var::NumberValue() const {
  switch (kind()) {
    case Kind::Int: return AsInt();
    case Kind::Float: return AsFloat();
    case Kind::Long: return static_cast<double>(AsLong());
    case Kind::Double: return AsDouble();
    default: return 0.0;
  }
}

// ---------------------------------------------------------------- Map

const Var* Map::Find(const std::string& key) const {
  // The result points into entries_, so adding or removing an entry can invalidate it.
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

// Returns a copy; a missing key and a stored null look the same here, and only Find tells them
// apart.
Var Map::Get(const std::string& key) const {
  const Var* found = Find(key);
  return found ? *found : Var();
}

// Replacing a value keeps the key's place in the order; a new key goes to the end.
void Map::Set(const std::string& key, Var value) {
  auto it = index_.find(key);
  if (it != index_.end()) {
    entries_[it->second].second = std::move(value);
    return;
  }
  // The size before the append is the position the new entry is about to get.
  index_.emplace(key, entries_.size());
  entries_.emplace_back(key, std::move(value));
}

// Unlike Set, leaves an existing entry as it is and returns false.
bool Map::Add(const std::string& key, Var value) {
  if (index_.count(key)) return false;
  index_.emplace(key, entries_.size());
  entries_.emplace_back(key, std::move(value));
  return true;
}

void Map::Remove(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return;
  size_t at = it->second;
  index_.erase(it);
  Var dropped = std::move(entries_[at].second);  // released after the map is consistent again
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  // Entries behind the gap have moved down by one: after removing position 1 of three, the last
  // goes from 2 to 1. Removal therefore takes time linear in the entries that follow.
  for (size_t k = at; k < entries_.size(); ++k) index_[entries_[k].first] = k;
}

void Map::Clear() {
  std::vector<Entry> dropped = std::move(entries_);  // released after the map is empty
  entries_.clear();
  index_.clear();
}

// The keys are copies, so a caller can change the map while walking through them.
std::vector<std::string> Map::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const Entry& e : entries_) keys.push_back(e.first);
  return keys;
}

// ---------------------------------------------------------------- containers

namespace {

// Containers whose last reference went while another one was being freed wait
// here, so that freeing a deeply nested value never recurses.
struct PendingFrees {
  std::vector<Map*> maps;
  std::vector<List*> lists;
  // True while a Drain loop runs on this thread; deleters called from inside it only queue their
  // container.
  bool draining = false;
};
// One queue per thread, so no lock is needed and a container is deleted on the thread that dropped
// its last reference.
thread_local PendingFrees pending;

// Deleting a list that holds another list runs the deleter again, which queues the inner one and
// returns at once; the loop then picks it up. A chain of 100000 nested lists is thus freed without
// the call stack growing with the depth.
void Drain() {
  if (pending.draining) return;
  pending.draining = true;
  while (!pending.maps.empty() || !pending.lists.empty()) {
    if (!pending.lists.empty()) {
      List* list = pending.lists.back();
      // Popped before the delete, because the destructor may push onto the same vector.
      pending.lists.pop_back();
      delete list;
    } else {
      Map* map = pending.maps.back();
      pending.maps.pop_back();
      delete map;
    }
  }
  pending.draining = false;
}

// Called by the shared pointer when the last reference goes.
struct ContainerDeleter {
  void operator()(Map* map) const {
    pending.maps.push_back(map);
    Drain();
  }
  void operator()(List* list) const {
    pending.lists.push_back(list);
    Drain();
  }
};

}  // namespace

// Maps have to be created here: a MapRef made without this deleter would free its nested values by
// recursion.
MapRef NewMap() {
  return MapRef(new Map(), ContainerDeleter{});
}

ListRef NewList() { return NewList(List()); }

ListRef NewList(List items) {
  return ListRef(new List(std::move(items)), ContainerDeleter{});
}

void ContainerRegistry::Record(const MapRef& map) {
  // Entries hold weak references, so recording doesn't keep a container alive.
  Entry& entry = entries_[map.get()];  // an address may have been reused: the entry is replaced
  entry.map = map;
  // If the address belonged to a list before, its old reference must not remain beside the map.
  entry.list.reset();
  if (entries_.size() >= compactAt_) Compact();
}

void ContainerRegistry::Record(const ListRef& list) {
  Entry& entry = entries_[list.get()];
  entry.list = list;
  entry.map.reset();
  if (entries_.size() >= compactAt_) Compact();
}

void ContainerRegistry::Compact() {
  std::erase_if(entries_, [](const auto& item) { return item.second.map.expired() && item.second.list.expired(); });
  // The threshold doubles with the survivors, which keeps the cost per Record low: 100 left give
  // 4096, 3000 left give 6000.
  compactAt_ = std::max<size_t>(4096, 2 * entries_.size());
}

// Trial deletion: a container that is referenced from outside the recorded set
// is alive, and so is everything it reaches; the rest is held only by cycles.
void ContainerRegistry::CollectCycles() {
  if (entries_.empty()) return;
  // Holds a strong reference, so no container can disappear while the graph is examined.
  struct Node {
    MapRef map;
    ListRef list;
    // References to this container from recorded containers, counted once per occurrence.
    long internal = 0;
    bool alive = false;
  };
  std::vector<Node> nodes;
  std::unordered_map<const void*, size_t> index;
  for (const auto& [address, entry] : entries_) {
    if (MapRef m = entry.map.lock()) {
      index.emplace(address, nodes.size());
      nodes.push_back(Node{std::move(m), nullptr});
    } else if (ListRef l = entry.list.lock()) {
      index.emplace(address, nodes.size());
      nodes.push_back(Node{nullptr, std::move(l)});
    }
  }
  // The registry starts over: containers that survive this run are looked at again only if they
  // are recorded again.
  entries_.clear();
  if (nodes.empty()) return;

  // Passes the node numbers of direct children to visit. Children that weren't recorded are
  // skipped, so a reference held by an unrecorded container counts as one from outside.
  auto forEachChild = [&](const Node& node, auto&& visit) {
    auto look = [&](const Var& v) {
      const void* p = v.IsObject() ? static_cast<const void*>(v.AsObject().get())
                      : v.IsArray() ? static_cast<const void*>(v.AsArray().get())
                                    : nullptr;
      if (!p) return;
      auto it = index.find(p);
      if (it != index.end()) visit(it->second);
    };
    if (node.map)
      for (const auto& entry : *node.map) look(entry.second);
    else
      for (const Var& item : *node.list) look(item);
  };
  for (const Node& node : nodes) forEachChild(node, [&](size_t child) { ++nodes[child].internal; });

  std::vector<size_t> work;
  for (size_t k = 0; k < nodes.size(); ++k) {
    // Less the reference the Node itself holds. A map held only by its own entry has a use count
    // of 2, so holders is 1, equal to internal, and it isn't alive; one more holder, such as a
    // script local, makes it 2 > 1.
    long holders = (nodes[k].map ? nodes[k].map.use_count() : nodes[k].list.use_count()) - 1;
    if (holders > nodes[k].internal) {
      nodes[k].alive = true;
      work.push_back(k);
    }
  }
  // Spreads the mark to what live containers reach, with a work list instead of recursion.
  while (!work.empty()) {
    size_t k = work.back();
    work.pop_back();
    forEachChild(nodes[k], [&](size_t child) {
      if (!nodes[child].alive) {
        nodes[child].alive = true;
        work.push_back(child);
      }
    });
  }
  // Emptying the dead containers breaks their cycles. The references in nodes keep them in
  // existence until the function returns, so clearing one can't free another that is still to be
  // visited.
  for (Node& node : nodes) {
    if (node.alive) continue;
    if (node.map) node.map->Clear();
    else node.list->clear();
  }
}

// ---------------------------------------------------------------- ValueSet

ValueSet::ValueSet(std::span<const int32_t> sizes) {
  // A missing, zero or negative size gives an empty table: {0, 3} makes three Ints and nothing
  // else.
  auto size = [&](size_t k) -> size_t { return k < sizes.size() && sizes[k] > 0 ? static_cast<size_t>(sizes[k]) : 0; };
  b.resize(size(0));
  i.resize(size(1));
  f.resize(size(2));
  s.resize(size(3));
  o.resize(size(4));
  a.resize(size(5));
  v.resize(size(6));
}

size_t ValueSet::Size(ValueType type) const {
  switch (type) {
    case ValueType::Bool: return b.size();
    case ValueType::Int: return i.size();
    case ValueType::Float: return f.size();
    case ValueType::String: return s.size();
    case ValueType::Object: return o.size();
    case ValueType::Array: return a.size();
    case ValueType::Var: return v.size();
    default: return 0;
  }
}

// ---------------------------------------------------------------- conversions

namespace {

const char* KindName(const Var& value) {
  switch (value.kind()) {
    case Var::Kind::Object: return "Object";
    case Var::Kind::Array: return "Array";
    default: return "Var";
  }
}

[[noreturn]] void CannotConvert(const Var& value, const char* target) {
  throw ScriptError(std::string("can't convert ") + KindName(value) + " to " + target);
}

// Nearest integer, halves to the even neighbour; raises outside the 32-bit range.
int32_t RoundToInt(double x) {
  double r = 0.0;
  if (std::isfinite(x) && std::fabs(x) < 4294967296.0) {
    // 2.5 has floor 2, which is even, and stays 2; 3.5 has floor 3 and becomes 4; -2.5 has floor
    // -3 and becomes -2.
    double floor = std::floor(x);
    double diff = x - floor;
    r = floor;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0)) r = floor + 1.0;
  }
  // The range applies to the rounded value: 2147483647.4 passes as 2147483647, while 2147483647.5
  // rounds to 2147483648 and raises. NaN and the infinities left r at 0 and are caught by
  // isfinite. The cast has to come after this check, since it is undefined outside the range.
  if (!(std::isfinite(x) && r <= 2147483647.0 && r >= -2147483648.0 && std::fabs(x) < 4294967296.0))
    throw ScriptError("value out of range for Int: " + VarToString(Var(x)));
  return static_cast<int32_t>(r);
}

// Converting a double beyond the float range is undefined in C++, so such values become infinities
// explicitly: 1e39 gives Infinity.
float NarrowToFloat(double x) {
  if (std::isnan(x)) return std::numeric_limits<float>::quiet_NaN();
  constexpr double kMax = std::numeric_limits<float>::max();
  if (x > kMax) return std::numeric_limits<float>::infinity();
  if (x < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(x);
}

// Writes the shortest text that reads back as the same value of type N, so 0.1f gives 0.1. The
// buffer has room for any number of the types used here.
template <typename N>
std::string NumberText(N value) {
  if constexpr (std::is_floating_point_v<N>) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  }
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

}  // namespace

bool VarToBool(const Var& value) {
  switch (value.kind()) {
    case Var::Kind::Null: return false;
    case Var::Kind::Bool: return value.AsBool();
    case Var::Kind::Int: return value.AsInt() != 0;
    // NaN differs from zero, so it converts to true; the same holds for Double.
    case Var::Kind::Float: return value.AsFloat() != 0.0f;
    case Var::Kind::Long: return value.AsLong() != 0;
    case Var::Kind::Double: return value.AsDouble() != 0.0;
    case Var::Kind::String: {
      // Case and surrounding white space don't matter, but other words raise, "1" and "0"
      // included.
      std::string word = QuibixString::ToLowerAscii(QuibixString::Trim(value.AsString()));
      if (word == "true") return true;
      if (word == "false") return false;
      throw ScriptError("can't convert '" + value.AsString() + "' to Bool");
    }
    default: CannotConvert(value, "Bool");
  }
}

int32_t VarToInt(const Var& value) {
  switch (value.kind()) {
    case Var::Kind::Null: return 0;
    case Var::Kind::Bool: return value.AsBool() ? 1 : 0;
    case Var::Kind::Int: return value.AsInt();
    case Var::Kind::Float: return RoundToInt(value.AsFloat());
    case Var::Kind::Long: {
      // Compared as 64-bit before narrowing, so a Long that doesn't fit raises instead of
      // wrapping.
      int64_t v = value.AsLong();
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw ScriptError("value out of range for Int: " + NumberText(v));
      return static_cast<int32_t>(v);
    }
    case Var::Kind::Double: return RoundToInt(value.AsDouble());
    case Var::Kind::String:
      try {
        return QuibixString::ParseInt(value.AsString());
      } catch (const std::exception& e) {
        throw ScriptError("can't convert '" + value.AsString() + "' to Int");
      }
    default: CannotConvert(value, "Int");
  }
}

// Whole numbers beyond 2^24 may be rounded: 16777217 becomes 16777216.
float VarToFloat(const Var& value) {
  switch (value.kind()) {
    case Var::Kind::Null: return 0.0f;
    case Var::Kind::Bool: return value.AsBool() ? 1.0f : 0.0f;
    case Var::Kind::Int: return static_cast<float>(value.AsInt());
    case Var::Kind::Float: return value.AsFloat();
    case Var::Kind::Long: return static_cast<float>(value.AsLong());
    case Var::Kind::Double: return NarrowToFloat(value.AsDouble());
    case Var::Kind::String:
      try {
        return QuibixString::ParseFloat(value.AsString());
      } catch (const std::exception& e) {
        throw ScriptError("can't convert '" + value.AsString() + "' to Float");
      }
    default: CannotConvert(value, "Float");
  }
}

// Containers give a fixed text, not their contents; VarToJson writes those.
std::string VarToString(const Var& value) {
  switch (value.kind()) {
    case Var::Kind::Null: return "";
    case Var::Kind::Bool: return value.AsBool() ? "True" : "False";
    case Var::Kind::Int: return NumberText(value.AsInt());
    case Var::Kind::Float: return NumberText(value.AsFloat());
    case Var::Kind::Long: return NumberText(value.AsLong());
    case Var::Kind::Double: return NumberText(value.AsDouble());
    case Var::Kind::String: return value.AsString();
    case Var::Kind::Object: return "[Object]";
    case Var::Kind::Array: return "[Array]";
  }
  return "";
}

// An Object comes back as the same shared map, so changes reach the original. Other kinds give a
// new map that isn't stored in the value, and nothing is raised.
MapRef VarToObject(const Var& value) { return value.IsObject() ? value.AsObject() : NewMap(); }

ListRef VarToArray(const Var& value) { return value.IsArray() ? value.AsArray() : NewList(); }

// ---------------------------------------------------------------- JSON

namespace {

using Json = nlohmann::ordered_json;
// The outermost value has depth 0, so depth 256 is still accepted and 257 raises. This also bounds
// the recursion of ToJson and FromJson.
constexpr int kMaxJsonDepth = 256;
constexpr size_t kMaxJsonValues = size_t{1} << 20;  // a value that shares parts may expand without end

Json ToJson(const Var& value, int depth, size_t& written) {
  if (depth > kMaxJsonDepth) throw ScriptError("can't write JSON: value nests too deep or contains itself");
  // The count runs through the whole call tree. Depth alone isn't enough: 30 levels of lists that
  // each hold the next one twice would expand to over 2^30 values.
  if (++written > kMaxJsonValues) throw ScriptError("can't write JSON: value has too many parts");
  switch (value.kind()) {
    case Var::Kind::Null: return nullptr;
    case Var::Kind::Bool: return value.AsBool();
    case Var::Kind::Int: return value.AsInt();
    case Var::Kind::Float: {
      float f = value.AsFloat();
      // JSON has no NaN or infinity, so they are written as null.
      if (!std::isfinite(f)) return nullptr;
      // the double nearest to the float's shortest text, so 0.1f is written 0.1
      std::string text = NumberText(f);
      // Plain widening would turn 0.1f into 0.10000000149011612; it serves only as the starting
      // value in case the text isn't read.
      double d = f;
      std::from_chars(text.data(), text.data() + text.size(), d);
      return d;
    }
    case Var::Kind::Long: return value.AsLong();
    case Var::Kind::Double: return std::isfinite(value.AsDouble()) ? Json(value.AsDouble()) : Json(nullptr);
    case Var::Kind::String: return value.AsString();
    case Var::Kind::Object: {
      Json object = Json::object();
      // The ordered JSON type keeps the map's insertion order in the output.
      for (const auto& [key, item] : *value.AsObject()) object[key] = ToJson(item, depth + 1, written);
      return object;
    }
    case Var::Kind::Array: {
      Json array = Json::array();
      for (const Var& item : *value.AsArray()) array.push_back(ToJson(item, depth + 1, written));
      return array;
    }
  }
  return nullptr;
}

Var FromJson(const Json& json, int depth) {
  if (depth > kMaxJsonDepth) throw ScriptError("can't read JSON: text nests too deep");
  switch (json.type()) {
    case Json::value_t::boolean: return Var(json.get<bool>());
    case Json::value_t::number_integer: return Var(json.get<int64_t>());
    case Json::value_t::number_unsigned: {
      uint64_t u = json.get<uint64_t>();
      // Values above the signed 64-bit range become a Double and may lose digits:
      // 18446744073709551615 reads as about 1.8446744073709552e19.
      if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Var(static_cast<int64_t>(u));
      return Var(static_cast<double>(u));
    }
    case Json::value_t::number_float: return Var(json.get<double>());
    case Json::value_t::string: return Var(json.get<std::string>());
    case Json::value_t::object: {
      MapRef map = NewMap();
      for (const auto& [key, item] : json.items()) map->Set(key, FromJson(item, depth + 1));
      return Var(map);
    }
    case Json::value_t::array: {
      ListRef list = NewList();
      list->reserve(json.size());
      for (const Json& item : json) list->push_back(FromJson(item, depth + 1));
      return Var(list);
    }
    default: return Var();
  }
}

}  // namespace

std::string VarToJson(const Var& value) {
  size_t written = 0;
  // Writes one line, leaves non-ASCII characters unescaped and replaces invalid UTF-8 instead of
  // throwing.
  return ToJson(value, 0, written).dump(-1, ' ', false, Json::error_handler_t::replace);
}

Var ParseJson(const std::string& text) {
  // Parsing without exceptions marks bad text as discarded, which gives a null Var, the same
  // result as the text "null". Nesting beyond the limit still raises, from FromJson.
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) return Var();
  return FromJson(json, 0);
}

}  // namespace QuibixScript
