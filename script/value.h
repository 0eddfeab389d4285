// Value types of the scripting language: the typed values, dynamic values
// (`Var`), maps and lists shared by reference, and `ValueSet`, one array per
// value type. Texts are UTF-8; their lengths and positions count UTF-16 code
// units where the language measures them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace QuibixScript {

enum class ValueType : int32_t {
  Void = 0,
  Bool = 1,
  Int = 2,
  Float = 3,
  String = 4,
  Object = 5,
  Array = 6,
  Var = 7,
  Count = 8,
};

// "Void", "Int", "Object" ...: the names used in error messages.
const char* ValueTypeName(ValueType type);

// A text value of the language; std::nullopt is the null text.
using Text = std::optional<std::string>;

class Var;
class Map;
using List = std::vector<Var>;
using MapRef = std::shared_ptr<Map>;    // null reference: the null map
using ListRef = std::shared_ptr<List>;  // null reference: the null list

// A dynamic value: null, a boolean, a 32-bit integer, a 32-bit float, a text, a
// map or a list; the JSON reader adds 64-bit integers and doubles.
class Var {
 public:
  enum class Kind : uint8_t { Null = 0, Bool, Int, Float, Long, Double, String, Object, Array };

  Var() = default;
  Var(std::nullptr_t) {}
  Var(bool value) : data_(value) {}
  Var(int32_t value) : data_(value) {}
  Var(float value) : data_(value) {}
  Var(int64_t value) : data_(value) {}
  Var(double value) : data_(value) {}
  Var(std::string value) : data_(std::move(value)) {}
  Var(std::string_view value) : data_(std::string(value)) {}
  Var(const char* value) : data_(std::string(value)) {}
  Var(const Text& value) {
    if (value) data_ = *value;
  }
  Var(MapRef value) {
    if (value) data_ = std::move(value);
  }
  Var(ListRef value) {
    if (value) data_ = std::move(value);
  }

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool IsNull() const { return kind() == Kind::Null; }
  bool IsBool() const { return kind() == Kind::Bool; }
  bool IsInt() const { return kind() == Kind::Int; }
  bool IsFloat() const { return kind() == Kind::Float; }
  bool IsLong() const { return kind() == Kind::Long; }
  bool IsDouble() const { return kind() == Kind::Double; }
  bool IsNumber() const { return kind() >= Kind::Int && kind() <= Kind::Double; }
  bool IsString() const { return kind() == Kind::String; }
  bool IsObject() const { return kind() == Kind::Object; }
  bool IsArray() const { return kind() == Kind::Array; }

  // Accessors for a value of the matching kind (check the kind first).
  bool AsBool() const { return std::get<bool>(data_); }
  int32_t AsInt() const { return std::get<int32_t>(data_); }
  float AsFloat() const { return std::get<float>(data_); }
  int64_t AsLong() const { return std::get<int64_t>(data_); }
  double AsDouble() const { return std::get<double>(data_); }
  const std::string& AsString() const { return std::get<std::string>(data_); }
  const MapRef& AsObject() const { return std::get<MapRef>(data_); }
  const ListRef& AsArray() const { return std::get<ListRef>(data_); }

  // Any number as a double (0 for other kinds).
  double NumberValue() const;

  // Same kind and value; maps and lists compare by reference.
  friend bool operator==(const Var& a, const Var& b) { return a.data_ == b.data_; }

 private:
  std::variant<std::monostate, bool, int32_t, float, int64_t, double, std::string, MapRef, ListRef> data_;
};

// A map from text keys to dynamic values, enumerated in insertion order.
class Map {
 public:
  using Entry = std::pair<std::string, Var>;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

  bool Has(const std::string& key) const { return index_.count(key) != 0; }
  // The value under key, or null when absent.
  const Var* Find(const std::string& key) const;
  Var Get(const std::string& key) const;
  // Adds or replaces; a replaced key keeps its place in the order.
  void Set(const std::string& key, Var value);
  // Adds a key that must be new; false (and no change) when it is present.
  bool Add(const std::string& key, Var value);
  void Remove(const std::string& key);
  void Clear();
  std::vector<std::string> Keys() const;

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;
};

// New maps and lists. Use these rather than make_shared: their deleter frees
// nested containers one after another instead of recursing, so a deeply nested
// value cannot exhaust the native stack.
MapRef NewMap();
ListRef NewList();
ListRef NewList(List items);

// The containers into which a machine stored a map or a list: every reference
// cycle that the machine's code builds runs through them. CollectCycles frees
// the recorded containers that only such cycles keep alive (their contents are
// cleared); anything that is still referenced from outside stays as it is.
class ContainerRegistry {
 public:
  ContainerRegistry() = default;
  ContainerRegistry(const ContainerRegistry&) = delete;
  ContainerRegistry& operator=(const ContainerRegistry&) = delete;

  void Record(const MapRef& map);
  void Record(const ListRef& list);
  void CollectCycles();

 private:
  struct Entry {
    std::weak_ptr<Map> map;
    std::weak_ptr<List> list;
  };
  void Compact();
  std::unordered_map<const void*, Entry> entries_;
  size_t compactAt_ = 4096;
};

// One array per value type Bool to Var. Built empty, or from seven sizes indexed
// by type - 1 (an array whose size is 0 or less stays empty, i.e. absent).
struct ValueSet {
  std::vector<bool> b;
  std::vector<int32_t> i;
  std::vector<float> f;
  std::vector<Text> s;
  std::vector<MapRef> o;
  std::vector<ListRef> a;
  std::vector<Var> v;

  ValueSet() = default;
  explicit ValueSet(const std::array<int32_t, 7>& sizes) : ValueSet(std::span<const int32_t>(sizes)) {}
  // Missing trailing sizes count as 0.
  explicit ValueSet(std::span<const int32_t> sizes);

  // Number of slots of one type (0 for Void and Count).
  size_t Size(ValueType type) const;
};

}  // namespace QuibixScript
