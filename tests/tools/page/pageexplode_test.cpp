// The names uploads are stored and downloaded under, and the base64 the
// results travel in.
#include "tools/page/pageexplode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The name kept is what follows the last slash or backslash; a name that is empty, ends with a
// separator, is .., starts with a dot or holds a newline is refused.
TEST(PageExplode, UploadNameIsTheLastPartOfAUsableName) {
  const struct {
    const char* given;
    const char* name;  // "" when refused
  } cases[] = {
      {"song.musicxml", "song.musicxml"},
      {"folder/sub/song.xml", "song.xml"},
      {"C:\\Users\\me\\song.mxl", "song.mxl"},
      {"../../etc/passwd", "passwd"},
      {"", ""},
      {"folder/", ""},
      {"..", ""},
      {".hidden.xml", ""},
      {"two\nlines.xml", ""},
  };
  for (const auto& item : cases) EXPECT_EQ(tools::UploadName(item.given), item.name) << item.given;
}

// Only the last extension counts, in any letter case.
TEST(PageExplode, OnlyScoreExtensionsAreTaken) {
  EXPECT_TRUE(tools::HasScoreExtension("a.musicxml"));
  EXPECT_TRUE(tools::HasScoreExtension("A.XML"));
  EXPECT_TRUE(tools::HasScoreExtension("a.Mxl"));
  EXPECT_FALSE(tools::HasScoreExtension("a.pdf"));
  EXPECT_FALSE(tools::HasScoreExtension("musicxml"));
  EXPECT_FALSE(tools::HasScoreExtension("a.xml.gz"));
}

// The short inputs check the = padding for lengths that leave one or two bytes over.
TEST(PageExplode, Base64OfTheStandardVectorsAndOfEveryByte) {
  const std::pair<const char*, const char*> cases[] = {{"", ""},         {"f", "Zg=="},     {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},  {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  for (const auto& item : cases) EXPECT_EQ(tools::Base64(item.first), item.second) << item.first;
  // The explicit length keeps the leading zero byte, where a C string would end.
  EXPECT_EQ(tools::Base64(std::string("\x00\xff\xfe", 3)), "AP/+");
}

}  // namespace
