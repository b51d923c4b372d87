# The game's Images/ folder beside the program: the 18 pictures painted by
# make_images and the four TrueType fonts copied from Debian font packages.
# Target `images` (part of ALL); the game depends on it. The pictures are
# repainted only when make_images changes, the fonts copied only when missing
# or changed.

set(IMAGES_DIR ${CMAKE_BINARY_DIR}/Images)

set(IMAGE_FILES
  A1.bmp A2.bmp B1.bmp B2.bmp C1.bmp C2.bmp D1.bmp D2.bmp E1.bmp E2.bmp
  V.png missile1.png missile2.bmp background1.jpg titre.png bouton.png
  background2.jpg brique.png)
list(TRANSFORM IMAGE_FILES PREPEND ${IMAGES_DIR}/ OUTPUT_VARIABLE IMAGE_OUTPUTS)

add_custom_command(
  OUTPUT ${IMAGE_OUTPUTS}
  COMMAND $<TARGET_FILE:make_images> ${IMAGES_DIR}
  DEPENDS make_images
  COMMENT "Painting the game's pictures into Images/"
  VERBATIM)

# Game name <- installed font file (Debian package in brackets):
#   ClassicRaw.ttf <- Liberation Mono Bold (fonts-liberation2)
#   Smash.ttf      <- Comfortaa Bold (fonts-comfortaa)
#   Janda.ttf      <- Roboto Condensed Bold (fonts-roboto-unhinted); draws all the game's text
#   NotTuned.ttf   <- FreeSerif Bold (fonts-freefont-ttf)
set(FONT_COPIES
  ClassicRaw.ttf /usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf
  Smash.ttf /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf
  Janda.ttf /usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf
  NotTuned.ttf /usr/share/fonts/truetype/freefont/FreeSerifBold.ttf)

set(FONT_OUTPUTS)
while(FONT_COPIES)
  list(POP_FRONT FONT_COPIES font_name font_source)
  if(NOT EXISTS ${font_source})
    message(WARNING "Font ${font_source} is missing; install its Debian package "
                    "(see cmake/images.cmake) or the game will not find Images/${font_name}.")
  endif()
  add_custom_command(
    OUTPUT ${IMAGES_DIR}/${font_name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${IMAGES_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${font_source} ${IMAGES_DIR}/${font_name}
    DEPENDS ${font_source}
    COMMENT "Copying ${font_name} into Images/"
    VERBATIM)
  list(APPEND FONT_OUTPUTS ${IMAGES_DIR}/${font_name})
endwhile()

add_custom_target(images ALL DEPENDS ${IMAGE_OUTPUTS} ${FONT_OUTPUTS})
add_dependencies(zentrova images)
