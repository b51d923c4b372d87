// The one translation unit that compiles stb_image_write (PNG and JPEG fixture
// writers for the tests). Include <stb_image_write.h> elsewhere for declarations.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
