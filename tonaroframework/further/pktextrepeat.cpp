/*
 * Links a text repeat definition to its text, a PKTextRepeatText stored under the definition's own
 * item number. Copying or deleting a definition therefore handles the text under the matching
 * number first. A placed PKTextRepeat keeps only the definition's number, a 16-bit value at offset
 * 6 of its record.
 */
#include "tonaroframework/further/pktextrepeat.h"

#include <cstring>
#include <memory>

#include "tonaroframework/foundation/pkstring.h"
#include "tonaroframework/further/pkrawtext.h"

bool PKTextRepeatDef::LoadFirst() {
  if (!Load(1)) return false;
  std::unique_ptr<PKString> text(CreateTextString());
  return text->GetLength() > 0;
}

PKString* PKTextRepeatDef::CreateTextString() {
  PKTextRepeatText text;
  // The text is found by the definition's item number, with no separate link stored in the
  // definition's record.
  text.Load(std::int16_t(GetItemNo()));
  return text.CreateString();
}

bool PKTextRepeatDef::_DeleteText() {
  PKTextRepeatText text;
  return text.Load(std::int16_t(GetItemNo())) && text.DeleteData();
}

bool PKTextRepeatDef::_SaveTextAs(PKString* text, std::uint16_t item) {
  PKTextRepeatText stored;
  stored.SetText(text);
  return stored.SaveAs(std::int16_t(item));
}

bool PKTextRepeatDef::DeepSaveAs(std::uint16_t item) {
  std::unique_ptr<PKString> text(CreateTextString());
  _SaveTextAs(text.get(), item);
  return SaveAs(item);
}

bool PKTextRepeatDef::DeepDeleteData() {
  _DeleteText();
  return DeleteData();
}

bool PKTextRepeat::AssignTextRepeatDef(PKTextRepeatDef* definition) {
  if (definition == nullptr || definition->GetItemNo() == 0) return false;
  const std::uint16_t number = definition->GetItemNo();
  // memcpy writes the number in native byte order at an offset that need not be aligned.
  std::memcpy(_record + kDefinitionOffset, &number, sizeof number);
  return true;
}

std::uint16_t PKTextRepeat::GetTextRepeatDefNumber() const {
  std::uint16_t number;
  std::memcpy(&number, _record + kDefinitionOffset, sizeof number);
  return number;
}

PKTextRepeatDef* PKTextRepeat::CreateTextRepeatDef() {
  auto* definition = new PKTextRepeatDef();
  definition->Load(GetTextRepeatDefNumber());
  return definition;
}
