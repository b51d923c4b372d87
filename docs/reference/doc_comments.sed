# The headers' comments as Doxygen reads them (the INPUT_FILTER of the
# reference): the opening block of a header describes the file, a comment on
# lines of its own the declaration that follows, and a comment after a member
# that member.
1,/^[^/]/{
  1s|^// \{0,1\}|/// \\file\n/// |
  1!s|^//|///|
}
s|^\([[:space:]]*\)//\([^/]\)|\1///\2|
s|^\([[:space:]]*\)//$|\1///|
s|^\([^/]*[^[:space:]/][^/]*\)[[:space:]]//[[:space:]]\(.*\)$|\1 ///< \2|
# "#include" in a comment is text, not a link.
/^[[:space:]]*\/\/\//s|#include|\\#include|g
