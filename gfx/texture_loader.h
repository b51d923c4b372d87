// Texture loading by file type: BMP through the toolkit's own reader, every
// other extension through SDL_image. Fills a Sprite with the texture name, the
// picture's size and its blend flag. Failures end the program through fatalError.
#pragma once

#include <GL/gl.h>

#include <string>

#include "gfx/sprite.h"

// Loads the picture at path into slot. For BMP files blackIsTransparent picks the
// black-key RGBA texture (blended) or the plain RGB one (opaque); PNG is always
// RGBA and blended, any other extension RGB and opaque.
void loadTexture(Sprite& slot, const std::string& path, bool blackIsTransparent);
