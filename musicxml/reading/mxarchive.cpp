/*
 * Reads and builds MusicXML archives (.mxl) with libzip, which is loaded at run time through
 * dlopen rather than linked. ExtractScore opens the bytes as a zip, reads META-INF/container.xml,
 * takes the first MusicXML rootfile it names, and returns that member's text. Build makes an
 * in-memory archive holding a stored mimetype member, a container that names the score, and the
 * deflated score, then copies the finished bytes out. Every libzip call goes through the
 * ZipFunctions table filled by LoadZip, so both entry points call LoadZip before anything else.
 */
#include "musicxml/reading/mxarchive.h"

#include <dlfcn.h>
#include <zip.h>

#include <cstring>
#include <memory>

#include <pugixml.hpp>

namespace musicxml {
namespace {

// libzip's functions that this file calls, looked up when an archive is
// first read or built: a run on plain MusicXML never loads libzip, nor the
// compression and cryptography libraries it brings, which every start of the
// tool would otherwise pay for.
struct ZipFunctions {
  // Each field has the exact type of the libzip function of the same name, so calls through the
  // table are type-checked against zip.h.
  decltype(&::zip_close) zip_close = nullptr;
  decltype(&::zip_discard) zip_discard = nullptr;
  decltype(&::zip_error_fini) zip_error_fini = nullptr;
  decltype(&::zip_error_init) zip_error_init = nullptr;
  decltype(&::zip_error_strerror) zip_error_strerror = nullptr;
  decltype(&::zip_fclose) zip_fclose = nullptr;
  decltype(&::zip_file_add) zip_file_add = nullptr;
  decltype(&::zip_fopen) zip_fopen = nullptr;
  decltype(&::zip_fread) zip_fread = nullptr;
  decltype(&::zip_open_from_source) zip_open_from_source = nullptr;
  decltype(&::zip_set_file_compression) zip_set_file_compression = nullptr;
  decltype(&::zip_source_buffer) zip_source_buffer = nullptr;
  decltype(&::zip_source_buffer_create) zip_source_buffer_create = nullptr;
  decltype(&::zip_source_close) zip_source_close = nullptr;
  decltype(&::zip_source_free) zip_source_free = nullptr;
  decltype(&::zip_source_keep) zip_source_keep = nullptr;
  decltype(&::zip_source_open) zip_source_open = nullptr;
  decltype(&::zip_source_read) zip_source_read = nullptr;
  decltype(&::zip_source_seek) zip_source_seek = nullptr;
  decltype(&::zip_source_tell) zip_source_tell = nullptr;
  decltype(&::zip_stat) zip_stat = nullptr;
  decltype(&::zip_stat_init) zip_stat_init = nullptr;
};

// Filled in by LoadZip; each entry stays null until its lookup succeeds.
ZipFunctions loadedZip;

// Loads libzip once; false when it cannot be loaded or lacks a function.
bool LoadZip() {
  // The static local makes the lambda run once per process, and C++ initialises it thread-safely.
  // A failure is remembered too, so a missing library is not retried.
  static const bool loaded = [] {
    // RTLD_NOW resolves every symbol at load time, so a broken library fails here rather than in
    // the middle of a call. RTLD_LOCAL keeps its symbols out of the global namespace. The handle
    // is never closed, so the looked-up pointers stay valid.
    void* library = dlopen(ZK_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
// Each row pairs a function's name, as a string, with the address of its slot in loadedZip.
#define ZK_ZIP_ROW(name) \
  { #name, reinterpret_cast<void**>(&loadedZip.name) }
    const struct {
      const char* name;
      void** slot;
    } rows[] = {
      ZK_ZIP_ROW(zip_close),
      ZK_ZIP_ROW(zip_discard),
      ZK_ZIP_ROW(zip_error_fini),
      ZK_ZIP_ROW(zip_error_init),
      ZK_ZIP_ROW(zip_error_strerror),
      ZK_ZIP_ROW(zip_fclose),
      ZK_ZIP_ROW(zip_file_add),
      ZK_ZIP_ROW(zip_fopen),
      ZK_ZIP_ROW(zip_fread),
      ZK_ZIP_ROW(zip_open_from_source),
      ZK_ZIP_ROW(zip_set_file_compression),
      ZK_ZIP_ROW(zip_source_buffer),
      ZK_ZIP_ROW(zip_source_buffer_create),
      ZK_ZIP_ROW(zip_source_close),
      ZK_ZIP_ROW(zip_source_free),
      ZK_ZIP_ROW(zip_source_keep),
      ZK_ZIP_ROW(zip_source_open),
      ZK_ZIP_ROW(zip_source_read),
      ZK_ZIP_ROW(zip_source_seek),
      ZK_ZIP_ROW(zip_source_tell),
      ZK_ZIP_ROW(zip_stat),
      ZK_ZIP_ROW(zip_stat_init),
    };
#undef ZK_ZIP_ROW
    // The first name that dlsym cannot find makes the whole load answer false.
    for (const auto& row : rows) {
      *row.slot = dlsym(library, row.name);
      if (*row.slot == nullptr) return false;
    }
    return true;
  }();
  return loaded;
}

// The functions of libzip, once LoadZip has answered true.
const ZipFunctions& Zip() { return loadedZip; }

constexpr const char* kContainerPath = "META-INF/container.xml";
constexpr const char* kMimeType = "application/vnd.recordare.musicxml";
// A score member larger than this is refused rather than inflated into memory.
constexpr zip_uint64_t kMaxMemberSize = zip_uint64_t(512) << 20;

// Deleter for ArchiveHandle. zip_discard closes the archive without writing anything, which suits
// an archive opened only to read.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { Zip().zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveCloser>;

// Reads one whole member into out. The member is refused unless its size is known and at most
// kMaxMemberSize; a failed or short read is an error.
MxResult ReadMember(zip_t* archive, const char* member, const std::string& archiveName, std::string* out) {
  zip_stat_t stat;
  Zip().zip_stat_init(&stat);
  if (Zip().zip_stat(archive, member, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
    return MxResult::Fail(MxStatus::kBadArchive, std::string("the archive has no member \"") + member + "\"",
                          archiveName);
  if (stat.size > kMaxMemberSize)
    return MxResult::Fail(MxStatus::kBadArchive, std::string("the member \"") + member + "\" is too large",
                          archiveName);
  zip_file_t* file = Zip().zip_fopen(archive, member, 0);
  if (file == nullptr)
    return MxResult::Fail(MxStatus::kBadArchive, std::string("cannot open the member \"") + member + "\"",
                          archiveName);
  // out is sized from the stated size and filled by one zip_fread. An empty member skips the read
  // and leaves out empty.
  out->assign(std::size_t(stat.size), '\0');
  const zip_int64_t got = stat.size == 0 ? 0 : Zip().zip_fread(file, &(*out)[0], stat.size);
  Zip().zip_fclose(file);
  if (got < 0 || zip_uint64_t(got) != stat.size)
    return MxResult::Fail(MxStatus::kBadArchive, std::string("cannot read the member \"") + member + "\"",
                          archiveName);
  return MxResult();
}

// Answers the full-path of the first MusicXML rootfile the container names.
MxResult RootFilePath(const std::string& container, const std::string& archiveName, std::string* path) {
  pugi::xml_document document;
  if (!document.load_buffer(container.data(), container.size()))
    return MxResult::Fail(MxStatus::kBadArchive, "META-INF/container.xml is not well-formed XML", archiveName);
  // A rootfile with no media-type, or with the MusicXML one, is accepted; the first of these with
  // a non-empty full-path wins.
  for (pugi::xml_node rootfile : document.child("container").child("rootfiles").children("rootfile")) {
    const char* type = rootfile.attribute("media-type").value();
    if (*type != 0 && std::strcmp(type, "application/vnd.recordare.musicxml+xml") != 0) continue;
    *path = rootfile.attribute("full-path").value();
    if (!path->empty()) return MxResult();
  }
  return MxResult::Fail(MxStatus::kBadArchive, "META-INF/container.xml names no MusicXML rootfile", archiveName);
}

// Adds bytes under name, replacing any member of that name, and marks it stored or deflated. With
// freep 0 the source does not own bytes, so the string must outlive zip_close.
bool AddMember(zip_t* archive, const char* name, const std::string& bytes, bool store) {
  zip_source_t* source = Zip().zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  if (source == nullptr) return false;
  const zip_int64_t index = Zip().zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  // When zip_file_add fails, the source still belongs to the caller and is freed here; on success
  // the archive owns it.
  if (index < 0) {
    Zip().zip_source_free(source);
    return false;
  }
  return Zip().zip_set_file_compression(archive, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) == 0;
}

}  // namespace

// Answers true for at least four bytes that start with "PK", the zip signature; only the first two
// bytes are compared.
bool MxArchive::LooksLikeZip(const std::string& bytes) {
  return bytes.size() >= 4 && bytes.compare(0, 2, "PK") == 0;
}

MxResult MxArchive::ExtractScore(const std::string& bytes, const std::string& archiveName, std::string* document) {
  if (!LoadZip()) return MxResult::Fail(MxStatus::kNotZip, "cannot load the zip library " ZK_LIBZIP_SONAME, archiveName);
  zip_error_t error;
  Zip().zip_error_init(&error);
  // With freep 0 the source reads bytes in place, so bytes must outlive the archive, which ends
  // within this call.
  zip_source_t* source = Zip().zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    Zip().zip_error_fini(&error);
    return MxResult::Fail(MxStatus::kNotZip, "not a zip archive", archiveName);
  }
  // ZIP_CHECKCONS has libzip check the archive's consistency when it opens, so a damaged archive
  // is refused up front.
  ArchiveHandle archive(Zip().zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!archive) {
    // When the open fails, the source still belongs to the caller and is freed here. Once the open
    // succeeds, the archive owns it and ArchiveHandle releases both.
    Zip().zip_source_free(source);
    const std::string reason = Zip().zip_error_strerror(&error);
    Zip().zip_error_fini(&error);
    return MxResult::Fail(MxStatus::kNotZip, "not a readable zip archive (" + reason + ")", archiveName);
  }
  Zip().zip_error_fini(&error);
  std::string container;
  MxResult result = ReadMember(archive.get(), kContainerPath, archiveName, &container);
  if (!result) return result;
  std::string path;
  result = RootFilePath(container, archiveName, &path);
  if (!result) return result;
  // The score member is read under the path the container gave, with the same size limit as the
  // container.
  return ReadMember(archive.get(), path.c_str(), archiveName, document);
}

MxResult MxArchive::Build(const std::string& document, const std::string& memberName, std::string* out) {
  if (!LoadZip()) return MxResult::Fail(MxStatus::kWriteError, "cannot load the zip library " ZK_LIBZIP_SONAME);
  const std::string mimeType = kMimeType;
  const std::string container =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<container>\n  <rootfiles>\n    <rootfile full-path=\"" + memberName +
      "\" media-type=\"application/vnd.recordare.musicxml+xml\"/>\n  </rootfiles>\n</container>\n";
  zip_error_t error;
  Zip().zip_error_init(&error);
  zip_source_t* target = Zip().zip_source_buffer_create(nullptr, 0, 0, &error);
  Zip().zip_error_fini(&error);
  if (target == nullptr) return MxResult::Fail(MxStatus::kWriteError, "cannot make a zip archive in memory");
  // zip_source_keep adds a reference so the buffer survives zip_close, which would otherwise free
  // target along with the archive. The finished bytes are read back from target afterwards.
  Zip().zip_source_keep(target);
  Zip().zip_error_init(&error);
  zip_t* archive = Zip().zip_open_from_source(target, ZIP_TRUNCATE, &error);
  Zip().zip_error_fini(&error);
  if (archive == nullptr) {
    Zip().zip_source_free(target);
    return MxResult::Fail(MxStatus::kWriteError, "cannot make a zip archive in memory");
  }
  // mimetype goes first and is stored uncompressed, as the .mxl format expects. The && chain stops
  // at the first member that fails.
  const bool added = AddMember(archive, "mimetype", mimeType, true) &&
                     AddMember(archive, kContainerPath, container, false) &&
                     AddMember(archive, memberName.c_str(), document, false);
  // After a failed close the archive is still open, so it is discarded here, and target is freed
  // for the reference kept above.
  if (!added || Zip().zip_close(archive) != 0) {
    Zip().zip_discard(archive);
    Zip().zip_source_free(target);
    return MxResult::Fail(MxStatus::kWriteError, "the zip library refused to build the archive");
  }
  // The built archive is read back by opening target, seeking to the end for its size, and reading
  // it all from the start.
  bool copied = false;
  if (Zip().zip_source_open(target) == 0) {
    if (Zip().zip_source_seek(target, 0, SEEK_END) == 0) {
      const zip_int64_t size = Zip().zip_source_tell(target);
      if (size >= 0 && Zip().zip_source_seek(target, 0, SEEK_SET) == 0) {
        out->assign(std::size_t(size), '\0');
        copied = size == 0 || Zip().zip_source_read(target, &(*out)[0], zip_uint64_t(size)) == size;
      }
    }
    Zip().zip_source_close(target);
  }
  // This drops the reference taken by zip_source_keep and releases the buffer, whether or not the
  // copy succeeded.
  Zip().zip_source_free(target);
  if (!copied) return MxResult::Fail(MxStatus::kWriteError, "cannot read back the zip archive built in memory");
  return MxResult();
}

}  // namespace musicxml
