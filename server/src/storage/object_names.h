#pragma once
// Buckets and object names of the file storage. A name is the object's path in its bucket,
// "<clinic id>/<folder>/.../<file>": its first segment names the clinic that owns it, so every
// request is checked against the caller's clinic before anything is read. Names are keys of the
// store only; a file on disk is named by its content's hash, so no name ever becomes a path.

#include <optional>
#include <string>
#include <string_view>

namespace tulpor::storage {

inline constexpr std::size_t kMaxNameBytes = 1024;
inline constexpr std::size_t kMaxSegmentBytes = 255;

// The right that reads a bucket (list, sign, download) and the one that changes it (upload,
// remove).
struct BucketRights {
  std::string_view bucket;
  std::string_view read;
  std::string_view write;
};

// The bucket's rights; null for a bucket this server does not keep.
const BucketRights* bucket_rights(std::string_view bucket);

// Why the name cannot be an object's name (an Uzbek message), or nullopt when it can: 1 to 1024
// bytes of UTF-8, at least two "/"-separated segments, none empty, "." or "..", none longer than
// 255 bytes, no control character and none of "\\", "?", "#" and "%" (which a link could not
// carry as they are).
std::optional<std::string> name_problem(std::string_view name);

// The same for a folder given to a listing: empty (the bucket's top) or a name without the
// two-segment rule; a trailing "/" is dropped first.
std::optional<std::string> folder_problem(std::string_view folder);

// The clinic segment of a name or folder: the text before its first "/".
std::string_view clinic_of(std::string_view name);

// The folder of a name (the text before its last "/") and its last segment.
std::string_view folder_of(std::string_view name);
std::string_view file_name_of(std::string_view name);

}  // namespace tulpor::storage
