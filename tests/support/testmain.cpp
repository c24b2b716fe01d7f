// The main of every test program. All cases of a program run in one process,
// and each starts with the library as freshly loaded: the host binding keeps
// its host module and service addresses for the life of the process, which
// is right under one host but wrong when every case brings a substitute host
// of its own (with services withheld or stood in, or no module at all).
#include <gtest/gtest.h>

#include "tonaropdk/hkbinding.h"

namespace {

class FreshLibraryForEachCase : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ForgetTonaroHost(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLibraryForEachCase);
  return RUN_ALL_TESTS();
}
