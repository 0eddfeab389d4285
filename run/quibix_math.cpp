// QuibixMath: the bounded-acceleration mover and the exact spring.
#include "run/quibix_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
constexpr float kFrame = QuibixMath::kSnapFrame;
}  // namespace

void QuibixMath::SmoothMove(float target, float& current, float& velocity, float acceleration,
                            float maxSpeed, float deltaTime) {
    if (!(deltaTime >= kEpsilon) || !(acceleration > 0)) return;
    const float a = acceleration;
    const float snapDistance = a * kFrame * 0.5f * kFrame;
    const float snapSpeed = a * kFrame;
    float timeLeft = deltaTime;

    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const float d = current - target;
        const float sd = d >= 0 ? 1.0f : -1.0f;
        const float sv = velocity >= 0 ? 1.0f : -1.0f;
        const float absD = std::fabs(d);
        const float absV = std::fabs(velocity);

        if (absD < snapDistance && absV < snapSpeed) {
            velocity = 0;
            current = target;
            return;
        }

        const float tStop = absV / a;
        const float stopDistance = velocity * 0.5f * tStop;  // signed like the velocity
        const bool movingAway = sv == sd && absV > kEpsilon;
        float m;
        float newVelocity;
        bool integrate = true;  // trapezoid step (brake and accelerate)

        if (tStop > kEpsilon && (movingAway || sd * (d + stopDistance) < snapDistance)) {
            m = std::min(tStop, timeLeft);
            newVelocity = velocity - sv * a * m;
        } else {
            const float vTry = std::min(maxSpeed, timeLeft * a + absV);
            const float tAcc = (vTry - absV) / a;
            if (tAcc > kEpsilon && vTry * vTry / (2 * a) + 0.5f * a * tAcc * tAcc <= absD) {
                m = std::min(tAcc, timeLeft);
                newVelocity = velocity - sd * a * m;
            } else if (absV > kEpsilon) {
                // Coast until the braking distance is all that is left.
                m = std::min((absD - std::fabs(stopDistance)) / absV, timeLeft);
                m = std::max(m, 0.0f);
                newVelocity = sv * std::min(absV, maxSpeed);
                current += newVelocity * m;
                integrate = false;
            } else {
                // At rest too close for a full acceleration step: accelerate for the time after
                // which braking for as long stops on the target, within the speed limit.
                m = std::min({std::sqrt(absD / a), std::max(maxSpeed, 0.0f) / a, timeLeft});
                if (!(m > kEpsilon)) return;
                newVelocity = velocity - sd * a * m;
            }
        }

        if (integrate) current += m * (velocity + newVelocity) * 0.5f;
        velocity = newVelocity;

        if (m + kEpsilon >= timeLeft) return;
        timeLeft -= m;
        if (timeLeft < kEpsilon) return;
    }
}

float QuibixMath::SmoothDamp(float current, float target, float& velocity, float smoothTime,
                             float deltaTime) {
    // A smoothing time of 0 or less would divide by zero; the shortest one jumps to the target.
    smoothTime = std::max(smoothTime, 0.0001f);
    const float omega = 2.0f / smoothTime;
    const float x = current - target;
    const float k = std::exp(-omega * deltaTime);
    const float b = x * omega + velocity;
    const float xNext = k * (x + b * deltaTime);
    velocity = b * k - omega * xNext;
    return xNext + target;
}
