/*
 * Holds the page's option table and translates it in both directions. PageOptionsJson turns the
 * rows into JSON for the page's script. PageArguments maps posted form fields back to command-line
 * arguments through the same rows, so the form and the server read from one list.
 */
#include "tools/page/pageoptions.h"

#include "tools/report/reportjson.h"

namespace tools {

const std::vector<PageOption>& PageOptions() {
  // A function-local static is built once on first call, so the returned reference and the row
  // pointers stay valid for the rest of the program.
  static const std::vector<PageOption> kOptions = {
      {"staves", "--staves", PageOptionKind::kText, "Staves", "all, or A-B (score order)"},
      {"measures", "--measures", PageOptionKind::kText, "Measures", "all, or A-B"},
      {"start-offset", "--start-offset", PageOptionKind::kText, "Start offset", "quarter notes"},
      {"end-offset", "--end-offset", PageOptionKind::kText, "End offset", "quarter notes"},
      {"duplicate-unisons", "--duplicate-unisons", PageOptionKind::kCheckbox, "Duplicate unisons",
       "copy single notes into every new layer"},
      {"center-rests", "--center-rests", PageOptionKind::kCheckbox, "Centre rests",
       "centre the rests of the exploded layers on the middle line"},
      {"where-possible", "--where-possible", PageOptionKind::kCheckbox, "Where possible",
       "on a staff that cannot be exploded as a whole, explode each passage that can"},
      {"implode", "--implode", PageOptionKind::kCheckbox, "Implode instead",
       "the way back: gather layers 2 to 4 into the chords of layer 1 where they share its rhythm"},
  };
  return kOptions;
}

std::string PageOptionsJson() {
  std::string json = "[";
  for (const PageOption& option : PageOptions()) {
    // The comma goes before every row but the first, since json holds only "[" until then.
    if (json.size() > 1) json += ",";
    json += "{\"field\":" + JsonString(option.field) + ",\"option\":" + JsonString(option.option) +
            ",\"kind\":" + JsonString(option.kind == PageOptionKind::kCheckbox ? "checkbox" : "text") +
            ",\"label\":" + JsonString(option.label) + ",\"hint\":" + JsonString(option.hint) + "}";
  }
  return json + "]";
}

std::string PageArguments(const std::vector<std::pair<std::string, std::string>>& fields,
                          std::vector<std::string>* arguments) {
  for (const auto& field : fields) {
    const PageOption* found = nullptr;
    for (const PageOption& option : PageOptions())
      if (field.first == option.field) found = &option;
    // One unknown field fails the whole conversion, and arguments may already hold options pushed
    // for earlier fields.
    if (found == nullptr) return "the upload has an unknown field \"" + field.first + "\"";
    if (found->kind == PageOptionKind::kCheckbox) {
      // Only the exact value "on" is accepted, so "true" is refused with the option's label in the
      // message.
      if (field.second != "on") return std::string(found->label) + " is a checkbox: its value is \"on\"";
      arguments->push_back(found->option);
    } else if (!field.second.empty()) {
      arguments->push_back(found->option);
      arguments->push_back(field.second);
    }
  }
  return std::string();
}

}  // namespace tools
