# Writes OUTPUT, the C++ source of PageAssets(), with the page's files
# (SOURCE_DIR/page.html, page.js, page.css) as string literals.
set(assets "page.html|/|text/html" "page.js|/page.js|text/javascript"
           "page.css|/page.css|text/css")
set(body "")
foreach(asset IN LISTS assets)
  string(REPLACE "|" ";" fields "${asset}")
  list(GET fields 0 file)
  list(GET fields 1 path)
  list(GET fields 2 type)
  file(READ "${SOURCE_DIR}/${file}" text)
  string(APPEND body "      {\"${path}\", \"${type}; charset=utf-8\", R\"zkpage(${text})zkpage\"},\n")
endforeach()
file(WRITE "${OUTPUT}.new" "// Made by tools/page/embedassets.cmake from the page's files; not to be edited.
#include \"tools/page/pageassets.h\"

namespace tools {

const std::vector<PageAsset>& PageAssets() {
  static const std::vector<PageAsset> kAssets = {
${body}  };
  return kAssets;
}

}  // namespace tools
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
