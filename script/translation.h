// The machine's own form of byte code, made once per code and reused: every
// byte position decoded, operands checked and jump targets resolved, and the
// common integer sequences fused into one step that counts as all of their
// instructions. A step the fast form does not cover, or whose preconditions do
// not hold (a stack that would overflow or underflow, the end of the budget),
// runs through the byte-code interpreter one instruction at a time, so results,
// errors and the instruction count stay those of the byte code.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "script/value.h"

namespace QuibixScript::detail {

constexpr int32_t kMaxLocalsPerType = 4096;  // one-byte operands address 256; parameters may add more

// Kinds of steps. kGeneric runs the byte-code instruction at `pos`.
enum StepKind : uint16_t {
  kGeneric = 0,
  kEnd,        // past the end of the code
  kNop,        // NOP and the values without an operation
  kReturn,
  kPushInt,    // I_U8: push a
  kLoadInt,    // I_LOAD: push local a
  kStoreInt,   // I_STORE: pop into local a
  kCopyInt,    // I_LOAD b, I_STORE a
  kSetInt,     // I_U8 b, I_STORE a
  kJump,       // ELSE, CONTINUE, LONG_JUMP: go to target
  kIf,         // IF, LONG_IF: pop a bool, go to target when false
  kLoadBoolIf, // B_LOAD a, IF: go to target when local a is false
  kIntToText,  // I_TO_V, V_TO_S
  kIntToVar,   // I_TO_V
  kLoadText,   // S_LOAD: push a copy of local a
  kStoreText,  // S_STORE: move the top into local a
  kConstText,  // S_CONST: push a copy of pool entry a
  kAddText,    // S_ADD: append the top to the value below it
  kAddConstText,  // S_CONST a, S_ADD: append pool entry a to the top
  kLoadObject,    // O_LOAD: push local a
  kCall,          // CALL: call callee a (checked against the table when it runs)
  kLoadInts,      // I_LOAD a, I_LOAD b: push both
  // Integer operations, kArith + form * kArithOps + operation (see ArithForm).
  kArith = 32,
};

// The integer operations that fuse, in the order of their Arith* functions.
enum ArithOp : uint16_t { kAdd, kSub, kMul, kDiv, kArithOps };
enum CompareOp : uint16_t { kLt, kGt, kEq, kCompareOps };

// Where the operands of a fused integer operation come from: L a local, K an
// immediate (I_U8), S the stack; "store" forms pop the result into local c,
// "branch" forms compare and go to the target when the comparison is false.
enum ArithForm : uint16_t {
  kPushLL, kPushLK, kPushKL, kTopL, kTopK, kStack,
  kStoreLL, kStoreLK, kStoreKL, kStoreTopL, kStoreTopK, kStoreStack,
  kArithForms,
};
enum BranchForm : uint16_t { kBranchLL, kBranchLK, kBranchKL, kBranchTopL, kBranchTopK, kBranchStack, kBranchForms };

// Two operations in one step: x op2 (y op1 z), y a local, z a local (form index 0)
// or an immediate (1); x a local or the stack top. Push: the value is pushed;
// Top: it replaces the top; StoreTop: the top is popped and the value stored in
// local c; Store: stored in local c.
enum ExprForm : uint16_t { kExprPush, kExprTop, kExprStoreTop, kExprStore, kExprForms };

constexpr uint16_t kBranch = kArith + int{kArithForms} * int{kArithOps};  // + form * kCompareOps + comparison
constexpr uint16_t kExpr = kBranch + int{kBranchForms} * int{kCompareOps};
constexpr uint16_t kStepKinds = kExpr + int{kExprForms} * 2 * int{kArithOps} * int{kArithOps};

constexpr uint16_t ArithKind(ArithForm form, ArithOp op) { return kArith + int{form} * int{kArithOps} + int{op}; }
constexpr uint16_t BranchKind(BranchForm form, CompareOp op) { return kBranch + int{form} * int{kCompareOps} + int{op}; }
constexpr uint16_t ExprKind(ExprForm form, int zForm, ArithOp op1, ArithOp op2) {
  return kExpr + ((int{form} * 2 + zForm) * int{kArithOps} + int{op1}) * int{kArithOps} + int{op2};
}

struct Step {
  uint16_t kind = kGeneric;
  uint16_t count = 1;  // byte-code instructions it stands for
  uint32_t pos = 0;    // position of its first instruction
  uint32_t next = 0;   // position of the step after it
  uint32_t target = 0; // jump target (a position; the end of the code for anything past it)
  int32_t a = 0, b = 0, c = 0, d = 0;
};

// The sizes a translation was made for: the seven locals arrays and the pools i, f and s.
struct Layout {
  std::array<uint32_t, 10> sizes{};
  static Layout Of(const ValueSet& locals, const ValueSet& consts);
  bool Fits(const ValueSet& locals, const ValueSet& consts) const {
    return sizes[0] == locals.b.size() && sizes[1] == locals.i.size() && sizes[2] == locals.f.size() &&
           sizes[3] == locals.s.size() && sizes[4] == locals.o.size() && sizes[5] == locals.a.size() &&
           sizes[6] == locals.v.size() && sizes[7] == consts.i.size() && sizes[8] == consts.f.size() &&
           sizes[9] == consts.s.size();
  }
  friend bool operator==(const Layout& x, const Layout& y) {
    for (size_t k = 0; k < x.sizes.size(); ++k)
      if (x.sizes[k] != y.sizes[k]) return false;
    return true;
  }
};

struct Translation {
  std::vector<uint8_t> code;  // the byte code it was made from
  Layout layout;
  std::vector<Step> steps;    // one per byte position, then the end
};

std::unique_ptr<Translation> Translate(std::span<const uint8_t> code, const Layout& layout);

// Byte code, local counts and parameter lists are short: they are compared in
// words, without a library call.
inline bool SameMemory(const void* a, const void* b, size_t size) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  auto same = [&](size_t at, auto word) {
    decltype(word) p, q;
    std::memcpy(&p, x + at, sizeof p);
    std::memcpy(&q, y + at, sizeof q);
    return p == q;
  };
  size_t k = 0;
  for (; k + 8 <= size; k += 8)
    if (!same(k, uint64_t{})) return false;
  if (k + 4 <= size) {
    if (!same(k, uint32_t{})) return false;
    k += 4;
  }
  if (k + 2 <= size) {
    if (!same(k, uint16_t{})) return false;
    k += 2;
  }
  return k == size || x[k] == y[k];
}

inline bool SameBytes(const std::vector<uint8_t>& kept, std::span<const uint8_t> code) {
  return kept.size() == code.size() && SameMemory(kept.data(), code.data(), code.size());
}

template <typename T>
bool SameItems(const std::vector<T>& x, const std::vector<T>& y) {
  static_assert(std::is_trivially_copyable_v<T>);
  return x.size() == y.size() && SameMemory(x.data(), y.data(), x.size() * sizeof(T));
}

// What a call of a script function needs: the sizes of its locals, the slot of
// each parameter (the number of earlier parameters of its type) and the
// translation of its code for those sizes.
struct CallPlan {
  std::vector<int32_t> localCounts;  // the fields it was made from
  std::vector<ValueType> arguments;
  std::array<uint32_t, 7> sizes{};
  uint8_t used = 0;                  // bit t - 1: the locals of type t are not empty
  bool intsOnly = true;              // every parameter is an Int
  std::vector<int32_t> slots;
  const Translation* code = nullptr;
};

// Translations of one code (or of a few codes) for the layouts it ran with.
// Not synchronised: like the code it belongs to, it is used by one thread at a time.
class TranslationCache {
 public:
  TranslationCache() = default;
  // A copy starts empty: translations are made again on first use.
  TranslationCache(const TranslationCache&) {}
  TranslationCache& operator=(const TranslationCache&) {
    entries_.clear();
    plan_.reset();
    return *this;
  }

  // The translation of code for the sizes of locals and consts; null when the cache is full of others
  // (the caller then translates for this run only). Translations are kept for
  // the cache's life, so one in use stays valid while others are added.
  const Translation* Find(std::span<const uint8_t> code, const ValueSet& locals, const ValueSet& consts);

  // The plan for calls of a function with this code, these local counts,
  // parameter types and pools, made again when any of them changed; null when
  // they are faulty (too many locals, a parameter without a value type or a
  // slot) or the cache is full: the call then takes the general way, which
  // reports the fault.
  const CallPlan* Plan(std::span<const uint8_t> code, const std::vector<int32_t>& localCounts,
                       const std::vector<ValueType>& arguments, const ValueSet& consts) {
    if (plan_ && SameItems(plan_->localCounts, localCounts) && SameItems(plan_->arguments, arguments) &&
        plan_->code->layout.sizes[7] == consts.i.size() && plan_->code->layout.sizes[8] == consts.f.size() &&
        plan_->code->layout.sizes[9] == consts.s.size() && SameBytes(plan_->code->code, code))
      return plan_.get();
    return NewPlan(code, localCounts, arguments, consts);
  }

 private:
  const Translation* Find(std::span<const uint8_t> code, const Layout& layout);
  const CallPlan* NewPlan(std::span<const uint8_t> code, const std::vector<int32_t>& localCounts,
                          const std::vector<ValueType>& arguments, const ValueSet& consts);
  static constexpr size_t kCapacity = 4;
  std::vector<std::unique_ptr<Translation>> entries_;
  std::unique_ptr<CallPlan> plan_;
};

}  // namespace QuibixScript::detail
