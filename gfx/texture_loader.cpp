#include "gfx/texture_loader.h"

// Placeholder until the picture loaders land.
void loadTexture(Sprite&, const std::string&, bool) {}
