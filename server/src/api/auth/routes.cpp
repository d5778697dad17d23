// GET /api/v1/auth/me: the caller, the effective permissions and the clinic.
// POST /api/v1/auth/onboarding: the new-clinic wizard; the caller becomes its "clinic_owner".
#include "api/routes.h"

#include <algorithm>
#include <array>

#include "api/clinic/record.h"
#include "api/middleware.h"
#include "auth/crypto.h"
#include "auth/service.h"
#include "db/database.h"
#include "http/error.h"
#include "http/input_guard.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::auth {

namespace http = tulpor::http;

namespace {

// The countries, locales, organization types and staff buckets accepted by the onboarding form;
// `one_of` compares exactly, so "uz" or "Uz" is rejected.
constexpr std::array<std::string_view, 5> kCountries = {"UZ", "KZ", "KG", "TJ", "RU"};
constexpr std::array<std::string_view, 7> kLocales = {"uz-Latn", "uz-Cyrl", "ru", "kk",
                                                      "ky",      "tg",      "en"};
constexpr std::array<std::string_view, 6> kOrganizationTypes = {
    "clinic", "hospital", "diagnostic_center", "dental", "laboratory", "pharmacy"};
constexpr std::array<std::string_view, 4> kStaffBuckets = {"1-3", "4-10", "11-50", "50+"};
// The only time zone `parse_form` accepts, compared byte for byte.
constexpr std::string_view kTimezone = "Asia/Tashkent";
// Measured in bytes by `size()`; the slug's allowed characters are each one byte, so this is also
// its character count.
constexpr std::size_t kMaxSlug = 60;
// Measured in characters by `utf8_length`, not bytes, so a Cyrillic name of 200 letters (about 400
// bytes) still passes.
constexpr std::size_t kMaxName = 200;

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// Strips only spaces, tabs and newlines from both ends; a carriage return or any other blank stays
// and is then caught by the control-character check.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Characters, not bytes: the name may be in Cyrillic.
std::size_t utf8_length(std::string_view s) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "Ая" is 4 bytes but
  // counts as 2.
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

// True for an empty string as well; the length check in `parse_form` is what rejects an empty
// slug.
bool valid_slug_chars(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-';
  });
}

// Exactly '#' plus six hex digits of either case: "#1a2B3c" passes, "#abc" and "1a2b3c4" do not.
bool valid_color(std::string_view s) {
  return s.size() == 7 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char ch) {
           return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
         });
}

// Fields are filled only after their own check passes, and `parse_form` returns the form only when
// every check passed.
struct ClinicForm {
  std::string name, slug, country, timezone, locale, organization_type, staff_bucket, color;
};

// Validates the new-clinic form; throws 422 with every field's problem.
ClinicForm parse_form(const nlohmann::json& body) {
  // Keyed by the request's JSON field name, each value an array of messages, so one field can
  // report several problems.
  nlohmann::json errors = nlohmann::json::object();
  // A body that is not an object gives every field the required-field message, because each `text`
  // call fails on it.
  auto text = [&](const char* key) -> std::optional<std::string> {
    if (!body.is_object() || !body.contains(key) || !body[key].is_string()) {
      errors[key].push_back("Majburiy maydon");
      return std::nullopt;
    }
    return body[key].get<std::string>();
  };
  ClinicForm f;
  // The name is trimmed before its checks; they are exclusive, so it gets at most one message.
  if (auto v = text("clinicName")) {
    f.name = std::string(trim(*v));
    if (http::has_control_character(f.name))
      errors["clinicName"].push_back(tulpor::validation::rule_message("control_character"));
    else if (utf8_length(f.name) < 2)
      errors["clinicName"].push_back("Klinika nomi kamida 2 ta belgidan iborat bo'lishi kerak");
    else if (utf8_length(f.name) > kMaxName)
      errors["clinicName"].push_back("Klinika nomi juda uzun");
  }
  // The slug is not trimmed, and its length and character checks are independent: "AB" gets both
  // the too-short and the bad-characters message.
  if (auto v = text("slug")) {
    f.slug = *v;
    if (f.slug.size() < 3)
      errors["slug"].push_back("URL slug kamida 3 ta belgidan iborat bo'lishi kerak");
    else if (f.slug.size() > kMaxSlug)
      errors["slug"].push_back("URL slug 60 ta belgidan oshmasligi kerak");
    if (!valid_slug_chars(f.slug))
      errors["slug"].push_back(
          "URL slug faqat kichik lotin harflari, raqamlar va '-' belgisidan iborat bo'lishi kerak");
  }
  // Each enum field follows the same pattern: a wrong value adds a message, a valid one is stored,
  // and an absent one already got its message from `text`.
  if (auto v = text("country"); v && !one_of(kCountries, *v))
    errors["country"].push_back("Mamlakat ro'yxatdagilardan biri bo'lishi kerak");
  else if (v)
    f.country = *v;
  if (auto v = text("timezone"); v && *v != kTimezone)
    errors["timezone"].push_back("Vaqt zonasi Asia/Tashkent bo'lishi kerak");
  else if (v)
    f.timezone = *v;
  if (auto v = text("defaultLocale"); v && !one_of(kLocales, *v))
    errors["defaultLocale"].push_back("Til ro'yxatdagilardan biri bo'lishi kerak");
  else if (v)
    f.locale = *v;
  if (auto v = text("organizationType"); v && !one_of(kOrganizationTypes, *v))
    errors["organizationType"].push_back("Tashkilot turi ro'yxatdagilardan biri bo'lishi kerak");
  else if (v)
    f.organization_type = *v;
  if (auto v = text("staffCountBucket"); v && !one_of(kStaffBuckets, *v))
    errors["staffCountBucket"].push_back("Jamoa o'lchami ro'yxatdagilardan biri bo'lishi kerak");
  else if (v)
    f.staff_bucket = *v;
  if (auto v = text("primaryColor"); v && !valid_color(*v))
    errors["primaryColor"].push_back("Rang #RRGGBB ko'rinishida bo'lishi kerak");
  else if (v)
    f.color = *v;
  // Every field's problems go out in one 422, not just the first failure.
  if (!errors.empty())
    throw http::ApiError::validation(std::move(errors));
  return f;
}

// The clinic of a membership when its holder created it and still owns it.
std::optional<nlohmann::json> clinic_created_as_owner(tulpor::db::Connection& c,
                                                      const std::string& user_id,
                                                      const tulpor::auth::Membership& member) {
  // Only an owner membership qualifies, checked before any query runs.
  if (member.role != "clinic_owner")
    return std::nullopt;
  // The clinic must also have been created by this same user, so an owner of someone else's clinic
  // does not match.
  auto s = c.prepare("SELECT 1 FROM clinics WHERE id = ? AND created_by = ?");
  s.bind(1, member.clinic_id).bind(2, user_id);
  if (!s.step())
    return std::nullopt;
  return clinic_json(c, member.clinic_id, true);
}

}  // namespace

void register_routes(http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;

  signed_in.get("/auth/me", [&db](http::RequestContext& ctx) {
    const auto& who = principal(ctx);
    nlohmann::json out = db.read([&](tulpor::db::Connection& c) {
      auto s = c.prepare("SELECT full_name FROM users WHERE id = ?");
      s.bind(1, who.user_id);
      // A valid principal whose user row is gone is answered with 401.
      if (!s.step())
        throw http::ApiError::unauthorized();
      // Without a clinic, role and clinic_id are null and permissions stays an empty array.
      nlohmann::json me = {
          {"id", who.user_id},
          {"email", who.email},
          {"full_name", s.column_text(0)},
          {"role", who.clinic_id ? nlohmann::json(who.role) : nlohmann::json(nullptr)},
          {"clinic_id", who.clinic_id ? nlohmann::json(*who.clinic_id) : nlohmann::json(nullptr)},
          {"permissions", nlohmann::json::array()},
          {"clinic", nullptr},
      };
      if (who.clinic_id) {
        me["permissions"] = tulpor::auth::held_permissions(who.permissions);
        // When `clinic_json` finds nothing, "clinic" stays null rather than failing the request.
        if (auto clinic = clinic_json(c, *who.clinic_id))
          me["clinic"] = std::move(*clinic);
      }
      return me;
    });
    return http::Response::json(out);
  });

  signed_in.post("/auth/onboarding", [&db](http::RequestContext& ctx) {
    const auto& who = principal(ctx);
    // The form is validated before any write, so a bad form never opens a transaction.
    const ClinicForm form = parse_form(ctx.body);
    const auto clinic = db.write([&](tulpor::db::Connection& c) {
      tulpor::db::Transaction tx(c);
      // The membership check runs inside the write transaction, together with the inserts below.
      if (const auto member = tulpor::auth::membership_of(c, who.user_id)) {
        // The wizard retries when the session refresh after a finished onboarding failed: the
        // owner of the clinic this user created gets that clinic again, whatever the form says.
        if (const auto own = clinic_created_as_owner(c, who.user_id, *member))
          return *own;
        // A member who is not the creating owner cannot start a second clinic.
        throw http::ApiError(409, "ALREADY_HAS_CLINIC",
                             "Siz allaqachon klinikaga biriktirilgansiz");
      }
      {
        // The slug is checked in the same transaction as the insert; the 409 carries fieldErrors
        // so the wizard can show it on the slug field.
        auto taken = c.prepare("SELECT 1 FROM clinics WHERE slug = ?");
        taken.bind(1, form.slug);
        if (taken.step()) {
          throw http::ApiError(409, "SLUG_TAKEN", "Bu URL slug allaqachon band. Boshqasini tanlang",
                               nlohmann::json{{"fieldErrors", {{"slug", {"Bu URL slug band"}}}}});
        }
      }
      const std::string id = tulpor::auth::new_uuid();
      auto insert = c.prepare(
          "INSERT INTO clinics (id, name, slug, country, timezone, default_locale, "
          "organization_type, staff_count_bucket, primary_color, created_by) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      insert.bind(1, id)
          .bind(2, form.name)
          .bind(3, form.slug)
          .bind(4, form.country)
          .bind(5, form.timezone)
          .bind(6, form.locale)
          .bind(7, form.organization_type)
          .bind(8, form.staff_bucket)
          .bind(9, form.color)
          .bind(10, who.user_id);
      // The clinic row is written first, then the owner membership that refers to its id.
      insert.step();
      auto member =
          c.prepare("INSERT INTO clinic_members (clinic_id, user_id, role) VALUES (?, ?, ?)");
      member.bind(1, id).bind(2, who.user_id).bind(3, "clinic_owner");
      member.step();
      // Read before `commit` so the new rows are visible in the answer; `out` is dereferenced
      // without a check.
      auto out = clinic_json(c, id, true);
      tx.commit();
      return *out;
    });
    // Answers 201 with the clinic and the caller's new role; the retry branch above also reaches
    // this line with the existing clinic.
    return http::Response::json({{"clinic", clinic}, {"role", "clinic_owner"}}, 201);
  });
}

}  // namespace tulpor::api::auth
