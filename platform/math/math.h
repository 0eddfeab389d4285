// The engine's math module in one include.
#pragma once

#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/math/curve.h"
#include "platform/math/gradient.h"
#include "platform/math/mathf.h"
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/random.h"
#include "platform/math/rect.h"
#include "platform/math/vector.h"
