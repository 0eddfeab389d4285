// The byte-code interpreter. Every operand, pool index, local index and jump
// target read from the code is checked before use; integer arithmetic wraps;
// nested calls, the work of one machine and the size of texts and lists that
// the code builds are bounded. Faults raise ScriptError.
#include "script/vm.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string_view>
#include <limits>

#include "foundation/strings/quibix_string.h"

namespace QuibixScript {

namespace {

// Measured in bytes of UTF-8, not in UTF-16 units: 4,194,304 bytes. S_ADD and the translated joins
// test the sum of both sizes before they append, while V_TO_JSON can test only the finished text,
// whose size is unknown until then.
constexpr size_t kMaxTextBytes = size_t{1} << 22;   // longest text the code may build
// 1,048,576 elements. A_SET, A_PUSH_V and A_INSERT_AT pass the length the list would have to
// CheckListGrowth before they grow it, so a refused instruction leaves the list at its old length.
constexpr size_t kMaxListLength = size_t{1} << 20;  // longest list the code may build
// 16,777,216 instructions, counted in totalInstructions_ across runs and nested calls until Reset
// sets the counter back to 0. The separate kMaxInstructions bounds a single run.
constexpr int64_t kMaxMachineInstructions = int64_t{16} << 20;  // all Executes of one machine
constexpr int32_t kMaxLocalsPerType = 4096;
// Applies to Execute on a bare span of code. RunFunction has no such shortcut and looks for a
// translation of a function's code however short it is.
constexpr size_t kShortCode = 8;  // code this short runs without a translation  // one-byte operands address 256; parameters may add more

[[noreturn]] void Fail(const std::string& message) { throw ScriptError(message); }

[[noreturn]] void StackOverflow(ValueType type) {
  Fail(std::string(ValueTypeName(type)) + " stack overflow (more than 32 values)");
}

[[noreturn]] void StackUnderflow(ValueType type) { Fail(std::string("pop from empty ") + ValueTypeName(type) + " stack"); }

// The position is the byte offset of the instruction itself, not of the operand that was rejected.
[[noreturn]] void Malformed(Op op, size_t position, const char* what) {
  Fail(std::string(OpName(op)) + " at " + std::to_string(position) + ": " + what);
}

// Keeps the low 32 bits and reads them as a signed number, going through unsigned types because
// signed overflow is undefined. 2147483647 + 1 arrives here as 2147483648 and leaves as
// -2147483648. Callers compute in 64 bits first; even the product of two 32-bit factors fits
// there.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The language's lengths are 32-bit integers, so a larger size is reported as 2147483647 instead
// of turning negative.
int32_t ClampLength(size_t n) {
  return n > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                       : static_cast<int32_t>(n);
}

// In UTF-8, bytes below 0x80 stand for themselves and longer sequences consist of bytes from 0x80
// up. A text that passes has one byte per UTF-16 unit, which lets MapCase and SubText work on
// bytes without a conversion. An empty text passes.
bool IsAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Maps one UTF-16 unit to one unit, so a text keeps its length in units; units outside the listed
// ranges, surrogates among them, come back unchanged. It uses fixed ranges, not the process
// locale.
char16_t ToLowerUnit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 32;
  if (c < 0xC0) return c;
  // Blocks whose lower-case forms lie 32 higher, as 0x410 to 0x430. The two excluded values, 0xD7
  // and 0x3A2, sit inside the ranges without being capital letters.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
    return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c == 0x178) return 0xFF;
  // Here capitals and small letters alternate, the capital on the even value: 0x100 becomes 0x101,
  // and 0x101 stays as it is.
  if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && c % 2 == 0) return c + 1;
  // The same alternation with the capital on the odd value, as 0x139 to 0x13A. Joining these
  // ranges with the ones above would shift letters the wrong way.
  if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 1) return c + 1;
  return c;
}

// The counterpart of ToLowerUnit, again one unit for one unit. A character whose capital form
// would need two units therefore cannot be expanded here; 0xDF, for one, is below 0xE0 and is
// returned as it is.
char16_t ToUpperUnit(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  if (c < 0xE0) return c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
    return c - 32;
  // Two small forms share the capital 0x3A3: 0x3C3 gets there by subtracting 32, 0x3C2 by this
  // line. Lower-casing 0x3A3 gives 0x3C3, so a round trip does not bring 0x3C2 back.
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  if (c == 0xFF) return 0x178;
  if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && c % 2 == 1) return c - 1;
  if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 0) return c - 1;
  return c;
}

// An ASCII text is mapped byte by byte in a copy; any other text goes to UTF-16 and back because
// the unit tables know nothing of UTF-8 sequences. Both ways share the same tables.
std::string MapCase(const std::string& s, bool upper) {
  if (IsAscii(s)) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(upper ? ToUpperUnit(static_cast<char16_t>(c)) : ToLowerUnit(static_cast<char16_t>(c)));
    return out;
  }
  std::u16string units = QuibixString::ToUtf16(s);
  for (char16_t& u : units) u = upper ? ToUpperUnit(u) : ToLowerUnit(u);
  return QuibixString::ToUtf8(units);
}

// Part of s of count UTF-16 units from start, by the rules of S_SUB.
std::string SubText(const Text& s, int64_t start, int64_t count) {
  // A null text or a count below 1 gives the empty text, not null. The positions are 64-bit so
  // that the sums below cannot overflow for the 32-bit operands S_SUB passes.
  if (!s || count < 1) return "";
  bool ascii = IsAscii(*s);
  std::u16string units;
  if (!ascii) units = QuibixString::ToUtf16(*s);
  const int64_t length = ascii ? static_cast<int64_t>(s->size()) : static_cast<int64_t>(units.size());
  if (start >= length) return "";
  // A negative start counts from the end and stops at the beginning. For a text of 5 units, start
  // -2 with count 10 becomes start 3, and the next line cuts count to 2; start -9 becomes 0. The
  // count is not shortened by the part that was clamped away.
  if (start < 0) start = std::max<int64_t>(0, start + length);
  count = std::min(count, length - start);
  if (ascii) return s->substr(static_cast<size_t>(start), static_cast<size_t>(count));
  return QuibixString::ToUtf8(std::u16string_view(units).substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

// Returns the reference it was given, so nothing is copied. When the argument is a temporary, as
// in NeedList(PopArray(), code), the result is good until the end of that full expression and must
// not be stored.
const MapRef& NeedMap(const MapRef& m, Op op) {
  if (!m) Fail(std::string(OpName(op)) + " on a null Object");
  return m;
}

const ListRef& NeedList(const ListRef& l, Op op) {
  if (!l) Fail(std::string(OpName(op)) + " on a null Array");
  return l;
}

const std::string& NeedText(const Text& t, Op op, const char* what = "String") {
  if (!t) Fail(std::string(OpName(op)) + " on a null " + what);
  return *t;
}

// Takes the length after the growth, not the number of added elements. It has to run before the
// resize or insert, otherwise the memory would be claimed before the fault is raised.
void CheckListGrowth(size_t newLength, Op op) {
  if (newLength > kMaxListLength) Fail(std::string(OpName(op)) + ": Array would exceed " + std::to_string(kMaxListLength) + " elements");
}

// Start and count must lie inside a list of the given length.
void CheckRange(int64_t start, int64_t count, size_t length, Op op) {
  // The sum is taken in 64 bits, so start 2147483647 with count 1 is compared correctly. Start
  // equal to the length is accepted with count 0: for 3 elements, (3, 0) passes and (3, 1) fails,
  // which is what lets A_INSERT_AT append.
  if (start < 0 || count < 0 || start + count > static_cast<int64_t>(length))
    Fail(std::string(OpName(op)) + ": start " + std::to_string(start) + ", count " + std::to_string(count) +
         " outside an Array of " + std::to_string(length));
}

}  // namespace

// ---------------------------------------------------------------- construction

VM::VM() : stack(std::array<int32_t, 7>{kStackSize, kStackSize, kStackSize, kStackSize, kStackSize, kStackSize, kStackSize}) {}

namespace {

// Sizes the locals by the counts, every one at its default, reusing the arrays' storage.
[[gnu::optimize("no-tree-slp-vectorize")]] void SizeLocals(ValueSet& set, std::span<const int32_t> counts,
                                                           std::string_view owner) {
  // All counts are checked before an array is touched, so a refused set of counts leaves the value
  // set as it was.
  for (int32_t n : counts)
    if (n > kMaxLocalsPerType) [[unlikely]]
      Fail(std::string(owner) + ": " + std::to_string(n) + " locals of one type (at most " +
           std::to_string(kMaxLocalsPerType) + ")");
  // Counts are indexed by value type - 1. A missing trailing count or a negative one is taken as
  // 0.
  auto count = [&](size_t k) -> size_t { return k < counts.size() && counts[k] > 0 ? static_cast<size_t>(counts[k]) : 0; };
  // Clearing before the resize is what resets the slots: resize alone would keep the old values at
  // the front. clear keeps the capacity, so repeated calls at the same depth need no new
  // allocation once the arrays are large enough.
  auto size = [](auto& array, size_t n) {
    if (!array.empty()) array.clear();
    if (n) array.resize(n);
  };
  size(set.b, count(0));
  size(set.i, count(1));
  size(set.f, count(2));
  size(set.s, count(3));
  size(set.o, count(4));
  size(set.a, count(5));
  size(set.v, count(6));
}

// Sizes a frame by a call plan (sizes already checked), every slot at its default.
// Between calls a frame's arrays of bools, ints and floats may keep the size of
// the last call (no value in them outlives it); the others are empty.
// `from`: the slots below it are set by the caller next.
template <typename T>
[[gnu::always_inline]] inline void FitPlain(std::vector<T>& array, uint32_t n, uint32_t from = 0) {
  // With another size, every slot is rebuilt and `from` plays no part. With the same size, only
  // the slots from `from` up are zeroed, and the caller must write the lower ones before the code
  // can read them. A vector<bool> has no plain element pointer, hence the separate fill, which
  // ignores `from`.
  if (array.size() != n) {
    array.clear();
    array.resize(n);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (n) std::fill(array.begin(), array.end(), false);
  } else {
    T* at = array.data();
    for (uint32_t k = from; k < n; ++k) at[k] = T{};
  }
}

// plan.used has one bit per value type in the order of the arrays: 1 for Bools, 2 for Ints, 4 for
// Floats, then 8, 16, 32 and 64 for texts, maps, lists and Vars. The last four are resized without
// clearing, which gives default slots only because EmptyFrame or Empty left those arrays empty.
[[gnu::always_inline]] inline void SizeFrame(ValueSet& set, const detail::CallPlan& plan) {
  FitPlain(set.b, plan.sizes[0]);
  FitPlain(set.i, plan.sizes[1]);
  FitPlain(set.f, plan.sizes[2]);
  if (plan.used & 8) [[unlikely]] set.s.resize(plan.sizes[3]);
  if (plan.used & 16) [[unlikely]] set.o.resize(plan.sizes[4]);
  if (plan.used & 32) [[unlikely]] set.a.resize(plan.sizes[5]);
  if (plan.used & 64) [[unlikely]] set.v.resize(plan.sizes[6]);
}

// SizeFrame for a plan whose locals are all Bools, Ints and Floats (the other arrays are
// empty); `ints`: the Int parameters, which take the first Int slots and are set next.
[[gnu::always_inline]] inline void SizePlainFrame(ValueSet& set, const detail::CallPlan& plan, uint32_t ints) {
  // Even if this plan has no Bools, an earlier call at this depth may have left its own array
  // behind. It must be fitted to size 0 then, because the interpreter accepts a local index by
  // comparing it with the array's size.
  if ((plan.used & 1) || !set.b.empty()) FitPlain(set.b, plan.sizes[0]);
  FitPlain(set.i, plan.sizes[1], ints);
  if ((plan.used & 4) || !set.f.empty()) FitPlain(set.f, plan.sizes[2]);
}

// Drops the values a call left in its frame.
[[gnu::always_inline]] inline void EmptyFrame(ValueSet& set, const detail::CallPlan& plan) {
  // Releases the texts and references at the end of a call, so a frame does not keep maps or lists
  // alive until the next call at the same depth. The plain arrays stay sized for FitPlain to
  // reuse.
  if (plan.used & 8) set.s.clear();
  if (plan.used & 16) set.o.clear();
  if (plan.used & 32) set.a.clear();
  if (plan.used & 64) set.v.clear();
}

// Drops every value, keeping the arrays' storage.
[[gnu::optimize("no-tree-slp-vectorize")]] void Empty(ValueSet& set) {
  auto empty = [](auto& array) {
    if (!array.empty()) array.clear();
  };
  empty(set.b);
  empty(set.i);
  empty(set.f);
  empty(set.s);
  empty(set.o);
  empty(set.a);
  empty(set.v);
}

// Exchanges the arrays of two value sets, leaving alone the types that both have none of.
// Kept to word-sized moves: wider loads of pointers just stored would wait for the stores.
[[gnu::optimize("no-tree-slp-vectorize")]] void Swap(ValueSet& x, ValueSet& y) {
  // Swapping vectors exchanges their buffers, so no element is copied, and pointers into a buffer
  // follow it to the other set.
  auto swap = [](auto& p, auto& q) {
    if (!p.empty() || !q.empty()) p.swap(q);
  };
  swap(x.b, y.b);
  swap(x.i, y.i);
  swap(x.f, y.f);
  swap(x.s, y.s);
  swap(x.o, y.o);
  swap(x.a, y.a);
  swap(x.v, y.v);
}

// Spare machines of this thread for Function::Eval.
struct Spares {
  std::vector<std::unique_ptr<VM>> machines;
};
// One pool per thread, so leases need no lock. A machine goes into the pool of the thread on which
// its lease is destroyed.
thread_local Spares spares;
constexpr size_t kMaxSpares = 8;

}  // namespace

VM::VM(std::span<const int32_t> localCounts) : VM() { SizeLocals(locals, localCounts, "VM"); }

VM::~VM() {
  // Drop the machine's own references first, then free what only cycles keep.
  stack = ValueSet();
  locals = ValueSet();
  frames_.clear();
  containers_.CollectCycles();
}

// Brings a used machine back to the state of a new one while keeping its storage. Pops leave their
// slot empty, so clearing the slots up to each stack pointer releases every text, map, list and
// Var still held; a pointer of -1 makes its loop do nothing.
void VM::Reset() {
  for (int k = 0; k <= spo; ++k) stack.o[static_cast<size_t>(k)].reset();
  for (int k = 0; k <= spa; ++k) stack.a[static_cast<size_t>(k)].reset();
  for (int k = 0; k <= sps; ++k) stack.s[static_cast<size_t>(k)].reset();
  for (int k = 0; k <= spv; ++k) stack.v[static_cast<size_t>(k)] = Var();
  // Bools, Ints and Floats own nothing, so moving their pointers is enough; the old numbers are
  // overwritten by the next push.
  spb = spi = spf = sps = spo = spa = spv = -1;
  Empty(locals);
  for (ValueSet& frame : frames_) Empty(frame);
  // Comes after the stacks, locals and frames have been emptied. A reference still held by the
  // machine would count as one from outside and keep its cycle alive.
  containers_.CollectCycles();
  callDepth_ = 0;
  totalInstructions_ = 0;
  translate = true;
}

VM::Lease::Lease(std::span<const int32_t> localCounts) {
  if (spares.machines.empty()) {
    vm_ = new VM();
  } else {
    // Ownership passes from the pool to the raw pointer vm_; until the destructor wraps it again,
    // this lease is the sole owner.
    vm_ = spares.machines.back().release();
    spares.machines.pop_back();
  }
  // A constructor that throws does not get its destructor run, so the machine has to be deleted
  // here when the counts are refused.
  try {
    SizeLocals(vm_->locals, localCounts, "VM");
  } catch (...) {
    delete vm_;
    throw;
  }
}

// The unique_ptr takes ownership first, so the early return below deletes the machine instead of
// leaking it.
VM::Lease::~Lease() {
  std::unique_ptr<VM> vm(vm_);
  // A machine whose stacks a handler replaced is not reused.
  if (spares.machines.size() >= kMaxSpares || vm->stack.b.size() != kStackSize || vm->stack.i.size() != kStackSize ||
      vm->stack.f.size() != kStackSize || vm->stack.s.size() != kStackSize || vm->stack.o.size() != kStackSize ||
      vm->stack.a.size() != kStackSize || vm->stack.v.size() != kStackSize)
    return;
  // Reset runs before the machine enters the pool, not when it is taken out: a spare machine thus
  // holds no script values while it waits.
  vm->Reset();
  spares.machines.push_back(std::move(vm));
}

// One shared empty set for code that runs without constants. Every pool index then fails the range
// check in Step, whatever its value.
const ValueSet& VM::NoConsts() {
  static const ValueSet empty;
  return empty;
}

// ---------------------------------------------------------------- typed stack operations

void VM::StackPush(bool value) {
  // A stack pointer is the index of the top value, -1 when empty. The test precedes the increment,
  // so a refused push leaves the stack unchanged. Run repeats these limits as plain numbers (28 to
  // 30) that fit 32 slots; changing kStackSize means changing them and the message in
  // StackOverflow.
  if (spb >= kStackSize - 1) StackOverflow(ValueType::Bool);
  stack.b[++spb] = value;
}

void VM::StackPush(int32_t value) {
  if (spi >= kStackSize - 1) StackOverflow(ValueType::Int);
  stack.i[++spi] = value;
}

void VM::StackPush(float value) {
  if (spf >= kStackSize - 1) StackOverflow(ValueType::Float);
  stack.f[++spf] = value;
}

void VM::StackPush(Text value) {
  if (sps >= kStackSize - 1) StackOverflow(ValueType::String);
  stack.s[++sps] = std::move(value);
}

void VM::StackPush(MapRef value) {
  if (spo >= kStackSize - 1) StackOverflow(ValueType::Object);
  stack.o[++spo] = std::move(value);
}

void VM::StackPush(ListRef value) {
  if (spa >= kStackSize - 1) StackOverflow(ValueType::Array);
  stack.a[++spa] = std::move(value);
}

void VM::StackPush(Var value) {
  if (spv >= kStackSize - 1) StackOverflow(ValueType::Var);
  stack.v[++spv] = std::move(value);
}

bool VM::PopBool() {
  if (spb < 0) StackUnderflow(ValueType::Bool);
  return stack.b[spb--];
}

int32_t VM::PopInt() {
  if (spi < 0) StackUnderflow(ValueType::Int);
  return stack.i[spi--];
}

float VM::PopFloat() {
  if (spf < 0) StackUnderflow(ValueType::Float);
  return stack.f[spf--];
}

Text VM::PopString() {
  if (sps < 0) StackUnderflow(ValueType::String);
  Text value = std::move(stack.s[sps]);
  // Moving out of an optional leaves it engaged with an emptied string. The reset turns the slot
  // back into the null text, the state that Reset relies on for slots above the pointer.
  stack.s[sps--].reset();
  return value;
}

MapRef VM::PopObject() {
  if (spo < 0) StackUnderflow(ValueType::Object);
  // A moved-from shared_ptr is null, so the slot needs no separate reset, unlike in PopString and
  // PopVar.
  return std::move(stack.o[spo--]);
}

ListRef VM::PopArray() {
  if (spa < 0) StackUnderflow(ValueType::Array);
  return std::move(stack.a[spa--]);
}

Var VM::PopVar() {
  if (spv < 0) StackUnderflow(ValueType::Var);
  Var value = std::move(stack.v[spv]);
  // A moved-from variant keeps its kind; assigning a new Var makes the slot null again.
  stack.v[spv--] = Var();
  return value;
}

void VM::StackPop(ValueType type) {
  switch (type) {
    case ValueType::Bool: PopBool(); break;
    case ValueType::Int: PopInt(); break;
    case ValueType::Float: PopFloat(); break;
    case ValueType::String: PopString(); break;
    case ValueType::Object: PopObject(); break;
    case ValueType::Array: PopArray(); break;
    case ValueType::Var: PopVar(); break;
    default: break;
  }
}

// A null text, map or list turns into the null Var, because the Var constructors store nothing for
// them. Void and Count pop nothing and also give null.
Var VM::PopAsVar(ValueType type) {
  switch (type) {
    case ValueType::Bool: return Var(PopBool());
    case ValueType::Int: return Var(PopInt());
    case ValueType::Float: return Var(PopFloat());
    case ValueType::String: return Var(PopString());
    case ValueType::Object: return Var(PopObject());
    case ValueType::Array: return Var(PopArray());
    case ValueType::Var: return PopVar();
    default: return Var();
  }
}

int VM::StackCount(ValueType type) const {
  switch (type) {
    case ValueType::Bool: return spb + 1;
    case ValueType::Int: return spi + 1;
    case ValueType::Float: return spf + 1;
    case ValueType::String: return sps + 1;
    case ValueType::Object: return spo + 1;
    case ValueType::Array: return spa + 1;
    case ValueType::Var: return spv + 1;
    default: return 0;
  }
}

// ---------------------------------------------------------------- calls

void VM::Call(Function& func) {
  // Checked before the depth is raised, so a refused call needs no undoing. The guard below lowers
  // the depth again on a normal return and on a fault alike.
  if (callDepth_ >= kMaxCallDepth)
    Fail("call stack overflow: more than " + std::to_string(kMaxCallDepth) + " nested calls (calling " + func.name + ")");
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  } guard(callDepth_);

  // The callee's locals: the frame of this depth, allocated on the first call that reaches it.
  if (frames_.capacity() == 0) frames_.reserve(kMaxCallDepth);
  while (frames_.size() < static_cast<size_t>(callDepth_)) frames_.emplace_back();
  // The guard has already counted this call, hence depth - 1. The full kMaxCallDepth was reserved
  // on first use, so adding a frame does not move the others: calls further out still hold
  // references and raw pointers into theirs.
  ValueSet& callee = frames_[static_cast<size_t>(callDepth_ - 1)];

  // No value of a call outlives it: a fault empties the frame of its call.
  try {
    CallWith(func, callee);
  } catch (...) {
    Empty(callee);
    throw;
  }
}

// Has two ways to the same result. With a plan, the sizes and parameter slots have been worked out
// beforehand and the translation runs at once; otherwise locals are sized and each parameter is
// checked here. Arguments leave the caller's stacks either way, and results stay on those same
// stacks for the caller.
void VM::CallWith(Function& func, ValueSet& callee) {
  // A script function whose plan holds: locals sized, arguments moved, its translation run.
  if (!func.execute && func.op && translate) {
    // The current fields of the function are passed in because a host may have changed them since
    // an earlier call; a null result sends the call to the general path below.
    if (const detail::CallPlan* plan = func.translations.Plan(*func.op, func.localCounts, func.arguments, func.consts)) {
      SizeFrame(callee, *plan);
      const size_t n = plan->slots.size();
      // With too few Ints on the stack the loop below is taken instead, whose PopInt raises the
      // underflow fault. This shortcut moves spi without any check of its own.
      if (plan->intsOnly && static_cast<size_t>(spi + 1) >= n) {
        // Int parameters only, all on the stack
        for (size_t k = n; k-- > 0;) callee.i[static_cast<size_t>(plan->slots[k])] = stack.i[static_cast<size_t>(spi--)];
      } else {
        // Backwards, because the last argument lies on top of its stack: a call f(7, 9) finds 9 on
        // top and puts it into the slot of the second parameter.
        for (size_t k = n; k-- > 0;) {
          const size_t at = static_cast<size_t>(plan->slots[k]);
          switch (func.arguments[k]) {
            case ValueType::Bool: callee.b[at] = PopBool(); break;
            case ValueType::Int: callee.i[at] = PopInt(); break;
            case ValueType::Float: callee.f[at] = PopFloat(); break;
            case ValueType::String: callee.s[at] = PopString(); break;
            case ValueType::Object: callee.o[at] = PopObject(); break;
            case ValueType::Array: callee.a[at] = PopArray(); break;
            default: callee.v[at] = PopVar(); break;
          }
        }
      }
      Run(*plan->code, callee, func.consts, func.functions);
      // Reached on a normal end only; when Run throws, Call empties the frame.
      EmptyFrame(callee, *plan);
      return;
    }
  }

  SizeLocals(callee, func.localCounts, func.name);
  // Slot of each parameter: the number of earlier parameters of its type, so
  // binding from the last parameter back takes the last slot of each type first.
  int32_t perType[8] = {};
  for (size_t k = 0; k < func.arguments.size(); ++k) {
    int t = static_cast<int>(func.arguments[k]);
    // The type indexes perType here and in the loop below, so a value outside Bool to Var has to
    // be refused before it is used.
    if (t < 1 || t > 7) Fail("parameter " + std::to_string(k) + " of " + func.name + " has no value type");
    ++perType[t];
  }
  auto bad = [&](size_t k) {
    Fail("parameter " + std::to_string(k) + " of " + func.name + " has no local slot of type " + ValueTypeName(func.arguments[k]));
  };
  for (size_t k = func.arguments.size(); k-- > 0;) {
    // For parameters Int, String, Int the counts start at Int 2 and String 1. Going back, the last
    // Int takes slot 1, the String slot 0 and the first Int slot 0.
    const size_t at = static_cast<size_t>(--perType[static_cast<int>(func.arguments[k])]);
    switch (func.arguments[k]) {
      // The slot is checked before the pop, because a function may declare fewer locals of a type
      // than it has parameters of that type.
      case ValueType::Bool: if (at >= callee.b.size()) bad(k); callee.b[at] = PopBool(); break;
      case ValueType::Int: if (at >= callee.i.size()) bad(k); callee.i[at] = PopInt(); break;
      case ValueType::Float: if (at >= callee.f.size()) bad(k); callee.f[at] = PopFloat(); break;
      case ValueType::String: if (at >= callee.s.size()) bad(k); callee.s[at] = PopString(); break;
      case ValueType::Object: if (at >= callee.o.size()) bad(k); callee.o[at] = PopObject(); break;
      case ValueType::Array: if (at >= callee.a.size()) bad(k); callee.a[at] = PopArray(); break;
      case ValueType::Var: if (at >= callee.v.size()) bad(k); callee.v[at] = PopVar(); break;
      default: break;
    }
  }

  // A handler takes precedence: a function that has both a handler and byte code runs the handler.
  if (func.execute) {
    // A handler reads its arguments from `locals`: the frame keeps the caller's meanwhile.
    Swap(locals, callee);
    func.execute(func, *this);
    Swap(locals, callee);
  } else if (!func.op) {
    Fail("Failed to invoke QuibixScrip function: " + func.name);
  } else {
    RunFunction(func, callee);  // byte code reaches its locals only through the run
  }
  Empty(callee);
}

// ---------------------------------------------------------------- one instruction

size_t VM::Step(std::span<const uint8_t> op, size_t p, ValueSet& locals, const ValueSet& consts,
                std::span<const FunctionRef> funcs) {
  // Runs the instruction at p and returns the position of the next one, or kReturned. The caller
  // guarantees p < op.size(), since the operation byte is read unchecked. A returned position may
  // lie at or past the end, which the callers take as a normal end of the code.
  const size_t size = op.size();
  const Op code = static_cast<Op>(op[p]);
  size_t next = p + 1;

  // Reads the byte after the operation as 0 to 255 and moves `next` past it. An instruction that
  // does not call this keeps the length of one byte set above.
  auto operand = [&]() -> uint32_t {
    if (p + 1 >= size) Malformed(code, p, "operand byte missing at the end of the code");
    next = p + 2;
    return op[p + 1];
  };
  // Low byte first, with the high byte signed, which gives -32768 to 32767. The bytes 0xF6 0xFF
  // make 246 - 256 = -10.
  auto offset16 = [&]() -> int64_t {
    if (p + 2 >= size) Malformed(code, p, "operand bytes missing at the end of the code");
    next = p + 3;
    return static_cast<int64_t>(op[p + 1]) + 256 * static_cast<int64_t>(static_cast<int8_t>(op[p + 2]));
  };
  // Checks the lower bound only, before the conversion to an unsigned position would turn a
  // negative target into a huge one. A target past the end simply finishes the code.
  auto jump = [&](int64_t target) {
    if (target < 0) Malformed(code, p, "jump before the start of the code");
    next = static_cast<size_t>(target);
  };
  auto local = [&](size_t tableSize) -> size_t {
    uint32_t index = operand();
    if (index >= tableSize) Malformed(code, p, "local index outside the locals");
    return index;
  };
  auto pool = [&](size_t tableSize) -> size_t {
    uint32_t index = operand();
    if (index >= tableSize) Malformed(code, p, "pool index outside the constant pool");
    return index;
  };

  switch (code) {
    // ---- booleans
    case Op::B_NOT: StackPush(!PopBool()); break;
    // The right operand is on top and is popped first. Two declarators in one declaration are
    // evaluated in order, which two function arguments would not be. Both values are popped before
    // the operator is applied, so short-circuiting cannot leave one on the stack.
    case Op::B_AND: { bool b = PopBool(), a = PopBool(); StackPush(a && b); break; }
    case Op::B_OR: { bool b = PopBool(), a = PopBool(); StackPush(a || b); break; }
    case Op::B_XOR: { bool b = PopBool(), a = PopBool(); StackPush(a != b); break; }
    case Op::B_EQ: { bool b = PopBool(), a = PopBool(); StackPush(a == b); break; }
    case Op::B_TRUE: StackPush(true); break;
    case Op::B_FALSE: StackPush(false); break;

    // ---- integers (wrapping)
    case Op::I_MUL: { int64_t b = PopInt(), a = PopInt(); StackPush(Wrap(a * b)); break; }
    case Op::I_DIV: {
      int32_t b = PopInt(), a = PopInt();
      // Dividing by zero gives 0 instead of a fault. Dividing by -1 is done as a wrapped negation
      // because -2147483648 / -1 does not fit in 32 bits; it yields -2147483648. Other quotients
      // are cut toward zero: -7 / 2 is -3. IntOp has to give the same results.
      if (b == 0) StackPush(int32_t{0});
      else if (b == -1) StackPush(Wrap(-static_cast<int64_t>(a)));
      else StackPush(static_cast<int32_t>(a / b));
      break;
    }
    case Op::I_ADD: { int64_t b = PopInt(), a = PopInt(); StackPush(Wrap(a + b)); break; }
    case Op::I_SUB: { int64_t b = PopInt(), a = PopInt(); StackPush(Wrap(a - b)); break; }
    case Op::I_NEG: StackPush(Wrap(-static_cast<int64_t>(PopInt()))); break;
    case Op::I_EQ: { int32_t b = PopInt(), a = PopInt(); StackPush(a == b); break; }
    case Op::I_LT: { int32_t b = PopInt(), a = PopInt(); StackPush(a < b); break; }
    case Op::I_GT: { int32_t b = PopInt(), a = PopInt(); StackPush(a > b); break; }
    case Op::I_U8: StackPush(static_cast<int32_t>(operand())); break;
    case Op::I_CONST: StackPush(consts.i[pool(consts.i.size())]); break;

    // ---- floats
    case Op::F_MUL: { float b = PopFloat(), a = PopFloat(); StackPush(a * b); break; }
    // No test for zero: with IEEE floats the quotient becomes an infinity or NaN and the code runs
    // on.
    case Op::F_DIV: { float b = PopFloat(), a = PopFloat(); StackPush(a / b); break; }
    case Op::F_ADD: { float b = PopFloat(), a = PopFloat(); StackPush(a + b); break; }
    case Op::F_SUB: { float b = PopFloat(), a = PopFloat(); StackPush(a - b); break; }
    case Op::F_NEG: StackPush(-PopFloat()); break;
    case Op::F_EQ: { float b = PopFloat(), a = PopFloat(); StackPush(a == b); break; }
    case Op::F_LT: { float b = PopFloat(), a = PopFloat(); StackPush(a < b); break; }
    case Op::F_GT: { float b = PopFloat(), a = PopFloat(); StackPush(a > b); break; }
    case Op::F_CONST: StackPush(consts.f[pool(consts.f.size())]); break;

    // ---- texts
    case Op::S_ADD: {
      Text b = PopString(), a = PopString();
      // A null operand counts as empty, so joining two nulls gives an empty text, not null. The
      // left text is moved into the result, which lets its buffer be reused.
      size_t length = (a ? a->size() : 0) + (b ? b->size() : 0);
      if (length > kMaxTextBytes) Fail("S_ADD: String would exceed " + std::to_string(kMaxTextBytes) + " bytes");
      std::string joined = a ? std::move(*a) : std::string();
      if (b) joined += *b;
      StackPush(Text(std::move(joined)));
      break;
    }
    // Compares the optionals: null equals null, but null does not equal the empty text, although
    // S_ADD and S_LEN treat both alike.
    case Op::S_EQ: { Text b = PopString(), a = PopString(); StackPush(a == b); break; }
    case Op::S_LEN: {
      Text s = PopString();
      StackPush(s ? ClampLength(QuibixString::Utf16Length(*s)) : int32_t{0});
      break;
    }
    case Op::S_SUB: {
      // The operands were pushed as start, then length, so they come off in reverse. Out-of-range
      // values are clamped by SubText and raise no fault.
      int32_t length = PopInt(), start = PopInt();
      Text s = PopString();
      StackPush(Text(SubText(s, start, length)));
      break;
    }
    case Op::S_TOLOWER: StackPush(Text(MapCase(NeedText(PopString(), code), false))); break;
    case Op::S_TOUPPER: StackPush(Text(MapCase(NeedText(PopString(), code), true))); break;
    case Op::S_STARTSWITH: {
      // The prefix is on top, the text to be searched below it. A null in either place is a fault,
      // unlike in S_ADD and S_LEN.
      Text b = PopString(), a = PopString();
      StackPush(QuibixString::StartsWith(NeedText(a, code), NeedText(b, code)));
      break;
    }
    case Op::S_ENDSWITH: {
      Text b = PopString(), a = PopString();
      StackPush(QuibixString::EndsWith(NeedText(a, code), NeedText(b, code)));
      break;
    }
    case Op::S_CONST: StackPush(consts.s[pool(consts.s.size())]); break;

    // ---- control
    case Op::V_NULL: StackPush(Var()); break;
    case Op::CALL: {
      uint32_t index = operand();
      // An empty entry in the table is refused like an index past its end, since the next line
      // dereferences the entry.
      if (index >= funcs.size() || !funcs[index]) Malformed(code, p, "callee index outside the callee table");
      Function& callee = *funcs[index];
      if (callee.execute || !callee.functions.empty()) {
        FunctionRef keep = funcs[index];  // host code may drop the table's reference during the call
        Call(callee);
      } else {
        Call(callee);  // a script function that calls nothing: nothing can drop it while it runs
      }
      break;
    }
    case Op::RETURN: return kReturned;
    // The operand is read before the condition is popped, so truncated code faults with the stack
    // intact. The target counts from p + 3 although the instruction takes two bytes: at 10 with x
    // = 4, true goes on at 12 and false at 17.
    case Op::IF: { int64_t x = operand(); if (!PopBool()) jump(static_cast<int64_t>(p) + 3 + x); break; }
    case Op::ELSE: { int64_t x = operand(); jump(static_cast<int64_t>(p) + 3 + x); break; }
    // The backward jump: at position 40 with x = 10 it goes to 25. If the result is negative, jump
    // raises the fault.
    case Op::CONTINUE: { int64_t x = operand(); jump(static_cast<int64_t>(p) - 5 - x); break; }
    // The instruction is three bytes long, so here p + 3 is the instruction after it and the
    // signed distance counts from there: at 100 with -10 the target is 93.
    case Op::LONG_IF: { int64_t d = offset16(); if (!PopBool()) jump(static_cast<int64_t>(p) + 3 + d); break; }
    case Op::LONG_JUMP: { int64_t d = offset16(); jump(static_cast<int64_t>(p) + 3 + d); break; }

    // ---- locals
    case Op::B_LOAD: StackPush(static_cast<bool>(locals.b[local(locals.b.size())])); break;
    case Op::I_LOAD: StackPush(locals.i[local(locals.i.size())]); break;
    case Op::F_LOAD: StackPush(locals.f[local(locals.f.size())]); break;
    case Op::S_LOAD: StackPush(locals.s[local(locals.s.size())]); break;
    case Op::O_LOAD: StackPush(locals.o[local(locals.o.size())]); break;
    case Op::A_LOAD: StackPush(locals.a[local(locals.a.size())]); break;
    case Op::V_LOAD: StackPush(locals.v[local(locals.v.size())]); break;
    // The index is checked before the value is popped; on a bad index the value is still on its
    // stack.
    case Op::B_STORE: { size_t k = local(locals.b.size()); locals.b[k] = PopBool(); break; }
    case Op::I_STORE: { size_t k = local(locals.i.size()); locals.i[k] = PopInt(); break; }
    case Op::F_STORE: { size_t k = local(locals.f.size()); locals.f[k] = PopFloat(); break; }
    case Op::S_STORE: { size_t k = local(locals.s.size()); locals.s[k] = PopString(); break; }
    case Op::O_STORE: { size_t k = local(locals.o.size()); locals.o[k] = PopObject(); break; }
    case Op::A_STORE: { size_t k = local(locals.a.size()); locals.a[k] = PopArray(); break; }
    case Op::V_STORE: { size_t k = local(locals.v.size()); locals.v[k] = PopVar(); break; }

    // ---- pops and copies
    case Op::B_POP: PopBool(); break;
    case Op::I_POP: PopInt(); break;
    case Op::F_POP: PopFloat(); break;
    case Op::S_POP: PopString(); break;
    case Op::O_POP: PopObject(); break;
    case Op::A_POP: PopArray(); break;
    case Op::V_POP: PopVar(); break;
    // The value is read into a real bool first, because an element of vector<bool> is a proxy
    // object rather than a bool reference.
    case Op::B_DUP: { if (spb < 0) StackUnderflow(ValueType::Bool); bool x = stack.b[spb]; StackPush(x); break; }
    case Op::I_DUP: { if (spi < 0) StackUnderflow(ValueType::Int); StackPush(stack.i[spi]); break; }
    case Op::F_DUP: { if (spf < 0) StackUnderflow(ValueType::Float); StackPush(stack.f[spf]); break; }
    case Op::S_DUP: { if (sps < 0) StackUnderflow(ValueType::String); StackPush(Text(stack.s[sps])); break; }
    // Copies the reference, not the map: both stack slots then name the same map, and a change
    // through one is seen through the other.
    case Op::O_DUP: { if (spo < 0) StackUnderflow(ValueType::Object); StackPush(MapRef(stack.o[spo])); break; }
    case Op::A_DUP: { if (spa < 0) StackUnderflow(ValueType::Array); StackPush(ListRef(stack.a[spa])); break; }
    case Op::V_DUP: { if (spv < 0) StackUnderflow(ValueType::Var); StackPush(Var(stack.v[spv])); break; }

    // ---- conversions
    case Op::B_TO_V: StackPush(Var(PopBool())); break;
    case Op::I_TO_V: StackPush(Var(PopInt())); break;
    case Op::F_TO_V: StackPush(Var(PopFloat())); break;
    case Op::S_TO_V: StackPush(Var(PopString())); break;
    case Op::O_TO_V: StackPush(Var(PopObject())); break;
    case Op::A_TO_V: StackPush(Var(PopArray())); break;
    case Op::V_TO_B: StackPush(VarToBool(PopVar())); break;
    case Op::V_TO_I: StackPush(VarToInt(PopVar())); break;
    case Op::V_TO_F: StackPush(VarToFloat(PopVar())); break;
    case Op::V_TO_S: StackPush(Text(VarToString(PopVar()))); break;
    case Op::V_TO_O: StackPush(VarToObject(PopVar())); break;
    case Op::V_TO_A: StackPush(VarToArray(PopVar())); break;

    // ---- maps
    case Op::O_NEW: {
      const int n = static_cast<int>(operand());
      // Both stacks are checked for n values up front, because the loop reads the slots directly
      // instead of popping them.
      if (sps + 1 < n) StackUnderflow(ValueType::String);
      if (spv + 1 < n) StackUnderflow(ValueType::Var);
      MapRef map = NewMap();
      for (int k = 0; k < n; ++k) {
        // Starts with the deepest of the n keys, so the map lists its entries in the order in
        // which they were pushed. With sps at 4 and n = 2, the keys are taken from slots 3 and 4.
        const Text& key = stack.s[static_cast<size_t>(sps - n + 1 + k)];
        if (!key) Fail("O_NEW: null key");
        // The value is copied and stays on the stack until all keys have been accepted; a null or
        // repeated key therefore leaves both stacks as they were.
        if (!map->Add(*key, stack.v[static_cast<size_t>(spv - n + 1 + k)])) Fail("O_NEW: repeated key '" + *key + "'");
      }
      for (int k = 0; k < n; ++k) {
        PopString();
        PopVar();
      }
      // Texts and numbers cannot close a reference cycle, so a map holding only such values is not
      // recorded.
      if (std::any_of(map->begin(), map->end(), [](const Map::Entry& e) { return e.second.IsObject() || e.second.IsArray(); }))
        containers_.Record(map);
      StackPush(std::move(map));
      break;
    }
    case Op::O_GET: {
      Text key = PopString();
      MapRef map = PopObject();
      StackPush(NeedMap(map, code)->Get(NeedText(key, code, "key")));
      break;
    }
    case Op::O_SET: {
      Var value = PopVar();
      Text key = PopString();
      MapRef map = PopObject();
      // Recorded as soon as a container is stored into the map, since this is the step that can
      // close a cycle, in the simplest case by storing the map in itself.
      if (value.IsObject() || value.IsArray()) containers_.Record(NeedMap(map, code));
      NeedMap(map, code)->Set(NeedText(key, code, "key"), std::move(value));
      break;
    }
    case Op::O_HAS: {
      Text key = PopString();
      MapRef map = PopObject();
      StackPush(NeedMap(map, code)->Has(NeedText(key, code, "key")));
      break;
    }
    case Op::O_DEL: {
      Text key = PopString();
      MapRef map = PopObject();
      NeedMap(map, code)->Remove(NeedText(key, code, "key"));
      break;
    }
    case Op::O_KEYS: {
      MapRef map = PopObject();
      // The keys are copied into a new list, so later changes to the map do not show in it. The
      // null check on the next line also covers the loop after it.
      ListRef keys = NewList();
      keys->reserve(NeedMap(map, code)->size());
      for (const auto& entry : *map) keys->emplace_back(entry.first);
      StackPush(std::move(keys));
      break;
    }

    // ---- lists
    case Op::A_NEW: {
      const int n = static_cast<int>(operand());
      if (spv + 1 < n) StackUnderflow(ValueType::Var);
      ListRef list = NewList();
      list->reserve(static_cast<size_t>(n));
      // The values are moved rather than copied, and the loop below then pops the emptied slots.
      // No growth check is needed, as n comes from one byte and is at most 255.
      for (int k = 0; k < n; ++k) list->push_back(std::move(stack.v[static_cast<size_t>(spv - n + 1 + k)]));
      for (int k = 0; k < n; ++k) PopVar();
      if (std::any_of(list->begin(), list->end(), [](const Var& v) { return v.IsObject() || v.IsArray(); }))
        containers_.Record(list);
      StackPush(std::move(list));
      break;
    }
    case Op::A_LEN: StackPush(ClampLength(NeedList(PopArray(), code)->size())); break;
    case Op::A_GET: {
      int32_t index = PopInt();
      ListRef list = PopArray();
      const List& items = *NeedList(list, code);
      // An index outside the list, negative ones included, gives null and not a fault.
      StackPush(index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)] : Var());
      break;
    }
    case Op::A_SET: {
      Var value = PopVar();
      int32_t index = PopInt();
      ListRef list = PopArray();
      List& items = *NeedList(list, code);
      if (value.IsObject() || value.IsArray()) containers_.Record(list);
      // A negative index stores nothing, yet the operands are gone and a null list has already
      // raised its fault. An index past the end grows the list with nulls: storing at 5 in a list
      // of 2 makes the length 6, with 2 to 4 null.
      if (index >= 0) {
        if (static_cast<size_t>(index) >= items.size()) {
          CheckListGrowth(static_cast<size_t>(index) + 1, code);
          items.resize(static_cast<size_t>(index) + 1);
        }
        items[static_cast<size_t>(index)] = std::move(value);
      }
      break;
    }
    case Op::A_PUSH_V: {
      Var value = PopVar();
      ListRef list = PopArray();
      List& items = *NeedList(list, code);
      CheckListGrowth(items.size() + 1, code);
      if (value.IsObject() || value.IsArray()) containers_.Record(list);
      items.push_back(std::move(value));
      break;
    }
    case Op::A_POP_V: {
      ListRef list = PopArray();
      List& items = *NeedList(list, code);
      if (items.empty()) {
        // Popping from an empty list gives null; it is not treated as an underflow.
        StackPush(Var());
      } else {
        Var last = std::move(items.back());
        items.pop_back();
        StackPush(std::move(last));
      }
      break;
    }
    case Op::A_SLICE: {
      int32_t length = PopInt(), start = PopInt();
      ListRef list = PopArray();
      const List& items = *NeedList(list, code);
      // Unlike S_SUB, a range that does not fit is a fault, not something to clamp. The new list
      // copies the elements, but nested maps and lists remain shared with the old one.
      CheckRange(start, length, items.size(), code);
      StackPush(NewList(List(items.begin() + start, items.begin() + start + length)));
      break;
    }
    case Op::A_REMOVE_AT: {
      int32_t length = PopInt(), start = PopInt();
      ListRef list = PopArray();
      List& items = *NeedList(list, code);
      CheckRange(start, length, items.size(), code);
      // The removed elements are moved out first, so they are destroyed at the end of this block,
      // after erase has closed the gap and the list is whole again.
      List removed(std::make_move_iterator(items.begin() + start), std::make_move_iterator(items.begin() + start + length));
      items.erase(items.begin() + start, items.begin() + start + length);
      break;
    }
    case Op::A_INSERT_AT: {
      int32_t index = PopInt();
      ListRef source = PopArray();
      ListRef target = PopArray();
      List& into = *NeedList(target, code);
      // Inserting a vector's own range into itself is not allowed, hence the copy. The operands
      // were pushed as target, source, index.
      const List copy = *NeedList(source, code);  // the source may be the target itself
      CheckRange(index, 0, into.size(), code);
      CheckListGrowth(into.size() + copy.size(), code);
      if (std::any_of(copy.begin(), copy.end(), [](const Var& v) { return v.IsObject() || v.IsArray(); }))
        containers_.Record(target);
      into.insert(into.begin() + index, copy.begin(), copy.end());
      break;
    }

    // ---- JSON
    case Op::V_TO_JSON: {
      std::string text = VarToJson(PopVar());
      if (text.size() > kMaxTextBytes) Fail("V_TO_JSON: String would exceed " + std::to_string(kMaxTextBytes) + " bytes");
      StackPush(Text(std::move(text)));
      break;
    }
    case Op::S_PARSE_JSON: {
      Text text = PopString();
      // A null text is not handed to the parser; its result is the null value.
      StackPush(text ? ParseJson(*text) : Var());
      break;
    }

    default:  // NOP and the values without an operation
      break;
  }
  return next;
}

// ---------------------------------------------------------------- running code

void VM::RunPlain(std::span<const uint8_t> op, ValueSet& locals, const ValueSet& consts, std::span<const FunctionRef> funcs) {
  int count = 0;
  for (size_t pos = 0; pos < op.size();) {
    // Both budgets are tested before the instruction, so a run that ends exactly at the limit
    // still succeeds. The counters go up only after Step returns, which leaves an instruction that
    // faults uncounted. Nested calls add their own work to totalInstructions_ but not to `count`.
    if (count >= kMaxInstructions || totalInstructions_ >= kMaxMachineInstructions) Fail("script failed to halt");
    const size_t next = Step(op, pos, locals, consts, funcs);
    ++count;
    ++totalInstructions_;
    if (next == kReturned) return;
    pos = next;
  }
}

void VM::Execute(std::span<const uint8_t> op, const ValueSet& consts, std::span<const FunctionRef> funcs) {
  if (op.empty()) return;
  if (!translate || op.size() < kShortCode) return RunPlain(op, locals, consts, funcs);
  // The lookup includes the locals and constants because a translation is made for a given layout
  // of them: the fast steps use local and pool indexes without checking them again. The last line
  // translates for the current layout when none is found.
  if (const detail::Translation* code = translated_.Find(op, locals, consts)) return Run(*code, locals, consts, funcs);
  Run(*detail::Translate(op, detail::Layout::Of(locals, consts)), locals, consts, funcs);
}

void VM::Execute(Function& func) {
  // Runs the byte code on the machine's own locals: no frame is taken, no argument is bound and
  // the call depth does not change. A handler in func.execute is not considered; that is done in
  // Call.
  if (!func.op) Fail("Failed to invoke QuibixScrip function: " + func.name);
  RunFunction(func, locals);
}

// Shared by Execute, which passes the machine's locals, and CallWith, which passes a frame. The
// flag `translate` set to false sends all code through the plain interpreter.
void VM::RunFunction(Function& func, ValueSet& with) {
  const std::vector<uint8_t>& op = *func.op;
  if (op.empty()) return;
  if (!translate) return RunPlain(op, with, func.consts, func.functions);
  if (const detail::Translation* code = func.translations.Find(op, with, func.consts))
    return Run(*code, with, func.consts, func.functions);
  Run(*detail::Translate(op, detail::Layout::Of(with, func.consts)), with, func.consts, func.functions);
}

namespace {

// The arithmetic of the translated steps. It works on unsigned numbers, whose overflow wraps, and
// must agree with I_ADD, I_SUB, I_MUL and I_DIV in Step, since the same code may pass through
// either of them depending on how full the stack is.
template <int O>
inline int32_t IntOp(int32_t a, int32_t b) {
  const uint32_t x = static_cast<uint32_t>(a), y = static_cast<uint32_t>(b);
  if constexpr (O == detail::kAdd) return static_cast<int32_t>(x + y);
  else if constexpr (O == detail::kSub) return static_cast<int32_t>(x - y);
  else if constexpr (O == detail::kMul) return static_cast<int32_t>(x * y);
  else return b == 0 ? 0 : b == -1 ? static_cast<int32_t>(0u - x) : a / b;
}

template <int O>
inline bool IntCompare(int32_t a, int32_t b) {
  if constexpr (O == detail::kLt) return a < b;
  else if constexpr (O == detail::kGt) return a > b;
  else return a == b;
}

size_t TextSize(const Text& t) { return t ? t->size() : 0; }

}  // namespace

// A callee run inside Run has no Call around it, so a fault must be cleaned up here: its frame is
// emptied and the depth it took is given back. The exhausted budget is raised inside the try for
// the same reason. The callee table is empty because such a callee calls nothing.
size_t VM::StepInCallee(std::span<const uint8_t> op, size_t p, ValueSet& with, const ValueSet& consts, bool halt,
                        ValueSet& frame) {
  try {
    if (halt) Fail("script failed to halt");
    return Step(op, p, with, consts, {});
  } catch (...) {
    Empty(frame);
    --callDepth_;
    throw;
  }
}

// The translated steps. A fast step whose preconditions do not hold (a stack
// that would overflow or underflow, a text that would grow too long, the end
// of the budget) runs its first instruction through Step instead; the integer
// stack pointer lives in `top` between such steps. Steps are dispatched through
// a table of labels (a GNU extension).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
// (Its loops are a few iterations long: no library calls for them. Aligned to a cache line,
// so that its hot dispatch code does not shift against the lines with every change around it.)
[[gnu::optimize("no-tree-loop-distribute-patterns"), gnu::aligned(64)]] void VM::Run(
    const detail::Translation& code, ValueSet& with, const ValueSet& withConsts, std::span<const FunctionRef> withFuncs) {
  using namespace detail;
  // The code running now: the one given, or a script callee that calls nothing,
  // run in this loop on its own frame (see `call`) while `caller` keeps the state to return to.
  std::span<const uint8_t> op(code.code);
  // Entries are found by byte position in the code, so Run can resume at whatever position Step
  // returns.
  const detail::Step* steps = code.steps.data();
  ValueSet* lv = &with;
  const ValueSet* cv = &withConsts;
  std::span<const FunctionRef> funcs = withFuncs;
  // Instructions done so far are limit - remaining; synced of them are in totalInstructions_.
  int64_t limit = std::min<int64_t>(kMaxInstructions, kMaxMachineInstructions - totalInstructions_);
  // The limit is the smaller of the two budgets: if the machine has 100 instructions left, this
  // run gets at most 100. Keeping the total in `remaining` saves an update of totalInstructions_
  // at each step; `synced` prevents the same instructions from being added twice.
  int64_t remaining = limit, synced = 0;

  // Raw pointers into the vectors, valid until an array is resized or swapped. TR_RELOAD fetches
  // them again after code that may do so. The Bool arrays are reached through the vectors
  // themselves, as vector<bool> has no data pointer.
  int32_t* si = stack.i.data();
  Text* ss = stack.s.data();
  Var* sv = stack.v.data();
  MapRef* so = stack.o.data();
  int32_t* li = lv->i.data();
  Text* ls = lv->s.data();
  MapRef* lo = lv->o.data();
  const Text* cs = cv->s.data();
  // While fast steps run, spi is out of date. It must be written back before anything outside this
  // loop looks at the Int stack, as the call, fallback and exit paths do.
  int top = spi;

  // One saved state is enough: a callee run in this loop calls nothing itself, and the call step
  // does not enter another while leafFrame is set.
  struct Caller {
    const detail::Step* s;
    std::span<const uint8_t> op;
    const detail::Step* steps;
    ValueSet* lv;
    const ValueSet* cv;
    std::span<const FunctionRef> funcs;
    int64_t count;  // its instructions before the CALL
  } caller;
  ValueSet* leafFrame = nullptr;  // the frame of the callee run here, if one runs
  // The last callee whose fields were checked against its plan, and the plan: it
  // holds until host code may have run (a call the general way, an instruction
  // of the interpreter), which could change the fields.
  const Function* checked = nullptr;
  const CallPlan* checkedPlan = nullptr;

#define TR_FORMS(O, F) &&F##_##O,
// These forms compute x O2 (a O1 z) in one step, where z is a local (l) or a constant (k). With x
// = 10, a = 4, z = 3, multiplication as O1 and addition as O2, the result is 10 + 12 = 22.
#define TR_EXPR_OP2(E, F, Z, O1) E(F, Z, O1, kAdd) E(F, Z, O1, kSub) E(F, Z, O1, kMul) E(F, Z, O1, kDiv)
#define TR_EXPR_OP1(E, F, Z) TR_EXPR_OP2(E, F, Z, kAdd) TR_EXPR_OP2(E, F, Z, kSub) TR_EXPR_OP2(E, F, Z, kMul) TR_EXPR_OP2(E, F, Z, kDiv)
#define TR_EXPR_FORM(E, F) TR_EXPR_OP1(E, F, l) TR_EXPR_OP1(E, F, k)
#define TR_EXPRESSIONS(E) TR_EXPR_FORM(E, expr_push) TR_EXPR_FORM(E, expr_top) TR_EXPR_FORM(E, expr_store_top) TR_EXPR_FORM(E, expr_store)
#define TR_EXPR_LABEL(F, Z, O1, O2) &&F##_##Z##_##O1##_##O2,
#define TR_ARITH_LABELS(F) TR_FORMS(kAdd, F) TR_FORMS(kSub, F) TR_FORMS(kMul, F) TR_FORMS(kDiv, F)
#define TR_BRANCH_LABELS(F) TR_FORMS(kLt, F) TR_FORMS(kGt, F) TR_FORMS(kEq, F)
  // Indexed by the kind of a step, so the order of labels, operators and operand forms must match
  // the numbering of the kinds. A wrong order would still compile and run the wrong handler. The
  // unused kinds before the arithmetic lead to fallback.
  static const void* const kLabels[kStepKinds] = {
      &&fallback, &&end, &&nop, &&ret, &&push_int, &&load_int, &&store_int, &&copy_int, &&set_int, &&jump, &&if_,
      &&load_bool_if, &&int_to_text, &&int_to_var, &&load_text, &&store_text, &&const_text, &&add_text,
      &&add_const_text, &&load_object, &&call, &&load_ints,
      &&fallback, &&fallback, &&fallback, &&fallback, &&fallback, &&fallback, &&fallback, &&fallback, &&fallback,
      &&fallback,
      TR_ARITH_LABELS(push_ll) TR_ARITH_LABELS(push_lk) TR_ARITH_LABELS(push_kl) TR_ARITH_LABELS(top_l)
      TR_ARITH_LABELS(top_k) TR_ARITH_LABELS(stack) TR_ARITH_LABELS(store_ll) TR_ARITH_LABELS(store_lk)
      TR_ARITH_LABELS(store_kl) TR_ARITH_LABELS(store_top_l) TR_ARITH_LABELS(store_top_k) TR_ARITH_LABELS(store_stack)
      TR_BRANCH_LABELS(branch_ll) TR_BRANCH_LABELS(branch_lk) TR_BRANCH_LABELS(branch_kl)
      TR_BRANCH_LABELS(branch_top_l) TR_BRANCH_LABELS(branch_top_k) TR_BRANCH_LABELS(branch_stack)
      TR_EXPRESSIONS(TR_EXPR_LABEL)
  };
  // Pins three places of the table. Inserting a label before one of them needs the same change in
  // the numbering of the kinds.
  static_assert(kCall == 20 && kLoadInts == 21 && kArith == 32);

// After code that may have moved the stacks or the locals (a call, an instruction of the interpreter).
#define TR_RELOAD()            \
  do {                         \
    si = stack.i.data();       \
    ss = stack.s.data();       \
    sv = stack.v.data();       \
    so = stack.o.data();       \
    li = lv->i.data();         \
    ls = lv->s.data();         \
    lo = lv->o.data();         \
    top = spi;                 \
  } while (false)
// After switching between a caller and a callee run here (the stacks stay where they are).
#define TR_RELOAD_LOCALS()     \
  do {                         \
    li = lv->i.data();         \
    ls = lv->s.data();         \
    lo = lv->o.data();         \
    cs = cv->s.data();         \
  } while (false)
// A step may stand for several instructions, and its whole count is deducted first. If too few
// remain, fallback gives the count back and runs just the first instruction. With 2 remaining and
// a step of 4, two more instructions still run before the fault, exactly as in RunPlain.
#define TR_DISPATCH()                                  \
  do {                                                 \
    if ((remaining -= s->count) < 0) goto fallback;    \
    goto* kLabels[s->kind];                            \
  } while (false)
#define TR_NEXT()          \
  do {                     \
    s = steps + s->next;   \
    TR_DISPATCH();         \
  } while (false)
#define TR_TARGET()        \
  do {                     \
    s = steps + s->target; \
    TR_DISPATCH();         \
  } while (false)
// The limits reflect the separate instructions a step replaces. push_ll loads two operands before
// it computes, so it needs two free slots (top <= 29) though it keeps one; top_l needs one value
// and one free slot. Otherwise the interpreter takes over and raises an overflow at the very
// instruction that causes it. The store forms keep the same checks although they push nothing.
#define TR_ARITH(O)                                                                                           \
  push_ll_##O: if (top > 29) goto fallback; si[++top] = IntOp<O>(li[s->a], li[s->b]); TR_NEXT();              \
  push_lk_##O: if (top > 29) goto fallback; si[++top] = IntOp<O>(li[s->a], s->b); TR_NEXT();                  \
  push_kl_##O: if (top > 29) goto fallback; si[++top] = IntOp<O>(s->a, li[s->b]); TR_NEXT();                  \
  top_l_##O: if (top < 0 || top > 30) goto fallback; si[top] = IntOp<O>(si[top], li[s->b]); TR_NEXT();        \
  top_k_##O: if (top < 0 || top > 30) goto fallback; si[top] = IntOp<O>(si[top], s->b); TR_NEXT();            \
  stack_##O: if (top < 1) goto fallback; --top; si[top] = IntOp<O>(si[top], si[top + 1]); TR_NEXT();          \
  store_ll_##O: if (top > 29) goto fallback; li[s->c] = IntOp<O>(li[s->a], li[s->b]); TR_NEXT();              \
  store_lk_##O: if (top > 29) goto fallback; li[s->c] = IntOp<O>(li[s->a], s->b); TR_NEXT();                  \
  store_kl_##O: if (top > 29) goto fallback; li[s->c] = IntOp<O>(s->a, li[s->b]); TR_NEXT();                  \
  store_top_l_##O: if (top < 0 || top > 30) goto fallback; li[s->c] = IntOp<O>(si[top--], li[s->b]); TR_NEXT(); \
  store_top_k_##O: if (top < 0 || top > 30) goto fallback; li[s->c] = IntOp<O>(si[top--], s->b); TR_NEXT();     \
  store_stack_##O: if (top < 1) goto fallback; top -= 2; li[s->c] = IntOp<O>(si[top + 1], si[top + 2]); TR_NEXT();
// Goes to the target when the comparison is false, as IF does. The Bool between comparison and
// branch is not written, but spb > 30 is still tested because the separate instructions would need
// that slot.
#define TR_BRANCH(O)                                                                                              \
  branch_ll_##O: if (top > 29 || spb > 30) goto fallback;                                                         \
    if (!IntCompare<O>(li[s->a], li[s->b])) TR_TARGET(); else TR_NEXT();                                              \
  branch_lk_##O: if (top > 29 || spb > 30) goto fallback;                                                         \
    if (!IntCompare<O>(li[s->a], s->b)) TR_TARGET(); else TR_NEXT();                                                  \
  branch_kl_##O: if (top > 29 || spb > 30) goto fallback;                                                         \
    if (!IntCompare<O>(s->a, li[s->b])) TR_TARGET(); else TR_NEXT();                                                  \
  branch_top_l_##O: if (top < 0 || top > 30 || spb > 30) goto fallback;                                           \
    if (!IntCompare<O>(si[top--], li[s->b])) TR_TARGET(); else TR_NEXT();                                             \
  branch_top_k_##O: if (top < 0 || top > 30 || spb > 30) goto fallback;                                           \
    if (!IntCompare<O>(si[top--], s->b)) TR_TARGET(); else TR_NEXT();                                                 \
  branch_stack_##O: if (top < 1 || spb > 30) goto fallback;                                                       \
    top -= 2; if (!IntCompare<O>(si[top + 1], si[top + 2])) TR_TARGET(); else TR_NEXT();

  const detail::Step* s = steps;
  TR_DISPATCH();

end:
  goto done;
nop:
  TR_NEXT();
ret:
  goto done;
push_int: if (top > 30) goto fallback; si[++top] = s->a; TR_NEXT();
load_int: if (top > 30) goto fallback; si[++top] = li[s->a]; TR_NEXT();
load_ints:
  if (top > 29) goto fallback;
  si[top + 1] = li[s->a];
  si[top + 2] = li[s->b];
  top += 2;
  TR_NEXT();
store_int: if (top < 0) goto fallback; li[s->a] = si[top--]; TR_NEXT();
// Writes no stack slot, yet wants one free: the load and store it replaces would fault on a full
// stack.
copy_int: if (top > 30) goto fallback; li[s->a] = li[s->b]; TR_NEXT();
set_int: if (top > 30) goto fallback; li[s->a] = s->b; TR_NEXT();
jump: TR_TARGET();
if_: {
  if (spb < 0) goto fallback;
  const bool c = stack.b[static_cast<size_t>(spb--)];
  if (!c) TR_TARGET();
  TR_NEXT();
}
load_bool_if:
  if (spb > 30) goto fallback;
  if (!lv->b[static_cast<size_t>(s->a)]) TR_TARGET();
  TR_NEXT();
int_to_var: if (top < 0 || spv > 30) goto fallback; sv[++spv] = Var(si[top--]); TR_NEXT();
int_to_text: {
  // The Var stack is tested although it is not written, since the number passes through it when
  // the conversions run one by one.
  if (top < 0 || spv > 30 || sps > 30) goto fallback;
  // The longest result, -2147483648, has 11 characters. to_chars writes no terminating zero, so
  // the end comes from the pointer it returns.
  char buffer[16];
  const auto last = std::to_chars(buffer, buffer + sizeof buffer, si[top--]).ptr;
  ss[++sps].emplace(buffer, last);
  TR_NEXT();
}
load_text: {
  if (sps > 30) goto fallback;
  const Text& from = ls[s->a];
  Text& to = ss[++sps];
  if (from && from->size() > 15) {
    // room to append to the copy, which is what a loaded text is mostly for
    to.emplace().reserve(from->size() + 32);
    to->append(*from);
  } else {
    to = from;
  }
  TR_NEXT();
}
store_text:
  if (sps < 0) goto fallback;
  ls[s->a] = std::move(ss[sps]);
  // As in PopString, a moved-from optional stays engaged; the reset restores the null text.
  ss[sps--].reset();
  TR_NEXT();
const_text: if (sps > 30) goto fallback; ss[++sps] = cs[s->a]; TR_NEXT();
add_text: {
  // A join that would be too long is left to S_ADD in the interpreter, which raises the fault with
  // its own message. The sizes are tested before either slot changes.
  if (sps < 1 || TextSize(ss[sps - 1]) + TextSize(ss[sps]) > kMaxTextBytes) goto fallback;
  Text& a = ss[sps - 1];
  Text& b = ss[sps--];
  // Appends in place to the left operand, whose slot becomes the result. A null left side is made
  // an empty text first, so that two nulls join to an empty text as in S_ADD.
  if (!a) a.emplace();
  if (b) a->append(*b);
  b.reset();
  TR_NEXT();
}
add_const_text: {
  // The constant is appended straight from the pool without passing over the stack; sps > 30 is
  // tested because S_CONST would have needed a slot.
  if (sps < 0 || sps > 30 || TextSize(ss[sps]) + TextSize(cs[s->a]) > kMaxTextBytes) goto fallback;
  Text& a = ss[sps];
  if (!a) a.emplace();
  if (cs[s->a]) a->append(*cs[s->a]);
  TR_NEXT();
}
load_object: if (spo > 30) goto fallback; so[++spo] = lo[s->a]; TR_NEXT();
call: {
  // A missing callee goes through the interpreter, which reports it as malformed code with its
  // position.
  if (static_cast<size_t>(s->a) >= funcs.size() || !funcs[static_cast<size_t>(s->a)]) goto fallback;
  spi = top;
  // The dispatch already deducted the CALL, so it is taken off again here. The callee must see an
  // up-to-date totalInstructions_, as its own budget is computed from it.
  const int64_t count = limit - remaining - 1;  // the CALL counts once it returns
  totalInstructions_ += count - synced;
  synced = count;
  Function& callee = *funcs[static_cast<size_t>(s->a)];
  // A script function that calls nothing, with Int parameters and Bool, Int and Float locals only:
  // run here on the frame of its depth.
  if (&callee != checked && !callee.execute && callee.functions.empty() && callee.op && translate) {
    const CallPlan* plan = callee.translations.Plan(*callee.op, callee.localCounts, callee.arguments, callee.consts);
    // The mask admits the bits for Bools, Ints and Floats. A frame with only such locals holds
    // nothing to release, so leaving the callee needs no cleanup of values.
    if (plan && plan->intsOnly && (plan->used & ~7u) == 0) checked = &callee, checkedPlan = plan;
  }
  // At the depth limit, or when a callee is already running in this loop, the general Call is
  // used, which raises the depth fault if it is due.
  if (&callee == checked && !leafFrame && callDepth_ < kMaxCallDepth) {
    const CallPlan* plan = checkedPlan;
    // With too few arguments on the stack, Call handles the function and reports the underflow.
    if (static_cast<size_t>(top + 1) >= plan->slots.size()) {
      if (frames_.capacity() == 0) frames_.reserve(kMaxCallDepth);
      const size_t depth = static_cast<size_t>(callDepth_) + 1;
      while (frames_.size() < depth) frames_.emplace_back();
      ValueSet& frame = frames_[depth - 1];
      const uint32_t n = static_cast<uint32_t>(plan->slots.size());  // Int slots 0 .. n - 1
      SizePlainFrame(frame, *plan, n);  // nothing to undo should it fail
      ++callDepth_;
      leafFrame = &frame;
      top -= static_cast<int>(n);
      // The parameters are all Ints, so parameter k has slot k and the arguments can be copied in
      // stack order. With n = 2 and top at 5, stack slots 4 and 5 go to locals 0 and 1, and top
      // ends at 3.
      for (uint32_t k = 0; k < n; ++k) frame.i[k] = si[top + 1 + static_cast<int>(k)];
      spi = top;
      // Must be saved before the lines below replace these variables with those of the callee. The
      // value stacks are shared and need no saving.
      caller = {s, op, steps, lv, cv, funcs, count};
      op = plan->code->code;
      steps = plan->code->steps.data();
      lv = &frame;
      cv = &callee.consts;
      funcs = callee.functions;
      TR_RELOAD_LOCALS();
      // The callee gets a full kMaxInstructions of its own, as a nested run would, while the
      // machine's total goes on. Its count starts at 0, hence synced = 0.
      limit = std::min<int64_t>(kMaxInstructions, kMaxMachineInstructions - totalInstructions_);
      remaining = limit;
      synced = 0;
      s = steps;
      TR_DISPATCH();
    }
  }
  checked = nullptr;
  if (callee.execute || !callee.functions.empty()) {
    const FunctionRef keep = funcs[static_cast<size_t>(s->a)];  // host code may drop the table's reference
    Call(callee);
  } else {
    Call(callee);  // a script function that calls nothing: nothing can drop it while it runs
  }
  TR_RELOAD();
  // The callee's work is in totalInstructions_ by now and shortens what the machine has left, but
  // it does not count against this run. If 9 instructions preceded the CALL, `remaining` becomes
  // limit - 10: those 9 and the CALL itself.
  limit = std::min<int64_t>(kMaxInstructions, count + kMaxMachineInstructions - totalInstructions_);
  remaining = limit - count - 1;
  TR_NEXT();
}
  TR_ARITH(kAdd)
  TR_ARITH(kSub)
  TR_ARITH(kMul)
  TR_ARITH(kDiv)
  TR_BRANCH(kLt)
  TR_BRANCH(kGt)
  TR_BRANCH(kEq)
#define TR_Z_l li[s->b]
#define TR_Z_k s->b
#define TR_EXPR_VALUE(X, Z, O1, O2) IntOp<O2>(X, IntOp<O1>(li[s->a], TR_Z_##Z))
#define TR_EXPR_CODE_expr_push(Z, O1, O2) if (top > 28) goto fallback; si[++top] = TR_EXPR_VALUE(li[s->d], Z, O1, O2);
#define TR_EXPR_CODE_expr_top(Z, O1, O2) if (top < 0 || top > 29) goto fallback; si[top] = TR_EXPR_VALUE(si[top], Z, O1, O2);
#define TR_EXPR_CODE_expr_store_top(Z, O1, O2) if (top < 0 || top > 29) goto fallback; li[s->c] = TR_EXPR_VALUE(si[top--], Z, O1, O2);
#define TR_EXPR_CODE_expr_store(Z, O1, O2) if (top > 28) goto fallback; li[s->c] = TR_EXPR_VALUE(li[s->d], Z, O1, O2);
#define TR_EXPR_HANDLER(F, Z, O1, O2) F##_##Z##_##O1##_##O2: TR_EXPR_CODE_##F(Z, O1, O2) TR_NEXT();
  TR_EXPRESSIONS(TR_EXPR_HANDLER)

fallback: {
  // The first instruction of the step, through the interpreter.
  remaining += s->count;
  // From here to the reload, the members hold the true state and the local copies are stale. Step
  // may run a nested call or a handler, so the total and the stack pointer have to be current
  // before it starts.
  spi = top;
  const int64_t count = limit - remaining;
  totalInstructions_ += count - synced;
  synced = count;
  // a fault leaves the count at the instructions done
  checked = nullptr;
  size_t next;
  // Inside a callee run here, a fault has to go through StepInCallee, or the depth would stay
  // raised and the frame filled after the exception.
  if (leafFrame) [[unlikely]] {
    next = StepInCallee(op, s->pos, *lv, *cv, remaining < 1, *leafFrame);
  } else {
    if (remaining < 1) Fail("script failed to halt");
    next = Step(op, s->pos, *lv, *cv, funcs);
  }
  TR_RELOAD();
  // Worked out afresh because the instruction may have been a CALL that used up part of the
  // machine's budget. The extra 1 counts the instruction just done.
  limit = std::min<int64_t>(kMaxInstructions, count + kMaxMachineInstructions - totalInstructions_);
  remaining = limit - count - 1;
  if (next == kReturned || next >= op.size()) goto done;
  // Continues at the step for the returned position, so one slow instruction does not keep the
  // rest of the code from running translated.
  s = steps + next;
  TR_DISPATCH();
}
done:
  // Reached at the end of the code and on RETURN, for a callee run in this loop as well as for the
  // outermost code. What the callee left on the stacks stays there as its result.
  spi = top;
  totalInstructions_ += limit - remaining - synced;
  if (leafFrame) {
    // Back from a callee run here (its frame holds plain values only): the caller
    // goes on after its CALL, which now counts.
    leafFrame = nullptr;
    --callDepth_;
    s = caller.s;
    op = caller.op;
    steps = caller.steps;
    lv = caller.lv;
    cv = caller.cv;
    funcs = caller.funcs;
    TR_RELOAD_LOCALS();
    const int64_t count = caller.count;
    // The caller's instructions before the CALL were added to the total when the callee was
    // entered. Setting `synced` to that count keeps them from being added again, while the CALL
    // itself is still to be added.
    synced = count;
    limit = std::min<int64_t>(kMaxInstructions, count + kMaxMachineInstructions - totalInstructions_);
    remaining = limit - count - 1;
    TR_NEXT();
  }
#undef TR_FORMS
#undef TR_EXPR_OP2
#undef TR_EXPR_OP1
#undef TR_EXPR_FORM
#undef TR_EXPRESSIONS
#undef TR_EXPR_LABEL
#undef TR_Z_l
#undef TR_Z_k
#undef TR_EXPR_VALUE
#undef TR_EXPR_CODE_expr_push
#undef TR_EXPR_CODE_expr_top
#undef TR_EXPR_CODE_expr_store_top
#undef TR_EXPR_CODE_expr_store
#undef TR_EXPR_HANDLER
#undef TR_ARITH_LABELS
#undef TR_BRANCH_LABELS
#undef TR_DISPATCH
#undef TR_RELOAD
#undef TR_RELOAD_LOCALS
#undef TR_NEXT
#undef TR_TARGET
#undef TR_ARITH
#undef TR_BRANCH
}
#pragma GCC diagnostic pop

}  // namespace QuibixScript
