// The work behind the page's Explode button: the uploaded files of one
// request exploded with the tool's options, each in a worker process of its
// own (as a batch runs them), inside a private folder that is removed before
// the answer goes back. The answer is JSON for the page's script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/page/explodeservice.h"

namespace tools {

// One uploaded file: the name the browser gave and its bytes.
struct Upload {
  std::string name;
  std::string bytes;
};

// Answers the name an upload is written and downloaded under: the last part
// of the name the browser gave, or "" when that is not a usable file name.
std::string UploadName(const std::string& given);

// Answers whether the name ends with an extension the tool reads (.musicxml, .xml, .mxl).
bool HasScoreExtension(const std::string& name);

// Explodes the uploads one after the other with the tool's arguments
// (options only) through the service and answers the JSON of the results:
// per file its name, whether it was done, the tool's message when not, the
// report lines, the result's bytes (base64) and, when `pictures`, the HTML
// of the changed staves before and after. Answers "" when no private folder
// can be made (`problem` says why).
std::string ExplodeUploads(ExplodeServices::Lease* service, const std::vector<std::string>& arguments,
                           const std::vector<Upload>& uploads, bool pictures, std::string* problem);

// Answers the bytes in base64.
std::string Base64(const std::string& bytes);

}  // namespace tools
