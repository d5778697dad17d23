/*
 * Validates object names and listing folders, splits names into clinic, folder and file parts, and
 * maps bucket names to the rights that guard them. name_problem and folder_problem share
 * path_problem and differ only in the minimum number of segments. The splitters do no validation
 * of their own.
 */
#include "storage/object_names.h"

#include <array>

#include "http/input_guard.h"

namespace tulpor::storage {

namespace {

// Patient files are read by whoever sees patients and changed by whoever edits them; staff
// papers only by those who manage the staff.
constexpr std::array<BucketRights, 4> kBuckets{{
    {"clinic-media", "patients.view", "patients.edit"},
    {"dental-files", "dental.view", "dental.edit_chart"},
    {"staff-files", "staff.manage_roles", "staff.manage_roles"},
    {"staff-documents", "staff.manage_roles", "staff.manage_roles"},
}};

constexpr const char* kBadName = "Fayl nomi noto'g'ri";

// Walks the path one segment at a time: "a/b" gives "a" and "b" (two segments), while "a//b", "a/"
// and "/a" each produce an empty segment and are refused.
std::optional<std::string> path_problem(std::string_view path, std::size_t min_segments) {
  if (path.size() > kMaxNameBytes)
    return std::string("Fayl nomi juda uzun");
  if (!tulpor::http::is_utf8(path) || tulpor::http::has_control_character(path) ||
      path.find_first_of("\\?#%") != std::string_view::npos)
    return std::string(kBadName);
  std::size_t segments = 0;
  std::string_view rest = path;
  while (true) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment.empty() || segment == "." || segment == ".." || segment.size() > kMaxSegmentBytes)
      return std::string(kBadName);
    ++segments;
    if (slash == std::string_view::npos)
      break;
    rest.remove_prefix(slash + 1);
  }
  if (segments < min_segments)
    return std::string(kBadName);
  return std::nullopt;
}

}  // namespace

const BucketRights* bucket_rights(std::string_view bucket) {
  for (const auto& b : kBuckets) {
    if (b.bucket == bucket)
      return &b;
  }
  return nullptr;
}

std::optional<std::string> name_problem(std::string_view name) {
  if (name.empty())
    return std::string(kBadName);
  return path_problem(name, 2);
}

// Only one trailing slash is dropped: "c1/x//" becomes "c1/x/", whose empty last segment is
// refused.
std::optional<std::string> folder_problem(std::string_view folder) {
  if (!folder.empty() && folder.back() == '/')
    folder.remove_suffix(1);
  if (folder.empty())
    return std::nullopt;
  return path_problem(folder, 1);
}

// With no slash the whole text is the clinic, so "c1" gives "c1".
std::string_view clinic_of(std::string_view name) {
  return name.substr(0, name.find('/'));
}

std::string_view folder_of(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash);
}

std::string_view file_name_of(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace tulpor::storage
