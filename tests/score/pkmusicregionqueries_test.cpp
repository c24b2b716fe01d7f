// The region's questions about measures, staves and cells, on the substitute
// host.
#include <gtest/gtest.h>

#include "simhost/host.h"
#include "simhost/scorebuilder.h"
#include "tonaroframework/score/pkmusicregion.h"

namespace {

// A score of three staves and four measures.
class RegionQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    score.Staves(3);
    host.document.AddMeasures(4);
  }
  void TearDown() override { EXPECT_EQ(host.OutstandingFrames(), 0); }

  simhost::Host host;
  simhost::ScoreBuilder score{host.document};
};

TEST_F(RegionQueries, LastEndMeasureAndFullDocumentWidth) {
  struct Case {
    std::int16_t firstMeasure, lastMeasure;
    std::int32_t startPos, endPos;
    bool lastEnd, fullWidth;
  };
  const Case cases[] = {
      {1, 4, 0, kEndOfMeasure, true, true},  {1, 3, 0, kEndOfMeasure, false, false},  // one measure before the last
      {2, 4, 0, kEndOfMeasure, true, false}, {1, 4, 512, kEndOfMeasure, true, false},
      {1, 4, 0, 3072, true, false},          {1, 5, 0, kEndOfMeasure, false, false},  // past the last measure
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "measures " << c.firstMeasure << "-" << c.lastMeasure << " positions "
                                    << c.startPos << "-" << c.endPos);
    EREGION record = simhost::Document::MakeRegion(1, 3, c.firstMeasure, c.lastMeasure, c.startPos, c.endPos);
    PKMusicRegion region(&record);
    EXPECT_EQ(c.lastEnd, region.IsLastEndMeasure());
    EXPECT_EQ(c.fullWidth, region.IsFullDocumentWidth());
  }
}

}  // namespace
