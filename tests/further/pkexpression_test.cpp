// Expressions on the substitute host: their definitions, placing one in a
// cell, on which staves they show, the expressions of a cell, and copying a
// measure's expressions to another measure.
#include "tonaroframework/further/pkexpression.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../records/recordtestsupport.h"
#include "simhost/hostmeaning.h"
#include "simhost/texts.h"
#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkshapeexpressiondef.h"
#include "tonaroframework/further/pktextexpressiondef.h"
#include "tonaroframework/score/pkcell.h"
#include "tonaroframework/score/pkmeasure.h"

namespace {

namespace tags = simhost::tags;
using simhost::ItemKey;
using Mode = PKStaffListElement::STAFFLIST_MODES;

// Exercises expressions against the substitute host, whose texts helper stores expression
// definitions and places expressions in measures. Define answers a definition's number, and Place
// stores an expression and answers its inci. TextsOf reads each loaded expression back through its
// text definition, so tests compare placed expressions by their words. SetUp builds five staves
// and six measures, which bounds the measures the tests can use. The tests cover choosing a text
// or shape definition, saving a new expression to a cell, visibility through staff lists, the
// measure position, and copying expressions between measures.
class PKExpressionTest : public RecordsTest {
 protected:
  void SetUp() override {
    for (int staff = 0; staff < 5; ++staff) host.document.AddStaff();
    host.document.AddMeasures(6);
  }
  simhost::Texts Texts() { return simhost::Texts(Store()); }
  // Called once by each Place, so every placed expression gets its definition from this helper.
  std::uint16_t Define(const std::string& text) {
    return Texts().TextExpressionDefinition(simhost::ExpressionLook{text, simhost::kCategoryExpressiveText, -1});
  }
  // Places an expression of `text` in a measure; answers its inci.
  std::int16_t Place(std::int16_t measure, std::int16_t staff, const std::string& text, std::int32_t position = 0,
                     std::uint16_t staffList = 0) {
    simhost::PlacedExpression expression;
    expression.definition = Define(text);
    expression.staff = staff;
    expression.position = position;
    expression.staffList = staffList;
    return Texts().AddExpression(measure, expression);
  }
  // Answers the texts of a collection's expressions, in order.
  std::vector<std::string> TextsOf(const PKExpressions& expressions) {
    std::vector<std::string> texts;
    for (int i = 0; i < expressions.GetCount(); ++i) {
      // Every expression here must have a text definition; for a shape expression
      // CreateTextExpressionDef answers null, as the first test shows.
      std::unique_ptr<PKTextExpressionDef> definition(expressions.GetExpressionAt(i)->CreateTextExpressionDef());
      std::unique_ptr<PKString> text(definition->CreateTextString());
      texts.push_back(text->GetCString());
    }
    return texts;
  }
};

TEST_F(PKExpressionTest, TheShapeFlagChoosesTheKindOfDefinition) {
  // The number is kept to check that both kinds of definition are found by the same number.
  const std::uint16_t number = Define("espressivo");
  Place(2, 1, "espressivo");
  PKExpression expression;
  ASSERT_TRUE(expression.Load(2, 0));
  EXPECT_EQ(nullptr, expression.CreateShapeExpressionDef());
  std::unique_ptr<PKTextExpressionDef> definition(expression.CreateTextExpressionDef());
  ASSERT_NE(nullptr, definition);
  EXPECT_EQ(number, definition->GetItemNo());

  // A 34-byte shape definition, every byte 3, is stored under the same number as the text
  // definition, so only the flag decides which one the expression leads to.
  std::vector<std::uint8_t> shape(34, 3);
  Store().Save(PKShapeExpressionDef::kTag, ItemKey(number), shape);
  simhost::RecordBytes* stored = Store().FindMutable(tags::kExpression, ItemKey(2, 0));
  (*stored)[11] = 0x20;  // the shape flag, 0x2000, in the flag word at offset 10
  // Reloading picks up the edited record, and after it only the shape definition is created.
  ASSERT_TRUE(expression.Load(2, 0));
  EXPECT_EQ(nullptr, expression.CreateTextExpressionDef());
  std::unique_ptr<PKShapeExpressionDef> shapeDefinition(expression.CreateShapeExpressionDef());
  ASSERT_NE(nullptr, shapeDefinition);
  EXPECT_EQ(shape, Loaded(*shapeDefinition));

  // A definition that was never loaded or saved has no item number and is refused, and so is null.
  PKTextExpressionDef unnumbered;
  EXPECT_FALSE(expression.AssignTextExpressionDef(&unnumbered));
  EXPECT_FALSE(expression.AssignTextExpressionDef(nullptr));
  EXPECT_TRUE(expression.IsShape()) << "a refused definition changes nothing";
  // Accepting a text definition clears the shape flag and takes over that definition's number.
  ASSERT_TRUE(expression.AssignTextExpressionDef(definition.get()));
  EXPECT_FALSE(expression.IsShape());
  EXPECT_EQ(number, expression.GetDefinitionNumber());
}

TEST_F(PKExpressionTest, ANewExpressionInACellMarksItsMeasure) {
  Place(4, 1, "p");
  PKExpression expression;
  // Staff list 7 is set before saving to show that SaveNewToCell stores 0 in its place.
  expression.SetStaffList(7);
  PKTextExpressionDef definition;
  ASSERT_TRUE(definition.Load(Define("dolce")));
  ASSERT_TRUE(expression.AssignTextExpressionDef(&definition));
  PKCell missing(9, 3);
  // The missing measure is refused before the host is asked to create any record.
  EXPECT_FALSE(expression.SaveNewToCell(&missing)) << "measure 9 does not exist";
  EXPECT_EQ(0u, host.CallCount("HK_CreateEData"));

  PKCell cell(4, 3);
  ASSERT_TRUE(expression.SaveNewToCell(&cell));
  // Measure 4 already holds Place's expression at inci 0, so the new one gets 1 and comes second
  // in ExpressionsOf.
  EXPECT_EQ(1, expression.GetInci()) << "the next free inci of the measure";
  const std::vector<simhost::PlacedExpression> placed = Texts().ExpressionsOf(4);
  ASSERT_EQ(2u, placed.size());
  EXPECT_EQ(3, placed[1].staff);
  EXPECT_EQ(0, placed[1].staffList);
  EXPECT_EQ(definition.GetItemNo(), placed[1].definition);
  PKMeasure measure;
  ASSERT_TRUE(measure.Load(4));
  // The test expects bit 0x4000 in the measure's flags once an expression has been saved to it.
  EXPECT_NE(0, measure.GetMeFlags() & 0x4000);
}

TEST_F(PKExpressionTest, AnExpressionShowsOnItsStaffAndOnItsStaffListsStaves) {
  // Staff list 2 of the first kind holds staves 3 and 5.
  for (std::int16_t place = 0; place < 2; ++place) {
    // Each staff-list record holds a staff number as the first of its two bytes, keyed by list
    // number 2 and place 0 or 1.
    const std::int16_t staff = place == 0 ? 3 : 5;
    Store().Save(PKStaffListElement::TagOfMode(PKStaffListElement::kMode1), ItemKey(2, place),
                 {std::uint8_t(staff), 0});
  }
  Place(1, 3, "alone");
  // "listed" sits on staff 3 but names staff list 2, and is inci 1 of measure 1.
  Place(1, 3, "listed", 0, 2);
  PKExpression alone;
  PKExpression listed;
  ASSERT_TRUE(alone.Load(1, 0));
  ASSERT_TRUE(listed.Load(1, 1));
  struct Case {
    PKExpression* expression;
    std::int16_t staff;
    Mode mode;
    bool visible;
  };
  // In mode kNone only an expression's own staff counts. In kMode1, "listed" shows on its list's
  // staff 5 but not on 4, while "alone", which has no list, shows only on staff 3 in either mode.
  const Case cases[] = {
      {&alone, 3, PKStaffListElement::kNone, true},    {&alone, 3, PKStaffListElement::kMode1, true},
      {&alone, 4, PKStaffListElement::kMode1, false},  {&alone, 4, PKStaffListElement::kNone, false},
      {&listed, 5, PKStaffListElement::kMode1, true},  {&listed, 4, PKStaffListElement::kMode1, false},
      {&listed, 5, PKStaffListElement::kNone, false},  {&listed, 3, PKStaffListElement::kNone, true},
      {&listed, 5, PKStaffListElement::kMode2, false},  // no list of the second kind
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.visible, c.expression->IsVisibleOnStaff(c.staff, c.mode))
        << "inci " << c.expression->GetInci() << " staff " << c.staff << " mode " << c.mode;

  PKCell fifth(1, 5);
  PKExpressions expressions;
  // LoadAllInCell keeps the cell's expressions that are visible on its staff in the given mode, in
  // inci order.
  expressions.LoadAllInCell(&fifth, PKStaffListElement::kMode1);
  EXPECT_EQ((std::vector<std::string>{"listed"}), TextsOf(expressions));
  expressions.LoadAllInCell(&fifth, PKStaffListElement::kNone);
  EXPECT_EQ(0, expressions.GetCount());
  PKCell third(1, 3);
  expressions.LoadAllInCell(&third, PKStaffListElement::kNone);
  EXPECT_EQ((std::vector<std::string>{"alone", "listed"}), TextsOf(expressions));
}

TEST_F(PKExpressionTest, TheMeasurePositionSpansTwoWords) {
  // The positions test both 16-bit words: 32768 and 70000 need the upper word and -5 needs its
  // sign, while 32767 is the largest that fits the lower word as a signed value.
  for (std::int32_t position : {0, 1024, 32767, 32768, 70000, -5}) {
    Place(3, 1, "at", position);
    PKExpression loaded;
    // Each Place appends, so the newest expression is at the last inci.
    ASSERT_TRUE(loaded.Load(3, std::int16_t(Texts().ExpressionsOf(3).size() - 1)));
    EXPECT_EQ(position, loaded.GetMeasurePos()) << "written by the host";
    PKExpression expression;
    expression.SetMeasurePos(position);
    EXPECT_EQ(position, expression.GetMeasurePos());
  }
}

TEST_F(PKExpressionTest, ACopiedMeasureSharesItsExpressionsDefinitions) {
  Place(2, 1, "f");
  Place(2, 2, "cresc.", 1024);
  Place(2, 1, "f", 2048);
  Place(5, 1, "to be replaced");
  Place(5, 1, "to be replaced too");
  Place(5, 1, "and this");
  Place(5, 1, "and this one");
  // Definitions are counted after all placing, so the copies must add none.
  const std::size_t definitions = Store().Count(tags::kTextExpressionDef);
  PKExpressions expressions;
  // SaveDataAs replaces measure 5's four expressions with measure 2's three, each keeping its
  // definition number, staff and position.
  ASSERT_TRUE(expressions.SaveDataAs(2, 5));
  const std::vector<simhost::PlacedExpression> from = Texts().ExpressionsOf(2);
  const std::vector<simhost::PlacedExpression> to = Texts().ExpressionsOf(5);
  ASSERT_EQ(3u, to.size());
  for (std::size_t i = 0; i < to.size(); ++i) {
    EXPECT_EQ(from[i].definition, to[i].definition) << i;
    EXPECT_EQ(from[i].staff, to[i].staff) << i;
    EXPECT_EQ(from[i].position, to[i].position) << i;
  }
  EXPECT_EQ(definitions, Store().Count(tags::kTextExpressionDef)) << "no definition is duplicated";

  // LoadAllForItem loads all three of measure 2's expressions. After SaveAllForItem to measure 6,
  // cell (6, 1) holds only the two "f" ones, since "cresc." is on staff 2.
  expressions.LoadAllForItem(2);
  ASSERT_TRUE(expressions.SaveAllForItem(6));
  PKCell cell(6, 1);
  expressions.LoadAllInCell(&cell, PKStaffListElement::kNone);
  EXPECT_EQ((std::vector<std::string>{"f", "f"}), TextsOf(expressions));
  EXPECT_EQ(definitions, Store().Count(tags::kTextExpressionDef));
}

}  // namespace
