/*
 * Fills a new clinic's catalog with fixed demo data, with names in three locales. Each seed_
 * function builds a plain table of values and passes every row through one Seeder. The Seeder
 * applies the API's defaults and field checks before inserting, so a malformed demo row throws
 * std::logic_error instead of being stored. Rows that point at others (services to their category,
 * tariffs to their ward, tests and diagnostic types to their category) use the id returned by an
 * earlier add, so within each function parents are added before children. Every insert uses the
 * caller's connection and so the caller's transaction.
 */
#include "demo/catalog.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/catalog/entities.h"
#include "api/catalog/store.h"
#include "api/catalog/validate.h"

namespace tulpor::demo {

namespace {

using nlohmann::json;
using tulpor::api::catalog::apply_defaults;
using tulpor::api::catalog::check_fields;
using tulpor::api::catalog::insert_row;
using tulpor::api::catalog::rules_for;

// Builds the name_i18n object used by every row here, keyed by the three locales.
json t(const char* uz, const char* ru, const char* en) {
  return {{"uz-Latn", uz}, {"ru", ru}, {"en", en}};
}

// Keeps a reference to the connection, so it must not outlive it. The clinic id is stamped on
// every row it adds.
class Seeder {
 public:
  Seeder(tulpor::db::Connection& c, std::string clinic_id)
      : c_(c), clinic_id_(std::move(clinic_id)) {}

  // Adds one row after the API's own checks; returns its id.
  std::string add(const std::string& entity, json fields) {
    // The same entity string selects the rules and names the insert, so a typo fails at rules_for
    // rather than storing a row.
    const auto& rules = rules_for(entity);
    // Defaults are filled before the checks, so fields this file leaves out can still pass
    // validation.
    apply_defaults(rules, fields);
    const json errors = check_fields(rules, fields);
    if (!errors.empty())
      throw std::logic_error("demo catalog row of " + entity + " fails: " + errors.dump());
    return insert_row(c_, rules, clinic_id_, entity, fields, std::nullopt).id;
  }

 private:
  tulpor::db::Connection& c_;
  std::string clinic_id_;
};

// One service row: its names in the three locales, price in whole UZS, length in minutes, and
// whether a doctor must be assigned.
struct DemoService {
  const char* uz;
  const char* ru;
  const char* en;
  std::int64_t price_uzs;
  std::int64_t duration_min;
  bool doctor_required;
};

void seed_services(Seeder& s) {
  struct Category {
    json name;
    const char* icon;
    const char* color;
    std::vector<DemoService> services;
  };
  // Five categories holding 6, 3, 2, 4 and 3 services, 18 services in all.
  const std::vector<Category> categories = {
      {t("Konsultatsiyalar", "Консультации", "Consultations"),
       "stethoscope",
       "#2563EB",
       {
           {"Terapevt konsultatsiyasi", "Консультация терапевта",
            "General practitioner consultation", 120000, 20, true},
           {"Kardiolog konsultatsiyasi", "Консультация кардиолога", "Cardiologist consultation",
            180000, 30, true},
           {"Nevrolog konsultatsiyasi", "Консультация невролога", "Neurologist consultation",
            170000, 30, true},
           {"Pediatr konsultatsiyasi", "Консультация педиатра", "Paediatrician consultation",
            130000, 20, true},
           {"Ginekolog konsultatsiyasi", "Консультация гинеколога", "Gynaecologist consultation",
            170000, 30, true},
           {"LOR konsultatsiyasi", "Консультация ЛОР-врача", "ENT consultation", 150000, 20, true},
       }},
      {t("Ultratovush diagnostikasi", "УЗИ-диагностика", "Ultrasound"),
       "scan",
       "#0EA5E9",
       {
           {"UZI qorin", "УЗИ брюшной полости", "Abdominal ultrasound", 150000, 30, true},
           {"UZI buyrak", "УЗИ почек", "Kidney ultrasound", 110000, 20, true},
           {"UZI qalqonsimon bez", "УЗИ щитовидной железы", "Thyroid ultrasound", 100000, 20, true},
       }},
      {t("Funksional diagnostika", "Функциональная диагностика", "Functional diagnostics"),
       "activity",
       "#DC2626",
       {
           {"EKG", "ЭКГ", "Electrocardiogram (ECG)", 60000, 15, false},
           {"ExoKG (yurak UZI)", "Эхокардиография", "Echocardiography", 250000, 40, true},
       }},
      {t("Laboratoriya", "Лаборатория", "Laboratory"),
       "flask-conical",
       "#16A34A",
       {
           {"Umumiy qon tahlili", "Общий анализ крови", "Complete blood count", 45000, 10, false},
           {"Umumiy siydik tahlili", "Общий анализ мочи", "Urinalysis", 35000, 10, false},
           {"Qonda glyukoza", "Глюкоза крови", "Blood glucose", 25000, 10, false},
           {"Biokimyoviy qon tahlili", "Биохимический анализ крови", "Blood chemistry panel",
            160000, 10, false},
       }},
      {t("Muolajalar", "Процедуры", "Procedures"),
       "syringe",
       "#9333EA",
       {
           {"Vena ichiga tomchi ukol", "Внутривенная капельница", "Intravenous drip", 70000, 60,
            false},
           {"Mushak ichiga ukol", "Внутримышечная инъекция", "Intramuscular injection", 20000, 10,
            false},
           {"Massaj (1 seans)", "Массаж (1 сеанс)", "Massage (one session)", 90000, 40, false},
       }},
  };
  // Both counters run over the whole catalog. Categories get sort_order 1 to 5. Services get 1 to
  // 18, without restarting per category, so the first laboratory service is 12.
  std::int64_t category_order = 0;
  std::int64_t service_order = 0;
  for (const auto& category : categories) {
    // The id is kept so that each service below can name its category.
    const std::string category_id = s.add("service-categories", {{"name_i18n", category.name},
                                                                 {"icon", category.icon},
                                                                 {"color", category.color},
                                                                 {"sort_order", ++category_order}});
    for (const auto& service : category.services)
      s.add("services", {{"name_i18n", t(service.uz, service.ru, service.en)},
                         {"price_uzs", service.price_uzs},
                         {"duration_min", service.duration_min},
                         {"doctor_required", service.doctor_required},
                         {"is_insurance_covered", false},
                         {"category_id", category_id},
                         {"sort_order", ++service_order}});
  }
}

void seed_rooms(Seeder& s) {
  struct Room {
    const char* number;
    std::int64_t floor;
    json name;
    const char* type;
    std::int64_t capacity;
  };
  // Six rooms on floor 1, each with a type and a capacity (the laboratory takes 3).
  const std::vector<Room> rooms = {
      {"101", 1, t("Terapevt xonasi", "Кабинет терапевта", "GP office"), "consult", 1},
      {"102", 1, t("Kardiolog xonasi", "Кабинет кардиолога", "Cardiology office"), "consult", 1},
      {"103", 1, t("UZI xonasi", "Кабинет УЗИ", "Ultrasound room"), "diagnostic", 1},
      {"104", 1, t("EKG xonasi", "Кабинет ЭКГ", "ECG room"), "diagnostic", 1},
      {"105", 1, t("Laboratoriya", "Лаборатория", "Laboratory"), "lab", 3},
      {"106", 1, t("Muolaja xonasi", "Процедурный кабинет", "Treatment room"), "procedure", 2},
  };
  for (const auto& r : rooms)
    s.add("rooms", {{"number", r.number},
                    {"floor", r.floor},
                    {"name_i18n", r.name},
                    {"type", r.type},
                    {"capacity", r.capacity}});

  struct Ward {
    const char* number;
    const char* tier;
    std::int64_t capacity;
    std::int64_t daily_uzs;
    std::int64_t half_day_uzs;
    std::int64_t meal_daily_uzs;
    bool includes_meals;
  };
  // Four wards on floor 2 with daily, half-day and meal prices in UZS; only the first two include
  // meals.
  const std::vector<Ward> wards = {
      {"201", "lyuks", 1, 600000, 350000, 80000, true},
      {"202", "comfort", 2, 400000, 230000, 60000, true},
      {"203", "standart", 4, 250000, 150000, 50000, false},
      {"204", "standart", 4, 250000, 150000, 50000, false},
  };
  for (const auto& w : wards) {
    // Compared as std::string because w.tier is a char pointer. Any tier other than lyuks or
    // comfort shows as Standart.
    const std::string tier_name = w.tier == std::string("lyuks")     ? "Lyuks"
                                  : w.tier == std::string("comfort") ? "Comfort"
                                                                     : "Standart";
    // Ward names are built from tier and number, for example "Lyuks palata 201" and "Lyuks ward
    // 201".
    const std::string room_id = s.add("rooms", {{"number", w.number},
                                                {"floor", 2},
                                                {"name_i18n",
                                                 {{"uz-Latn", tier_name + " palata " + w.number},
                                                  {"ru", tier_name + " палата " + w.number},
                                                  {"en", tier_name + " ward " + w.number}}},
                                                {"type", "ward"},
                                                {"tier", w.tier},
                                                {"capacity", w.capacity},
                                                {"daily_price_uzs", w.daily_uzs},
                                                {"half_day_price_uzs", w.half_day_uzs},
                                                {"meal_daily_uzs", w.meal_daily_uzs},
                                                {"includes_meals", w.includes_meals},
                                                {"section", "A-terapiya"},
                                                {"building", "A bino"}});
    // One tariff per ward at the daily price; the half-day price lives only on the room row.
    s.add("room-tariffs", {{"room_id", room_id},
                           {"tariff_name", tier_name + " — sutka"},
                           {"price_uzs", w.daily_uzs},
                           {"duration_unit", "day"}});
  }
}

void seed_laboratory(Seeder& s) {
  // The three category ids are kept for the tests table below.
  const std::string blood = s.add("lab-test-categories",
                                  {{"name_i18n", t("Gematologiya", "Гематология", "Haematology")}});
  const std::string chemistry = s.add(
      "lab-test-categories", {{"name_i18n", t("Biokimyo", "Биохимия", "Clinical chemistry")}});
  const std::string urine =
      s.add("lab-test-categories",
            {{"name_i18n", t("Siydik tahlillari", "Анализы мочи", "Urine tests")}});
  struct Test {
    const char* code;
    json name;
    std::int64_t price_uzs;
    const char* unit;
    const char* male;
    const char* female;
    // A reference to one of the three ids above, which live until the function ends.
    const std::string& category;
  };
  // Nine tests, each with a price, a unit, and separate male and female reference ranges kept as
  // display text.
  const std::vector<Test> tests = {
      {"718-7", t("Gemoglobin", "Гемоглобин", "Haemoglobin"), 20000, "g/L", "130–170", "120–150",
       blood},
      {"6690-2", t("Leykotsitlar", "Лейкоциты", "White blood cells"), 20000, "×10⁹/L", "4.0–9.0",
       "4.0–9.0", blood},
      {"777-3", t("Trombotsitlar", "Тромбоциты", "Platelets"), 20000, "×10⁹/L", "180–320",
       "180–320", blood},
      {"4537-7", t("ECHT (SOE)", "СОЭ", "Erythrocyte sedimentation rate"), 15000, "mm/soat", "2–10",
       "2–15", blood},
      {"2345-7", t("Glyukoza", "Глюкоза", "Glucose"), 25000, "mmol/L", "3.9–6.1", "3.9–6.1",
       chemistry},
      {"2160-0", t("Kreatinin", "Креатинин", "Creatinine"), 30000, "µmol/L", "62–115", "53–97",
       chemistry},
      {"1742-6", t("ALT", "АЛТ", "Alanine aminotransferase"), 30000, "U/L", "< 41", "< 33",
       chemistry},
      {"2093-3", t("Umumiy xolesterin", "Общий холестерин", "Total cholesterol"), 30000, "mmol/L",
       "< 5.2", "< 5.2", chemistry},
      {"2965-2", t("Siydik nisbiy zichligi", "Удельный вес мочи", "Urine specific gravity"), 15000,
       "", "1.010–1.025", "1.010–1.025", urine},
  };
  // Every test is linked to its category through the stored id.
  for (const auto& test : tests)
    s.add("lab-tests", {{"code", test.code},
                        {"name_i18n", test.name},
                        {"price_uzs", test.price_uzs},
                        {"unit", test.unit},
                        {"reference_range_male", test.male},
                        {"reference_range_female", test.female},
                        {"category_id", test.category}});
}

void seed_diagnostics(Seeder& s) {
  // Three diagnostic categories with sort_order 1 to 3, each kept for the types below.
  const std::string ultrasound =
      s.add("diagnostic-categories",
            {{"name_i18n", t("Ultratovush (UZI)", "Ультразвук (УЗИ)", "Ultrasound")},
             {"icon", "scan"},
             {"sort_order", 1}});
  const std::string functional =
      s.add("diagnostic-categories",
            {{"name_i18n", t("Funksional diagnostika", "Функциональная диагностика", "Functional")},
             {"icon", "activity"},
             {"sort_order", 2}});
  const std::string xray =
      s.add("diagnostic-categories",
            {{"name_i18n", t("Rentgen", "Рентген", "X-ray")}, {"icon", "bone"}, {"sort_order", 3}});
  struct Type {
    const std::string& category;
    const char* code;
    json name;
    std::int64_t price_uzs;
    std::int64_t duration_min;
    const char* result_kind;
  };
  // Five diagnostic types; result_kind tells whether a result has images as well as a report (only
  // ECG is report-only).
  const std::vector<Type> types = {
      {ultrasound, "US-ABD", t("UZI qorin", "УЗИ брюшной полости", "Abdominal ultrasound"), 150000,
       30, "image_plus_report"},
      {ultrasound, "US-KID", t("UZI buyrak", "УЗИ почек", "Kidney ultrasound"), 110000, 20,
       "image_plus_report"},
      {functional, "ECG", t("EKG", "ЭКГ", "Electrocardiogram"), 60000, 15, "report_only"},
      {functional, "ECHO", t("ExoKG", "Эхокардиография", "Echocardiography"), 250000, 40,
       "image_plus_report"},
      {xray, "XR-CH", t("Ko‘krak qafasi rentgeni", "Рентген грудной клетки", "Chest X-ray"), 90000,
       15, "image_plus_report"},
  };
  for (const auto& type : types)
    s.add("diagnostic-types", {{"category_id", type.category},
                               {"code", type.code},
                               {"name_i18n", type.name},
                               {"price_uzs", type.price_uzs},
                               {"duration_min", type.duration_min},
                               {"result_kind", type.result_kind}});
  // Equipment rows carry only a name and serial number and are not linked to a category.
  s.add("diagnostic-equipment", {{"name", "Ultratovush apparati"}, {"serial_number", "US-0417"}});
  s.add("diagnostic-equipment", {{"name", "Elektrokardiograf"}, {"serial_number", "ECG-1182"}});
  // One preparation rule with instructions in three locales and a lead time of 8 hours.
  s.add("diagnostic-preparations",
        {{"name_i18n", t("UZI qorin oldidan", "Перед УЗИ брюшной полости", "Before abdominal US")},
         {"instructions_i18n",
          t("Tekshiruvdan 8 soat oldin ovqat yemang.", "Не есть за 8 часов до исследования.",
            "Do not eat for 8 hours before the examination.")},
         {"duration_before_hours", 8}});
}

void seed_money_settings(Seeder& s) {
  struct Method {
    json name;
    const char* type;
    double commission_percent;
  };
  // Seven payment methods. commission_percent is a percentage, so 0.5 for Humo means half a
  // percent.
  const std::vector<Method> methods = {
      {t("Naqd", "Наличные", "Cash"), "cash", 0},
      {t("Karta", "Карта", "Card"), "card", 0},
      {t("Click", "Click", "Click"), "click", 1},
      {t("Payme", "Payme", "Payme"), "payme", 1},
      {t("Humo", "Humo", "Humo"), "humo", 0.5},
      {t("Uzcard", "Uzcard", "Uzcard"), "uzcard", 0.5},
      {t("O‘tkazma", "Перечисление", "Bank transfer"), "transfer", 0},
  };
  for (const auto& m : methods)
    s.add("payment-methods",
          {{"name_i18n", m.name}, {"type", m.type}, {"commission_percent", m.commission_percent}});

  // Four expense categories, each only a translated name.
  const std::vector<json> expenses = {
      t("Kommunal to‘lovlar", "Коммунальные платежи", "Utilities"),
      t("Ijara", "Аренда", "Rent"),
      t("Tibbiy sarf materiallari", "Медицинские расходные материалы", "Medical supplies"),
      t("Ofis xarajatlari", "Офисные расходы", "Office expenses"),
  };
  for (const auto& name : expenses)
    s.add("expense-categories", {{"name_i18n", name}});

  s.add("discount-rules", {{"name_i18n", t("Pensionerlar uchun", "Для пенсионеров", "Pensioners")},
                           {"type", "percent"},
                           {"value", 10}});
  s.add("discount-rules",
        {{"name_i18n", t("Xodimlar oilasi", "Семьи сотрудников", "Staff families")},
         {"type", "percent"},
         {"value", 15}});
  s.add("discount-rules",
        {{"name_i18n", t("Aksiya: 50 000 so‘m", "Акция: 50 000 сум", "Promotion: 50,000 UZS")},
         {"type", "fixed"},
         {"value", 50000}});
  // One insurance company and one referral partner, each with a commission percentage.
  s.add("insurance-companies", {{"name", "Sog‘lom Hayot Sug‘urta"}, {"commission_percent", 5}});
  s.add("referral-partners",
        {{"name", "Oilaviy poliklinika №12"}, {"type", "poliklinika"}, {"commission_percent", 10}});
}

void seed_calendar(Seeder& s) {
  // Seven rows for day 0 to 6. Day 0 is closed. Days 1 to 5 run 08:00 to 18:00, and day 6 runs
  // 09:00 to 14:00. The day number is stored as a string.
  for (int day = 0; day <= 6; ++day) {
    json hours = {{"day_of_week", std::to_string(day)}};
    if (day == 0) {
      hours["is_closed"] = true;
    } else {
      hours["open_from"] = day == 6 ? "09:00" : "08:00";
      hours["close_to"] = day == 6 ? "14:00" : "18:00";
      hours["is_closed"] = false;
    }
    s.add("working-hours", hours);
  }
  // Both holidays repeat every year.
  s.add("holidays", {{"date", "2027-01-01"},
                     {"name_i18n", t("Yangi yil", "Новый год", "New Year's Day")},
                     {"recurring_yearly", true}});
  s.add("holidays", {{"date", "2027-03-21"},
                     {"name_i18n", t("Navro‘z", "Навруз", "Navruz")},
                     {"recurring_yearly", true}});
}

}  // namespace

// The six seed functions add independent groups. A throw from any add leaves earlier rows in the
// caller's transaction, which then has to roll back.
void seed_demo_catalog(tulpor::db::Connection& c, const std::string& clinic_id) {
  Seeder s(c, clinic_id);
  seed_services(s);
  seed_rooms(s);
  seed_laboratory(s);
  seed_diagnostics(s);
  seed_money_settings(s);
  seed_calendar(s);
}

}  // namespace tulpor::demo
