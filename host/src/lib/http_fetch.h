#pragma once
// GET over http(s) with libcurl, for the updater: bounded size, bounded waits, progress, and a
// failure for anything short of the whole body.

#include "updater.h"

namespace tulpor::host {

FetchResult http_get(const std::string& url, std::uint64_t max_bytes, const ProgressFn& progress);

}  // namespace tulpor::host
