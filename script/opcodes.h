// The byte-code instruction set. Families are laid out in value-type order
// (Bool, Int, Float, String, Object, Array, Var): a member is its Bool member
// plus type - 1. Values 101 to 108 are syntax-tree node kinds only.
#pragma once

#include <cstdint>

#include "script/value.h"

namespace QuibixScript {

enum class Op : uint8_t {
  NOP = 0,
  B_NOT = 1,
  B_AND = 2,
  B_OR = 3,
  B_XOR = 4,
  I_MUL = 5,
  I_DIV = 6,
  I_ADD = 7,
  I_SUB = 8,
  I_NEG = 9,
  F_MUL = 10,
  F_DIV = 11,
  F_ADD = 12,
  F_SUB = 13,
  F_NEG = 14,
  S_ADD = 15,
  B_EQ = 16,
  I_EQ = 17,
  I_LT = 18,
  I_GT = 19,
  F_EQ = 20,
  F_LT = 21,
  F_GT = 22,
  S_EQ = 23,
  S_LEN = 24,
  S_SUB = 25,
  S_TOLOWER = 26,
  S_TOUPPER = 27,
  S_STARTSWITH = 28,
  S_ENDSWITH = 29,
  B_TRUE = 30,
  B_FALSE = 31,
  V_NULL = 32,
  I_U8 = 33,
  I_CONST = 34,
  F_CONST = 35,
  S_CONST = 36,
  CALL = 37,
  RETURN = 38,
  IF = 39,
  ELSE = 40,
  CONTINUE = 41,
  LONG_IF = 42,
  LONG_JUMP = 43,
  B_LOAD = 44,
  I_LOAD = 45,
  F_LOAD = 46,
  S_LOAD = 47,
  O_LOAD = 48,
  A_LOAD = 49,
  V_LOAD = 50,
  B_STORE = 51,
  I_STORE = 52,
  F_STORE = 53,
  S_STORE = 54,
  O_STORE = 55,
  A_STORE = 56,
  V_STORE = 57,
  B_POP = 58,
  I_POP = 59,
  F_POP = 60,
  S_POP = 61,
  O_POP = 62,
  A_POP = 63,
  V_POP = 64,
  B_DUP = 65,
  I_DUP = 66,
  F_DUP = 67,
  S_DUP = 68,
  O_DUP = 69,
  A_DUP = 70,
  V_DUP = 71,
  B_TO_V = 72,
  I_TO_V = 73,
  F_TO_V = 74,
  S_TO_V = 75,
  O_TO_V = 76,
  A_TO_V = 77,
  V_TO_B = 78,
  V_TO_I = 79,
  V_TO_F = 80,
  V_TO_S = 81,
  V_TO_O = 82,
  V_TO_A = 83,
  O_NEW = 84,
  O_GET = 85,
  O_SET = 86,
  O_HAS = 87,
  O_DEL = 88,
  O_KEYS = 89,
  A_NEW = 90,
  A_LEN = 91,
  A_GET = 92,
  A_SET = 93,
  A_PUSH_V = 94,
  A_POP_V = 95,
  A_SLICE = 96,
  A_REMOVE_AT = 97,
  A_INSERT_AT = 98,
  V_TO_JSON = 99,
  S_PARSE_JSON = 100,
  AST_SYMBOL = 101,
  AST_BLOCK = 102,
  AST_FOR = 103,
  AST_BREAK = 104,
  AST_CONTINUE = 105,
  AST_AS = 106,
  AST_ELEMENT = 107,
  AST_MEMBER = 108,
};

// The opcode's name as listed above ("I_ADD"); "Op(unknown)" for a value without one.
const char* OpName(Op op);

// Classification of opcodes for hosts and tools that walk byte code.
struct OpHelper {
  // baseOp + type - 1: the member of the family whose Bool member is baseOp.
  static Op Op4Type(Op baseOp, ValueType type) {
    return static_cast<Op>(static_cast<int>(baseOp) + static_cast<int>(type) - 1);
  }
  // I_CONST, F_CONST, S_CONST: one operand byte, a pool index.
  static bool IsConstOp(Op op) { return op == Op::I_CONST || op == Op::F_CONST || op == Op::S_CONST; }
  // The other opcodes with one operand byte.
  static bool IsArgOp(Op op) {
    switch (op) {
      case Op::I_U8:
      case Op::CALL:
      case Op::IF:
      case Op::ELSE:
      case Op::CONTINUE:
      case Op::O_NEW:
      case Op::A_NEW:
        return true;
      default:
        return (op >= Op::B_LOAD && op <= Op::V_LOAD) || (op >= Op::B_STORE && op <= Op::V_STORE);
    }
  }
  // LONG_IF and LONG_JUMP: two operand bytes, a little-endian signed offset.
  static bool IsArg2Op(Op op) { return op == Op::LONG_IF || op == Op::LONG_JUMP; }
  // Number of operand bytes after the opcode byte.
  static int OperandBytes(Op op) { return IsArg2Op(op) ? 2 : (IsConstOp(op) || IsArgOp(op)) ? 1 : 0; }
};

}  // namespace QuibixScript
