#include "services/ads_debugger.h"

std::function<std::string()> AdsDebugger::getText;
bool AdsDebugger::active = false;
