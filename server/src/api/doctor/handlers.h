#pragma once
// The doctor workspace's handlers; routes.cpp registers them with their permissions. Every
// statement is scoped by the caller's clinic, and each route is bound to the signed-in doctor
// (access.h).

#include "http/router.h"

namespace tulpor::db {
class Database;
}

namespace tulpor::api::doctor {

using Handler = tulpor::http::Response (*)(tulpor::db::Database&, tulpor::http::RequestContext&);

// dashboard.cpp: GET /doctor/dashboard, GET /doctor/analytics
tulpor::http::Response dashboard(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response analytics(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);

// clinical.cpp: GET /doctor/patients/:id/clinical, POST /doctor/vitals, POST /doctor/consultation
tulpor::http::Response clinical(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response record_vitals(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response save_consultation(tulpor::db::Database& db,
                                         tulpor::http::RequestContext& ctx);

// patient_records.cpp: history, files and the patient's money
tulpor::http::Response get_history(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response update_history(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response list_files(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response add_file(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response delete_file(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response financial(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);

// templates.cpp: GET/POST /doctor/templates, POST /doctor/templates/:id, .../delete, .../use
tulpor::http::Response list_templates(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response create_template(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response update_template(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response delete_template(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);
tulpor::http::Response use_template(tulpor::db::Database& db, tulpor::http::RequestContext& ctx);

}  // namespace tulpor::api::doctor
