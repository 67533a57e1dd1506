/*
 * Checks the membership bitmaps that each class keeps over competitor indexes: when they come into
 * being, how their bits move when a competitor is deleted, and how they are released. Adding and
 * removing return the competitor's index or -1.
 */
#include "registration/aux_classes.h"

#include <gtest/gtest.h>

#include "core/competitor_index_stores.h"
#include "core/event_data.h"

namespace tikora {
namespace {

TEST(AuxClassMembership, BitmapsAreMadeOnFirstUseAndKeptWhenEmptied) {
  // Room for 30 competitors, so index 29 is the last that can be a member.
  Event().Reset(30, 5);
  EXPECT_EQ(IsAuxClassMember(2, 3), 0);
  EXPECT_EQ(RemoveAuxClassMember(2, 3), -1) << "no bitmap yet";
  EXPECT_EQ(AddAuxClassMember(2, 3), 3);
  EXPECT_NE(ClassAt(2).auxMembers, 0u);
  EXPECT_EQ(AddAuxClassMember(3, 29), 29);
  EXPECT_EQ(AddAuxClassMember(3, 30), -1) << "beyond the table";
  EXPECT_NE(IsAuxClassMember(2, 3), 0);
  EXPECT_EQ(IsAuxClassMember(3, 3), 0);
  EXPECT_EQ(RemoveAuxClassMember(2, 3), 3);
  EXPECT_EQ(IsAuxClassMember(2, 3), 0);
  EXPECT_EQ(RemoveAuxClassMember(2, 4), 4) << "the emptied bitmap stays";

  // Deletions shift the bits; the last bit is cleared.
  AddAuxClassMember(2, 10);
  // Competitor 4 drops out and each higher index falls by one: member 10 of class 2 becomes 9,
  // member 29 of class 3 becomes 28.
  ShiftCompetitorIndexes(4);
  EXPECT_NE(IsAuxClassMember(2, 9), 0);
  EXPECT_EQ(IsAuxClassMember(2, 10), 0);
  EXPECT_EQ(IsAuxClassMember(3, 29), 0);
  EXPECT_NE(IsAuxClassMember(3, 28), 0);

  FreeAuxClassBitmap(3);
  EXPECT_EQ(ClassAt(3).auxMembers, 0u);
  EXPECT_EQ(IsAuxClassMember(3, 28), 0);

  // A new event starts without members.
  Event().Reset(30, 5);
  EXPECT_EQ(IsAuxClassMember(2, 9), 0);
  EXPECT_EQ(AddAuxClassMember(4, 1), 1);
  EXPECT_NE(IsAuxClassMember(4, 1), 0);
}

}  // namespace
}  // namespace tikora
