// RocketOffers: the game's in-context offer popups (four upgrade offers and a costume offer).
// Setup registers them with the offer-popup controller; until that controller exists the
// registration is only recorded, and no offer is ever shown.
#pragma once

class RocketOffers {
public:
    static void Setup();
    static bool registered();
};
