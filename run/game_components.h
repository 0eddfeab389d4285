// Registers every component type the game's scenes and templates name, with its field loader.
// Called once at start-up (the executable) and by tests that load scenes.
#pragma once

void RegisterGameComponents();

// The run's own component types (rocket, ragdoll, run loop, screens, facades); part of the above.
void RegisterRunComponents();
