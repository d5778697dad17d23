// GET /icd10/search?q=&limit=: entries of the ICD-10 classification, best first
// (icd10/classification.h). Open to every desk that writes or reads diagnoses.
#include "api/routes.h"

#include <string>

#include "api/middleware.h"
#include "api/request_params.h"
#include "icd10/classification.h"

namespace tulpor::api::icd10 {

namespace {

using nlohmann::json;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Reads q and a limit bounded by the classification's default and maximum. Each entry's titles are
// renamed to name_uz, name_ru and name_en, and its chapter to category.
Response search(RequestContext& ctx) {
  const std::string q = query_text(ctx, "q");
  const auto limit =
      query_count(ctx, "limit", tulpor::icd10::kDefaultLimit, tulpor::icd10::kMaxLimit);
  json out = json::array();
  for (const auto* e : tulpor::icd10::classification().search(q, static_cast<std::size_t>(limit)))
    out.push_back({{"code", e->code},
                   {"name_uz", e->title_uz},
                   {"name_ru", e->title_ru},
                   {"name_en", e->title_en},
                   {"category", e->chapter}});
  return Response::json(out);
}

}  // namespace

// Any one of the five listed permissions is enough; Services is not used.
void register_routes(tulpor::http::RouteGroup& signed_in, Services&) {
  signed_in.get("/icd10/search", needs_any({"doctor_view.view", "prescriptions.view", "lab.view",
                                            "diagnostics.view", "nurse.view_tasks"},
                                           search));
}

}  // namespace tulpor::api::icd10
