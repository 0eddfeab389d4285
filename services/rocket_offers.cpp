#include "services/rocket_offers.h"

namespace {

bool g_registered = false;

}  // namespace

void RocketOffers::Setup() { g_registered = true; }

bool RocketOffers::registered() { return g_registered; }
