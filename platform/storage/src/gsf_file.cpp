/*
 * Turns compound files into element trees and back through libgsf. Reading goes from a file or a
 * buffer through readFrom, which copies all streams into memory, so the input is no longer needed
 * afterwards. Writing walks the tree depth first into a ReplacingFile, which takes the old file's
 * place only once everything has been written and closed. The helpers report failure as false, and
 * the callers turn that into a result code or a file error.
 */
#include "gsf_file.h"

#include <gsf/gsf.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "com/bstr.h"
#include "com/error.h"
#include "files/reading_file.h"
#include "files/replacing_file.h"

namespace storage {
namespace {

// Directory entries can point back at their parents in damaged files.
constexpr int kMaxDepth = 64;
constexpr std::size_t kReadChunk = 1 << 16;

// Owns one GObject reference and drops it at the end of the scope. It can't be copied, since two
// owners would release the same reference twice.
template <class T>
struct GObjectPtr {
  T* object;
  explicit GObjectPtr(T* created) : object(created) {}
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  ~GObjectPtr() {
    if (object) g_object_unref(object);
  }
};

void initGsf() {
  // A function's static is initialised once, even with several threads, so gsf_init runs on the
  // first call only.
  static const bool initialised = (gsf_init(), true);
  (void)initialised;
}

// The first three fields are stored lowest byte first whatever the machine's byte order: a Data1
// of 0x11223344 becomes 44 33 22 11. Data4 is a plain byte array and keeps its order. fromBytes
// must stay the exact inverse.
void toBytes(const CLSID& clsid, guint8 bytes[16]) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<guint8>(clsid.Data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) bytes[4 + i] = static_cast<guint8>(clsid.Data2 >> (8 * i));
  for (int i = 0; i < 2; ++i) bytes[6 + i] = static_cast<guint8>(clsid.Data3 >> (8 * i));
  for (int i = 0; i < 8; ++i) bytes[8 + i] = clsid.Data4[i];
}

CLSID fromBytes(const guint8 bytes[16]) {
  CLSID clsid{};
  for (int i = 0; i < 4; ++i) clsid.Data1 |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  clsid.Data2 = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
  clsid.Data3 = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
  for (int i = 0; i < 8; ++i) clsid.Data4[i] = bytes[8 + i];
  return clsid;
}

bool readStream(GsfInput* input, std::vector<uint8_t>& bytes) {
  gsf_off_t left = gsf_input_remaining(input);
  while (left > 0) {
    // A stream of 150000 bytes is read as 65536, 65536 and 18928.
    const auto chunk = static_cast<std::size_t>(std::min<gsf_off_t>(left, kReadChunk));
    // Without a buffer of the caller's, libgsf returns a pointer into its own, good only until the
    // next read, so the bytes are copied at once.
    const guint8* data = gsf_input_read(input, chunk, nullptr);
    if (!data) return false;
    bytes.insert(bytes.end(), data, data + chunk);
    left -= static_cast<gsf_off_t>(chunk);
  }
  return true;
}

bool readChildren(GsfInfile* storage, Element& element, int depth) {
  // The root has depth 0, so 64 levels of storages below it are read, and one more fails the whole
  // file instead of recursing without end.
  if (depth > kMaxDepth) return false;
  guint8 clsid[16];
  if (GSF_IS_INFILE_MSOLE(storage) && gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(storage), clsid))
    element.clsid = fromBytes(clsid);
  const int count = gsf_infile_num_children(storage);
  for (int i = 0; i < count; ++i) {
    const GObjectPtr<GsfInput> child(gsf_infile_child_by_index(storage, i));
    const char* name = gsf_infile_name_by_index(storage, i);
    if (!child.object || !name) return false;
    const std::u16string childName = com::toUtf16(name);
    // libgsf gives -1 children for what cannot have any, so an empty storage, with 0, still
    // becomes a storage and not a stream.
    if (GSF_IS_INFILE(child.object) && gsf_infile_num_children(GSF_INFILE(child.object)) >= 0) {
      auto nested = newStorageElement(childName);
      if (!readChildren(GSF_INFILE(child.object), *nested, depth + 1)) return false;
      element.children.push_back(std::move(nested));
    } else {
      std::vector<uint8_t> bytes;
      if (!readStream(child.object, bytes)) return false;
      element.children.push_back(newStreamElement(childName, std::move(bytes)));
    }
  }
  return true;
}

// The tree is built aside and handed over only when complete; on failure root keeps what it held,
// which Revert relies on.
HRESULT readFrom(GsfInput* input, std::shared_ptr<Element>& root) {
  GError* error = nullptr;
  const GObjectPtr<GsfInfile> file(gsf_infile_msole_new(input, &error));
  if (error) g_error_free(error);
  if (!file.object) return STG_E_INVALIDHEADER;
  auto tree = newStorageElement(u"Root Entry");
  if (!readChildren(file.object, *tree, 0)) return STG_E_INVALIDHEADER;
  root = std::move(tree);
  return S_OK;
}

bool writeChildren(GsfOutfile* storage, const Element& element) {
  for (const auto& child : element.children) {
    const GObjectPtr<GsfOutput> output(
        gsf_outfile_new_child(storage, com::toUtf8(child->name).c_str(), child->isStorage));
    if (!output.object) return false;
    bool written = true;
    if (child->isStorage) {
      guint8 clsid[16];
      toBytes(child->clsid, clsid);
      gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(output.object), clsid);
      written = writeChildren(GSF_OUTFILE(output.object), *child);
    } else {
      // Takes the bytes from the element's own stream, which shares them with the clones handed
      // out to callers.
      const std::vector<uint8_t> bytes = com::readAllBytes(child->content.get());
      written = bytes.empty() || gsf_output_write(output.object, bytes.size(), bytes.data());
    }
    // Closing comes first in the condition so that the child is closed even when writing it
    // failed. A child must be closed before the next one is begun.
    if (!gsf_output_close(output.object) || !written) return false;
  }
  return true;
}

}  // namespace

HRESULT ReadCompoundFile(const std::string& path, std::shared_ptr<Element>& root) {
  initGsf();
  return com::guarded([&] {
    // This has to precede the opening by libgsf, which would wait on a named pipe that has no
    // writer.
    files::CheckRegularFile(path);
    GError* gerror = nullptr;
    const GObjectPtr<GsfInput> input(gsf_input_stdio_new(path.c_str(), &gerror));
    if (gerror) g_error_free(gerror);
    if (!input.object) return STG_E_ACCESSDENIED;
    return readFrom(input.object, root);
  });
}

HRESULT ReadCompoundBytes(const uint8_t* data, std::size_t size, std::shared_ptr<Element>& root) {
  initGsf();
  // With false the buffer stays the caller's and is not freed here; it must last until the call
  // returns.
  const GObjectPtr<GsfInput> input(gsf_input_memory_new(data, static_cast<gsf_off_t>(size), false));
  if (!input.object) return STG_E_INSUFFICIENTMEMORY;
  return readFrom(input.object, root);
}

HRESULT WriteCompoundFile(const std::string& path, const Element& root) {
  initGsf();
  return com::guarded([&] {
    files::ReplacingFile file(path);
    // libgsf writes through stdio, into a descriptor of the file's own.
    const int copy = dup(file.Descriptor());
    FILE* stream = copy < 0 ? nullptr : fdopen(copy, "wb");
    if (!stream) {
      // Saved before close, which may overwrite errno.
      const int error = errno;
      if (copy >= 0) close(copy);
      // The code below uses stream unchecked, so it counts on Fail to throw.
      file.Fail(error);
    }
    // An older error must not be taken for the reason of this failure; if errno is still 0 when
    // writing fails, EIO is reported.
    errno = 0;
    bool written = false;
    {
      // With false the sink owns stream and closes it, and with it the duplicated descriptor. Only
      // when no sink was made does the fclose below have to do that.
      const GObjectPtr<GsfOutput> sink(gsf_output_stdio_new_FILE(path.c_str(), stream, false));
      if (sink.object) {
        const GObjectPtr<GsfOutfile> compound(gsf_outfile_msole_new(sink.object));
        guint8 clsid[16];
        toBytes(root.clsid, clsid);
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(compound.object), clsid);
        written = writeChildren(compound.object, root);
        // The close stands before && so that it runs even after a failed child, while written
        // stays false once anything has failed.
        written = gsf_output_close(GSF_OUTPUT(compound.object)) && written;
        // Closing the compound file closes its sink too.
        written = (gsf_output_is_closed(sink.object) || gsf_output_close(sink.object)) && written;
      } else {
        fclose(stream);
      }
    }
    // What failed inside libgsf left the system's reason in errno.
    if (!written) file.Fail(errno != 0 ? errno : EIO);
    // By now the sink is closed, so stdio has flushed all its bytes to the descriptor. Leaving
    // without this call keeps the old file.
    file.Commit();
  });
}

}  // namespace storage
