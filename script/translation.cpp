// Byte code to the machine's own steps: decode every position, then fuse the
// integer sequences that loops and expressions are made of.
#include "script/translation.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "script/opcodes.h"

namespace QuibixScript::detail {

// Turns byte code into one Step per byte position plus an end step, and keeps the results for
// reuse. Translate runs Decode over all positions first and Fuse second, because Fuse looks ahead
// at the plain steps of the instructions that follow; a last pass merges jumps with the step they
// land on. Operands are checked against a Layout, so a translation holds only for tables of
// exactly those sizes. TranslationCache therefore looks entries up by code and layout together,
// and NewPlan derives a layout from a function's local counts so that its calls use the same
// entries.
Layout Layout::Of(const ValueSet& locals, const ValueSet& consts) {
  Layout layout;
  layout.sizes = {static_cast<uint32_t>(locals.b.size()), static_cast<uint32_t>(locals.i.size()),
                  static_cast<uint32_t>(locals.f.size()), static_cast<uint32_t>(locals.s.size()),
                  static_cast<uint32_t>(locals.o.size()), static_cast<uint32_t>(locals.a.size()),
                  static_cast<uint32_t>(locals.v.size()), static_cast<uint32_t>(consts.i.size()),
                  static_cast<uint32_t>(consts.f.size()), static_cast<uint32_t>(consts.s.size())};
  return layout;
}

namespace {

// Indexes into Layout::sizes; they have to follow the order in which Layout::Of fills the array.
enum Slot { kBoolLocals = 0, kIntLocals = 1, kTextLocals = 3, kObjectLocals = 4, kTextPool = 9 };

int ArithOf(Op op) {
  switch (op) {
    case Op::I_ADD: return kAdd;
    case Op::I_SUB: return kSub;
    case Op::I_MUL: return kMul;
    case Op::I_DIV: return kDiv;
    default: return -1;
  }
}

int CompareOf(Op op) {
  switch (op) {
    case Op::I_LT: return kLt;
    case Op::I_GT: return kGt;
    case Op::I_EQ: return kEq;
    default: return -1;
  }
}

// One instruction on its own. Anything that could fault in a way the fast
// steps do not check (a missing operand, an index outside its table, a jump
// before the start) stays generic, and the interpreter reports it.
Step Decode(std::span<const uint8_t> code, uint32_t p, const Layout& layout) {
  const uint32_t size = static_cast<uint32_t>(code.size());
  const Op op = static_cast<Op>(code[p]);
  Step step;
  step.pos = p;
  const uint32_t length = 1 + static_cast<uint32_t>(OpHelper::OperandBytes(op));
  // An instruction cut off by the end of the code stays kGeneric with next 0, but its pos is
  // already set.
  if (p + length > size) return step;
  step.next = p + length;
  const int x = length > 1 ? code[p + 1] : 0;
  // An index outside its table leaves the step generic; a step that does get the kind has its
  // index checked for this layout.
  auto local = [&](Slot slot, StepKind kind) {
    if (static_cast<uint32_t>(x) < layout.sizes[slot]) {
      step.kind = kind;
      step.a = x;
    }
  };
  // A target past the end is clamped to size, the position of the kEnd step, so steps[target]
  // exists for each resolved jump.
  auto jump = [&](int64_t target, StepKind kind) {
    if (target < 0) return;
    step.kind = kind;
    step.target = static_cast<uint32_t>(std::min<int64_t>(target, size));
  };
  // Low byte unsigned, high byte signed: the bytes 254, 255 give 254 - 256 = -2, a jump backward.
  const int64_t offset16 = length == 3 ? static_cast<int64_t>(code[p + 1]) + 256 * static_cast<int8_t>(code[p + 2]) : 0;
  switch (op) {
    case Op::NOP: step.kind = kNop; break;
    case Op::RETURN: step.kind = kReturn; break;
    case Op::I_U8: step.kind = kPushInt; step.a = x; break;
    case Op::I_LOAD: local(kIntLocals, kLoadInt); break;
    case Op::I_STORE: local(kIntLocals, kStoreInt); break;
    case Op::S_LOAD: local(kTextLocals, kLoadText); break;
    case Op::S_STORE: local(kTextLocals, kStoreText); break;
    case Op::O_LOAD: local(kObjectLocals, kLoadObject); break;
    case Op::S_CONST:
      if (static_cast<uint32_t>(x) < layout.sizes[kTextPool]) {
        step.kind = kConstText;
        step.a = x;
      }
      break;
    case Op::S_ADD: step.kind = kAddText; break;
    case Op::CALL: step.kind = kCall; step.a = x; break;
    case Op::I_TO_V: step.kind = kIntToVar; break;
    // Counted from p + 3: an IF at 10 with operand 4 goes to 17 when its condition is false.
    case Op::IF: jump(int64_t{p} + 3 + x, kIf); break;
    case Op::ELSE: jump(int64_t{p} + 3 + x, kJump); break;
    // Goes backward: at 20 with operand 3 it lands on 20 - 5 - 3 = 12.
    case Op::CONTINUE: jump(int64_t{p} - 5 - x, kJump); break;
    case Op::LONG_IF: jump(int64_t{p} + 3 + offset16, kIf); break;
    case Op::LONG_JUMP: jump(int64_t{p} + 3 + offset16, kJump); break;
    default:
      if (static_cast<int>(op) > static_cast<int>(Op::S_PARSE_JSON)) step.kind = kNop;
      else if (int arith = ArithOf(op); arith >= 0) step.kind = ArithKind(kStack, static_cast<ArithOp>(arith));
      break;
  }
  if (step.kind == kGeneric) step.next = 0;  // the interpreter decides
  return step;
}

// Fuses the instructions that start at p into one step when they form one of
// the known sequences; the instructions after the first keep their own steps,
// for jumps that land on them.
Step Fuse(std::span<const uint8_t> code, const std::vector<Step>& plain, uint32_t p) {
  const uint32_t size = static_cast<uint32_t>(code.size());
  // The instruction k places after p, when the ones before it run straight on.
  Step seq[6];
  Op ops[6] = {};
  int n = 0;
  // Six is the length of the longest sequence below. A jump, an IF or a return may end a sequence
  // but not continue it, since the instruction stored after it need not be the one that runs next.
  for (uint32_t at = p; n < 6 && at < size;) {
    seq[n] = plain[at];
    ops[n] = static_cast<Op>(code[at]);
    // A generic instruction may still take part (a comparison) if its operand bytes are there.
    const uint32_t next = seq[n].kind == kGeneric ? at + 1 + static_cast<uint32_t>(OpHelper::OperandBytes(ops[n])) : seq[n].next;
    ++n;
    const bool straight = seq[n - 1].kind != kJump && seq[n - 1].kind != kIf && seq[n - 1].kind != kReturn;
    if (!straight || next > size) break;
    at = next;
  }
  auto isSource = [&](int k) { return k < n && (seq[k].kind == kLoadInt || seq[k].kind == kPushInt); };
  // Tests the opcode, not the step kind: comparisons have no kind of their own and stay generic
  // after Decode.
  auto arith = [&](int k) { return k < n ? ArithOf(ops[k]) : -1; };
  auto compare = [&](int k) { return k < n ? CompareOf(ops[k]) : -1; };
  auto isStore = [&](int k) { return k < n && seq[k].kind == kStoreInt; };
  // Only the short IF takes part in fusing; a LONG_IF shares the kind kIf but keeps its own step.
  auto isIf = [&](int k) { return k < n && seq[k].kind == kIf && ops[k] == Op::IF; };
  // Keeps pos of the first instruction, where the interpreter has to start if the step can't run
  // in its fast form; next and target come from the last one.
  auto fused = [&](uint16_t kind, int count) {
    Step step = seq[0];
    step.kind = kind;
    step.count = static_cast<uint16_t>(count);
    const Step& last = seq[count - 1];
    step.next = last.next;
    step.target = last.target;
    return step;
  };
  // Which of LL, LK, KL a pair of sources is (-1: KK, which the folder leaves none of).
  auto pairForm = [&]() -> int {
    // The results 0, 1, 2 are added to kPushLL, kStoreLL or kBranchLL, so those enumerators must
    // stay in the order LL, LK, KL.
    const bool l0 = seq[0].kind == kLoadInt, l1 = seq[1].kind == kLoadInt;
    return l0 && l1 ? 0 : l0 ? 1 : l1 ? 2 : -1;
  };

  // x op2 (y op1 z) with x a local or the stack top, y a local and z a local or an immediate.
  auto isLocal = [&](int k) { return k < n && seq[k].kind == kLoadInt; };
  auto expression = [&](int from, ExprForm form) -> Step {
    // With from = 1, x is the local loaded by seq[0]; with from = 0 it is the stack top. I_LOAD 0,
    // I_LOAD 1, I_U8 2, I_MUL, I_ADD, I_STORE 3 becomes kExprStore with y a = 1, z b = 2, result c
    // = 3, x d = 0 and count 6.
    const int op1 = arith(from + 2), op2 = arith(from + 3);
    const int xy = seq[from + 1].kind == kLoadInt ? 0 : 1;
    const bool store = form == kExprStore || form == kExprStoreTop;
    Step step = fused(ExprKind(form, xy, static_cast<ArithOp>(op1), static_cast<ArithOp>(op2)), from + 4 + (store ? 1 : 0));
    step.a = seq[from].a, step.b = seq[from + 1].a, step.c = store ? seq[from + 4].a : 0, step.d = from ? seq[0].a : 0;
    return step;
  };
  // The two-operation forms are tried before the shorter ones: the pair test below would otherwise
  // take the first three instructions of a local, a source and two operations, and leave the
  // second operation as a separate step.
  if (isLocal(0) && isLocal(1) && isSource(2) && arith(3) >= 0 && arith(4) >= 0)
    return expression(1, isStore(5) ? kExprStore : kExprPush);
  if (isLocal(0) && isSource(1) && arith(2) >= 0 && arith(3) >= 0)
    return expression(0, isStore(4) ? kExprStoreTop : kExprTop);
  if (isSource(0) && isSource(1) && pairForm() >= 0) {
    const int form = pairForm();
    if (int op = arith(2); op >= 0) {
      // I_LOAD 0, I_U8 1, I_ADD, I_STORE 0 becomes kStoreLK with a = 0, b = 1, c = 0 and count 4.
      Step step = isStore(3) ? fused(ArithKind(static_cast<ArithForm>(kStoreLL + form), static_cast<ArithOp>(op)), 4)
                             : fused(ArithKind(static_cast<ArithForm>(kPushLL + form), static_cast<ArithOp>(op)), 3);
      step.a = seq[0].a, step.b = seq[1].a, step.c = isStore(3) ? seq[3].a : 0;
      return step;
    }
    if (int op = compare(2); op >= 0 && isIf(3)) {
      Step step = fused(BranchKind(static_cast<BranchForm>(kBranchLL + form), static_cast<CompareOp>(op)), 4);
      step.a = seq[0].a, step.b = seq[1].a;
      return step;
    }
  }
  // One source only: the left operand is already on the stack, so the right one goes into b, as in
  // the pair forms.
  if (isSource(0)) {
    const bool isLocal = seq[0].kind == kLoadInt;
    if (int op = arith(1); op >= 0) {
      Step step = isStore(2) ? fused(ArithKind(isLocal ? kStoreTopL : kStoreTopK, static_cast<ArithOp>(op)), 3)
                             : fused(ArithKind(isLocal ? kTopL : kTopK, static_cast<ArithOp>(op)), 2);
      step.b = seq[0].a, step.c = isStore(2) ? seq[2].a : 0;
      return step;
    }
    if (int op = compare(1); op >= 0 && isIf(2)) {
      Step step = fused(BranchKind(isLocal ? kBranchTopL : kBranchTopK, static_cast<CompareOp>(op)), 3);
      step.b = seq[0].a;
      return step;
    }
    if (isStore(1)) {
      Step step = fused(isLocal ? kCopyInt : kSetInt, 2);
      step.b = seq[0].a, step.a = seq[1].a;
      return step;
    }
  }
  if (isLocal(0) && isLocal(1)) {  // the arguments of a call, mostly
    Step step = fused(kLoadInts, 2);
    step.a = seq[0].a, step.b = seq[1].a;
    return step;
  }
  if (int op = arith(0); op >= 0 && isStore(1)) {
    Step step = fused(ArithKind(kStoreStack, static_cast<ArithOp>(op)), 2);
    step.c = seq[1].a;
    return step;
  }
  if (int op = compare(0); op >= 0 && isIf(1)) return fused(BranchKind(kBranchStack, static_cast<CompareOp>(op)), 2);
  if (n >= 2 && seq[0].kind == kIntToVar && ops[1] == Op::V_TO_S) {
    Step step = fused(kIntToText, 2);
    // Decode leaves V_TO_S generic with next 0, and fused() has copied that; the real position
    // follows the two one-byte instructions.
    step.next = p + 2;
    return step;
  }
  if (n >= 2 && seq[0].kind == kConstText && seq[1].kind == kAddText) return fused(kAddConstText, 2);
  return seq[0];
}

}  // namespace

std::unique_ptr<Translation> Translate(std::span<const uint8_t> code, const Layout& layout) {
  auto t = std::make_unique<Translation>();
  // The translation owns a copy of the bytes, because the cache compares later code with them.
  t->code.assign(code.begin(), code.end());
  t->layout = layout;
  const uint32_t size = static_cast<uint32_t>(code.size());
  std::vector<Step> plain(size + 1);
  // Bytes that are operands are decoded as well, as a jump may land on any position.
  for (uint32_t p = 0; p < size; ++p) plain[p] = Decode(code, p, layout);
  plain[size].kind = kEnd;
  plain[size].count = 0;
  plain[size].pos = size;
  t->steps.resize(size + 1);
  for (uint32_t p = 0; p < size; ++p) {
    // Reads the plain steps, not those already fused, so the result doesn't depend on the order of
    // positions.
    t->steps[p] = Fuse(code, plain, p);
    // B_LOAD a, IF: the condition read straight from the local.
    if (t->steps[p].kind == kGeneric && static_cast<Op>(code[p]) == Op::B_LOAD && p + 1 < size &&
        code[p + 1] < layout.sizes[kBoolLocals] && p + 2 < size && plain[p + 2].kind == kIf &&
        static_cast<Op>(code[p + 2]) == Op::IF) {
      // Starts from the step of the IF to take over its next and target, then moves pos back to
      // the B_LOAD.
      Step step = plain[p + 2];
      step.kind = kLoadBoolIf;
      step.count = 2;
      step.pos = p;
      step.a = code[p + 1];
      t->steps[p] = step;
    }
  }
  t->steps[size] = plain[size];
  // A jump to a fast step carries that step out itself (its first instruction
  // is still the jump, should it have to run on its own).
  const std::vector<Step> unthreaded = t->steps;
  for (uint32_t p = 0; p < size; ++p) {
    Step& step = t->steps[p];
    if (step.kind != kJump || step.target >= size) continue;
    const Step& landing = unthreaded[step.target];
    // Landings are read from the copy and jumps among them are skipped, so a step absorbs one
    // landing at most, even in a ring of jumps.
    if (landing.kind == kGeneric || landing.kind == kJump || landing.count > 1000) continue;
    const uint32_t pos = step.pos;
    step = landing;
    step.pos = pos;
    // The jump counts as an instruction too: landing on a step of 4 gives 5.
    step.count = static_cast<uint16_t>(landing.count + 1);
  }
  return t;
}

namespace {

}  // namespace

const Translation* TranslationCache::Find(std::span<const uint8_t> code, const ValueSet& locals, const ValueSet& consts) {
  // Compares sizes in place, so a hit builds no Layout; only a miss goes on to the search that can
  // add an entry.
  for (const auto& entry : entries_)
    if (entry->layout.Fits(locals, consts) && SameBytes(entry->code, code)) return entry.get();
  return Find(code, Layout::Of(locals, consts));
}

const Translation* TranslationCache::Find(std::span<const uint8_t> code, const Layout& layout) {
  for (const auto& entry : entries_)
    if (entry->layout == layout && SameBytes(entry->code, code)) return entry.get();
  // A full cache evicts nothing, since callers may still hold pointers to its entries.
  if (entries_.size() >= kCapacity) return nullptr;
  entries_.push_back(Translate(code, layout));
  return entries_.back().get();
}

const CallPlan* TranslationCache::NewPlan(std::span<const uint8_t> code, const std::vector<int32_t>& localCounts,
                                          const std::vector<ValueType>& arguments, const ValueSet& consts) {
  // The old plan goes first, so a failure below leaves none behind and the next call tries again.
  plan_.reset();
  auto plan = std::make_unique<CallPlan>();
  plan->localCounts = localCounts;
  plan->arguments = arguments;
  for (size_t k = 0; k < localCounts.size(); ++k) {
    if (localCounts[k] > kMaxLocalsPerType) return nullptr;
    // Zero and negative counts leave the size at 0 and the bit in used clear.
    if (k < 7 && localCounts[k] > 0) {
      plan->sizes[k] = static_cast<uint32_t>(localCounts[k]);
      plan->used |= static_cast<uint8_t>(1u << k);
    }
  }
  uint32_t perType[8] = {};
  for (ValueType type : arguments) {
    const int t = static_cast<int>(type);
    // Parameters occupy the first locals of their type: Int, Int, Bool get slots 0, 1, 0 and need
    // at least two Int locals and one Bool local.
    if (t < 1 || t > 7 || perType[t] >= plan->sizes[static_cast<size_t>(t - 1)]) return nullptr;
    plan->slots.push_back(static_cast<int32_t>(perType[t]++));
    plan->intsOnly = plan->intsOnly && type == ValueType::Int;
  }
  Layout layout;
  for (size_t k = 0; k < 7; ++k) layout.sizes[k] = plan->sizes[k];
  layout.sizes[7] = static_cast<uint32_t>(consts.i.size());
  layout.sizes[8] = static_cast<uint32_t>(consts.f.size());
  layout.sizes[9] = static_cast<uint32_t>(consts.s.size());
  // Points into entries_, which keeps the translation alive for as long as the plan can refer to
  // it.
  plan->code = Find(code, layout);
  if (!plan->code) return nullptr;
  plan_ = std::move(plan);
  return plan_.get();
}

}  // namespace QuibixScript::detail
