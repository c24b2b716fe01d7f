// A picture of one staff that two runs of the command can be compared by,
// although the host numbered their new entries and shapes differently: every
// entry number is written as the place of its entry (measure, layer, index)
// and every shape number as the shape's contents. Everything else is bytes:
// the entries, the records keyed by them, the smart shapes with an end on
// the staff with their measure marks and centre shapes, and the cell records.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "simhost/document.h"
#include "simhost/snapshot.h"

namespace e2e {

// Label of a part of the staff to its contents, both as text.
using StaffPicture = std::map<std::string, std::string>;

// Answers the picture of a staff of the document (empty for an unknown staff).
StaffPicture PictureStaff(const simhost::Document& document, std::int16_t staff);

// Every staff of a document in score order: its bytes and its picture.
struct StaffPictures {
  std::vector<simhost::StaffSnapshot> bytes;
  std::vector<StaffPicture> pictures;
};

// Answers the bytes and pictures of every staff of the document.
StaffPictures TakeStaffPictures(const simhost::Document& document);

// Answers the labels that differ, were added or were removed, one a line
// ("" when the pictures are equal).
std::string DescribePictureDifferences(const StaffPicture& before, const StaffPicture& after);

}  // namespace e2e
